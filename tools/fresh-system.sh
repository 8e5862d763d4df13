#!/usr/bin/env bash
# The package on a fresh system: builds the Debian package, creates a fresh
# Debian 12 system with mmdebstrap (variant apt, from the Debian mirror that
# this machine's apt uses), installs the package there with
# "apt-get install ./<package>.deb" so that its Depends are resolved as on a
# user's server, and runs every end-to-end test there, in the namespace
# sandbox, against the installed module. Run as root.
#
# Recommends are not installed: the package's Depends alone must make a
# working module. The tools that only the tests use come after the package.
#
# Usage: fresh-system.sh [--without PACKAGE | --deb FILE] [TEST...]
# With --without PACKAGE the package leaves PACKAGE out of its Depends, to
# see that this step fails when a dependency is missing; --deb takes a package
# built before instead of building one. TEST names choose end-to-end tests
# (such as service_samba_test); the default is all of them.
set -euo pipefail
cd "$(dirname "$0")/.."
package_args=() deb="" without=""
case ${1:-} in
  --without) without=${2:?--without needs a package name}; package_args=("$1" "$without"); shift 2 ;;
  --deb) deb=$(realpath "${2:?--deb needs a file}"); shift 2 ;;
esac
tests=("$@")
[ ${#tests[@]} -gt 0 ] || mapfile -t tests < <(cd tests/e2e && ls -- *_test.sh | sed 's/\.sh$//')
tools/setup.sh --package
tools/build.sh # the test programs (tests/programs) come from build/
# A package that is only recommended is not in Depends to leave out; it is
# left out of the test tools instead.
if [ -n "$without" ] && ! grep -qE "^ +$without,?\$" debian/control; then package_args=(); fi
if [ -z "$deb" ]; then
  tools/package.sh "${package_args[@]}"
  deb=$(ls "$PWD"/build-deb/brindle-fileserver_*.deb)
fi

# What goes in: the tests, the changelog (the version they expect), the test
# programs, and the script that runs inside.
stage=$(mktemp -d "$PWD/build-fresh.XXXXXX")
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/brindle-test/bin" "$stage/brindle-test/debian" "$stage/tmp"
cp -r tests "$stage/brindle-test/"
cp debian/changelog "$stage/brindle-test/debian/"
for prog in tests/programs/*.cpp; do
  name=$(basename "$prog" .cpp)
  cp "build/$name" "$stage/brindle-test/bin/"
done
cp "$deb" "$stage/brindle-test/"
printf '%s\n' "${tests[@]}" >"$stage/brindle-test/tests.list"
echo "$without" >"$stage/brindle-test/without"
cat >"$stage/brindle-test/run.sh" <<'EOF'
#!/bin/bash
# Runs inside the fresh system, from /opt/brindle-test.
set -u
cd /opt/brindle-test
deb=$(ls -- *.deb)
echo "fresh-system: apt-get install ./$deb"
apt-get install -y --no-install-recommends "./$deb" || exit 1
version=$(dpkg-query -W -f='${Version}' brindle-fileserver)
got=$(brindle-fileserver --version)
if [ "$got" != "brindle-fileserver $version" ]; then
  echo "fresh-system: brindle-fileserver --version printed \"$got\", the package is $version" >&2
  exit 1
fi
echo "fresh-system: installing the tools of the tests"
# The recommended NFS server too, which the NFS tests need, unless left out.
tools="tmux smbclient man-db python3 mount strace wsdd avahi-daemon avahi-utils dbus"
[ "$(cat without)" = nfs-kernel-server ] || tools="$tools nfs-kernel-server"
apt-get install -y --no-install-recommends $tools || exit 1

# The tests find the command, its manual page and its completion in the
# folder of the test programs, as in a build folder.
ln -s /usr/sbin/brindle-fileserver bin/brindle-fileserver
zcat /usr/share/man/man8/brindle-fileserver.8.gz >bin/brindle-fileserver.8
ln -s /usr/share/bash-completion/completions/brindle-fileserver bin/brindle-fileserver.bash

# The purge test runs the package's postrm as dpkg installed it.
export POSTRM=/var/lib/dpkg/info/brindle-fileserver.postrm

passed=0 failed=0
while read -r name; do
  if timeout 600 tests/sandbox.sh --module /usr/lib/brindle/modules/fileserver/module --bin bin \
    -- bash "$PWD/tests/e2e/$name.sh" >"log.$name" 2>&1 </dev/null; then
    passed=$((passed + 1))
    echo "fresh-system: $name passed"
  else
    failed=$((failed + 1))
    echo "fresh-system: $name FAILED:"
    sed 's/^/    /' "log.$name"
  fi
done <tests.list
echo "fresh-system: $passed passed, $failed failed"
[ "$failed" = 0 ]
EOF

# Enters the new system ($1) with its root a mount point, as in a booted
# system: the sandbox changes the propagation of "/", which a chroot's root
# folder alone refuses.
cat >"$stage/enter.sh" <<'EOF'
set -e
mount --rbind "$1" "$1"
exec chroot "$1" bash /opt/brindle-test/run.sh
EOF

# The Debian mirror and suites as configured for this machine's apt.
mapfile -t mirrors < <(tools/debian-mirror.sh)
[ ${#mirrors[@]} -gt 0 ] || exit 1
printf 'fresh-system: mirror %s\n' "${mirrors[@]}"

# The system lives in a temporary folder under build-fresh and is removed at
# the end (target /dev/null).
TMPDIR=$stage/tmp mmdebstrap --variant=apt --mode=root --dpkgopt=force-unsafe-io \
  --customize-hook="copy-in $stage/brindle-test /opt" \
  --customize-hook="unshare --mount --propagation private -- sh $stage/enter.sh \"\$1\"" \
  bookworm /dev/null "${mirrors[@]}"

#!/usr/bin/env bash
# Builds the Debian package with "dpkg-buildpackage -us -uc -b" from a copy of
# the work tree; the .deb files end up in build-deb/. Then lintian (all tags
# shown, any error or warning fails) and hardening-check on the module.
# With --without PACKAGE
# the copy's debian/control leaves PACKAGE out of Depends, to see what a
# missing dependency does (tools/fresh-system.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
without=""
if [ "${1:-}" = --without ]; then
  without=${2:?--without needs a package name}
fi
out=$PWD/build-deb
rm -rf "$out"
mkdir -p "$out/src"
# Tracked and new files as they are now, without what git ignores (builds).
git ls-files -z --cached --others --exclude-standard |
  tar --null --files-from=- --ignore-failed-read -cf - | tar -xf - -C "$out/src"
if [ -n "$without" ]; then
  grep -qE "^ +$without,?\$" "$out/src/debian/control" || { echo "package: $without is not in Depends" >&2; exit 1; }
  sed -i -E "/^ +$without,?\$/d" "$out/src/debian/control"
fi
cd "$out/src"
DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b
cd "$out"
changes=$(ls brindle-fileserver_*.changes)
lintian -I --pedantic --fail-on error,warning "$changes" brindle-fileserver_*.deb
# Debian 12's C library start files carry no control-flow protection mark,
# so no program linked on Debian 12 gets one (smbd and ls neither): that
# check alone is left out.
rm -rf module-check
dpkg-deb -x brindle-fileserver_*.deb module-check
hardening-check --nocfprotection module-check/usr/lib/brindle/modules/fileserver/module
rm -rf module-check

#!/usr/bin/env bash
# Builds the Debian package with "dpkg-buildpackage -us -uc -b" from a copy of
# the work tree; the .deb files end up in build-deb/. With --without PACKAGE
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

#!/usr/bin/env bash
# Installs the Debian packages the module is built and tested with (only the
# missing ones), on Debian 12; run as root. With --package also the tools
# that build the Debian package and a fresh Debian system to test it in.
set -euo pipefail
packages=(build-essential cmake g++ libgtest-dev libgmock-dev libbenchmark-dev libacl1-dev libutf8proc-dev
  samba samba-vfs-modules smbclient acl nfs-kernel-server iproute2 tmux util-linux passwd man-db
  clang-16 libclang-rt-16-dev strace wsdd avahi-daemon avahi-utils dbus)
if [ "${1:-}" = --package ]; then
  packages+=(debhelper dpkg-dev mmdebstrap)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "setup: run as root to install: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

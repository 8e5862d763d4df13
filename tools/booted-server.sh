#!/usr/bin/env bash
# The package on a booted server: creates a fresh Debian 12 system with
# mmdebstrap, downloads the package's dependencies in it (systemd-nspawn,
# not booted, with the machine's network), then boots it with systemd in a
# container with a private network and, inside it, installs the package with
# "apt-get install ./<package>.deb" and runs a short real flow under the real
# systemd: Samba only, enable, a share, two users with write and read rights,
# smbclient logins whose rights match, check all ok; the same after a
# restart of smbd and after a reboot of the container; then "apt-get purge",
# after which smbd serves the share no more and no file or include line of
# the module is left. Run as root; it takes a few minutes.
#
# Usage: booted-server.sh [--deb FILE]
# --deb takes a package built before instead of building one.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=""
if [ "${1:-}" = --deb ]; then
  deb=$(realpath "${2:?--deb needs a file}")
fi
tools/setup.sh --package
if [ -z "$deb" ]; then
  tools/package.sh
  deb=$(ls "$PWD"/build-deb/brindle-fileserver_*.deb)
fi

say() { echo "booted-server: $*"; }
# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
  local deadline=$(($(date +%s) + $1))
  shift
  until "$@"; do
    [ "$(date +%s)" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

stage=$(mktemp -d "$PWD/build-booted.XXXXXX")
root=$stage/root
log=$stage/console.log
nspawn=""
# The container is always shut down (a TERM makes systemd-nspawn power it
# off; a KILL ends it when it does not within a minute) and the tree removed.
cleanup() {
  local status=$?
  if [ -n "$nspawn" ] && kill -0 "$nspawn" 2>/dev/null; then
    kill -TERM "$nspawn" 2>/dev/null || true
    wait_for 60 eval '! kill -0 "$nspawn" 2>/dev/null' || kill -KILL "$nspawn" 2>/dev/null || true
    wait "$nspawn" 2>/dev/null || true
  fi
  if [ "$status" != 0 ] && [ -s "$log" ]; then
    say "the container's console, last lines:"
    tail -n 40 "$log" | sed 's/^/    /'
  fi
  rm -rf --one-file-system "$stage"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# --- the system: systemd as init, smbclient for the logins ---------------
mapfile -t mirrors < <(tools/debian-mirror.sh)
[ ${#mirrors[@]} -gt 0 ] || exit 1
say "creating a Debian 12 system"
TMPDIR=$stage mmdebstrap --variant=apt --mode=root --dpkgopt=force-unsafe-io --quiet \
  --include=systemd-sysv,smbclient --skip=cleanup/apt/lists \
  bookworm "$root" "${mirrors[@]}"
mkdir -p "$root/root/brindle"
cp "$deb" "$root/root/brindle/"
cp tests/booted/flow.sh "$root/root/brindle/flow.sh"
debname=$(basename "$deb")

# quietly COMMAND...: runs a command with its output in a log file, shown
# only when it fails.
quietly() {
  "$@" >"$stage/step.log" 2>&1 || {
    local rc=$?
    sed 's/^/    /' "$stage/step.log"
    return "$rc"
  }
}

say "downloading the package's dependencies"
quietly systemd-nspawn --quiet --register=no --keep-unit --directory="$root" --pipe \
  env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends --download-only \
  "/root/brindle/$debname" </dev/null

# --- booted ----------------------------------------------------------------
# --register=no and --keep-unit: no machined, no unit of the host's systemd
# (none needs to run on the host).
boot() {
  systemd-nspawn --quiet --register=no --keep-unit --boot --private-network --directory="$root" \
    --machine=brindle-booted --console=read-only </dev/null >>"$log" 2>&1 &
  nspawn=$!
}
# The container's init (PID 1 inside): the child of systemd-nspawn that runs
# systemd.
init=""
find_init() {
  local p
  for p in $(pgrep -P "$nspawn" || true); do
    if [ "$(cat "/proc/$p/comm" 2>/dev/null)" = systemd ]; then
      init=$p
      return 0
    fi
  done
  return 1
}
# Runs a command inside the booted container, in all of its namespaces.
inside() {
  nsenter --target "$init" --all --root --wd \
    env -i -C /root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
booted() {
  local state
  state=$(inside systemctl is-system-running 2>/dev/null) || true
  [ "$state" = running ] || [ "$state" = degraded ]
}
wait_booted() {
  wait_for 60 find_init || { say "the container's systemd did not start"; return 1; }
  wait_for 180 booted || { say "the container did not finish booting"; inside systemctl --failed --no-pager || true; return 1; }
  if [ "$(inside systemctl is-system-running 2>/dev/null || true)" = degraded ]; then
    say "booted, with failed units (not the module's concern):"
    inside systemctl --failed --no-pager --plain --no-legend | sed 's/^/    /' || true
  else
    say "booted"
  fi
}

say "booting the system with systemd (private network)"
boot
wait_booted

say "apt-get install ./$debname"
quietly inside apt-get install -y --no-install-recommends "./brindle/$debname"
inside bash brindle/flow.sh setup
inside bash brindle/flow.sh verify first

say "systemctl restart smbd"
inside systemctl restart smbd
inside bash brindle/flow.sh verify "after restarting smbd"

say "rebooting the container"
old=$init
# (systemctl also tries to tell logind through D-Bus, which this system does
# not run: that complaint is dropped; the waits below see what happened.)
inside systemctl --check-inhibitors=no reboot 2>/dev/null || true
# systemd-nspawn either boots the container again itself or ends with
# status 133 (reboot asked); then it is started again.
gone() { [ "$(cat "/proc/$old/comm" 2>/dev/null)" != systemd ] || ! kill -0 "$old" 2>/dev/null; }
wait_for 120 gone || { say "the container did not shut down for the reboot"; exit 1; }
restarted() { ! kill -0 "$nspawn" 2>/dev/null || find_init; }
wait_for 120 restarted
if ! kill -0 "$nspawn" 2>/dev/null; then
  rc=0
  wait "$nspawn" || rc=$?
  [ "$rc" = 133 ] || { say "systemd-nspawn ended with status $rc at the reboot"; exit 1; }
  say "systemd-nspawn ended for the reboot (status 133): booting again"
  boot
fi
init=""
wait_booted
inside bash brindle/flow.sh verify "after the reboot"

say "apt-get purge brindle-fileserver"
quietly inside apt-get purge -y brindle-fileserver
inside bash brindle/flow.sh purged

say "powering the container off"
inside systemctl --check-inhibitors=no poweroff 2>/dev/null || true
wait_for 120 eval '! kill -0 "$nspawn" 2>/dev/null' || { say "the container did not power off"; exit 1; }
wait "$nspawn" 2>/dev/null || true
nspawn=""
say "passed"

#!/usr/bin/env bash
# Runs a command as root inside throwaway Linux namespaces (mount, net, uts,
# pid) so that tests can let the real Samba, NFS, ACL and account tools change
# /etc, /run, /srv and Samba's state without touching the machine:
#   - overlays over /etc and /var/lib whose upper layers live in a private
#     tmpfs,
#   - tmpfs over /run, /srv, /home, /var/log, /var/mail, /var/lib/samba,
#     /var/cache/samba and /var/lib/nfs,
#   - a private network namespace with only loopback up, and a host name of
#     the caller's choice.
# Only systemctl (no systemd runs here) and the product's firewall module are
# replaced, by small fakes that record how they were called.
#
# Usage: sandbox.sh [--module PATH] [--bin DIR] [--hostname NAME] -- COMMAND...
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
module="" bin="" host="nas.home.lan"
while [ $# -gt 0 ]; do
  case $1 in
    --module) module=${2:+$(realpath "$2")}; shift 2 ;;
    --bin) bin=${2:+$(realpath "$2")}; shift 2 ;;
    --hostname) host=$2; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || set -- bash

if [ -z "${BRINDLE_SANDBOX_INNER:-}" ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "sandbox: must be run as root (it only changes its own namespaces)" >&2
    exit 1
  fi
  scratch=$(mktemp -d /tmp/brindle-sandbox.XXXXXX)
  status=0
  BRINDLE_SANDBOX_INNER=1 BRINDLE_SANDBOX_SCRATCH=$scratch \
    unshare --mount --net --uts --pid --fork --mount-proc --propagation private -- \
    "$here/sandbox.sh" --module "$module" --bin "$bin" --hostname "$host" -- "$@" || status=$?
  rmdir "$scratch" 2>/dev/null || rm -rf "$scratch"
  exit "$status"
fi

# Inside the namespaces from here on.
scratch=$BRINDLE_SANDBOX_SCRATCH
unset BRINDLE_SANDBOX_INNER BRINDLE_SANDBOX_SCRATCH
mount -t tmpfs -o mode=0755 sandbox "$scratch"

mkdir -p "$scratch/etc-upper" "$scratch/etc-work"
mount -t overlay overlay -o "lowerdir=/etc,upperdir=$scratch/etc-upper,workdir=$scratch/etc-work" /etc
# The module keeps its records under /var/lib/brindle: writes to /var/lib land
# in the scratch layer.
mkdir -p "$scratch/varlib-upper" "$scratch/varlib-work"
mount -t overlay overlay -o "lowerdir=/var/lib,upperdir=$scratch/varlib-upper,workdir=$scratch/varlib-work" /var/lib

for dir in /run /srv /home /var/log /var/mail /var/lib/samba /var/cache/samba /var/lib/nfs; do
  [ -d "$dir" ] || continue
  mount -t tmpfs -o mode=0755 sandbox "$dir"
done
mkdir -p /run/samba /run/lock /var/log/samba /var/lib/samba/private /var/cache/samba
chmod 0700 /var/lib/samba/private
if [ -d /var/lib/nfs ]; then
  mkdir -p /var/lib/nfs/v4recovery
  touch /var/lib/nfs/etab /var/lib/nfs/rmtab
fi
touch /var/log/lastlog /var/log/faillog

ip link set lo up
hostname "$host"

state="$scratch/state"
mkdir -p "$state/units" "$scratch/bin" "$scratch/lib/modules/firewall"

cat > "$scratch/bin/systemctl" <<'FAKE'
#!/usr/bin/env bash
# Fake systemctl: records the call and keeps unit state in files.
units="$SANDBOX_STATE/units"
echo "$*" >> "$SANDBOX_STATE/systemctl.log"
verb=${1:-}
shift || true
now=no unit="" skip=no
for a in "$@"; do
  [ $skip = no ] || { skip=no; continue; }
  case $a in
    --now) now=yes ;;
    -p) skip=yes ;;
    --*) ;;
    *) [ -n "$unit" ] || unit=$a ;;
  esac
done
if [ -e "$units/$unit.fail-$verb" ]; then
  echo "Failed to $verb $unit.service: simulated failure" >&2
  exit 1
fi
case $verb in
  is-active) [ -e "$units/$unit.active" ] ;;
  is-enabled) [ -e "$units/$unit.enabled" ] ;;
  start|restart) touch "$units/$unit.active"; rm -f "$units/$unit.failed" ;;
  stop) rm -f "$units/$unit.active" ;;
  enable) touch "$units/$unit.enabled"; [ $now = no ] || touch "$units/$unit.active" ;;
  disable) rm -f "$units/$unit.enabled"; [ $now = no ] || rm -f "$units/$unit.active" ;;
  reload) [ -e "$units/$unit.active" ] || { echo "Unit $unit.service is not active." >&2; exit 1; } ;;
  # A unit whose file $unit.failed exists has failed; the file holds the result.
  show)
    if [ -e "$units/$unit.active" ]; then printf 'Result=success\nActiveState=active\nSubState=running\n'
    elif [ -e "$units/$unit.failed" ]; then printf 'Result=%s\nActiveState=failed\nSubState=failed\n' "$(cat "$units/$unit.failed")"
    else printf 'Result=success\nActiveState=inactive\nSubState=dead\n'; fi
    echo "InvocationID=" ;;
  *) echo "fake systemctl: unsupported verb $verb" >&2; exit 1 ;;
esac
FAKE

cat > "$scratch/lib/modules/firewall/module" <<'FAKE'
#!/usr/bin/env bash
# Fake firewall module: records the call, answers as the test says.
echo "$*" >> "$SANDBOX_STATE/firewall.log"
[ ! -e "$SANDBOX_STATE/firewall.msg" ] || cat "$SANDBOX_STATE/firewall.msg"
exit "$(cat "$SANDBOX_STATE/firewall.exit" 2>/dev/null || echo 0)"
FAKE
chmod 0755 "$scratch/bin/systemctl" "$scratch/lib/modules/firewall/module"

export SANDBOX_STATE=$state
export BRINDLE_LIB="$scratch/lib"
export PATH="$scratch/bin:/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
export MODULE=$module BUILD_DIR=$bin
export TESTS_DIR=$here
cd "$state"
"$@"

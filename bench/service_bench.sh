#!/usr/bin/env bash
# Cost of apply and of the reports with many shares, every outside program an
# instant stand-in (one trivial C program under each name). Each figure is the
# best of several samples, taken in turns with its floor so that the load of a
# shared machine hits both alike:
#   apply              against spawning the programs it must run (2 setfacl
#                      per share, testparm, the firewall module, 2 systemctl,
#                      smbcontrol, exportfs): goal 1.2x at 1,000 shares; the
#                      time above that floor per share must stay flat from 100
#                      to 10,000 shares (linear generation).
#   settings, state,   against cat of the configuration and 1,000 share files
#   shares (1,000)     plus spawning the programs each must run: goal 2x.
# Writes /etc files, so it runs inside the test sandbox. Run by hand as root:
#   bench/service_bench.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
if [ -z "${SANDBOX_STATE:-}" ]; then
  exec "$here/../tests/sandbox.sh" --module "$build/module" --bin "$build" -- bash "$here/service_bench.sh" "$build"
fi
work=$SANDBOX_STATE/bench
mkdir -p "$work/bin" "$work/lib/modules/firewall"
cc -O2 -o "$work/runner" "$here/runner.c"
printf 'int main(void){return 0;}\n' >"$work/trivial.c"
cc -O2 -o "$work/trivial" "$work/trivial.c"
for p in systemctl testparm setfacl smbcontrol exportfs ip pdbedit getent smbstatus ss; do
  cp "$work/trivial" "$work/bin/$p"
done
cp "$work/trivial" "$work/lib/modules/firewall/module"
export BRINDLE_LIB=$work/lib
export PATH="$work/bin:$PATH"

# once COMMAND...: microseconds of one run.
once() { "$work/runner" 1 "$@" | cut -d' ' -f1; }
# spawns K: microseconds of K runs of the stand-in, one after the other.
spawns() { "$work/runner" "$1" "$work/trivial" | awk -v k="$1" '{ print $1 * k }'; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# shares N: exactly N share files, Samba and NFS, with principals and folders.
shares() {
  rm -rf /etc/brindle/fileserver.d /srv/s
  mkdir -p /etc/brindle/fileserver.d /srv/s
  local i
  for ((i = 1; i <= $1; i++)); do
    printf '# Managed by brindle-fileserver\nPATH="/srv/s/%d"\nSMB="yes"\nNFS="yes"\nREAD="alice @staff"\nWRITE="bob"\nGUEST="no"\nBROWSEABLE="yes"\nNFS_CLIENTS="192.0.2.0/24:rw host.lan"\nNFS_SQUASH="root"\n' "$i" \
      >"/etc/brindle/fileserver.d/s$i.share"
    mkdir "/srv/s/$i"
  done
}

mkdir -p /etc/brindle
printf '# Managed by brindle-fileserver\nPROTOCOLS="smb nfs"\nACCESS="any"\n' >/etc/brindle/fileserver.conf

printf '%-7s %12s %12s %7s %18s\n' shares "apply us" "floor us" ratio "above floor/share"
for n in 100 1000 10000; do
  shares "$n"
  "$MODULE" apply
  samples=$((n >= 10000 ? 2 : n >= 1000 ? 5 : 15))
  t="" floor=""
  for ((r = 0; r < samples; r++)); do
    floor=$(min "$(spawns $((2 * n + 6)))" "$floor")
    t=$(min "$(once "$MODULE" apply)" "$t")
  done
  above=$(awk -v t="$t" -v f="$floor" -v n="$n" 'BEGIN { printf "%.1f us", (t - f) / n }')
  printf '%-7s %12.0f %12.0f %6sx %18s\n' "$n" "$t" "$floor" "$(ratio "$t" "$floor")" "$above"
done
echo

shares 1000
printf '%-10s %10s %10s %7s   (1,000 shares)\n' report "us" "floor us" ratio
for row in "settings 2" "state 4" "shares 0"; do
  read -r action programs <<<"$row"
  t="" floor=""
  for ((r = 0; r < 15; r++)); do
    files=$(once sh -c 'exec cat /etc/brindle/fileserver.conf /etc/brindle/fileserver.d/*.share')
    extra=0
    [ "$programs" = 0 ] || extra=$(spawns "$programs")
    floor=$(min "$(awk -v a="$files" -v b="$extra" 'BEGIN { print a + b }')" "$floor")
    t=$(min "$(once "$MODULE" "$action")" "$t")
  done
  printf '%-10s %10.0f %10.0f %6sx\n' "$action" "$t" "$floor" "$(ratio "$t" "$floor")"
done

#!/usr/bin/env bash
# Start-up cost of the query actions the host tool runs for every menu:
# whole invocations timed over many runs, as ratios measured in the same run.
#   help, lists, options      against exec of a trivial C program (goal 1.5x)
#   toggles protocols, 1,000 share files  against cat of those files (goal 2x)
# Peak memory of each should stay under 8 MiB. Run by hand as root:
#   bench/startup_bench.sh [build-dir] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
runs=${2:-500}
if [ -z "${SANDBOX_STATE:-}" ]; then
  exec "$here/../tests/sandbox.sh" --module "$build/module" --bin "$build" -- bash "$here/startup_bench.sh" "$build" "$runs"
fi
work=$SANDBOX_STATE/bench
mkdir -p "$work"
cc -O2 -o "$work/runner" "$here/runner.c"
printf 'int main(void){return 0;}\n' > "$work/trivial.c"
cc -O2 -o "$work/trivial" "$work/trivial.c"

measure() { "$work/runner" "$runs" "$@"; }
report() {  # name base-us base-kb us kb goal
  awk -v n="$1" -v b="$2" -v t="$4" -v kb="$5" -v g="$6" \
    'BEGIN { printf "%-28s %8.1f us  %6.2fx (goal %sx)  peak %5.1f MiB\n", n, t, t / b, g, kb / 1024 }'
}

read -r base basekb < <(measure "$work/trivial")
echo "trivial C program: $base us"
for action in help lists options; do
  read -r t kb < <(measure "$MODULE" "$action")
  report "$action" "$base" "$basekb" "$t" "$kb" 1.5
done

mkdir -p /etc/brindle/fileserver.d
for i in $(seq -w 1 1000); do
  printf '# Managed by brindle-fileserver\nPATH="/srv/s%s"\nSMB="yes"\nNFS="no"\nGUEST="no"\nBROWSEABLE="yes"\nNFS_SQUASH="root"\n' "$i" \
    > "/etc/brindle/fileserver.d/s$i.share"
done
read -r catt catkb < <(measure sh -c 'exec cat /etc/brindle/fileserver.d/*.share')
read -r t kb < <(measure "$MODULE" toggles protocols)
echo "cat of 1,000 share files: $catt us"
report "toggles protocols (1,000)" "$catt" "$catkb" "$t" "$kb" 2

#!/usr/bin/env bash
# Start-up cost of the query actions the host tool runs for every menu:
# whole invocations timed over many runs, as ratios measured in the same run.
#   help, lists, options      against a trivial dynamically linked C++ program
#                             (goal 1.5x); both are timed in alternating rounds
#                             and the medians compared, so that load from other
#                             work on the machine falls on both alike; the
#                             processor time per run (user and system) is
#                             compared too, which such load changes less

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
# The base: a C++ program linked like the module, to the shared C and C++
# runtime, that does nothing but print an empty string.
printf '#include <iostream>\nint main() { std::cout << ""; }\n' > "$work/trivial.cpp"
c++ -O2 -o "$work/trivial" "$work/trivial.cpp"

measure() { "$work/runner" "$runs" "$@"; }
report() {  # name base-us base-kb us kb goal
  awk -v n="$1" -v b="$2" -v t="$4" -v kb="$5" -v g="$6" \
    'BEGIN { printf "%-28s %8.1f us  %6.2fx (goal %sx)  peak %5.1f MiB\n", n, t, t / b, g, kb / 1024 }'
}

# Median of the per-run means of several alternating rounds.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
rounds=9 per=$(( (runs + 8) / 9 ))
for action in help lists options; do
  base_runs=() runs_of=() base_cpu=() cpu_of=() kb=0
  for _ in $(seq "$rounds"); do
    read -r b _ bc < <("$work/runner" "$per" "$work/trivial")
    read -r t k c < <("$work/runner" "$per" "$MODULE" "$action")
    base_runs+=("$b") runs_of+=("$t") base_cpu+=("$bc") cpu_of+=("$c")
    [ "$k" -gt "$kb" ] && kb=$k
  done
  base=$(printf '%s\n' "${base_runs[@]}" | median)
  t=$(printf '%s\n' "${runs_of[@]}" | median)
  bc=$(printf '%s\n' "${base_cpu[@]}" | median)
  c=$(printf '%s\n' "${cpu_of[@]}" | median)
  echo "trivial dynamic C++ program: $base us"
  report "$action" "$base" 0 "$t" "$kb" 1.5
  report "  processor time" "$bc" 0 "$c" "$kb" 1.5
done

mkdir -p /etc/brindle/fileserver.d
for i in $(seq -w 1 1000); do
  printf '# Managed by brindle-fileserver\nPATH="/srv/s%s"\nSMB="yes"\nNFS="no"\nGUEST="no"\nBROWSEABLE="yes"\nNFS_SQUASH="root"\n' "$i" \
    > "/etc/brindle/fileserver.d/s$i.share"
done
read -r catt catkb _ < <(measure sh -c 'exec cat /etc/brindle/fileserver.d/*.share')
read -r t kb _ < <(measure "$MODULE" toggles protocols)
echo "cat of 1,000 share files: $catt us"
report "toggles protocols (1,000)" "$catt" "$catkb" "$t" "$kb" 2

#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang 16 (AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for a bounded
# time, starting from its seed corpus fuzz/corpus/<target>/ (whose files are
# replayed first, so a crash once found and saved there stays fixed).
#
# Usage: tools/fuzz.sh [seconds per target, default 30] [target...]
# A failing input is saved as build-fuzz/crashes/<target>-crash-...; once the
# fault is mended, copy it into fuzz/corpus/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
dir=build-fuzz
# Clang 16 implements what libstdc++ 12's <expected> needs but announces an
# older concepts level, which hides the header; the flags announce the level.
cmake -S . -B "$dir" -DBRINDLE_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DCMAKE_CXX_FLAGS="-U__cpp_concepts -D__cpp_concepts=202002L" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"

mkdir -p "$dir/crashes"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=() summary=()
for t in "${targets[@]}"; do
  mkdir -p "$dir/corpus/$t" "fuzz/corpus/$t"
  log="$dir/$t.log"
  status=0
  # New inputs go to the first folder (the build's); the kept seeds are read.
  "$dir/fuzz/$t" "$dir/corpus/$t" "fuzz/corpus/$t" -max_total_time="$seconds" -max_len=4096 \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/crashes/$t-" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  summary+=("$(printf '%-24s %10s executions' "$t" "${runs:-?}")")
  if [ "$status" -ne 0 ]; then
    failed+=("$t")
    echo "fuzz: $t failed (exit $status); last lines of $log:" >&2
    grep -a -E 'property failed|ERROR|SUMMARY|Test unit written|^(got|want) ' "$log" | tail -n 60 >&2 || tail -n 20 "$log" >&2
    # The input itself, so a failure seen only in a log can be replayed.
    for crash in "$dir/crashes/$t"-*; do
      [ -f "$crash" ] && { echo "input $crash (base64):"; base64 -w 0 "$crash"; echo; } >&2
    done
  fi
done
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failing targets: ${failed[*]}" >&2
  exit 1
fi

#!/usr/bin/env bash
# Builds the module and its tests into build/ (or build-sanitize/ with
# --sanitize: AddressSanitizer and UndefinedBehaviorSanitizer). The project's
# own builds (development and CI) treat warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build flags=(-DBRINDLE_WERROR=ON)
if [ "${1:-}" = --sanitize ]; then
  dir=build-sanitize
  flags+=(-DBRINDLE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"

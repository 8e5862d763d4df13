#!/usr/bin/env bash
# Builds the module and its tests into build/ with g++ (or build-sanitize/
# with --sanitize: AddressSanitizer and UndefinedBehaviorSanitizer, built with
# clang 16 so that CI builds the whole tree with both supported compilers; or
# build-tsan/ with --tsan: ThreadSanitizer, only the test programs of the
# threaded tree walker).
# The project's own builds (development and CI) treat warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build flags=(-DBRINDLE_WERROR=ON)
if [ "${1:-}" = --sanitize ]; then
  dir=build-sanitize
  flags+=(-DBRINDLE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16)
fi
targets=()
if [ "${1:-}" = --tsan ]; then
  dir=build-tsan
  flags+=(-DBRINDLE_TSAN=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16)
  targets=(--target common_test generate_test)
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"

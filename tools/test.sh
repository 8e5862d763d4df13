#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests and
# the end-to-end tests, which run the built module against the real Samba,
# NFS, ACL and account tools inside a throwaway namespace sandbox.
# With --sanitize the same tests run in a build with AddressSanitizer and
# UndefinedBehaviorSanitizer; with --tsan the tests of the threaded tree
# walker run under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
tools/build.sh "$@"
if [ "${1:-}" = --tsan ]; then
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
  build-tsan/common_test --gtest_filter='TreeWalk.*'
  build-tsan/generate_test --gtest_filter='ApplyACLs.*'
  exit 0
fi
dir=build
[ "${1:-}" = --sanitize ] && dir=build-sanitize
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$dir" --output-on-failure -j 2

#!/usr/bin/env bash
# Builds Trazolo and runs every test: unit tests, Qt shell tests and the
# end-to-end tests under Xvfb. Then builds everything again with
# AddressSanitizer + UndefinedBehaviorSanitizer (folder build-asan) and runs
# the tests there; the first sanitizer report fails the command.
# Usage: scripts/test.sh [--no-sanitize]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${TRAZOLO_JOBS:-2}"

"$here/scripts/setup-deps.sh"

echo "== normal build and tests"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build" -j"$jobs"
ctest --test-dir "$here/build" --output-on-failure -j"$jobs"

if [ "${1:-}" = "--no-sanitize" ]; then
  exit 0
fi

echo "== sanitizer build and tests (build-asan)"
cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAZOLO_SANITIZE=ON
cmake --build "$here/build-asan" -j"$jobs"
# Leaks inside system libraries we cannot fix are listed, with reasons, in
# the suppression file; everything else halts the test that hit it.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# Tests labelled "slow" (long end-to-end runs) are left to the normal pass.
ctest --test-dir "$here/build-asan" --output-on-failure -j"$jobs" -LE slow

#!/usr/bin/env bash
# Builds Trazolo and runs every test: unit tests, Qt shell tests and the
# end-to-end tests under Xvfb. Then builds everything again with
# AddressSanitizer + UndefinedBehaviorSanitizer (folder build-asan) and runs
# the tests there; the first sanitizer report ends its test, which fails.
# Both passes run even when the first has failing tests; the command fails
# if any test failed.
# Usage: scripts/test.sh [--no-sanitize | --sanitize-only]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${TRAZOLO_JOBS:-2}"
mode="${1:-all}"
failed=0

# build_and_test FOLDER [CMAKE OPTION...] -- [CTEST OPTION...]
build_and_test() {
  local folder=$1
  shift
  local configure=()
  while [ "$1" != "--" ]; do configure+=("$1"); shift; done
  shift
  cmake -S "$here" -B "$here/$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${configure[@]}"
  cmake --build "$here/$folder" -j"$jobs"
  ctest --test-dir "$here/$folder" --output-on-failure -j"$jobs" "$@" || failed=1
}

"$here/scripts/setup-deps.sh"

if [ "$mode" != "--sanitize-only" ]; then
  echo "== normal build and tests (build)"
  build_and_test build --
fi

if [ "$mode" != "--no-sanitize" ]; then
  echo "== sanitizer build and tests (build-asan)"
  # Leaks inside system libraries that we cannot fix are listed, with
  # reasons, in the suppression file; any other report halts its test.
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
  export LSAN_OPTIONS="suppressions=$here/scripts/lsan-suppressions.txt:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  # Tests labelled "slow" (long end-to-end runs) are left to the normal pass.
  build_and_test build-asan -DTRAZOLO_SANITIZE=ON -- -LE slow
fi

exit "$failed"

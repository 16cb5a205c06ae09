#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs one reader or all of them
# (each target runs the decoding process's own work on its input: the order
# carried out into shared memory, then the program's reading of the answer),
# one after the other, each for SECONDS, seeded from the shared test data.
#   fuzz/run.sh [bmp|ico|emf|wmf|all] [SECONDS]
# Findings land in build-fuzz/artifacts/<reader>/; the corpus grows in
# build-fuzz/corpus/<reader>/. Needs clang and libclang-rt-14-dev (not part of
# the ordinary build). A finding ends that reader's run, not the others'.
# The timeout is generous: under the sanitizers a large metafile takes
# seconds, on a busy machine tens of seconds.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
which="${1:-all}"
seconds="${2:-300}"
testdata="${TRAZOLO_TESTDATA:-$here/../shared/testdata}"
build="$here/build-fuzz"

cmake -S "$here/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ ${TRAZOLO_FUZZ_CMAKE_ARGS:-} >/dev/null
nice -n 19 cmake --build "$build" -j2

run_one() {
  local reader="$1"
  local corpus="$build/corpus/$reader" artifacts="$build/artifacts/$reader"
  mkdir -p "$corpus" "$artifacts"
  find "$testdata/$reader" -type f -iname "*.$reader" -exec cp -n {} "$corpus/" \;
  echo "== $reader: $seconds s"
  LSAN_OPTIONS="suppressions=$here/scripts/lsan-suppressions.txt" \
  QT_QPA_PLATFORM=offscreen nice -n 19 "$build/fuzz_$reader" "$corpus" \
    -max_total_time="$seconds" -timeout=120 -report_slow_units=60 -rss_limit_mb=2048 -max_len=262144 \
    -artifact_prefix="$artifacts/" -print_final_stats=1 2>&1 | grep -v '^"' | tail -n 40 || true
}

if [ "$which" = all ]; then
  for reader in bmp ico emf wmf; do run_one "$reader"; done
else
  run_one "$which"
fi

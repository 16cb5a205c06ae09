#!/usr/bin/env bash
# Builds Trazolo and runs every test: unit tests, Qt shell tests and the
# end-to-end tests under Xvfb.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$here/build"
ctest --test-dir "$here/build" --output-on-failure -j2

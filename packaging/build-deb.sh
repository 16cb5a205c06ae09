#!/usr/bin/env bash
# Builds the Debian package the way Debian builds its own: a release build
# without the tests, compiled and linked with the flags dpkg-buildflags gives
# with every hardening feature on (fortify, stack protector, relro, bindnow,
# PIE) for the programs and the modules they load, then packed by cpack. The last line printed is the .deb's path.
# Usage: packaging/build-deb.sh [BUILD_DIR]        (default: build-deb)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/build-deb}
cd "$here" # dpkg-buildflags maps the current folder out of the debug paths

export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
# CMake reads no CPPFLAGS: the preprocessor's flags go with the compiler's.
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=None -DTRAZOLO_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$out" -j"${TRAZOLO_JOBS:-2}"
(cd "$out" && cpack -G DEB >/dev/null)
ls -t "$out"/trazolo_*.deb | head -n1

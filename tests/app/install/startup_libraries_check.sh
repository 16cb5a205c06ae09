#!/usr/bin/env bash
# The program names only the libraries its start needs: SDL is loaded when a
# controller is switched on, the print system with the print module on the
# first print, and the metafile libraries serve the decoding process alone. Each one named here would be loaded, relocated and mapped
# at every start.
# Usage: startup_libraries_check.sh PROGRAM
set -eu
needed="$(readelf -d "$1" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')"
[ -n "$needed" ] || { echo "no libraries read from $1"; exit 1; }
status=0
for lib in libSDL2 libemf2svg libwmflite libQt6Svg libQt6PrintSupport libcups; do
    if grep -q "^$lib" <<<"$needed"; then
        echo "$1 names $lib"
        status=1
    fi
done
exit "$status"

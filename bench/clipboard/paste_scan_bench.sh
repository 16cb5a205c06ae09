#!/usr/bin/env bash
# The scan while another program's large image is pasted: the real program
# under a private Xvfb scans every 500 ms; xclip offers a 5500 x 5500 PNG
# (a picture the program takes); Paste is asked for RUNS times and each time
# the longest gap between scan steps from Ctrl+V until the picture shows is
# printed, with the time the paste took. A scan held up by the decoding
# shows as a gap well beyond 500 ms. Prints figures; never fails on them.
# Usage: paste_scan_bench.sh [BUILD_DIR]   (default: ./build of the project)
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../tests/app/e2e/lib.sh"
source "$here/../../tests/app/clipboard/window_keys.sh"
build="$(realpath "${1:-$here/../../build}")"
runs="${RUNS:-3}"

e2e_init
e2e_start_xvfb
work=$E2E_TMP
export HOME="$work/home"
mkdir -p "$HOME"

# Red at the top-left corner; a fresh picture is white there.
convert -size 5500x5500 gradient:red-blue PNG24:"$work/large.png"
convert -size 10x10 xc:white PNG24:"$work/white.png"
xclip -quiet -selection clipboard -t image/png -i "$work/large.png" >/dev/null 2>&1 &
E2E_PIDS+=($!)
offers_png() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png; }
e2e_wait_for 10 offers_png || e2e_fail "xclip did not take the clipboard"

e2e_start_program env TRAZOLO_EVENT_LOG="$work/events" "$build/src/app/trazolo"
keys_to_window End # the scan-speed slider has the keyboard: a step every 500 ms
scan_started() { [ -f "$work/events" ] && [ "$(grep -c timer2 "$work/events")" -ge 3 ]; }
e2e_wait_for 20 scan_started || e2e_fail "the scan did not start"

# The event log's clock (steady_clock: CLOCK_MONOTONIC), in ns.
now_ns() { python3 -c 'import time; print(time.monotonic_ns())'; }
corner() { e2e_screen_pixel $((E2E_CLIENT_X + 216 + 20)) $((E2E_CLIENT_Y + 96 + 20)); }
corner_white() { [ "$(corner)" = "255 255 255" ]; }
corner_pasted() { ! corner_white; }
echo "file: $(stat -c %s "$work/large.png") bytes, 5500 x 5500"
for run in $(seq "$runs"); do
    keys_to_window ctrl+z # back to white (nothing to undo the first time)
    e2e_wait_for 20 corner_white || e2e_fail "the picture did not turn white again"
    start=$(now_ns)
    keys_to_window ctrl+v
    e2e_wait_for 60 corner_pasted || e2e_fail "the pasted image did not show"
    end=$(now_ns)
    # Steps logged before Ctrl+V count as the gap's start: the step just
    # before it may be the one a stall follows.
    gap=$(awk -v s="$start" -v e="$end" '$2 == "timer2" {
              if (last && $1 >= s) { d = $1 - last; if (d > max) max = d }
              if ($1 > e) exit
              last = $1 }
          END { printf "%d", max / 1000000 }' "$work/events")
    echo "run $run: paste shown after $(((end - start) / 1000000)) ms; longest scan gap $gap ms (step 500 ms)"
done
kill -0 "$E2E_PID" || e2e_fail "the program ended"

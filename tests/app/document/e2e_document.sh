#!/usr/bin/env bash
# End to end under Xvfb: Ctrl+O and a path typed in the dialog, the picture at
# 1:1 in the drawing area and its name in the caption; a stroke drawn by
# switch presses; Ctrl+S keeps the file's pixel format; New asks, and "&Non"
# whitens the inside of the drawing area.
# Usage: e2e_document.sh PROGRAM PROBE
set -euo pipefail
program=$1
probe=$2
work=$(mktemp -d)
xvfb_pid=
app_pid=

cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits for a command to succeed, polling; $1 seconds at most.
wait_for() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $end ] || return 1
        sleep 0.05
    done
}

caption_is() {
    [ "$(xdotool getwindowname "$window")" = "$1" ]
}

shot() {
    import -window root "$work/$1.ppm"
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

# A 561 x 417 palette picture (ImageMagick picks 4 bits for its four
# colours): navy, with black, white and red blocks.
convert -size 561x417 xc:navy -fill black -draw 'rectangle 300,300 320,320' \
    -fill white -draw 'rectangle 330,300 350,320' -fill red -draw 'rectangle 360,300 380,320' \
    -type Palette BMP3:"$work/dessin.bmp"
cp "$work/dessin.bmp" "$work/original.bmp"
bits=$("$probe" bits "$work/dessin.bmp")
[ "$bits" -lt 24 ] || fail "test picture is not a palette picture"

log="$work/events.log"
mkdir -p "$work/home"
HOME="$work/home" TRAZOLO_EVENT_LOG="$log" "$program" &
app_pid=$!
window=$(timeout 20 xdotool search --sync --name '^Trazolo : Sans titre$' | head -1)
[ -n "$window" ] || fail "no main window"
xdotool windowfocus --sync "$window"
wait_for 10 bash -c "import -window root '$work/start.ppm' && '$probe' frame '$work/start.ppm'" ||
    fail "drawing frame not found on the screen"
read -r ox oy < <("$probe" frame "$work/start.ppm")
# The target panel "Cible", above the drawing area.
px=$((ox + 280))
py=$((oy - 32))

# The scan-speed slider has the focus at start: position 7 of 10, a tick
# every 714 ms, quick enough and far from the double-click time.
xdotool key End Left Left Left

# --- Open: Ctrl+O, the full path typed in the name field, Enter ---
xdotool key ctrl+o
wait_for 10 bash -c "[ \"\$(xdotool getwindowfocus)\" != '$window' ]" || fail "no open dialog"
xdotool type --delay 10 "$work/dessin.bmp"
xdotool key Return
wait_for 10 caption_is "Trazolo : dessin.bmp" || fail "caption after Open: $(xdotool getwindowname "$window")"
wait_for 5 bash -c "import -window root '$work/opened.ppm' && '$probe' same '$work/opened.ppm' $ox $oy '$work/original.bmp'" ||
    "$probe" same "$work/opened.ppm" "$ox" "$oy" "$work/original.bmp" || fail "opened picture not shown at 1:1"

# --- Draw: pencil, black, down-right for a few steps ---
# A press on the entry ENTRY. It waits for a scan tick first: the scan may
# still stand on the entry of the last press, and two clicks that close make a
# double click, whose second press is no switch press.
press() {
    local seen
    seen=$("$probe" ticks "$log" timer2)
    wait_for 10 bash -c "[ \$('$probe' ticks '$log' timer2) -gt $seen ]" || fail "the scan stands still"
    "$probe" scan-wait "$log" "$1" 60 || fail "scan never reached entry $1"
    xdotool mousemove "$px" "$py" click 1
    wait_for 5 bash -c "[ \$('$probe' ticks '$log' press) -gt $presses ]" || fail "press not seen"
    presses=$((presses + 1))
}
presses=$("$probe" ticks "$log" press)
if [ "$("$probe" scan-pos "$log")" -ge 2 ]; then press 31; fi # Home: back to the tools
press 2   # Trait
press 10  # Noir
press 35  # Bas droite: the stroke runs
wait_for 20 bash -c "[ \$('$probe' ticks '$log' timer1) -ge 25 ]" || fail "no drawing steps"
xdotool mousemove "$px" "$py" click 1
wait_for 5 bash -c "[ \$('$probe' ticks '$log' press) -gt $presses ]" || fail "stop press not seen"
presses=$((presses + 1))
steps=$("$probe" ticks "$log" timer1)

# --- Save: Ctrl+S rewrites the file in its own pixel format ---
xdotool key ctrl+s
wait_for 10 bash -c "! cmp -s '$work/dessin.bmp' '$work/original.bmp'" || fail "Ctrl+S wrote nothing"
[ "$("$probe" bits "$work/dessin.bmp")" = "$bits" ] || fail "saved file is not $bits bits any more"
"$probe" diagonal "$work/dessin.bmp" "$steps" 000000 || fail "the stroke is not in the saved file"
caption_is "Trazolo : dessin.bmp" || fail "Save changed the caption"

# --- A second stroke, then New: the question, "&Non", the whitening ---
press 35
wait_for 20 bash -c "[ \$('$probe' ticks '$log' timer1) -ge $((steps + 8)) ]" || fail "no second stroke"
xdotool mousemove "$px" "$py" click 1
wait_for 5 bash -c "[ \$('$probe' ticks '$log' press) -gt $presses ]" || fail "stop press not seen"
cursor=$("$probe" ticks "$log" timer1)
saved=$(md5sum <"$work/dessin.bmp")

xdotool key ctrl+n
question=$(timeout 10 xdotool search --sync --name '^Confirmation$' | head -1)
[ -n "$question" ] || fail "New did not ask"
xdotool windowfocus --sync "$question" || true
xdotool key alt+n
wait_for 10 caption_is "Trazolo : Sans titre" || fail "caption after New: $(xdotool getwindowname "$window")"
wait_for 5 bash -c "import -window root '$work/new.ppm' && '$probe' new '$work/new.ppm' $ox $oy '$work/original.bmp' $cursor $cursor" ||
    "$probe" new "$work/new.ppm" "$ox" "$oy" "$work/original.bmp" "$cursor" "$cursor" || fail "New did not whiten as it should"
[ "$(md5sum <"$work/dessin.bmp")" = "$saved" ] || fail "New touched the file"

# --- Nothing to save now: Ctrl+Q ends the program without a question ---
xdotool windowfocus --sync "$window"
xdotool key ctrl+q
wait_for 10 bash -c "! kill -0 $app_pid" || fail "Ctrl+Q did not end the program"
app_pid=
echo "PASS"

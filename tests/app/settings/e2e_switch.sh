#!/usr/bin/env bash
# End-to-end: the real program under Xvfb with a settings file written here.
# A whole stroke with the Space key alone; a whole stroke in step mode with
# two keys; a key switch moves no slider, and a key that is no switch does
# what it always did; a key in the file dialog is no press.
# Usage: e2e_switch.sh PATH/TO/trazolo
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh"
program="$(realpath "$1")"

e2e_init
e2e_start_xvfb
log="$E2E_TMP/events.log"
shot="$E2E_TMP/shot.png"

# Picture origin in the client area: pictureFrame (208, 88) + pictureView (8, 8).
PX=216
PY=96

# run_with "SETTINGS TEXT": a fresh HOME, the file, the program, its window
# focused. An empty text leaves no file at all.
run_with() {
    e2e_restart_with_settings "$program" "$log" "$1"
}

# Event-log lines: "<ns> <what> <scan position>[ <source>]".
count() { awk -v w="$1" '$2 == w { n++ } END { print n + 0 }' "$log"; }
count_at_least() { [ "$(count "$1")" -ge "$2" ]; }
last_of() { awk -v w="$1" '$2 == w { p = $3 " " $4 } END { print p }' "$log"; }

# Colours of a run of picture pixels in the last screenshot.
row_of_picture() { # y first-x count
    convert "$shot" -crop "$3x1+$((E2E_CLIENT_X + PX + $2))+$((E2E_CLIENT_Y + PY + $1))" +repage \
        -depth 8 txt:- | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | sort | uniq -c |
        awk '{ printf "%s:%s,%s,%s ", $1, $2, $3, $4 }'
}

# A drawn stroke: red along the picture's top row from the left corner.
stroke_is_red() {
    e2e_shot "$shot"
    [ "$(row_of_picture 0 1 10)" = "10:255,0,0 " ] || e2e_fail "$1: stroke: $(row_of_picture 0 1 10)"
    [ "$(row_of_picture 1 1 10)" = "10:255,255,255 " ] || e2e_fail "$1: the stroke is wider than 1"
}

# --- 1. a whole stroke drawn with the Space key alone ---
run_with "[switch]
inputs = space"
# The scan at 1000 ms (slider at 5 from the keyboard), time enough on a
# loaded machine between the log line of a tick and the key.
xdotool key End Left Left Left Left Left
# The key goes in when the scan offers the entry: a tick's log line carries
# the position before the tick.
space_on() { # entry
    local before
    before="$(count press)"
    e2e_wait_for 60 bash -c "[ \"\$(awk '\$2 == \"timer2\" { p = \$3 } END { print p }' '$log')\" = $(($1 - 1)) ]" ||
        e2e_fail "the scan never reached entry $1"
    xdotool key space
    e2e_wait_for 5 count_at_least press $((before + 1)) || e2e_fail "Space made no press"
    [ "$(last_of press)" = "$1 space" ] || e2e_fail "Space for entry $1 landed on $(last_of press)"
}
space_on 2   # "Trait"
space_on 16  # "Rouge"
space_on 32  # "Horizontal droit"
e2e_wait_for 20 count_at_least timer1 20 || e2e_fail "too few drawing steps"
xdotool key space
e2e_wait_for 5 count_at_least press 4 || e2e_fail "Space did not stop the drawing"
[ "$(awk '$2 == "press" && $4 != "space"' "$log")" = "" ] || e2e_fail "a press from another input"
stroke_is_red "Space alone"
cp "$shot" "$E2E_TMP/space-stroke.png"

# --- 2. a whole stroke in step mode with two keys: Space advances, Enter chooses ---
run_with "[switch]
inputs = space, enter
mode = step
advance = space"
xdotool key space space space                          # -1 -> 2 "Trait"
e2e_wait_for 5 count_at_least advance 3 || e2e_fail "Space made no advance"
xdotool key Return
e2e_wait_for 5 count_at_least press 1 || e2e_fail "Enter made no press"
[ "$(last_of press)" = "2 enter" ] || e2e_fail "step mode: Enter acted on $(last_of press)"
for i in 1 2 3 4 5 6 7; do xdotool key space; done     # 9 -> 16 "Rouge"
e2e_wait_for 5 count_at_least advance 10 || e2e_fail "advances to red not seen"
xdotool key KP_Enter                                    # the keypad Enter chooses too
e2e_wait_for 5 count_at_least press 2 || e2e_fail "keypad Enter made no press"
[ "$(last_of press)" = "16 enter" ] || e2e_fail "step mode: keypad Enter acted on $(last_of press)"
for i in 1 2 3 4 5 6; do xdotool key space; done       # 26 -> 32 "Horizontal droit"
e2e_wait_for 5 count_at_least advance 16 || e2e_fail "advances to the direction not seen"
xdotool key Return
e2e_wait_for 20 count_at_least timer1 20 || e2e_fail "step mode: too few drawing steps"
xdotool key space                                       # the advancing key stops the cursor
e2e_wait_for 5 count_at_least press 4 || e2e_fail "Space did not stop the cursor"
steps="$(count timer1)"
sleep 0.5
[ "$(count timer1)" = "$steps" ] || e2e_fail "drawing went on after the stop"
[ "$(count timer2)" = 0 ] || e2e_fail "the scan timer ran in step mode"
stroke_is_red "step mode"
cp "$shot" "$E2E_TMP/step-stroke.png"

# --- 3. a key switch moves no slider; a key that is no switch does what it did ---
slider_crop() { import -window root -crop "193x33+$((E2E_CLIENT_X + 8))+$((E2E_CLIENT_Y + 72))" +repage "$1"; }
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
run_with ""
slider_crop "$E2E_TMP/slider-before.png"
xdotool key space Right
sleep 0.5
slider_crop "$E2E_TMP/slider-after.png"
same_picture "$E2E_TMP/slider-before.png" "$E2E_TMP/slider-after.png" &&
    e2e_fail "Right did not move the focused slider without settings"
[ "$(count press)" = 0 ] || e2e_fail "Space or Right pressed without settings"

run_with "[switch]
inputs = space, key:Right"
slider_crop "$E2E_TMP/slider-before.png"
xdotool key space Right space
e2e_wait_for 5 count_at_least press 3 || e2e_fail "key switches not seen: $(count press)"
sleep 0.3
slider_crop "$E2E_TMP/slider-after.png"
same_picture "$E2E_TMP/slider-before.png" "$E2E_TMP/slider-after.png" || e2e_fail "a key switch moved the slider"
[ "$(awk '$2 == "press" { printf "%s ", $4 }' "$log")" = "space key space " ] ||
    e2e_fail "sources: $(awk '$2 == "press" { printf "%s ", $4 }' "$log")"

# --- 4. a key inside the file dialog is no press ---
xdotool key ctrl+o
e2e_wait_for 10 bash -c "! [ \"\$(xdotool getwindowfocus)\" = '$E2E_WID' ]" || e2e_fail "no open dialog"
dialog="$(xdotool getwindowfocus)"
dialog_gone() { ! xdotool search --onlyvisible --pid "$E2E_PID" 2>/dev/null | grep -qx "$dialog"; }
before="$(count press)"
xdotool key space Right
sleep 0.5
[ "$(count press)" = "$before" ] || e2e_fail "a key in the file dialog was a press"
xdotool key Escape
e2e_wait_for 10 dialog_gone || e2e_fail "the dialog did not close"
xdotool windowfocus --sync "$E2E_WID"
xdotool key space
e2e_wait_for 5 count_at_least press $((before + 1)) || e2e_fail "Space after the dialog made no press"
kill -0 "$E2E_PID" || e2e_fail "the program ended"
echo "PASS"

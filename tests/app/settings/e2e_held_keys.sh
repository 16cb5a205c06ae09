#!/usr/bin/env bash
# End-to-end: key switches held past the X server's auto-repeat delay
# (about 660 ms, then 25 repeats a second), as a child who releases late
# holds them. A held Space is one press; a held Enter with the long press
# set to "undo" undoes once and presses nothing; a settings file that is a
# FIFO does not hold the start.
# Usage: e2e_held_keys.sh PATH/TO/trazolo
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh"
program="$(realpath "$1")"

e2e_init
e2e_start_xvfb
log="$E2E_TMP/events.log"
shot="$E2E_TMP/shot.png"

# Event-log lines: "<ns> <what> <scan position>[ <source>]".
count() { awk -v w="$1" '$2 == w { n++ } END { print n + 0 }' "$log"; }
count_at_least() { [ "$(count "$1")" -ge "$2" ]; }

# 90 x 100 pixels of the picture from (10, 0), clear of the cursor marker
# at the picture's corner: pictureFrame (208, 88) + pictureView (8, 8).
picture_crop() { import -window root -crop "90x100+$((E2E_CLIENT_X + 226))+$((E2E_CLIENT_Y + 96))" +repage "$1"; }
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
picture_is() { picture_crop "$E2E_TMP/now.png" && same_picture "$E2E_TMP/now.png" "$1"; }
picture_is_not() { picture_crop "$E2E_TMP/now.png" && ! same_picture "$E2E_TMP/now.png" "$1"; }

# hold KEY SECONDS: down, a pause well past the repeat delay, up.
hold() {
    xdotool keydown "$1"
    sleep "$2"
    xdotool keyup "$1"
}

# --- 1. Space held 1.5 s is one press ---
e2e_restart_with_settings "$program" "$log" "[switch]
inputs = space"
hold space 1.5
e2e_wait_for 5 count_at_least press 1 || e2e_fail "the held Space made no press"
# A tap after the release: once it is seen, the release has been too.
xdotool key space
e2e_wait_for 5 count_at_least press 2 || e2e_fail "Space after the hold made no press"
[ "$(count press)" = 2 ] || e2e_fail "a held Space made $(($(count press) - 1)) presses"

# --- 2. Enter held 2 s with long_press_ms = 1500, long_press_action = undo ---
# Step mode, so that the stroke is drawn without waiting on the scan: Space
# advances, Enter chooses.
e2e_restart_with_settings "$program" "$log" "[switch]
inputs = space, enter
mode = step
advance = space
long_press_ms = 1500
long_press_action = undo"
picture_crop "$E2E_TMP/blank.png"
# advance_to ENTRY: Space until the highlight is on ENTRY (an advance's log
# line carries the position before it).
advance_to() {
    local n
    for _ in $(seq 40); do
        n="$(count advance)"
        xdotool key space
        e2e_wait_for 5 count_at_least advance $((n + 1)) || e2e_fail "Space made no advance"
        [ "$(awk '$2 == "advance" { p = $3 } END { print p }' "$log")" != $(($1 - 1)) ] || return 0
    done
    e2e_fail "the highlight never reached entry $1"
}
# choose: a short Enter, which acts at its release.
choose() {
    local n
    n="$(count press)"
    xdotool key Return
    e2e_wait_for 5 count_at_least press $((n + 1)) || e2e_fail "Enter chose nothing"
}
# A red stroke: "Trait", "Rouge", "Horizontal droit", then Space stops it.
advance_to 2
choose
advance_to 16
choose
advance_to 32
choose
e2e_wait_for 20 count_at_least timer1 20 || e2e_fail "too few drawing steps"
xdotool key space
e2e_wait_for 5 count_at_least press 4 || e2e_fail "Space did not stop the drawing"
e2e_wait_for 5 picture_is_not "$E2E_TMP/blank.png" || e2e_fail "no stroke drawn"
hold Return 2
e2e_wait_for 5 count_at_least long-press 1 || e2e_fail "the held Enter made no long press"
e2e_wait_for 5 picture_is "$E2E_TMP/blank.png" || e2e_fail "the long press did not undo the stroke"
advances="$(count advance)"
xdotool key space
e2e_wait_for 5 count_at_least advance $((advances + 1)) || e2e_fail "Space after the hold made no advance"
[ "$(count long-press)" = 1 ] || e2e_fail "$(count long-press) long presses"
[ "$(count press)" = 4 ] || e2e_fail "the held Enter pressed too: $(count press) presses"

# --- 3. a settings file that is a FIFO: the window comes, with the defaults ---
kill "$E2E_PID" 2>/dev/null || true
wait "$E2E_PID" 2>/dev/null || true
home="$E2E_TMP/fifo-home"
mkdir -p "$home/.config/trazolo"
mkfifo "$home/.config/trazolo/trazolo.conf"
: >"$log"
e2e_start_program env HOME="$home" XDG_CONFIG_HOME= XDG_STATE_HOME="$home/state" TRAZOLO_EVENT_LOG="$log" \
    "$program"
grep -q "trazolo.conf : lecture impossible (ce n'est pas un fichier ordinaire)" "$E2E_TMP/program.log" ||
    e2e_fail "no French reason for the FIFO: $(cat "$E2E_TMP/program.log")"
[ -p "$home/.config/trazolo/trazolo.conf" ] || e2e_fail "the FIFO was replaced"
kill -0 "$E2E_PID" || e2e_fail "the program ended"
echo "PASS"

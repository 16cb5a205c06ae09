#!/usr/bin/env bash
# End-to-end: a morning's use of the installed program on a full-HD screen
# with a window manager. A key switch set up by the helper (Space advances,
# Enter chooses, a hold and an ignore window, the large highlight, zoom 2),
# pressed with a child's timing: late releases held past the keyboard's
# auto-repeat delay and bounces inside the ignore window. Two strokes, a
# paste, a third stroke and two undos; then the program is killed (SIGKILL)
# and started again, the helper takes the drawing back, and it is the
# drawing of the screen before the kill, pixel for pixel.
# Usage: e2e_morning.sh BUILD_DIR
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
build="$(realpath "$1")"

e2e_init
prefix="$E2E_TMP/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
program="$prefix/bin/trazolo"
[ -x "$program" ] || e2e_fail "not installed: $program"

E2E_SCREEN=1920x1080 e2e_start_xvfb
openbox >"$E2E_TMP/openbox.log" 2>&1 &
E2E_PIDS+=("$!")
# xprop succeeds on a missing property too: wait for the window it names.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
e2e_wait_for 20 wm_running || e2e_fail "openbox did not start: $(cat "$E2E_TMP/openbox.log")"

home="$E2E_TMP/home"
mkdir -p "$home/.config/trazolo"
cat >"$home/.config/trazolo/trazolo.conf" <<'EOF'
# Set up by the therapist: Space steps, Enter chooses.
[switch]
inputs = space, enter
mode = step
advance = space
ignore_repeat_ms = 300
hold_ms = 80
[display]
highlight = large
highlight_colour = yellow
zoom = 2
EOF
log="$E2E_TMP/events.log"
shot="$E2E_TMP/shot.png"

start() {
    : >"$log"
    e2e_start_program env HOME="$home" XDG_CONFIG_HOME= XDG_STATE_HOME="$home/state" \
        TRAZOLO_EVENT_LOG="$log" "$program"
    # The window at its scale: the client area is 792 x 546 at design size,
    # at the bottom of the window, under the menu bar. xwininfo gives the
    # window's own place, inside the manager's frame.
    # The manager frames and places it after it appears: wait until its
    # place holds still.
    local info X Y WIDTH HEIGHT
    placed() {
        local was="${info:-}"
        sleep 0.2
        info="$(xwininfo -id "$E2E_WID")"
        [ "$info" = "$was" ] && xwininfo -id "$E2E_WID" -tree | grep -q 'Parent window id: .*(has no name)'
    }
    info=""
    e2e_wait_for 10 placed || e2e_fail "the window manager never placed the window"
    X="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
    Y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
    WIDTH="$(sed -n 's/.*Width: *//p' <<<"$info")"
    HEIGHT="$(sed -n 's/.*Height: *//p' <<<"$info")"
    SCALE="$(awk -v w="$WIDTH" 'BEGIN { printf "%.4f", w / 792 }')"
    CLIENT_H="$(awk -v s="$SCALE" 'BEGIN { printf "%d", 546 * s + 0.5 }')"
    E2E_CLIENT_X=$X
    E2E_CLIENT_Y=$((Y + HEIGHT - CLIENT_H))
    # The whole window lies on the screen.
    [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1920 ] && [ $((Y + HEIGHT)) -le 1080 ] ||
        e2e_fail "the window is not inside the 1920 x 1080 screen: ${WIDTH}x${HEIGHT}+${X}+${Y}"
    awk -v s="$SCALE" 'BEGIN { exit !(s > 1.4) }' || e2e_fail "zoom 2 gave a scale of $SCALE only"
    xdotool windowfocus --sync "$E2E_WID"
}

count() { awk -v w="$1" '$2 == w { n++ } END { print n + 0 }' "$log"; }
count_at_least() { [ "$(count "$1")" -ge "$2" ]; }
last_of() { awk -v w="$1" '$2 == w { p = $3 " " $4 } END { print p }' "$log"; }
# Where the highlight stands: an advance's line carries the entry it left, a
# press's the entry it chose, which sends the scan on: the fill and "Home" to
# the tools, a line or shape tool to the colours, the move, the eraser and a
# colour to the directions.
position() {
    awk '$2 == "advance" { p = $3 + 1 }
         $2 == "press" { p = $3; if (p == 3 || p == 31) p = 0; else if (p == 2 || (p >= 5 && p <= 8)) p = 9
                         else if (p == 1 || p == 4 || (p >= 10 && p <= 25)) p = 26 }
         END { print (p == "" ? -1 : p) }' "$log"
}

# A child's press: the key held HOLD milliseconds, then a rest that leaves the
# ignore window behind. A hold of 900 ms or more runs past the keyboard's
# auto-repeat delay (660 ms): it must still be one press. One xdotool call
# each, so that the timing is the keyboard's and not the shell's.
seconds() { awk -v m="$1" 'BEGIN { print m / 1000 }'; }
press() { # KEY HOLD_MS
    xdotool keydown "$1" sleep "$(seconds "$2")" keyup "$1" sleep 0.4
}
# A bouncing switch: a second closing 60 ms after the first release, inside
# the ignore window, held long enough to pass the hold rule.
bounce() { # KEY
    xdotool keydown "$1" sleep 0.12 keyup "$1" sleep 0.06 keydown "$1" sleep 0.1 keyup "$1" sleep 0.4
}
advances=0
presses=0
# Steps the highlight to ENTRY with Space, with a late release and a bounce
# among the steps, and checks that each step moved it exactly once.
step_to() { # ENTRY
    local n=0
    while [ "$(position)" != "$1" ]; do
        case $((n % 4)) in
        1) press space 950 ;;
        2) bounce space ;;
        *) press space 150 ;;
        esac
        n=$((n + 1))
        advances=$((advances + 1))
        e2e_wait_for 5 count_at_least advance "$advances" || e2e_fail "a step to entry $1 was lost"
        [ "$(count advance)" = "$advances" ] || e2e_fail "a step to entry $1 counted twice ($(count advance))"
        [ "$n" -lt 40 ] || e2e_fail "entry $1 never reached (at $(position))"
    done
}
choose() { # ENTRY [HOLD_MS]
    step_to "$1"
    presses=$((presses + 1))
    press Return "${2:-200}"
    e2e_wait_for 5 count_at_least press "$presses" || e2e_fail "Enter on entry $1 was lost"
    [ "$(count press)" = "$presses" ] || e2e_fail "Enter on entry $1 counted twice"
    [ "$(last_of press)" = "$1 enter" ] || e2e_fail "Enter for entry $1 acted on $(last_of press)"
}
# A stroke: tool, colour, direction, STEPS pixels, then a press stops it.
stroke() { # TOOL COLOUR DIRECTION STEPS
    local ticks
    [ "$(position)" -lt 26 ] || choose 31              # "Home": back to the tools
    choose "$1"
    choose "$2" 1000
    choose "$3"
    ticks=$(($(count timer1) + $4))
    e2e_wait_for 30 count_at_least timer1 "$ticks" || e2e_fail "too few drawing steps"
    presses=$((presses + 1))
    press space 150
    e2e_wait_for 5 count_at_least press "$presses" || e2e_fail "the stop press was lost"
}
# The picture as shown, brought back to its own size, with the cursor
# marker's place around each picture pixel (X, Y) given painted over: the
# marker is drawn above the picture, not into it.
picture_of() { # SHOT OUT X Y [X Y]...
    local in="$1" out="$2" x y w h marks=()
    shift 2
    while [ $# -ge 2 ]; do
        marks+=(-draw "rectangle $(($1 - 5)),$(($2 - 5)) $(($1 + 5)),$(($2 + 5))")
        shift 2
    done
    x="$(awk -v s="$SCALE" -v o="$E2E_CLIENT_X" 'BEGIN { printf "%d", o + 216 * s + 0.5 }')"
    y="$(awk -v s="$SCALE" -v o="$E2E_CLIENT_Y" 'BEGIN { printf "%d", o + 96 * s + 0.5 }')"
    w="$(awk -v s="$SCALE" 'BEGIN { printf "%d", 561 * s + 0.5 }')"
    h="$(awk -v s="$SCALE" 'BEGIN { printf "%d", 417 * s + 0.5 }')"
    convert "$in" -crop "${w}x${h}+$x+$y" +repage -filter point -resize '561x417!' -fill magenta "${marks[@]}" "$out"
}
# "R G B" of picture pixel (X, Y) on the screen now.
picture_pixel() { # X Y
    e2e_screen_pixel "$(awk -v s="$SCALE" -v o="$E2E_CLIENT_X" -v x="$1" 'BEGIN { printf "%d", o + (216 + x + 0.5) * s }')" \
        "$(awk -v s="$SCALE" -v o="$E2E_CLIENT_Y" -v y="$2" 'BEGIN { printf "%d", o + (96 + y + 0.5) * s }')"
}
pixel_is() { [ "$(picture_pixel "$1" "$2")" = "$3" ]; }
pixel_is_not() { [ "$(picture_pixel "$1" "$2")" != "$3" ]; }
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }
key() { xdotool windowfocus --sync "$E2E_WID"; xdotool key "$@"; }

# --- the morning: two strokes, a paste, a third stroke, two undos ---
start
ticks=0
stroke 2 16 32 60                                   # "Trait", red, right
first=$(($(count timer1) - ticks)); ticks=$(count timer1)
stroke 2 24 35 40                                   # "Trait", blue, down-right
second=$(($(count timer1) - ticks)); ticks=$(count timer1)
# Where the third stroke begins, and where the cursor goes back to.
cx=$((first + second))
cy=$second
convert -size 20x12 xc:'#00ff00' "$E2E_TMP/paste.png"
xclip -quiet -selection clipboard -t image/png -i "$E2E_TMP/paste.png" >/dev/null 2>&1 &
E2E_PIDS+=("$!")
owned() { xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -q image/png; }
e2e_wait_for 10 owned || e2e_fail "xclip did not take the clipboard"
key ctrl+v
e2e_wait_for 10 pixel_is 10 6 "0 255 0" || e2e_fail "the paste did not show: $(picture_pixel 10 6)"
stroke 7 25 34 30                                   # "Trait large", fuchsia, down
e2e_wait_for 5 pixel_is "$cx" $((cy + 10)) "255 0 255" || e2e_fail "the third stroke did not show"
e2e_shot "$E2E_TMP/three-strokes.png"
key ctrl+z
e2e_wait_for 5 pixel_is_not "$cx" $((cy + 10)) "255 0 255" || e2e_fail "the first undo left the third stroke"
key ctrl+z
e2e_wait_for 5 pixel_is 10 6 "255 255 255" || e2e_fail "the second undo left the paste"
sleep 0.3
e2e_shot "$shot"
cp "$shot" "$E2E_TMP/before-kill.png"
# After two undos the cursor is back where the third stroke began.
picture_of "$shot" "$E2E_TMP/before.png" "$cx" "$cy" 0 0
# The copy of the drawing as it stands now, written a few seconds after the
# last change.
touch "$E2E_TMP/last-change"
copy_written() { [ -n "$(find "$home/state/trazolo" -name '*.secours' -newer "$E2E_TMP/last-change" 2>/dev/null)" ]; }
e2e_wait_for 40 copy_written || e2e_fail "no recovery copy after the undos"

# --- SIGKILL, restart, the drawing taken back ---
kill -KILL "$E2E_PID"
wait "$E2E_PID" 2>/dev/null || true
start
question() { QUESTION="$(xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^Confirmation$' 2>/dev/null | head -1)"; [ -n "$QUESTION" ]; }
e2e_wait_for 20 question || e2e_fail "no question after SIGKILL"
e2e_shot "$E2E_TMP/question.png"
xdotool windowfocus --sync "$QUESTION"
xdotool key alt+o
gone() { ! question; }
e2e_wait_for 10 gone || e2e_fail "the question stayed"
sleep 0.5
e2e_shot "$shot"
cp "$shot" "$E2E_TMP/after-restart.png"
picture_of "$shot" "$E2E_TMP/after.png" "$cx" "$cy" 0 0
[ "$(differ "$E2E_TMP/before.png" "$E2E_TMP/after.png")" = 0 ] ||
    e2e_fail "the drawing taken back differs from the screen before the kill: $(differ "$E2E_TMP/before.png" "$E2E_TMP/after.png") pixels"
echo "PASS"

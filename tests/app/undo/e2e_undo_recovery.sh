#!/usr/bin/env bash
# End-to-end: the real program under Xvfb. A stroke drawn with the switch
# alone, undone with Ctrl+Z and redone with Ctrl+Y, compared on the screen;
# then the program killed (SIGKILL, SIGTERM) and started again: it asks
# whether to take the drawing back, and "Oui" gives it back pixel for pixel.
# Two programs at once never take each other's copy. A paste alone, then
# SIGKILL: the pasted picture comes back pixel for pixel.
# Usage: e2e_undo_recovery.sh PATH/TO/trazolo
here="$(cd "$(dirname "$0")/../e2e" && pwd)"
source "$here/lib.sh"
program="$(realpath "$1")"

e2e_init
e2e_start_xvfb
export HOME="$E2E_TMP/home" XDG_STATE_HOME="$E2E_TMP/state"
mkdir -p "$HOME"
copies="$XDG_STATE_HOME/trazolo"
log="$E2E_TMP/events.log"
shot="$E2E_TMP/shot.png"

start() { : >"$log"; e2e_start_program env TRAZOLO_EVENT_LOG="$log" "$program"; }

# Picture origin in the client area: pictureFrame (208, 88) + pictureView (8, 8).
PX=216
PY=96
declare -A BUTTON=([2]="40 8" [15]="64 120" [30]="88 264")
count() { awk -v w="$1" '$2 == w { n++ } END { print n + 0 }' "$log"; }
count_at_least() { [ "$(count "$1")" -ge "$2" ]; }
last_press_at() { awk '$2 == "press" { p = $3 } END { print p }' "$log"; }
button_down() {
    local b=(${BUTTON[$1]})
    [ "$(e2e_screen_pixel $((E2E_CLIENT_X + 8 + b[0])) $((E2E_CLIENT_Y + 176 + b[1])))" = "160 160 160" ]
}
press_on() { # button entry
    local before
    before="$(count press)"
    e2e_wait_for 40 button_down "$1" || e2e_fail "button $1 never highlighted"
    e2e_click_client 3 300
    e2e_wait_for 5 count_at_least press $((before + 1)) || e2e_fail "press not seen"
    [ "$(last_press_at)" = "$2" ] || e2e_fail "press for entry $2 landed on $(last_press_at)"
}
# The picture as shown, with the 9 x 9 cursor marker around picture pixel
# (X, Y) painted over, since it is drawn above the picture, not into it.
picture_of() { # SHOT OUT X Y
    local x=$((E2E_CLIENT_X + PX)) y=$((E2E_CLIENT_Y + PY))
    convert "$1" -crop "561x417+$x+$y" +repage -fill magenta \
        -draw "rectangle $(($3 - 4)),$(($4 - 4)) $(($3 + 4)),$(($4 + 4))" "$2"
}
same_picture() { # A B
    [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]
}
key() { xdotool windowfocus --sync "$E2E_WID"; xdotool key "$@"; }
# Answers with the button's own key (Alt+O, Alt+N) in the box itself, given
# the focus first: where the buttons sit depends on the widget style and the
# font, and a click at a guessed place can press the wrong answer.
answer() { # Oui | Non
    e2e_shot "$E2E_TMP/question-$1.png"
    local letter
    case "$1" in Oui) letter=o ;; Non) letter=n ;; esac
    xdotool windowfocus --sync "$QUESTION"
    xdotool key "alt+$letter"
}
question_of() { # PID: its "Confirmation" box, if shown
    QUESTION="$(xdotool search --all --onlyvisible --pid "$1" --name '^Confirmation$' 2>/dev/null | head -1)"
    [ -n "$QUESTION" ]
}

# --- a red stroke along the top row, by switch presses ---
start
e2e_shot "$shot"
picture_of "$shot" "$E2E_TMP/blank.png" 0 0
xdotool windowfocus --sync "$E2E_WID"
xdotool key End Left Left Left Left Left
press_on 2 2
press_on 15 16
press_on 30 32
e2e_wait_for 20 count_at_least timer1 30 || e2e_fail "too few drawing steps"
e2e_click_client 3 300
e2e_wait_for 5 count_at_least press 4 || e2e_fail "stop press not seen"
steps="$(count timer1)"
e2e_shot "$shot"
picture_of "$shot" "$E2E_TMP/stroke.png" "$steps" 0
same_picture "$E2E_TMP/blank.png" "$E2E_TMP/stroke.png" && e2e_fail "the stroke drew nothing"

# --- Ctrl+Z takes the stroke away, Ctrl+Y puts it back ---
key ctrl+z
sleep 0.3
e2e_shot "$shot"
# The cursor went back to where the stroke began.
picture_of "$shot" "$E2E_TMP/undone.png" 0 0
same_picture "$E2E_TMP/blank.png" "$E2E_TMP/undone.png" || e2e_fail "Ctrl+Z did not give the blank picture back"
key ctrl+y
sleep 0.3
e2e_shot "$shot"
picture_of "$shot" "$E2E_TMP/redone.png" "$steps" 0
same_picture "$E2E_TMP/stroke.png" "$E2E_TMP/redone.png" || e2e_fail "Ctrl+Y did not give the stroke back"
cp "$shot" "$E2E_TMP/redone-screen.png"

# --- SIGKILL: the copy written after the stroke brings the drawing back ---
have_copy() { ls "$copies"/*.secours >/dev/null 2>&1; }
e2e_wait_for 10 have_copy || e2e_fail "no recovery copy after the stroke"
first="$E2E_PID"
kill -KILL "$first"
wait "$first" 2>/dev/null || true
start
e2e_wait_for 20 question_of "$E2E_PID" || e2e_fail "no question after SIGKILL"
answer Oui
gone() { ! question_of "$E2E_PID"; }
e2e_wait_for 10 gone || e2e_fail "the question stayed"
# Taken back, the copy is this run's own: it stays while the drawing is unsaved.
have_copy || e2e_fail "SIGKILL: Oui did not take the copy back"
sleep 0.3
e2e_shot "$shot"
picture_of "$shot" "$E2E_TMP/back.png" "$steps" 0
same_picture "$E2E_TMP/stroke.png" "$E2E_TMP/back.png" || e2e_fail "SIGKILL: the drawing did not come back whole"
[ "$(xdotool getwindowname "$E2E_WID")" = "Trazolo : Sans titre" ] || e2e_fail "caption after taking back"

# --- SIGTERM: the copy is written on the signal itself ---
rm -f "$copies"/*.secours
second="$E2E_PID"
kill -TERM "$second"
status=0
wait "$second" 2>/dev/null || status=$?
[ "$status" = 0 ] || e2e_fail "SIGTERM: exit status $status"
have_copy || e2e_fail "SIGTERM wrote no copy"
start
e2e_wait_for 20 question_of "$E2E_PID" || e2e_fail "no question after SIGTERM"
answer Oui
e2e_wait_for 10 gone || e2e_fail "the question stayed"
sleep 0.3
e2e_shot "$shot"
picture_of "$shot" "$E2E_TMP/back2.png" "$steps" 0
same_picture "$E2E_TMP/stroke.png" "$E2E_TMP/back2.png" || e2e_fail "SIGTERM: the drawing did not come back whole"

# --- two programs at once: the running one's copy is never offered ---
e2e_wait_for 10 have_copy || e2e_fail "the taken-back drawing has no copy"
owner="$E2E_PID"
start
sleep 2
question_of "$E2E_PID" && e2e_fail "a second program offered the copy of a running one"
other="$E2E_PID"
kill -KILL "$owner"
wait "$owner" 2>/dev/null || true
start
e2e_wait_for 20 question_of "$E2E_PID" || e2e_fail "no question for the copy of the killed program"
question_of "$other" && e2e_fail "the copy was offered twice"
question_of "$E2E_PID"
# "&Non": the copy goes, and nothing else.
answer Non
e2e_wait_for 10 gone || e2e_fail "the question stayed"
have_copy && e2e_fail "Non left the copy: $(ls "$copies")"
kill -0 "$other" || e2e_fail "the second program ended"

# --- a normal end with nothing unsaved leaves nothing behind ---
ended() { ! kill -0 "$1" 2>/dev/null; }
for pid in "$other" "$E2E_PID"; do
    xdotool windowfocus --sync "$(xdotool search --all --onlyvisible --pid "$pid" --name '^Trazolo : ' | head -1)"
    xdotool key ctrl+q
    e2e_wait_for 10 ended "$pid" || e2e_fail "Ctrl+Q did not end program $pid"
done
left="$(ls "$copies")"
[ -z "$left" ] || e2e_fail "files left after normal ends: $left"

# --- a paste is a change like any other: its copy brings it back ---
convert -size 120x80 xc:white -fill red -draw "rectangle 10,10 60,40" \
    -fill blue -draw "circle 90,50 100,60" "$E2E_TMP/pasted.png"
xclip -quiet -selection clipboard -t image/png -i "$E2E_TMP/pasted.png" &
clip=$!
start
key ctrl+v
e2e_wait_for 20 have_copy || e2e_fail "no recovery copy after a paste"
e2e_shot "$shot"
picture_of "$shot" "$E2E_TMP/pasted-screen.png" 0 0
same_picture "$E2E_TMP/blank.png" "$E2E_TMP/pasted-screen.png" && e2e_fail "the paste changed nothing"
pasted="$E2E_PID"
kill -KILL "$pasted"
wait "$pasted" 2>/dev/null || true
kill "$clip"
start
e2e_wait_for 20 question_of "$E2E_PID" || e2e_fail "no question after a paste and SIGKILL"
answer Oui
e2e_wait_for 10 gone || e2e_fail "the question stayed"
shows_pasted() {
    e2e_shot "$shot"
    picture_of "$shot" "$E2E_TMP/pasted-back.png" 0 0
    same_picture "$E2E_TMP/pasted-screen.png" "$E2E_TMP/pasted-back.png"
}
e2e_wait_for 10 shows_pasted || e2e_fail "the pasted picture did not come back whole"
echo "PASS ($steps drawing steps)"

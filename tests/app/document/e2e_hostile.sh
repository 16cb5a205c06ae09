#!/usr/bin/env bash
# The real program under Xvfb meets the hostile picture files: each one
# opened by Ctrl+O and its path typed either opens or ends in a failure box,
# the caption and the picture untouched; each one pointed at in the Open
# dialog's list (the preview decodes it) leaves the program answering; and
# Ctrl+O after the slowest of them shows the dialog at once.
# Usage: e2e_hostile.sh PROGRAM HOSTILE_DIR
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh"
source "$here/../clipboard/window_keys.sh"
program="$(realpath "$1")"
hostile="$(realpath "$2")"

e2e_init
e2e_start_xvfb
work=$E2E_TMP
mkdir -p "$work/home"
e2e_start_program env HOME="$work/home" "$program"

caption() { xdotool getwindowname "$E2E_WID"; }
dialog() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$E2E_PID" --name '.' 2>/dev/null); do
        [ "$w" != "$E2E_WID" ] && [ "$(xdotool getwindowname "$w")" != "Trazolo" ] && { echo "$w"; return 0; }
    done
    return 1
}
has_dialog() { dialog >/dev/null; }
no_dialog() { ! has_dialog; }
# The drawing area as shown: 561 x 417 at (216, 96) of the client area.
picture_shot() {
    e2e_shot "$work/screen.png"
    convert "$work/screen.png" -crop "561x417+$((E2E_CLIENT_X + 216))+$((E2E_CLIENT_Y + 96))" +repage "$1"
}
same_png() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]; }
# Answers within a second: the caption can be read and a window activated.
answering() { timeout 1 xdotool getwindowname "$E2E_WID" >/dev/null; }

opened_or_refused() { [ "$(caption)" = "Trazolo : $name" ] || has_failure_box; }
open_typed() { # open_typed PATH
    keys_to_window ctrl+o
    e2e_wait_for 10 has_dialog || e2e_fail "no open dialog"
    xdotool windowfocus --sync "$(dialog)" 2>/dev/null || true
    xdotool type --delay 5 "$1"
    xdotool key Return
}

picture_shot "$work/before.png"
before=$(caption)
slowest="" slowest_ms=0
for f in "$hostile"/*; do
    name=$(basename "$f")
    start=$(date +%s%N)
    open_typed "$f"
    e2e_wait_for 120 opened_or_refused || e2e_fail "$name: neither opened nor refused"
    ms=$((($(date +%s%N) - start) / 1000000))
    [ "$ms" -gt "$slowest_ms" ] && { slowest=$f; slowest_ms=$ms; }
    kill -0 "$E2E_PID" || e2e_fail "$name: the program is gone"
    if has_failure_box; then
        close_failure_box
        [ "$(caption)" = "$before" ] || e2e_fail "$name: caption became $(caption)"
        picture_shot "$work/after.png"
        same_png "$work/before.png" "$work/after.png" || e2e_fail "$name: the picture changed"
        echo "ok: $name refused in $ms ms, picture and caption unchanged"
    else
        echo "ok: $name opened in $ms ms"
        before=$(caption)
        picture_shot "$work/before.png"
    fi
done

# Opened once more, the slowest file is the one the dialog proposes next:
# the dialog shows at once all the same.
name=$(basename "$slowest")
open_typed "$slowest"
e2e_wait_for 120 opened_or_refused || e2e_fail "$name: neither opened nor refused"
has_failure_box && close_failure_box
start=$(date +%s%N)
keys_to_window ctrl+o
e2e_wait_for 10 has_dialog || e2e_fail "no open dialog after $(basename "$slowest")"
ms=$((($(date +%s%N) - start) / 1000000))
[ "$ms" -lt 3000 ] || e2e_fail "Ctrl+O after $(basename "$slowest") took $ms ms"
echo "ok: Ctrl+O after $(basename "$slowest") ($slowest_ms ms to read) shows the dialog in $ms ms"

# Each file pointed at in the list: the dialog's folder is the hostile
# folder (the last file typed), the list gets the keyboard, Down goes
# through the files one by one.
xdotool windowfocus --sync "$(dialog)" 2>/dev/null || true
xdotool key shift+Tab shift+Tab Home
for f in "$hostile"/*; do
    xdotool key Down
    sleep 0.3
    answering || e2e_fail "the program froze while previewing near $(basename "$f")"
done
kill -0 "$E2E_PID" || e2e_fail "previewing ended the program"
xdotool key Escape
e2e_wait_for 10 no_dialog || e2e_fail "the dialog stayed"
answering || e2e_fail "the program does not answer after the previews"
echo "PASS"

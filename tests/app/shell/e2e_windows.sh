#!/usr/bin/env bash
# End-to-end: the program's windows as the X server and a window manager see
# them.
# - No window manager (a drawing station started straight into the program):
#   keys reach the program with no prior focusing, at start and after a modal
#   window closed; the About box stands at its place.
# - The About box and the failure box ask for no minimise or maximise box.
# - Under a window manager that offers a minimise box anyway (openbox): the
#   About box's outer frame stands at its place at every showing, and
#   minimising it brings it and the main window back at once.
# Usage: e2e_windows.sh PATH/TO/trazolo PICTURE.bmp
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh"
program="$(realpath "$1")"
picture="$(realpath "$2")"

e2e_init
export HOME="$E2E_TMP/home"
mkdir -p "$HOME"
e2e_start_xvfb

# The About box's outer frame, top-left corner, title bar included.
about_x=200
about_y=116

# The pointer on the bare screen: keys go to the focused window only.
away() { xdotool mousemove 1020 760; }
window_named() { # both conditions: xdotool's default matches either
    xdotool search --all --onlyvisible --pid "$E2E_PID" --name "$1" 2>/dev/null | head -1
}
have_window() { [ -n "$(window_named "$1")" ]; }
no_window() { [ -z "$(window_named "$1")" ]; }
expect_window() { # name what
    e2e_wait_for 15 have_window "$1" || e2e_fail "$2"
}
# Keys go where the X focus is; a slow program (a sanitizer build) maps a
# dialog a moment before it takes the focus, and keys typed in between are lost.
focused() { [ "$(xdotool getwindowfocus -f 2>/dev/null || true)" = "$(window_named "$1")" ]; }
expect_focus() { # name what
    expect_window "$1" "$2"
    e2e_wait_for 15 focused "$1" || e2e_fail "$2: it never took the keyboard"
}
# A window's client area on the screen, as "X Y" (xdotool's own geometry
# counts a window manager's frame twice).
client_at() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }'
}
# Aide > A propos: the menu opened with the mouse, the item chosen with keys.
open_about() {
    local X Y
    read -r X Y < <(client_at "$E2E_WID")
    xdotool mousemove $((X + 103)) $((Y + 8)) click 1
    sleep 0.5
    xdotool key Down Down Return
    expect_window '^A propos de' "Aide > A propos showed no About box"
    ABOUT="$(window_named '^A propos de')"
}
click_ok() { # the About box's O.K., at (72, 128) 75 x 25 in its client area
    local X Y
    read -r X Y < <(client_at "$ABOUT")
    xdotool mousemove $((X + 72 + 37)) $((Y + 128 + 12)) click 1
    e2e_wait_for 10 no_window '^A propos de' || e2e_fail "O.K. did not close the About box"
}
# The hints ask for a title and a close box only: no minimise (function 8,
# decoration 32) and no maximise (function 16, decoration 64).
expect_no_minimise_box() { # window what
    local hints
    hints="$(xprop -id "$1" _MOTIF_WM_HINTS | sed 's/.*= //')"
    IFS=', ' read -r flags functions decorations _ <<<"$hints"
    [ $((flags & 1)) -eq 1 ] && [ $((functions & 0x18)) -eq 0 ] && [ $((decorations & 0x60)) -eq 0 ] ||
        e2e_fail "$2 asks for a minimise or maximise box: _MOTIF_WM_HINTS $hints"
}
viewable() { xwininfo -id "$1" | grep -q 'IsViewable'; }
# The outer frame's corner: the client area less the window manager's frame.
frame_at() { # window x y
    local left top X Y
    read -r left _ top _ < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r X Y < <(client_at "$1")
    [ $((X - left)) -eq "$2" ] && [ $((Y - top)) -eq "$3" ]
}

# --- no window manager ---
e2e_start_program "$program"
away
xdotool key ctrl+o
expect_focus '^Ouvrir' "Ctrl+O at start opened no dialog: the main window never became active"
xdotool type --delay 10 "$picture"
xdotool key Return
name="$(basename "$picture")"
expect_window "^Trazolo : $name\$" "the picture typed into the open dialog was not opened"

open_about
read -r X Y < <(client_at "$ABOUT")
[ "$X,$Y" = "$about_x,$about_y" ] || e2e_fail "About box at $X,$Y, not $about_x,$about_y"
expect_no_minimise_box "$ABOUT" "the About box"
click_ok
away
xdotool key ctrl+n
expect_window '^Trazolo : Sans titre$' "Ctrl+N after the About box closed did nothing"

# A failure box: a file that does not exist.
xdotool key ctrl+o
expect_focus '^Ouvrir' "Ctrl+O after the About box opened no dialog"
xdotool type --delay 10 "$E2E_TMP/absent.bmp"
xdotool key Return
expect_window '^Trazolo$' "opening a missing file showed no failure box"
expect_no_minimise_box "$(window_named '^Trazolo$')" "the failure box"
xdotool key Return
e2e_wait_for 10 no_window '^Trazolo$' || e2e_fail "Enter did not close the failure box"
kill "$E2E_PID"
wait "$E2E_PID" 2>/dev/null || true

# --- under a window manager ---
command -v openbox >/dev/null || e2e_fail "openbox is not installed (scripts/setup-deps.sh)"
openbox >"$E2E_TMP/openbox.log" 2>&1 &
E2E_PIDS+=("$!")
# xprop succeeds on a missing property too: wait for the window it names.
# A program started while the manager was still starting could stay unmapped.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
e2e_wait_for 20 wm_running || e2e_fail "openbox did not start: $(cat "$E2E_TMP/openbox.log")"
e2e_start_program "$program"
for showing in first second; do
    open_about
    e2e_wait_for 10 frame_at "$ABOUT" "$about_x" "$about_y" ||
        e2e_fail "$showing showing: About box's frame not at $about_x,$about_y"
    [ "$showing" = second ] || click_ok
done
xdotool windowminimize "$ABOUT"
both_back() { viewable "$ABOUT" && viewable "$E2E_WID"; }
sleep 0.5
e2e_wait_for 10 both_back || e2e_fail "the About box minimised left the screen empty"
click_ok
echo PASS

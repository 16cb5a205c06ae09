# Shared helpers of the end-to-end tests: a private X server, the real
# program under it, screenshots and pixel reads, clicks and keys.
# Source it, then call e2e_init; everything started is stopped on exit.
#
#   e2e_init                  temporary folder $E2E_TMP, cleanup trap
#   e2e_start_xvfb [DEPTH]    Xvfb on a display it picks, 1024x768 (or
#                             $E2E_SCREEN), 24 bits a pixel unless DEPTH
#                             says otherwise; sets DISPLAY
#   e2e_start_program EXE...  starts the program, waits for its window; sets
#                             E2E_PID, E2E_WID, E2E_CLIENT_X/Y (client area
#                             origin on the screen)
#   e2e_restart_with_settings EXE LOG "SETTINGS" [VAR=VALUE...]
#                             ends the running program, starts EXE in a fresh
#                             HOME holding that settings file (none if the
#                             text is empty), its event log in LOG, focused
#   e2e_shot FILE             screenshot of the whole screen
#   e2e_pixel FILE X Y        "R G B" of one pixel of a screenshot
#   e2e_screen_pixel X Y      "R G B" of one pixel of the screen now
#   e2e_client_pixel FILE X Y the same, X and Y in the client area
#   e2e_click_client X Y [B]  click button B (1) at a client-area point
#   e2e_move_client X Y       move the pointer to a client-area point
#   e2e_wait_for SECONDS CMD  retries CMD every 50 ms until it succeeds
#   e2e_fail MESSAGE          reports and exits 1

set -euo pipefail

E2E_TMP=""
E2E_XVFB_PID=""
E2E_PID=""
E2E_PIDS=()

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${E2E_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null || true
        wait "$E2E_XVFB_PID" 2>/dev/null || true
    fi
    if [ -n "$E2E_TMP" ] && [ -z "${E2E_KEEP:-}" ]; then
        rm -rf "$E2E_TMP"
    fi
}

e2e_init() {
    E2E_TMP="$(mktemp -d /tmp/trazolo-e2e.XXXXXX)"
    # The program keeps recovery copies of unsaved drawings there; a test
    # that ends it with a signal must not leave one for the user's next start.
    export XDG_STATE_HOME="$E2E_TMP/state"
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
}

e2e_wait_for() {
    local seconds="$1"
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

e2e_start_xvfb() {
    # The server picks a free display itself and writes its number to the
    # given descriptor once it accepts connections: no race with other
    # servers starting on this machine. Without -noreset the server resets
    # each time its last client leaves, and a client connecting during that
    # reset is dropped ("could not connect to display"): the test's own
    # xdpyinfo or xdotool leaving just as the program connects was enough.
    local fifo="$E2E_TMP/display"
    Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768}x${1:-24}" -nolisten tcp -noreset 3>"$fifo" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    e2e_wait_for 20 grep -q '[0-9]' "$fifo" || e2e_fail "Xvfb did not start: $(cat "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$(tr -dc 0-9 <"$fifo")"
    kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb ended: $(cat "$E2E_TMP/xvfb.log")"
    # The number can come before a client gets through on a busy machine.
    e2e_wait_for 20 xdpyinfo >/dev/null 2>&1 || e2e_fail "Xvfb on $DISPLAY takes no client: $(cat "$E2E_TMP/xvfb.log")"
}

e2e_window_of() {
    xdotool search --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1
}

e2e_start_program() {
    "$@" >"$E2E_TMP/program.log" 2>&1 &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
    E2E_WID=""
    e2e_wait_for 60 e2e_have_window || e2e_fail "no window from $1 on $DISPLAY: $(e2e_why_no_window)"
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$E2E_WID")"
    # The client area is 792 x 546 at design size, under the menu bar.
    E2E_CLIENT_X=$X
    E2E_CLIENT_Y=$((Y + HEIGHT - 546))
    E2E_WIDTH=$WIDTH
    E2E_HEIGHT=$HEIGHT
}

e2e_restart_with_settings() {
    local program="$1" log="$2" settings="$3"
    shift 3
    if [ -n "$E2E_PID" ]; then
        kill "$E2E_PID" 2>/dev/null || true
        wait "$E2E_PID" 2>/dev/null || true
    fi
    E2E_HOMES=$((${E2E_HOMES:-0} + 1))
    local home="$E2E_TMP/home$E2E_HOMES"
    mkdir -p "$home/.config/trazolo"
    [ -z "$settings" ] || printf '%s\n' "$settings" >"$home/.config/trazolo/trazolo.conf"
    : >"$log"
    e2e_start_program env HOME="$home" XDG_CONFIG_HOME= XDG_STATE_HOME="$home/state" TRAZOLO_EVENT_LOG="$log" \
        "$@" "$program"
    xdotool windowfocus --sync "$E2E_WID"
    sleep 0.3
}

# What a failed start left: the program's first words (the display it could
# not reach comes before Qt's own summary), and the X server's state.
e2e_why_no_window() {
    head -n 12 "$E2E_TMP/program.log"
    if kill -0 "$E2E_PID" 2>/dev/null; then
        # Alive but not shown: which windows it has, and where each thread waits.
        local w t
        for w in $(xdotool search --pid "$E2E_PID" 2>/dev/null); do
            echo "(window $w \"$(xdotool getwindowname "$w" 2>/dev/null)\", $(xwininfo -id "$w" 2>/dev/null | grep -o 'Map State: .*'), $(xprop -id "$w" WM_STATE _NET_WM_STATE 2>/dev/null | tr '\n' ' '))"
        done
        for t in /proc/"$E2E_PID"/task/*; do
            echo "(thread $(cat "$t/comm" 2>/dev/null) waits in $(cat "$t/wchan" 2>/dev/null), state $(awk '{print $3}' "$t/stat" 2>/dev/null))"
        done
        echo "(children: $(pgrep -a -P "$E2E_PID" | tr '\n' ';'))"
        echo "(window manager: $(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null || echo none))"
    else
        echo "(program ended)"
    fi
    if kill -0 "$E2E_XVFB_PID" 2>/dev/null; then
        echo "(Xvfb still running; xdpyinfo: $(xdpyinfo >/dev/null 2>&1 && echo answers || echo fails))"
    else
        echo "(Xvfb ended: $(tail -n 5 "$E2E_TMP/xvfb.log"))"
    fi
}

e2e_have_window() {
    E2E_WID="$(e2e_window_of "$E2E_PID" "^Trazolo : ")"
    [ -n "$E2E_WID" ]
}

e2e_shot() {
    import -window root "$1"
}

# One pixel straight from the screen, without a file.
e2e_screen_pixel() {
    import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- |
        sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

e2e_pixel() {
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
        sed -n '2s/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

e2e_client_pixel() {
    e2e_pixel "$1" $((E2E_CLIENT_X + $2)) $((E2E_CLIENT_Y + $3))
}

e2e_move_client() {
    xdotool mousemove $((E2E_CLIENT_X + $1)) $((E2E_CLIENT_Y + $2))
}

e2e_click_client() {
    e2e_move_client "$1" "$2"
    xdotool click "${3:-1}"
}

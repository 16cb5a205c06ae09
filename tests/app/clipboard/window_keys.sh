# Keys and failure boxes of the program started by ../e2e/lib.sh; sourced by
# the clipboard and print end-to-end tests after lib.sh.
#
#   keys_to_window KEYS...   focus the main window and type KEYS (xdotool names)
#   has_failure_box          true while a failure box (caption "Trazolo") shows
#   no_failure_box           the opposite
#   close_failure_box        presses its OK button and waits until it is gone

# xdotool compares names ignoring case, and Qt names a hidden window of the
# program "trazolo": check the exact caption too.
failure_box() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$E2E_PID" --name '^Trazolo$' 2>/dev/null); do
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "Trazolo" ] && { echo "$w"; return 0; }
    done
    return 1
}

has_failure_box() { failure_box >/dev/null; }
no_failure_box() { ! has_failure_box; }

# No window manager runs under Xvfb: give the window the keyboard first.
keys_to_window() {
    xdotool windowfocus --sync "$E2E_WID" 2>/dev/null || true
    xdotool key --clearmodifiers "$@"
}

close_failure_box() {
    xdotool windowfocus --sync "$(failure_box)" 2>/dev/null || true
    xdotool key --clearmodifiers Return
    e2e_wait_for 10 no_failure_box || e2e_fail "the failure box did not close"
}

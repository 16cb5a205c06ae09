# A desktop of the test's own: an Xvfb display, the program on it, keys sent
# with xdotool. Sourced by the clipboard and print end-to-end tests.
#
#   desktop_start            start Xvfb on a free display; exports DISPLAY
#   app_start PROGRAM        start the program; sets APP_PID, APP_WINDOW
#   app_keys KEYS...         focus the main window and type KEYS (xdotool names)
#   wait_until SECONDS CMD   run CMD every 50 ms until it succeeds
#   failure_box              the id of a failure box (caption exactly "Trazolo"), if one shows
#   desktop_stop             end the program and the display

desktop_log() { echo "desktop: $*" >&2; }

desktop_start() {
  for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { desktop_log "$tool is missing (scripts/setup-deps.sh)"; return 1; }
  done
  DESKTOP_DIR=$(mktemp -d "${TMPDIR:-/tmp}/trazolo-desktop.XXXXXX") || return 1
  # Xvfb picks a free display itself and writes its number to descriptor 3.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$DESKTOP_DIR/display" \
    >"$DESKTOP_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_until 10 test -s "$DESKTOP_DIR/display" || { desktop_log "Xvfb did not start"; return 1; }
  export DISPLAY=":$(cat "$DESKTOP_DIR/display")"
  export QT_QPA_PLATFORM=xcb
  export XDG_RUNTIME_DIR=$DESKTOP_DIR
}

wait_until() {
  local seconds=$1 i
  shift
  for i in $(seq 1 $((seconds * 20))); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

# xdotool matches names ignoring case: compare the exact name too.
window_named() { # window_named REGEX
  local w
  for w in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    xdotool getwindowname "$w" 2>/dev/null | grep -Eq "$1" && { echo "$w"; return 0; }
  done
  return 1
}
main_window() { window_named '^Trazolo : '; }
failure_box() { window_named '^Trazolo$'; }
has_main_window() { [ -n "$(main_window)" ]; }
has_failure_box() { [ -n "$(failure_box)" ]; }
no_failure_box() { [ -z "$(failure_box)" ]; }

app_start() {
  "$@" >"$DESKTOP_DIR/app.log" 2>&1 &
  APP_PID=$!
  wait_until 30 has_main_window || { desktop_log "no main window"; cat "$DESKTOP_DIR/app.log" >&2; return 1; }
  APP_WINDOW=$(main_window)
}

app_keys() {
  xdotool windowfocus --sync "$APP_WINDOW" 2>/dev/null
  xdotool key --clearmodifiers "$@"
}

app_alive() { kill -0 "$APP_PID" 2>/dev/null; }

desktop_stop() {
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null && wait "$APP_PID" 2>/dev/null
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  APP_PID= XVFB_PID=
  [ -n "${DESKTOP_DIR:-}" ] && rm -rf "$DESKTOP_DIR"
  DESKTOP_DIR=
}

#!/usr/bin/env bash
# Paste while another program holds the clipboard and never answers (a few
# lines of python3-xlib): the failure box comes once the program's patience
# of 2 s is spent, the scan goes on at its pace all the while, and the
# program is still there afterwards.
# Usage: e2e_silent_owner.sh PATH/TO/trazolo
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh"
source "$here/window_keys.sh"
program="$(realpath "$1")"
# Debian's own Python, which python3-xlib extends.
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || e2e_fail "python3-xlib is missing (scripts/setup-deps.sh)"

e2e_init
e2e_start_xvfb
work=$E2E_TMP

# Takes the clipboard, then reads every request and answers none.
/usr/bin/python3 - "$work/owner-ready" <<'PY' &
import sys
from Xlib import X, display
d = display.Display()
w = d.screen().root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
w.set_selection_owner(d.intern_atom('CLIPBOARD'), X.CurrentTime)
d.sync()
open(sys.argv[1], 'w').write('ready')
while True:
    d.next_event()
PY
E2E_PIDS+=($!)
e2e_wait_for 10 test -s "$work/owner-ready" || e2e_fail "the silent owner did not take the clipboard"

e2e_start_program env TRAZOLO_EVENT_LOG="$work/events" "$program"
# The scan-speed slider has the keyboard at start: End, a step every 500 ms.
keys_to_window End
scan_started() { [ -f "$work/events" ] && [ "$(grep -c timer2 "$work/events")" -ge 3 ]; }
e2e_wait_for 20 scan_started || e2e_fail "the scan did not start"
start=$(date +%s%N)
keys_to_window ctrl+v
e2e_wait_for 30 has_failure_box || e2e_fail "Paste showed no failure"
elapsed=$((($(date +%s%N) - start) / 1000000))
# 2 s of patience; a toolkit that waits its 5 s per request took over a minute.
[ "$elapsed" -lt 6000 ] || e2e_fail "the failure box came after $elapsed ms"
echo "ok: failure box after $elapsed ms"

# The longest pause of the scan from its start to the box, Paste and its
# wait included: a scan held up by the wait would pause 2 s and more.
gap=$(awk '$2 == "timer2" { if (last) { d = $1 - last; if (d > max) max = d } last = $1 }
      END { printf "%d", max / 1000000 }' "$work/events")
[ "$gap" -gt 0 ] || e2e_fail "no scan steps logged"
[ "$gap" -lt 1500 ] || e2e_fail "the scan stood still for $gap ms during Paste"
echo "ok: longest scan step during Paste $gap ms"

close_failure_box
kill -0 "$E2E_PID" || e2e_fail "the program is gone"
echo "PASS"

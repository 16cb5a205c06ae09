#!/usr/bin/env bash
# Ctrl+P in the running program, printing on a private CUPS scheduler with a
# cups-pdf queue: first with no default destination (a failure box, and the
# program goes on), then with the queue as the default (one landscape page
# showing the picture stretched over the page).
# Usage: e2e_print.sh PATH/TO/trazolo        Exit code 77: skipped.
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/private_cups.sh"
. "$here/../clipboard/desktop_session.sh"

for tool in xclip convert pdftoppm pdfinfo; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup-deps.sh)"; exit 1; }
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

unset PRINTER LPDEST
export HOME=$(mktemp -d "${TMPDIR:-/tmp}/trazolo-home.XXXXXX")
XCLIP_PID=
cleanup() {
  [ -n "$XCLIP_PID" ] && kill "$XCLIP_PID" 2>/dev/null
  desktop_stop
  cups_stop
  rm -rf "$HOME"
}
trap cleanup EXIT

cups_start || exit $?
cups_add_queue Q "$CUPS_PDF_PPD" || exit 1
desktop_start || exit 1
work=$DESKTOP_DIR

# A picture of four coloured quarters, split after column 279 and row 207,
# put into the program through the clipboard.
convert -size 561x417 xc:red \
  -fill lime -draw 'rectangle 280,0 560,207' \
  -fill blue -draw 'rectangle 0,208 279,416' \
  -fill yellow -draw 'rectangle 280,208 560,416' -type TrueColor PNG24:"$work/quarters.png"

app_start "$program" || exit 1
caption=$(xdotool getwindowname "$APP_WINDOW")
xclip -quiet -selection clipboard -t image/png -i "$work/quarters.png" >/dev/null 2>&1 &
XCLIP_PID=$!
wait_until 5 sh -c 'xclip -selection clipboard -t TARGETS -o | grep -qx image/png'
app_keys ctrl+v

app_keys ctrl+p
if wait_until 10 has_failure_box; then
  pass "no default printer: a failure box"
  xdotool windowfocus --sync "$(failure_box)" 2>/dev/null
  xdotool key --clearmodifiers Return
  wait_until 10 no_failure_box || fail "the failure box did not close"
else
  fail "no default printer: nothing shown"
fi
[ -z "$(cups_finished_pdfs)" ] || fail "something was printed without a default printer"
app_alive && pass "the program goes on" || fail "the program ended"

cups_set_default Q
app_keys ctrl+p
if pdf=$(cups_wait_pdfs 1 90); then
  pass "printed on the default printer"
else
  fail "no PDF came out"
  exit 1
fi
no_failure_box && pass "printing showed no failure" || fail "printing showed a failure"
[ "$(xdotool getwindowname "$APP_WINDOW")" = "$caption" ] && pass "caption unchanged" || fail "caption changed"
pdfinfo "$pdf" | grep -Eq '^Pages: +1$' && pass "one page" || fail "not one page"

# cups-pdf writes an upright A4 sheet carrying the landscape page turned a
# quarter anticlockwise; turned back, the page is 3508 x 2479 device pixels
# at 300 dpi (the renderer adds the last fraction of a pixel), and with no
# unprintable margins the picture covers all of it. Picture column 280
# starts at device column 1751 and row 208 at device row 1237.
pdftoppm -r 300 -singlefile "$pdf" "$work/page"
size=$(identify -format '%wx%h' "$work/page.ppm")
[ "$size" = "2480x3509" ] && pass "upright A4 sheet at 300 dpi" || fail "sheet of $size pixels"
probe() { # probe X Y... : colours of the landscape page at those points
  local fmt="" x y
  while [ $# -gt 1 ]; do fmt="$fmt%[pixel:p{$1,$2}] "; shift 2; done
  convert "$work/page.ppm" -rotate 90 -format "$fmt" info:
}
R="srgb(255,0,0)" G="srgb(0,255,0)" B="srgb(0,0,255)" Y="srgb(255,255,0)"
expected="$R $G $B $Y $R $G $B $Y $R $G $R $B"
got=$(probe 875 620  2630 620  875 1860  2630 1860  2 2  3505 2  2 2476  3505 2476 \
            1749 620  1753 620  875 1235  875 1239 | sed 's/ $//')
if [ "$got" = "$expected" ]; then
  pass "the picture fills the landscape page, each quarter in its place"
else
  fail "page colours: got [$got], expected [$expected]"
fi

echo "$failures failure(s)"
[ "$failures" -eq 0 ]

#!/usr/bin/env bash
# Ctrl+P in the running program, printing on a private CUPS scheduler with a
# cups-pdf queue: first from a copy of the program without its print module
# (a failure box, and the program goes on), then with no default destination
# (the same), then with the queue as the default (one landscape page showing
# the picture stretched over the page).
# Usage: e2e_print.sh PATH/TO/trazolo        Exit code 77: skipped.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh"
source "$here/../clipboard/window_keys.sh"
source "$here/private_cups.sh"
program="$(realpath "$1")"

for tool in xclip convert pdftoppm pdfinfo; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is missing (scripts/setup-deps.sh)"
done

e2e_init
unset PRINTER LPDEST
export HOME="$E2E_TMP/home"
mkdir -p "$HOME"
trap 'cups_stop; e2e_cleanup' EXIT
status=0
cups_start || status=$?
[ "$status" -eq 0 ] || exit "$status"
cups_add_queue Q "$CUPS_PDF_PPD"
e2e_start_xvfb
work=$E2E_TMP

# A picture of four coloured quarters, split after column 279 and row 207,
# put into the program through the clipboard.
convert -size 561x417 xc:red \
    -fill lime -draw 'rectangle 280,0 560,207' \
    -fill blue -draw 'rectangle 0,208 279,416' \
    -fill yellow -draw 'rectangle 280,208 560,416' -type TrueColor PNG24:"$work/quarters.png"

# The print module is loaded on the first print: a copy of the program
# without it starts, then says that printing is unavailable.
mkdir "$work/bare"
cp "$program" "$(dirname "$program")/trazolo-decode" "$work/bare/"
e2e_start_program "$work/bare/trazolo"
caption="$(xdotool getwindowname "$E2E_WID")"
keys_to_window ctrl+p
e2e_wait_for 10 has_failure_box || e2e_fail "no print module: nothing shown"
grep -q "impression indisponible : .*trazolo-print.so" "$E2E_TMP/program.log" \
    || e2e_fail "no print module: standard error does not say which file is missing"
close_failure_box
kill -0 "$E2E_PID" || e2e_fail "no print module: the program ended"
[ "$(xdotool getwindowname "$E2E_WID")" = "$caption" ] || e2e_fail "no print module: the caption changed"
kill "$E2E_PID"
wait "$E2E_PID" 2>/dev/null
echo "ok: no print module: a failure box, and the program goes on"

e2e_start_program "$program"
caption="$(xdotool getwindowname "$E2E_WID")"
xclip -quiet -selection clipboard -t image/png -i "$work/quarters.png" >/dev/null 2>&1 &
E2E_PIDS+=("$!")
offers_png() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png; }
e2e_wait_for 5 offers_png || e2e_fail "xclip did not take the clipboard"
keys_to_window ctrl+v

keys_to_window ctrl+p
e2e_wait_for 10 has_failure_box || e2e_fail "no default printer: nothing shown"
close_failure_box
[ -z "$(cups_finished_pdfs)" ] || e2e_fail "something was printed without a default printer"
kill -0 "$E2E_PID" || e2e_fail "the program ended"
echo "ok: no default printer: a failure box, and the program goes on"

cups_set_default Q
keys_to_window ctrl+p
pdf="$(cups_wait_pdfs 1 90)" || e2e_fail "no PDF came out"
no_failure_box || e2e_fail "printing showed a failure"
[ "$(xdotool getwindowname "$E2E_WID")" = "$caption" ] || e2e_fail "the caption changed"
pdfinfo "$pdf" | grep -Eq '^Pages: +1$' || e2e_fail "not one page"
echo "ok: one page printed on the default printer"

# cups-pdf writes an upright A4 sheet carrying the landscape page turned a
# quarter anticlockwise; turned back, the page is 3508 x 2479 device pixels
# at 300 dpi (the renderer adds the last fraction of a pixel), and with no
# unprintable margins the picture covers all of it. Picture column 280
# starts at device column 1751 and row 208 at device row 1237.
pdftoppm -r 300 -singlefile "$pdf" "$work/page"
size="$(identify -format '%wx%h' "$work/page.ppm")"
[ "$size" = "2480x3509" ] || e2e_fail "sheet of $size pixels, not A4 at 300 dpi"
probe() { # probe X Y... : colours of the landscape page at those points
    local fmt=""
    while [ $# -gt 1 ]; do fmt="$fmt%[pixel:p{$1,$2}] "; shift 2; done
    convert "$work/page.ppm" -rotate 90 -format "$fmt" info:
}
R="srgb(255,0,0)" G="srgb(0,255,0)" B="srgb(0,0,255)" Y="srgb(255,255,0)"
expected="$R $G $B $Y $R $G $B $Y $R $G $R $B "
got="$(probe 875 620  2630 620  875 1860  2630 1860  2 2  3505 2  2 2476  3505 2476 \
             1749 620  1753 620  875 1235  875 1239)"
[ "$got" = "$expected" ] || e2e_fail "page colours: got [$got], expected [$expected]"
echo "ok: the picture fills the landscape page, each quarter in its place"
echo "PASS"

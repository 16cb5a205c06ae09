#!/usr/bin/env bash
# Runs a command against a private CUPS scheduler with two cups-pdf queues and
# no default destination (the command chooses one with lpadmin -d):
#   Q  the stock cups-pdf PPD: A4, no unprintable margins
#   M  the same PPD with an imageable area of 18 30 565 800 points on A4,
#      that is margins of 18 (left), 42 (top), 30 (right), 30 (bottom)
# Exit code 77 (skipped) where the print system cannot be run.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/private_cups.sh"

# The user's own CUPS choices must not leak in.
unset PRINTER LPDEST
export HOME=$(mktemp -d "${TMPDIR:-/tmp}/trazolo-home.XXXXXX")
trap 'cups_stop; rm -rf "$HOME"' EXIT

cups_start || exit $?
sed 's|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: "18 30 565 800"|' "$CUPS_PDF_PPD" >"$CUPS_DIR/margins.ppd"
cups_add_queue Q "$CUPS_PDF_PPD" || exit 1
cups_add_queue M "$CUPS_DIR/margins.ppd" || exit 1
"$@"

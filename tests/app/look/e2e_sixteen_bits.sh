#!/usr/bin/env bash
# End-to-end: the start-up screenshot on a 16-bit X display. Every text
# stands where it belongs and nowhere else: the target panel's caption in
# its middle, nothing in the blank drawing, nothing in the tool bar beyond
# its last button, and the labels drawn.
# Usage: e2e_sixteen_bits.sh PATH/TO/trazolo
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh"
program="$(realpath "$1")"

e2e_init
export HOME="$E2E_TMP/home"
mkdir -p "$HOME"
e2e_start_xvfb 16
[ "$(xdpyinfo | awk '/depth of root window/ { print $5 }')" = 16 ] || e2e_fail "the X display is not 16 bits deep"
e2e_start_program "$program"
# Away from every control: no hot look, no tool-tip.
xdotool mousemove 1020 760
sleep 1
shot="$E2E_TMP/start.png"
e2e_shot "$shot"

# A client-area rectangle of the screenshot, as its own picture.
crop() { # x y width height file
    convert "$shot" -crop "$3x$4+$((E2E_CLIENT_X + $1))+$((E2E_CLIENT_Y + $2))" +repage "$5"
}
colours() { convert "$1" -unique-colors -format '%w' info:; }
# The box around the dark pixels as "W H X Y"; 1 1 when there is none.
ink() { convert "$1" -colorspace Gray -negate -threshold 50% -trim -format '%w %h %X %Y\n' info: 2>/dev/null; }
inked() { # file
    local w h
    read -r w h _ < <(ink "$1")
    [ "$w" -gt 1 ] || [ "$h" -gt 1 ]
}

# The drawing inside its black frame: white, nothing else.
crop 217 97 559 415 "$E2E_TMP/picture.png"
[ "$(colours "$E2E_TMP/picture.png")" = 1 ] || e2e_fail "stray pixels in the blank drawing (screenshot kept with E2E_KEEP=1)"
# The tool bar beyond "Aide" (358 + 57): its face only.
crop 420 4 360 33 "$E2E_TMP/toolbar.png"
[ "$(colours "$E2E_TMP/toolbar.png")" = 1 ] || e2e_fail "stray pixels in the tool bar beyond its buttons"
# "Cible" in the middle of the target panel (577 x 33 at 208, 48).
crop 210 50 573 29 "$E2E_TMP/target.png"
inked "$E2E_TMP/target.png" || e2e_fail "no caption in the target panel"
read -r w h x y < <(ink "$E2E_TMP/target.png")
centre=$((x + w / 2))
[ "$w" -lt 60 ] && [ "$centre" -gt 276 ] && [ "$centre" -lt 296 ] ||
    e2e_fail "the target panel's caption spreads over $w x $h at $x, $y, not \"Cible\" in its middle"
# The two labels are written.
for label in "16 56 132 13" "16 112 109 13"; do
    read -r lx ly lw lh <<<"$label"
    crop "$lx" "$ly" "$lw" "$lh" "$E2E_TMP/label.png"
    inked "$E2E_TMP/label.png" || e2e_fail "the label at $lx, $ly is blank"
done
kill -0 "$E2E_PID" || e2e_fail "the program ended"
echo PASS

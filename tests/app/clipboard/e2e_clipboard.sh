#!/usr/bin/env bash
# Copy, Cut and Paste in the running program, with another program (xclip) on
# the same X display as the other side of the clipboard.
# Usage: e2e_clipboard.sh PATH/TO/trazolo
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh"
source "$here/window_keys.sh"
program="$(realpath "$1")"

for tool in xclip convert compare; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is missing (scripts/setup-deps.sh)"
done

e2e_init
e2e_start_xvfb
work=$E2E_TMP

targets() { xclip -selection clipboard -t TARGETS -o 2>/dev/null || true; }
offers_png() { targets | grep -qx 'image/png'; }
offers_text_only() { targets | grep -qx 'text/plain' && ! offers_png; }

# Another program takes the clipboard. xclip stays in the foreground so that
# it can be ended by its PID; it also ends once it loses the clipboard.
XCLIP_PID=""
offer() { # offer MIME FILE
    [ -z "$XCLIP_PID" ] || kill "$XCLIP_PID" 2>/dev/null || true
    xclip -quiet -selection clipboard -t "$1" -i "$2" >/dev/null 2>&1 &
    XCLIP_PID=$!
    E2E_PIDS+=("$XCLIP_PID")
}

give_clipboard_to_text() {
    printf 'marque' >"$work/marker.txt"
    offer text/plain "$work/marker.txt"
    e2e_wait_for 5 offers_text_only || e2e_fail "xclip did not take the clipboard"
}

# The picture as the program holds it: Copy in the program, read with xclip.
# The clipboard is given to text first, so the image read is the new one.
picture_via_copy() { # picture_via_copy OUT.png
    give_clipboard_to_text
    keys_to_window ctrl+c
    e2e_wait_for 10 offers_png || e2e_fail "Copy put no image on the clipboard"
    xclip -selection clipboard -t image/png -o >"$1"
}

same_picture() { # same_picture WHAT EXPECTED.png ACTUAL.png
    local size n
    size="$(identify -format '%wx%h' "$3")"
    n="$(compare -metric AE "$2" "$3" null: 2>&1 || true)"
    [ "$size" = "$(identify -format '%wx%h' "$2")" ] && [ "$n" = "0" ] \
        || e2e_fail "$1: size $size, $n pixels differ"
    echo "ok: $1"
}

# What the window shows of the picture matches EXPECTED.png; the cursor
# marker covers the top-left corner, which is left out.
window_shows() { # window_shows EXPECTED.png
    e2e_shot "$work/screen.png"
    convert "$work/screen.png" -crop "553x409+$((E2E_CLIENT_X + 216 + 8))+$((E2E_CLIENT_Y + 96 + 8))" \
        +repage PNG24:"$work/shown.png"
    convert "$1" -crop 553x409+8+8 +repage PNG24:"$work/wanted.png"
    [ "$(compare -metric AE "$work/wanted.png" "$work/shown.png" null: 2>&1 || true)" = "0" ]
}

# Pictures: the fresh one (white in a one-pixel black frame), a 100 x 50
# palette PNG, an 800 x 600 one larger than the picture.
convert -size 559x415 xc:white -bordercolor black -border 1 -type TrueColor PNG24:"$work/fresh.png"
convert -size 100x50 xc:'#FE01FE' -fill '#00FF00' -draw 'point 0,0' -draw 'point 99,49' \
    PNG8:"$work/small.png"
convert -size 800x600 gradient:red-blue -fill '#FEFE01' -draw 'rectangle 500,300 700,500' \
    PNG24:"$work/large.png"
convert "$work/fresh.png" -set colorspace sRGB -type TrueColor \( "$work/small.png" -type TrueColor \) \
    -geometry +0+0 -composite -type TrueColor PNG24:"$work/fresh_small.png"
convert "$work/large.png" -crop 561x417+0+0 +repage PNG24:"$work/large_crop.png"
convert -size 561x417 xc:white -type TrueColor PNG24:"$work/white.png"

e2e_start_program "$program"

picture_via_copy "$work/copy1.png"
same_picture "Copy of a fresh picture" "$work/fresh.png" "$work/copy1.png"

offer image/png "$work/small.png"
e2e_wait_for 5 offers_png
keys_to_window ctrl+v
e2e_wait_for 10 window_shows "$work/fresh_small.png" || e2e_fail "the window does not show the pasted image"
picture_via_copy "$work/paste1.png"
same_picture "Paste of a 100 x 50 palette PNG" "$work/fresh_small.png" "$work/paste1.png"

printf 'bonjour' >"$work/text.txt"
offer text/plain "$work/text.txt"
e2e_wait_for 5 offers_text_only
keys_to_window ctrl+v
picture_via_copy "$work/paste2.png"
same_picture "Paste of text changes nothing" "$work/fresh_small.png" "$work/paste2.png"
no_failure_box || e2e_fail "Paste of text showed a message"

offer image/png "$work/large.png"
e2e_wait_for 5 offers_png
keys_to_window ctrl+v
e2e_wait_for 10 window_shows "$work/large_crop.png" || e2e_fail "the window does not show the larger image"
picture_via_copy "$work/paste3.png"
same_picture "Paste of a larger image: top-left part, size kept" "$work/large_crop.png" "$work/paste3.png"

# Cut: the clipboard gets the picture, the window shows white, and Paste
# brings the picture back.
give_clipboard_to_text
keys_to_window ctrl+x
e2e_wait_for 10 offers_png || e2e_fail "Cut put no image on the clipboard"
xclip -selection clipboard -t image/png -o >"$work/cut.png"
same_picture "Cut puts the picture on the clipboard" "$work/large_crop.png" "$work/cut.png"
e2e_wait_for 10 window_shows "$work/white.png" || e2e_fail "Cut did not whiten the window's picture"
keys_to_window ctrl+v
picture_via_copy "$work/restored.png"
same_picture "Cut then Paste restores the picture" "$work/large_crop.png" "$work/restored.png"

# An image offered but not delivered (its owner has nothing to give): Paste
# reports it and leaves the picture as it was.
: >"$work/empty.png"
offer image/png "$work/empty.png"
e2e_wait_for 5 offers_png
keys_to_window ctrl+v
e2e_wait_for 10 has_failure_box || e2e_fail "Paste of an image that cannot be read said nothing"
close_failure_box
picture_via_copy "$work/after_failure.png"
same_picture "a failed Paste changes nothing" "$work/large_crop.png" "$work/after_failure.png"

kill -0 "$E2E_PID" || e2e_fail "the program ended"
echo "PASS"

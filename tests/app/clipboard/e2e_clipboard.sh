#!/usr/bin/env bash
# Copy, Cut and Paste in the running program, with another program (xclip) on
# the same X display as the other side of the clipboard.
# Usage: e2e_clipboard.sh PATH/TO/trazolo
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
. "$here/desktop_session.sh"

for tool in xclip convert compare; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup-deps.sh)"; exit 1; }
done

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

XCLIP_PID=
stop_xclip() { [ -n "$XCLIP_PID" ] && kill "$XCLIP_PID" 2>/dev/null && wait "$XCLIP_PID" 2>/dev/null; XCLIP_PID=; }
trap 'stop_xclip; desktop_stop' EXIT

desktop_start || exit 1
work=$DESKTOP_DIR

targets() { xclip -selection clipboard -t TARGETS -o 2>/dev/null; }
offers_png() { targets | grep -qx 'image/png'; }
offers_text_only() { targets | grep -qx 'text/plain' && ! offers_png; }

# Another program takes the clipboard; xclip stays in the foreground so that
# it can be ended by its PID.
offer() { # offer MIME FILE
  stop_xclip
  xclip -quiet -selection clipboard -t "$1" -i "$2" >/dev/null 2>&1 &
  XCLIP_PID=$!
}

# The picture as the program holds it: Copy in the program, read with xclip.
# The clipboard is first given to text, so the image read is the new one.
give_clipboard_to_text() {
  printf 'marque' >"$work/marker.txt"
  offer text/plain "$work/marker.txt"
  wait_until 5 offers_text_only
}

picture_via_copy() { # picture_via_copy OUT.png
  give_clipboard_to_text || return 1
  app_keys ctrl+c
  wait_until 10 offers_png || return 1
  stop_xclip
  xclip -selection clipboard -t image/png -o >"$1" 2>/dev/null
}

differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1; }

same_picture() { # same_picture WHAT EXPECTED.png ACTUAL.png
  local size n
  size=$(identify -format '%wx%h' "$3" 2>/dev/null)
  n=$(differing_pixels "$2" "$3")
  if [ "$size" = "$(identify -format '%wx%h' "$2")" ] && [ "$n" = "0" ]; then
    pass "$1"
  else
    fail "$1 (size $size, $n pixels differ)"
  fi
}

# Count of screen pixels of one colour, to see that the window shows a change.
screen_pixels_of() { # screen_pixels_of '#RRGGBB'
  import -window root "$work/screen.png" 2>/dev/null
  convert "$work/screen.png" -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:round(mean*w*h)]' info:
}

# Pictures: the fresh one (white in a one-pixel black frame), a 100 x 50
# palette PNG, an 800 x 600 one larger than the picture. Their marker colours
# are found nowhere else on the screen.
convert -size 559x415 xc:white -bordercolor black -border 1 -type TrueColor PNG24:"$work/fresh.png"
convert -size 100x50 xc:'#FE01FE' -fill '#00FF00' -draw 'point 0,0' -draw 'point 99,49' \
  PNG8:"$work/small.png"
convert -size 800x600 gradient:red-blue -fill '#FEFE01' -draw 'rectangle 500,300 700,500' \
  PNG24:"$work/large.png"
convert "$work/fresh.png" -set colorspace sRGB -type TrueColor \( "$work/small.png" -type TrueColor \) \
  -geometry +0+0 -composite -type TrueColor PNG24:"$work/fresh_small.png"
convert "$work/large.png" -crop 561x417+0+0 +repage PNG24:"$work/large_crop.png"

app_start "$program" || exit 1

picture_via_copy "$work/copy1.png" && same_picture "Copy of a fresh picture" "$work/fresh.png" "$work/copy1.png" \
  || fail "Copy put no image on the clipboard"

offer image/png "$work/small.png"
wait_until 5 offers_png
app_keys ctrl+v
shows_pasted_block() { test "$(screen_pixels_of '#FE01FE')" = $((100 * 50 - 2)); }
if wait_until 10 shows_pasted_block; then
  pass "the window shows the pasted 100 x 50 image"
else
  fail "the window does not show the pasted image ($(screen_pixels_of '#FE01FE') marker pixels)"
fi
picture_via_copy "$work/paste1.png" && same_picture "Paste of a 100 x 50 palette PNG" "$work/fresh_small.png" "$work/paste1.png"

printf 'bonjour' >"$work/text.txt"
offer text/plain "$work/text.txt"
wait_until 5 offers_text_only
app_keys ctrl+v
picture_via_copy "$work/paste2.png" && same_picture "Paste of text changes nothing" "$work/fresh_small.png" "$work/paste2.png"
no_failure_box && pass "Paste of text says nothing" || fail "Paste of text showed a message"

offer image/png "$work/large.png"
wait_until 5 offers_png
app_keys ctrl+v
picture_via_copy "$work/paste3.png" && same_picture "Paste of a larger image: top-left part, size kept" "$work/large_crop.png" "$work/paste3.png"

# Cut: the clipboard gets the picture, the window shows white, and Paste
# brings the picture back.
shows_yellow() { test "$(screen_pixels_of '#FEFE01')" -gt 0; }
shows_no_yellow() { test "$(screen_pixels_of '#FEFE01')" = 0; }
wait_until 10 shows_yellow && pass "the window shows the larger image" || fail "the window does not show the larger image"
give_clipboard_to_text
app_keys ctrl+x
if wait_until 10 offers_png; then
  xclip -selection clipboard -t image/png -o >"$work/cut.png" 2>/dev/null
  same_picture "Cut puts the picture on the clipboard" "$work/large_crop.png" "$work/cut.png"
else
  fail "Cut put no image on the clipboard"
fi
if wait_until 10 shows_no_yellow; then pass "Cut whitens the window's picture"; else fail "Cut left the picture shown"; fi
app_keys ctrl+v
picture_via_copy "$work/restored.png" && same_picture "Cut then Paste restores the picture" "$work/large_crop.png" "$work/restored.png"

# An image offered but not delivered (its owner has nothing to give): Paste
# reports it and leaves the picture as it was.
: >"$work/empty.png"
offer image/png "$work/empty.png"
wait_until 5 offers_png
app_keys ctrl+v
if wait_until 10 has_failure_box; then
  pass "Paste of an image that cannot be read is reported"
  xdotool windowfocus --sync "$(failure_box)" 2>/dev/null
  xdotool key --clearmodifiers Return
  wait_until 10 no_failure_box || fail "the failure box did not close"
else
  fail "Paste of an image that cannot be read said nothing"
fi
picture_via_copy "$work/after_failure.png" && same_picture "a failed Paste changes nothing" "$work/large_crop.png" "$work/after_failure.png"

no_failure_box || fail "a failure box is open"
app_alive || fail "the program ended"
echo "$failures failure(s)"
[ "$failures" -eq 0 ]

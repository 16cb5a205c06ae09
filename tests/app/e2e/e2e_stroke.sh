#!/usr/bin/env bash
# End-to-end: the real program under Xvfb. A whole stroke drawn with the
# switch alone, clicks timed from the highlight seen on the screen; which
# clicks are switch presses; the greeting; help; the About box.
# Usage: e2e_stroke.sh PATH/TO/trazolo
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
program="$(realpath "$1")"

e2e_init
e2e_start_xvfb

# A browser stand-in that records what it is asked to open.
mkdir -p "$E2E_TMP/bin"
cat >"$E2E_TMP/bin/xdg-open" <<STUB
#!/bin/sh
echo "\$@" >>"$E2E_TMP/browser.log"
STUB
chmod +x "$E2E_TMP/bin/xdg-open"
help_page="$(dirname "$program")/aide/Index.htm"
if [ ! -e "$help_page" ]; then
    mkdir -p "$(dirname "$help_page")"
    echo "<html></html>" >"$help_page"
    made_help_page="$help_page"
    trap 'rm -f "$made_help_page"; e2e_cleanup' EXIT
fi

log="$E2E_TMP/events.log"
: >"$log"
e2e_start_program env PATH="$E2E_TMP/bin:$PATH" TRAZOLO_EVENT_LOG="$log" "$program"
shot="$E2E_TMP/shot.png"

# Picture origin in the client area: pictureFrame (208, 88) + pictureView (8, 8).
PX=216
PY=96
# Scan buttons: scanPanel (8, 176) + the button's place.
declare -A BUTTON=([2]="40 8" [15]="64 120" [30]="88 264" [33]="88 296")

pixel_is() { # FILE X Y "R G B" (client coordinates)
    [ "$(e2e_client_pixel "$1" "$2" "$3")" = "$4" ]
}

button_down() { # number: a button that is down shows its sunken edge
    local b=(${BUTTON[$1]})
    [ "$(e2e_screen_pixel $((E2E_CLIENT_X + 8 + b[0])) $((E2E_CLIENT_Y + 176 + b[1])))" = "160 160 160" ]
}

# Event-log lines: "<ns> press|timer1|timer2 <scan position>".
count() { awk -v w="$1" '$2 == w { n++ } END { print n + 0 }' "$log"; }
count_at_least() { [ "$(count "$1")" -ge "$2" ]; }
count_is() { [ "$(count "$1")" -eq "$2" ]; }
last_press_at() { awk '$2 == "press" { p = $3 } END { print p }' "$log"; }

background_click() { e2e_click_client 3 300; }

# --- the window as built: bevel corners at the places of the layout ---
e2e_shot "$shot"
cp "$shot" "$E2E_TMP/start.png"
checks=(
    "208 48 255 255 255"   # targetPanel, raised: light top-left
    "784 80 160 160 160"   # targetPanel, dark bottom-right
    "208 88 160 160 160"   # pictureFrame, lowered twice
    "209 89 160 160 160"
    "784 520 255 255 255"
    "8 176 255 255 255"    # scanPanel, raised
    "200 520 160 160 160"
    "144 184 160 160 160"  # selectionsPanel (136, 8) in scanPanel, lowered
    "0 0 160 160 160"      # toolBar: etched line along its top
    "0 1 255 255 255"
    "216 96 0 0 0"         # the picture's black frame, top-left pixel
    "217 97 255 255 255"   # white inside
    "776 512 0 0 0"        # bottom-right pixel of the frame (560, 416)
    "775 511 255 255 255"
    "216 88 160 160 160"   # frame above the picture
    "152 296 0 0 0"        # the black swatch (selectionsPanel + (8, 112))
    "300 60 240 240 240"   # targetPanel at rest
    "4 300 240 240 240"    # background
)
for c in "${checks[@]}"; do
    set -- $c
    got="$(e2e_client_pixel "$shot" "$1" "$2")"
    [ "$got" = "$3 $4 $5" ] || e2e_fail "start-up pixel ($1, $2): $got, expected $3 $4 $5"
done
grep -q "^Trazolo : Sans titre" <(xdotool getwindowname "$E2E_WID") || e2e_fail "caption"

# --- the scan sped up from the keyboard: scanSpeedSlider has the focus. End
# gives 500 ms; back to 5, 1000 ms, leaves room for a loaded machine
# between the highlight seen on the screen and the click.
xdotool windowfocus --sync "$E2E_WID"
xdotool key End Left Left Left Left Left

# --- a stroke: "Trait", "Rouge", then "Bas droite" ---
# Each press must land on the entry whose button was seen highlighted.
press_on() { # button entry
    local before
    before="$(count press)"
    e2e_wait_for 40 button_down "$1" || e2e_fail "button $1 never highlighted"
    background_click
    e2e_wait_for 5 count_at_least press $((before + 1)) || e2e_fail "press not seen"
    [ "$(last_press_at)" = "$2" ] || e2e_fail "press for entry $2 landed on $(last_press_at)"
}
press_on 2 2     # "Trait"
press_on 15 16   # "Rouge"
press_on 30 32   # "Horizontal droit"
e2e_wait_for 20 count_at_least timer1 30 || e2e_fail "too few drawing steps"
background_click
e2e_wait_for 5 count_at_least press 4 || e2e_fail "stop press not seen"
steps="$(count timer1)"
sleep 0.3
[ "$(count timer1)" = "$steps" ] || e2e_fail "drawing went on after the stop"

e2e_shot "$shot"
cp "$shot" "$E2E_TMP/stroke.png"
# Step k paints pixel (k, 0) over the black frame; the cursor ends at
# (steps, 0) under its cross, drawn over the picture but never into it.
row_of_picture() { # y first-x count: the colours of a run of picture pixels
    convert "$shot" -crop "$3x1+$((E2E_CLIENT_X + PX + $2))+$((E2E_CLIENT_Y + PY + $1))" +repage \
        -depth 8 txt:- | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | sort | uniq -c |
        awk '{ printf "%s:%s,%s,%s ", $1, $2, $3, $4 }'
}
[ "$(row_of_picture 0 0 $((steps - 5)))" = "$((steps - 5)):255,0,0 " ] ||
    e2e_fail "stroke: $(row_of_picture 0 0 $((steps - 5)))"
[ "$(row_of_picture 1 1 $((steps - 6)))" = "$((steps - 6)):255,255,255 " ] || e2e_fail "the stroke is wider than 1"
[ "$(row_of_picture 0 $((steps + 5)) 40)" = "40:0,0,0 " ] || e2e_fail "the frame beyond the cursor"
# The cross over the cursor: red, since the pixel under it was black.
pixel_is "$shot" $((PX + steps)) $((PY + 3)) "255 0 0" || e2e_fail "cursor cross"
[ "$(row_of_picture 5 $((steps - 1)) 3)" = "3:255,255,255 " ] || e2e_fail "the cross is 9 pixels long"
pixel_is "$shot" 300 60 "240 240 240" || e2e_fail "targetPanel changed during the stroke"

# --- which clicks are switch presses ---
presses="$(count press)"
e2e_click_client 30 62             # scanSpeedLabel
e2e_click_client 60 118            # drawSpeedLabel
e2e_click_client 190 90            # scanSpeedSlider
e2e_click_client 600 20            # tool bar ground
e2e_click_client 300 537           # status bar
e2e_click_client 600 -8            # menu bar, right of the menus
e2e_click_client 500 300           # the drawing
e2e_click_client 3 300 3           # background, right button
sleep 0.3
[ "$(count press)" = "$presses" ] || e2e_fail "a click on a control was taken as a press"
e2e_click_client 500 64            # targetPanel
e2e_wait_for 5 count_is press $((presses + 1)) || e2e_fail "targetPanel click is no press"
background_click
e2e_wait_for 5 count_is press $((presses + 2)) || e2e_fail "background click is no press"

# --- greeting ---
e2e_move_client 400 60
e2e_move_client 402 62
red_panel() { e2e_shot "$shot"; pixel_is "$shot" 230 64 "255 0 0"; }
e2e_wait_for 5 red_panel || e2e_fail "no greeting over targetPanel"
cp "$shot" "$E2E_TMP/greeting.png"
e2e_move_client 500 300            # the drawing: the greeting stays
sleep 0.2
red_panel || e2e_fail "greeting left over the drawing"
e2e_move_client 4 300
e2e_move_client 5 301
rest_panel() { e2e_shot "$shot"; pixel_is "$shot" 230 64 "240 240 240"; }
e2e_wait_for 5 rest_panel || e2e_fail "targetPanel not back at rest"

# --- help: F1 opens the page in the browser ---
xdotool windowfocus --sync "$E2E_WID"
xdotool key F1
e2e_wait_for 10 grep -q "aide/Index.htm" "$E2E_TMP/browser.log" 2>/dev/null || e2e_fail "F1 opened no help page"
grep -q "^file://$(dirname "$program")/aide/Index.htm\$" "$E2E_TMP/browser.log" ||
    e2e_fail "help page: $(cat "$E2E_TMP/browser.log")"

# --- About: Aide > A propos, Escape keeps it, Enter closes it ---
eval "$(xdotool getwindowgeometry --shell "$E2E_WID")"
xdotool mousemove $((X + 112)) $((Y + 8)) click 1
sleep 0.3
xdotool key Down Down Return
about_window() { ABOUT="$(xdotool search --onlyvisible --name '^A propos de \.\.\.$' 2>/dev/null | head -1)"; [ -n "$ABOUT" ]; }
e2e_wait_for 10 about_window || e2e_fail "no About box"
eval "$(xdotool getwindowgeometry --shell "$ABOUT")"
[ "$X,$Y,$WIDTH,$HEIGHT" = "200,116,216,160" ] || e2e_fail "About box at $X,$Y size $WIDTH x $HEIGHT"
e2e_shot "$E2E_TMP/about.png"
xdotool key Escape
sleep 0.3
about_window || e2e_fail "Escape closed the About box"
xdotool key Return
gone() { ! about_window; }
e2e_wait_for 10 gone || e2e_fail "O.K. did not close the About box"
kill -0 "$E2E_PID" || e2e_fail "the program ended"
echo "PASS ($steps drawing steps)"

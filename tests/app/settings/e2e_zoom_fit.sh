#!/usr/bin/env bash
# End-to-end: the enlarged window on the commonest screens (1920 x 1080,
# 1366 x 768, 1280 x 1024), with no window manager and under openbox. At
# every zoom the window and the settings dialog lie inside the screen, the
# picture is drawn in whole pixels with no blended colour, and clicks land
# where they show (a scan button, the target panel, each near its corner).
# At zoom 1 the window is the original one, pixel for pixel, on every screen.
# Usage: e2e_zoom_fit.sh PATH/TO/trazolo
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh"
program="$(realpath "$1")"

e2e_init
log="$E2E_TMP/events.log"
shot="$E2E_TMP/shot.png"
WM_PID=""

# The scale the program chose, from its client width: "1.75".
scale() { awk -v w="$E2E_WIDTH" 'BEGIN { printf "%g", w / 792 }'; }
# The middle of a client pixel at design coordinates, on the screen: "X Y".
at() { awk -v s="$(scale)" -v x="$1" -v y="$2" -v cx="$E2E_CLIENT_X" -v cy="$E2E_CLIENT_Y" \
    'BEGIN { printf "%d %d\n", cx + int(s * (x + 0.5)), cy + int(s * (y + 0.5)) }'; }
click_at() { # design x y
    local p
    p="$(at "$1" "$2")"
    # shellcheck disable=SC2086
    xdotool mousemove $p click 1
}

# The top-level window holding WINDOW (the manager's frame, if any):
# "X Y W H" on the screen.
outer_geometry() {
    local w="$1" parent
    while :; do
        parent="$(xwininfo -children -id "$w" | awk '/Parent window id/ { print $4 }')"
        [ "$parent" = "$(xwininfo -root | awk '/Window id/ { print $4 }')" ] && break
        w="$parent"
    done
    xwininfo -id "$w" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}
inside_screen() { # window what
    local x y w h
    read -r x y w h < <(outer_geometry "$1")
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le "$SW" ] && [ $((y + h)) -le "$SH" ] ||
        e2e_fail "$CASE: $2 at $x,$y, $w x $h, outside the $SW x $SH screen"
}

# A window's own area on the screen, "X Y W H". Not xdotool's: under a
# reparenting manager it counts the title bar twice.
client_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $4 } /Absolute upper-left Y/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# Start the program with ZOOM; the client origin found at its scale.
run_zoom() {
    # Step scanning: the highlight moves only when it is told to, so a
    # button seen highlighted was highlighted by the click.
    e2e_restart_with_settings "$program" "$log" "[display]
zoom = $1
[switch]
inputs = left, space
mode = step
advance = space"
    local x y w h
    read -r x y w h < <(client_geometry "$E2E_WID")
    E2E_WIDTH=$w
    E2E_HEIGHT=$h
    E2E_CLIENT_X=$x
    E2E_CLIENT_Y=$((y + h - $(awk -v w="$w" 'BEGIN { printf "%d", 546 * w / 792 + 0.5 }')))
}

# The picture's top-left corner (client 216, 96; black frame on white): only
# those two colours, and its frame line as wide as one picture pixel can be
# at this scale, the floor or the ceiling of it.
picture_in_whole_pixels() {
    e2e_shot "$shot"
    local x y corner
    read -r x y < <(at 212 92)
    corner="$(convert "$shot" -crop "40x40+$x+$y" +repage -depth 8 -unique-colors txt:- |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | sort -u | tr '\n' ' ')"
    [ "$corner" = "0,0,0 255,255,255 " ] || e2e_fail "$CASE: picture corner colours $corner"
    read -r x y < <(at 200 300)
    local row width
    row="$(convert "$shot" -crop "60x1+$x+$y" +repage -depth 8 txt:- |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | tr '\n' ' ')"
    width="$(echo "$row" | tr ' ' '\n' | grep -c '^0,0,0$')"
    awk -v s="$(scale)" -v n="$width" 'BEGIN { exit !(n == int(s) || n == int(s) + (s > int(s))) }' ||
        e2e_fail "$CASE: the picture's frame line is $width pixels wide at × $(scale)"
}

count() { awk -v w="$1" '$2 == w { n++ } END { print n + 0 }' "$log"; }
count_above() { [ "$(count "$1")" -gt "$2" ]; }
# A scan button shows the highlight by its sunken edge: its top-left pixel
# (scanPanel at 8, 176 + the button's place) turns dark grey. A pixel either
# way, as the window manager's frame and Qt's rounding of each widget's
# place at a fractional scale may shift it.
button_down() { # left top
    local x y
    read -r x y < <(at $((8 + $1)) $((176 + $2)))
    import -window root -crop "3x3+$((x - 1))+$((y - 1))" +repage -depth 8 txt:- | grep -q '(160,160,160)'
}

clicks_land() {
    # Scan button 15 ("Rouge", at 64, 120 in scanPanel, 25 x 25) clicked near
    # its top-left and bottom-right corners takes the highlight, each time
    # from button 2 ("Crayon", at 40, 8).
    local corner
    for corner in "75 299" "94 318"; do
        click_at 60 196
        e2e_wait_for 5 button_down 40 8 || e2e_fail "$CASE: a click on Crayon did not highlight it"
        # shellcheck disable=SC2086
        click_at $corner
        e2e_wait_for 5 button_down 64 120 || e2e_fail "$CASE: a click at $corner did not highlight Rouge"
    done
    # The target panel (208, 48, 577 x 33), just inside its corner: a press.
    local presses
    presses="$(count press)"
    click_at 211 51
    e2e_wait_for 5 count_above press "$presses" || e2e_fail "$CASE: a click on Cible was no press"
}

settings_dialog_fits() {
    # Edition, then its last item, "Réglages...".
    click_at 60 -8
    xdotool key Up Return
    local dialog=""
    find_dialog() { dialog="$(xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^R.*glages$' 2>/dev/null | head -1)"; [ -n "$dialog" ]; }
    e2e_wait_for 10 find_dialog || e2e_fail "$CASE: no Réglages dialog"
    inside_screen "$dialog" "the Réglages dialog"
    # Annuler, at the bottom-right corner inside an 11-pixel margin (75 x 23).
    local x y w h
    read -r x y w h < <(client_geometry "$dialog")
    xdotool mousemove "$(awk -v s="$(scale)" -v x=$((x + w)) 'BEGIN { printf "%d", x - s * 48 }')" \
        "$(awk -v s="$(scale)" -v y=$((y + h)) 'BEGIN { printf "%d", y - s * 22 }')" click 1
    no_dialog() { ! xdotool search --all --onlyvisible --pid "$E2E_PID" --name '^R.*glages$' >/dev/null 2>&1; }
    e2e_wait_for 10 no_dialog || e2e_fail "$CASE: Annuler left the dialog open"
}

declare -A EXPECTED=([1920x1080]=1.75 [1366x768]=1.25 [1280x1024]=1.5)
for screen in 1920x1080 1366x768 1280x1024; do
    for wm in none openbox; do
        E2E_SCREEN=$screen
        [ -z "$E2E_PID" ] || { kill "$E2E_PID"; wait "$E2E_PID" 2>/dev/null || true; E2E_PID=""; }
        [ -z "$WM_PID" ] || { kill "$WM_PID"; wait "$WM_PID" 2>/dev/null || true; WM_PID=""; }
        if [ -n "$E2E_XVFB_PID" ]; then
            kill "$E2E_XVFB_PID"
            wait "$E2E_XVFB_PID" 2>/dev/null || true
        fi
        e2e_start_xvfb
        SW=${screen%x*}
        SH=${screen#*x}
        if [ "$wm" = openbox ]; then
            openbox >"$E2E_TMP/openbox.log" 2>&1 &
            WM_PID=$!
            E2E_PIDS+=("$WM_PID")
            wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
            e2e_wait_for 20 wm_running || e2e_fail "openbox did not start: $(cat "$E2E_TMP/openbox.log")"
        fi
        for zoom in 1 2 3; do
            CASE="$screen, $wm, zoom $zoom"
            run_zoom "$zoom"
            inside_screen "$E2E_WID" "the window"
            want=1
            [ "$zoom" = 1 ] || want=${EXPECTED[$screen]}
            [ "$(scale)" = "$want" ] || e2e_fail "$CASE: the window is $E2E_WIDTH wide, × $(scale), not × $want"
            picture_in_whole_pixels
            if [ "$zoom" = 1 ]; then
                # The original window, whatever the screen.
                : "${ORIGINAL:=792 x $E2E_HEIGHT}"
                [ "$E2E_WIDTH x $E2E_HEIGHT" = "$ORIGINAL" ] || e2e_fail "$CASE: the window is $E2E_WIDTH x $E2E_HEIGHT, not $ORIGINAL"
                # The scan panel moves on its own and the status bar follows
                # the pointer: the tool bar, the sliders, Cible and the picture.
                read -r x y < <(at 0 0)
                convert "$shot" \( -clone 0 -crop "792x170+$x+$y" \) \( -clone 0 -crop "577x433+$((x + 208))+$((y + 88))" \) \
                    -delete 0 +repage -append "$E2E_TMP/client-$screen-$wm.png"
                # Under a window manager the window is active, without one not:
                # each compared with its own kind.
                reference="$E2E_TMP/client-1920x1080-$wm.png"
                if [ "$screen" != 1920x1080 ]; then
                    diff="$(compare -metric AE "$reference" "$E2E_TMP/client-$screen-$wm.png" null: 2>&1 || true)"
                    [ "$diff" = 0 ] || e2e_fail "$CASE: the window at zoom 1 differs in $diff pixels from the one on 1920 x 1080"
                fi
            fi
            clicks_land
            settings_dialog_fits
            echo "$CASE: × $(scale), window at $(outer_geometry "$E2E_WID")"
        done
    done
done
echo "PASS"

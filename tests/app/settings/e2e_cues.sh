#!/usr/bin/env bash
# End-to-end: the real program under Xvfb with a settings file written here.
# The large highlight frame whole around the highlighted button of each
# group, in both scanning modes and at every zoom; the window at twice and
# three times its size, its picture drawn pixel for pixels and its labels
# whole; clicks without a sound device; the French names heard, in scan
# order, by a real speech-dispatcher started here (espeak-ng writing to a
# null sink).
# Usage: e2e_cues.sh PATH/TO/trazolo
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh"
program="$(realpath "$1")"

E2E_SCREEN=2500x1800
e2e_init
e2e_start_xvfb
log="$E2E_TMP/events.log"
shot="$E2E_TMP/shot.png"
heard="$E2E_TMP/heard.txt"
Z=1

# run_with ZOOM "SETTINGS TEXT" [ENV...]: a fresh HOME, the file, the
# program, its window focused; the client origin found at that zoom.
run_with() {
    Z="$1"
    e2e_restart_with_settings "$program" "$log" "$2" "${@:3}"
    E2E_CLIENT_Y=$((E2E_CLIENT_Y + 546 - 546 * Z))
}

count() { awk -v w="$1" '$2 == w { n++ } END { print n + 0 }' "$log"; }
count_at_least() { [ "$(count "$1")" -ge "$2" ]; }

# The colours of a client-area rectangle (client pixels, scaled by the zoom)
# in the last screenshot, one "R,G,B" a line.
colours_of() { # x y w h
    convert "$shot" -crop "$((Z * $3))x$((Z * $4))+$((E2E_CLIENT_X + Z * $1))+$((E2E_CLIENT_Y + Z * $2))" +repage \
        -depth 8 -unique-colors txt:- | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | sort -u
}

# Scan buttons' places in scanPanel (8, 176).
declare -A LEFT=([2]=40 [9]=16 [15]=64 [33]=88) TOP=([2]=8 [9]=96 [15]=120 [33]=296)

# The 3-pixel frame around a scan button is whole and of one colour, the
# button inside it keeps its sunken edge (dark top-left line).
frame_around() { # button "R,G,B" what
    local x=$((8 + LEFT[$1] - 3)) y=$((176 + TOP[$1] - 3)) strip
    e2e_shot "$shot"
    for strip in "$x $y 31 3" "$x $((y + 28)) 31 3" "$x $y 3 31" "$((x + 28)) $y 3 31"; do
        # shellcheck disable=SC2086
        [ "$(colours_of $strip)" = "$2" ] || e2e_fail "$3: frame strip $strip of button $1: $(colours_of $strip | tr '\n' ' ')"
    done
    [ "$(colours_of $((x + 3)) $((y + 3)) 24 1)" = "160,160,160" ] || e2e_fail "$3: button $1 lost its sunken edge: $(colours_of $((x + 3)) $((y + 3)) 24 1 | tr "\n" " ")"
}

# --- 1. automatic scanning, the default yellow, clicks without a sound device ---
run_with 1 "[display]
highlight = large
[cues]
sound = click"
# A tick's log line carries the position before it: after "timer2 1" the scan
# rests on "Crayon" for 2.5 s.
e2e_wait_for 20 bash -c "awk '\$2 == \"timer2\" && \$3 == 1' '$log' | grep -q ." || e2e_fail "the scan never reached Crayon"
frame_around 2 "255,255,0" "automatic"
e2e_wait_for 10 count_at_least cue-click 3 || e2e_fail "no click cue logged"
e2e_click_client 400 60 # on "Cible": an accepted press
e2e_wait_for 5 count_at_least cue-accept 1 || e2e_fail "no press cue logged"
kill -0 "$E2E_PID" || e2e_fail "the program ended without a sound device"

# --- 2. step mode: the frame follows each advance through the three groups ---
step_settings="[switch]
inputs = space, enter
mode = step
advance = space"
advance() { # count
    local before
    before="$(count advance)"
    for ((i = 0; i < $1; i++)); do xdotool key space; done
    e2e_wait_for 10 count_at_least advance $((before + $1)) || e2e_fail "Space did not advance"
}
choose() {
    local before
    before="$(count press)"
    xdotool key Return
    e2e_wait_for 10 count_at_least press $((before + 1)) || e2e_fail "Enter chose nothing"
}
through_the_groups() { # "R,G,B" what
    advance 3 && frame_around 2 "$1" "$2, tool"
    choose && advance 7 && frame_around 15 "$1" "$2, colour"
    choose && advance 9 && frame_around 33 "$1" "$2, direction"
}
run_with 1 "$step_settings
[display]
highlight = large
highlight_colour = red"
through_the_groups "255,0,0" "step mode"
cp "$shot" "$E2E_TMP/frame-red.png"

# --- 3. twice the size, with speech heard by a real speech-dispatcher ---
sd="$E2E_TMP/speechd"
mkdir -p "$sd/modules"
cat >"$sd/speechd.conf" <<CONF
AddModule "heard" "sd_generic" "heard.conf"
DefaultModule heard
DefaultLanguage "fr"
LanguageDefaultModule "fr" "heard"
# libao: its null driver when there is no sound device; espeak-ng writes to /dev/null anyway.
AudioOutputMethod "libao"
CONF
cat >"$sd/modules/heard.conf" <<CONF
GenericExecuteSynth "echo \'\$DATA\' >> $heard; espeak-ng -v fr -w /dev/null \'\$DATA\'"
GenericLanguage "fr" "fr" "utf-8"
AddVoice "fr" "MALE1" "fr"
CONF
: >"$heard"
speech-dispatcher -s -t 0 -C "$sd" -S "$sd/sock" -c unix_socket -P "$sd/pid" -L "$sd" >"$sd/out.log" 2>&1 &
E2E_PIDS+=($!)
e2e_wait_for 20 test -S "$sd/sock" || e2e_fail "speech-dispatcher did not start: $(cat "$sd/out.log")"

run_with 2 "$step_settings
[display]
highlight = large
highlight_colour = blue
zoom = 2
[cues]
sound = speech" SPEECHD_ADDRESS="unix_socket:$sd/sock"
[ "$E2E_WIDTH" -eq $((2 * 792)) ] || e2e_fail "×2: the window is $E2E_WIDTH wide"
expected=()
for name in "" Mouvement Crayon Remplissage Gomme Ellipse Rectangle "Trait large" "Trait très large" "" Noir; do
    advance 1
    [ -z "$name" ] && continue # a group head: nothing to say
    expected+=("$name")
    e2e_wait_for 20 bash -c "[ \$(wc -l <'$heard') -ge ${#expected[@]} ]" ||
        e2e_fail "speech-dispatcher never heard '$name': $(tr '\n' '/' <"$heard")"
done
[ "$(cat "$heard")" = "$(printf '%s\n' "${expected[@]}")" ] ||
    e2e_fail "heard out of order: $(tr '\n' '/' <"$heard")"
[ "$(count cue-say)" -eq ${#expected[@]} ] || e2e_fail "cue-say lines: $(count cue-say)"
frame_around 9 "0,0,255" "×2" # "Noir"

# The picture's corner: its black frame line 1 picture pixel = Z screen
# pixels wide, on white, with no grey between (no smoothing).
picture_is_sharp() {
    [ "$(colours_of 213 93 8 8 | tr '\n' ' ')" = "0,0,0 255,255,255 " ] ||
        e2e_fail "×$Z: picture corner colours $(colours_of 213 93 8 8 | tr '\n' ' ')"
    local x=$((E2E_CLIENT_X + Z * 216)) y=$((E2E_CLIENT_Y + Z * 200)) i
    [ "$(e2e_pixel "$shot" $((x - 1)) "$y")" = "255 255 255" ] || e2e_fail "×$Z: white before the frame line"
    for ((i = 0; i < Z; i++)); do
        [ "$(e2e_pixel "$shot" $((x + i)) "$y")" = "0 0 0" ] || e2e_fail "×$Z: frame line column $i"
    done
    [ "$(e2e_pixel "$shot" $((x + Z)) "$y")" = "255 255 255" ] || e2e_fail "×$Z: the frame line is too wide"
}
# A label's ink ends before its box does: nothing is cut off.
label_whole() { # x y w h what
    local ink
    ink="$(convert "$shot" -crop "$((Z * $3))x$((Z * $4))+$((E2E_CLIENT_X + Z * $1))+$((E2E_CLIENT_Y + Z * $2))" \
        +repage -fuzz 30% -trim -format '%[fx:page.x + w]' info:)"
    [ "$ink" -gt $((Z * $3 / 2)) ] && [ "$ink" -lt $((Z * $3 - 1)) ] ||
        e2e_fail "×$Z: '$5' ink ends at $ink of $((Z * $3))"
}
zoomed_looks_right() {
    e2e_shot "$shot"
    picture_is_sharp
    label_whole 16 56 132 13 "Vitesse défilement des outils"
    label_whole 16 112 109 13 "Vitesse tracé du dessin"
    # The pointer lands where it shows: moving over "Cible" turns it red
    # (the first move into a window only enters it).
    e2e_move_client $((Z * 400)) $((Z * 60))
    e2e_move_client $((Z * 500)) $((Z * 62))
    panel_is_red() { [ "$(e2e_screen_pixel $((E2E_CLIENT_X + Z * 230)) $((E2E_CLIENT_Y + Z * 64)))" = "255 0 0" ]; }
    e2e_wait_for 5 panel_is_red ||
        e2e_fail "×$Z: the pointer over Cible did not reach it: $(e2e_screen_pixel $((E2E_CLIENT_X + Z * 230)) $((E2E_CLIENT_Y + Z * 64)))"
}
zoomed_looks_right
cp "$shot" "$E2E_TMP/zoom2.png"

# --- 4. three times the size, on a dense desktop that asks for its own
# scaling: ours alone applies, so nothing is enlarged twice ---
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	192"
run_with 3 "[display]
zoom = 3" QT_SCALE_FACTOR=2 QT_SCREEN_SCALE_FACTORS=2 QT_AUTO_SCREEN_SCALE_FACTOR=1 GDK_SCALE=2
[ "$E2E_WIDTH" -eq $((3 * 792)) ] || e2e_fail "×3: the window is $E2E_WIDTH wide"
zoomed_looks_right
echo "PASS"

#!/usr/bin/env bash
# End-to-end: the real program under Xvfb, read from screenshots. The scan
# buttons show their glyphs, the highlighted one in its down look and every
# other one in its up look; the indicators toolIndicator and directionIndicator show the up
# image of the chosen tool and direction. Expected pixels come straight from
# the XPM strips, read by ImageMagick, not by the program's own loader.
# Usage: e2e_scan_looks.sh PATH/TO/trazolo GLYPH_FOLDER
# With E2E_KEEP=1 the screenshots stay in the printed folder.
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../e2e/lib.sh"
program="$(realpath "$1")"
glyphs="$(realpath "$2")"

e2e_init
echo "screenshots in $E2E_TMP"

# Pixels as "R G B" lines, row by row.
rgb_lines() { od -An -v -tu1 -w3; }

# --- the strips, as "button x y R G B" lines ---
strips="$E2E_TMP/strips.txt"
: >"$strips"
for b in $(seq 1 33); do
    files=("$glyphs/$(printf %02d "$b")"_*.xpm)
    [ -f "${files[0]}" ] || e2e_fail "no strip for scan button $b in $glyphs"
    [ "$(identify -format %wx%h "${files[0]}")" = 64x16 ] || e2e_fail "${files[0]} is not 64 x 16"
    convert "${files[0]}" -depth 8 rgb:- | rgb_lines |
        awk -v b="$b" '{ i = NR - 1; print b, i % 64, int(i / 64), $1, $2, $3 }' >>"$strips"
done

e2e_start_xvfb
log="$E2E_TMP/events.log"
: >"$log"
e2e_start_program env TRAZOLO_EVENT_LOG="$log" "$program"

# Scan buttons 1..33 in scanPanel, which is 193 x 345 at (8, 176) in the client area.
places="1:8:8 2:40:8 3:72:8 4:104:8 5:8:40 6:40:40 7:72:40 8:104:40
9:16:96 10:40:96 11:64:96 12:88:96 13:16:120 14:40:120 15:64:120 16:88:120
17:16:152 18:40:152 19:64:152 20:88:152 21:16:176 22:40:176 23:64:176 24:88:176
25:24:232 26:56:232 27:88:232 28:24:264 29:56:264 30:88:264 31:24:296 32:56:296 33:88:296"

group_of() { # button: tool, colour or direction
    if [ "$1" -le 8 ]; then echo tool; elif [ "$1" -le 24 ]; then echo colour; else echo direction; fi
}
button_of_entry() { # scan entry -> its button (entries without one give 0)
    local e="$1"
    if [ "$e" -ge 1 ] && [ "$e" -le 8 ]; then echo "$e"
    elif [ "$e" -ge 10 ] && [ "$e" -le 25 ]; then echo $((e - 1))
    elif [ "$e" -ge 27 ] && [ "$e" -le 35 ]; then echo $((e - 2))
    else echo 0; fi
}

# One screenshot of scanPanel, checked whole. Sets DOWN (the buttons seen down)
# and BAD (the wrong pixels, empty when all are right).
panel_rgb="$E2E_TMP/panel.rgb"
read_panel() { # tool direction: the buttons the indicators must show (0: any)
    import -window root -crop "193x345+$((E2E_CLIENT_X + 8))+$((E2E_CLIENT_Y + 176))" +repage \
        -depth 8 "rgb:$panel_rgb"
    local result
    result="$(rgb_lines <"$panel_rgb" |
        awk -v places="$places" -v tool="$1" -v direction="$2" -f "$here/panel_looks.awk" "$strips" -)"
    DOWN="$(sed -n 's/^down *//p' <<<"$result")"
    BAD="$(grep '^bad' <<<"$result" || true)"
}
kept=0
keep_panel() { # name: the last panel read, as $E2E_TMP/NN-name.png
    kept=$((kept + 1))
    convert -size 193x345 -depth 8 "rgb:$panel_rgb" "$E2E_TMP/$(printf %02d "$kept")-$1.png"
}
panel_fails() { # message
    keep_panel failed
    e2e_fail "$1: $(grep -c . <<<"$BAD") wrong pixels, first: $(head -3 <<<"$BAD" | tr '\n' ';')" \
        "(buttons down: ${DOWN:-none}; picture kept with E2E_KEEP=1)"
}

# Event-log lines: "<ns> press|timer1|timer2 <scan position>".
count() { awk -v w="$1" '$2 == w { n++ } END { print n + 0 }' "$log"; }
presses_above() { [ "$(count press)" -gt "$1" ]; }
last_press_at() { awk '$2 == "press" { p = $3 } END { print p }' "$log"; }
# The entry the scan stands on, known once a tick is the last event: the tick
# is logged with the entry it leaves, and the lap skips the end entry 36.
scan_within() { # first last
    local what left
    read -r _ what left < <(tail -n 1 "$log") || return 1
    [ "$what" = timer2 ] || return 1
    local entry=$((left + 1))
    [ "$entry" -ne 36 ] || entry=26
    [ "$entry" -ge "$1" ] && [ "$entry" -le "$2" ]
}

background_click() { e2e_click_client 3 300; }

# A switch press once the scan stands within FIRST..LAST; prints the entry
# it landed on (a loaded machine may land it a step or two later).
press_within() { # first last
    local before
    before="$(count press)"
    e2e_wait_for 90 scan_within "$1" "$2" || e2e_fail "the scan never reached entries $1..$2"
    background_click >&2
    e2e_wait_for 10 presses_above "$before" || e2e_fail "press not seen"
    last_press_at
}
stop_press() { # the press that ends a line
    local before
    before="$(count press)"
    background_click
    e2e_wait_for 10 presses_above "$before" || e2e_fail "stop press not seen"
}

# The indicators are repainted once a press is handled: poll.
indicators_show() { # tool direction
    read_panel "$1" "$2"
    [ -z "$BAD" ]
}
expect_indicators() { # tool direction what
    e2e_wait_for 20 indicators_show "$1" "$2" ||
        panel_fails "$3: toolIndicator should show scan button $1, directionIndicator scan button $2"
    keep_panel "indicators-$1-$2"
}

# Watching the scan: every shot has each button in its right look and at
# most one down. A shot taken between the repaints of the old and the new
# button may show two down, never three shots running.
declare -A seen=() back=()
previous=0
two_down=0
observe() {
    read_panel 0 0
    [ -z "$BAD" ] || panel_fails "scan panel"
    local downs
    read -ra downs <<<"$DOWN"
    if [ "${#downs[@]}" -ge 2 ]; then
        two_down=$((two_down + 1))
        if [ "${#downs[@]}" -gt 2 ] || [ "$two_down" -ge 3 ]; then
            panel_fails "buttons down at once"
        fi
        return 0
    fi
    two_down=0
    [ "${#downs[@]}" -eq 1 ] || return 0
    local b="${downs[0]}" g
    g="$(group_of "$b")"
    [ "$b" != "$previous" ] || return 0
    # The button seen down before is up again in this shot.
    [ "$previous" = 0 ] || back[$(group_of "$previous")]=1
    [ -n "${seen[$g]:-}" ] || keep_panel "down-$b"
    seen[$g]=1
    previous="$b"
}
watched() { # groups...: each seen down, and up again afterwards
    observe
    local g
    for g in "$@"; do
        [ -n "${seen[$g]:-}" ] && [ -n "${back[$g]:-}" ] || return 1
    done
}
watch_fails() {
    e2e_fail "scan: seen down ${!seen[*]}; seen up again ${!back[*]}"
}
speed() { # scanSpeedSlider keys; it keeps the focus, clicks on the form take none
    xdotool windowfocus --sync "$E2E_WID"
    xdotool key "$@"
}

# --- start: the pencil and the house, opaque ---
e2e_move_client 3 300
expect_indicators 2 29 "at start"
tool=2
direction=29

# --- the first lap at full speed, slowed to 5000 ms a step over "Noir":
# the colour button in column 1, row 1 is down with both its neighbours
# drawn after it, and must show whole, right and bottom edges included ---
speed End
e2e_wait_for 60 scan_within 6 8 || e2e_fail "the scan never reached the last tools"
speed Home
e2e_wait_for 40 scan_within 10 10 || e2e_fail "the scan never reached \"Noir\""
read_panel 0 0
scan_within 10 10 || e2e_fail "the scan left \"Noir\" while it was read"
[ "$DOWN" = 9 ] || panel_fails "\"Noir\" on offer: buttons down ${DOWN:-none}"
[ -z "$BAD" ] || panel_fails "\"Noir\" highlighted"
keep_panel "down-9"

# --- then the colours, then the directions ---
speed End
e2e_wait_for 120 watched colour direction || watch_fails

# --- "Home" brings the scan back to the tools. A press landing on a later
# direction starts a line: directionIndicator must show that direction; stop and retry.
for _ in 1 2 3 4 5 6; do
    landed="$(press_within 31 31)"
    [ "$landed" != 31 ] || break
    direction="$(button_of_entry "$landed")"
    [ "$direction" != 0 ] || e2e_fail "press for \"Home\" landed on entry $landed"
    expect_indicators "$tool" "$direction" "a press on entry $landed"
    stop_press
done
[ "$landed" = 31 ] || e2e_fail "no press landed on \"Home\""
direction=29

# --- the tools, slower (1667 ms a step), then "Ellipse" ---
speed Home Down Down
e2e_wait_for 60 watched tool || watch_fails
landed="$(press_within 5 6)"
if [ "$landed" -lt 5 ] || [ "$landed" -gt 8 ]; then
    e2e_fail "press for \"Ellipse\" landed on entry $landed"
fi
tool="$landed"
speed End
expect_indicators "$tool" "$direction" "after a press on tool entry $landed"

# --- a direction: "Horizontal droit" starts a line; a press stops it ---
landed="$(press_within 32 33)"
if [ "$landed" -lt 32 ] || [ "$landed" -gt 35 ]; then
    e2e_fail "press for \"Horizontal droit\" landed on entry $landed"
fi
direction="$(button_of_entry "$landed")"
expect_indicators "$tool" "$direction" "after a press on direction entry $landed"
stop_press

# The directions scan on; the indicators keep the choices.
previous=0
back=()
e2e_wait_for 60 watched direction || watch_fails
expect_indicators "$tool" "$direction" "while the directions scan"
kill -0 "$E2E_PID" || e2e_fail "the program ended"
echo "PASS (tool $tool, direction $direction)"

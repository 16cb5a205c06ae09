# Reads the scan panel (scanPanel) off a screenshot and checks every scan button
# and both indicators against the glyph strips.
#
# Input files: the strips as "button x y R G B" lines (x 0..63 over the four
# images), then the panel as one "R G B" line per pixel, row by row, 193
# pixels a row.
# Variables: places = "button:left:top ..." (button places in scanPanel),
# tool, direction = the buttons toolIndicator and directionIndicator must show (0: unchecked).
# Prints "down B..." (the buttons seen down), then one "bad ..." line per
# wrong pixel.
#
# Looks, in button coordinates (each button 25 x 25):
# - up: face colour, the up image's non-see-through pixels at (5, 5);
# - down: dark top and left edge, light bottom and right edge, inside a
#   checkerboard of white and face colour (white where x + y is even), the
#   down image's non-see-through pixels at (6, 6).
# An indicator shows the whole up image, see-through colour included.
# The colour buttons stand 24 pixels apart, so each one's last column and row
# lie under its right and lower neighbour (made later, hence on top), except
# for a button that is down: the scan highlight shows whole, edges included.
# Only the pixels a button shows are checked.

BEGIN {
    FACE = "240 240 240"
    SHADOW = "160 160 160"
    LIGHT = "255 255 255"
    count = split(places, list, " ")
    for (i = 1; i <= count; i++) {
        split(list[i], f, ":")
        left[f[1]] = f[2]
        top[f[1]] = f[3]
    }
}

FNR == NR {
    strip[$1, $2, $3] = $4 " " $5 " " $6
    next
}

{
    screen[(FNR - 1) % 193, int((FNR - 1) / 193)] = $1 " " $2 " " $3
}

function expect(what, x, y, want) {
    if (screen[x, y] != want)
        print "bad", what, "at", x, y, "got", screen[x, y], "want", want
}

function upLook(b, x0, y0,    x, y, see, want) {
    see = strip[b, 0, 15]
    for (y = 0; y < 25; y++)
        for (x = 0; x < 25; x++) {
            want = FACE
            if (x >= 5 && x < 21 && y >= 5 && y < 21 && strip[b, x - 5, y - 5] != see)
                want = strip[b, x - 5, y - 5]
            if (owner[x0 + x, y0 + y] == b)
                expect("up" b, x0 + x, y0 + y, want)
        }
}

function downLook(b, x0, y0,    x, y, see, want, pixel) {
    see = strip[b, 48, 15]
    for (y = 0; y < 25; y++)
        for (x = 0; x < 25; x++) {
            if (x == 24 || y == 24)
                want = LIGHT
            else if (x == 0 || y == 0)
                want = SHADOW
            else {
                want = (x + y) % 2 == 0 ? LIGHT : FACE
                if (x >= 6 && x < 22 && y >= 6 && y < 22) {
                    pixel = strip[b, 48 + x - 6, y - 6]
                    if (pixel != see)
                        want = pixel
                }
            }
            if (owner[x0 + x, y0 + y] == b)
                expect("down" b, x0 + x, y0 + y, want)
        }
}

function indicator(name, b, x0, y0,    x, y) {
    for (y = 0; y < 16; y++)
        for (x = 0; x < 16; x++)
            expect(name "=" b, x0 + x, y0 + y, strip[b, x, y])
}

END {
    for (b = 1; b <= count; b++)
        for (y = 0; y < 25; y++)
            for (x = 0; x < 25; x++)
                owner[left[b] + x, top[b] + y] = b
    downs = ""
    for (b = 1; b <= count; b++)
        if (screen[left[b], top[b]] == SHADOW) {
            downs = downs " " b
            for (y = 0; y < 25; y++)
                for (x = 0; x < 25; x++)
                    owner[left[b] + x, top[b] + y] = b
        }
    print "down" downs
    for (b = 1; b <= count; b++) {
        if (screen[left[b], top[b]] == SHADOW)
            downLook(b, left[b], top[b])
        else
            upLook(b, left[b], top[b])
    }
    # selectionsPanel at (136, 8); toolIndicator at (16, 16) and directionIndicator at (17, 264) in it.
    if (tool > 0)
        indicator("toolIndicator", tool, 152, 24)
    if (direction > 0)
        indicator("directionIndicator", direction, 153, 272)
}

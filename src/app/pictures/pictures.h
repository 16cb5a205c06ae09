#pragma once

#include <QIcon>
#include <QImage>

// Every picture the program shows: scan-button glyph strips, tool-bar images,
// cursor crosses, the About banner and the program icon.
namespace trazolo::pictures {

// The 64 x 16 glyph strip of scan button <button> (1..33): four 16 x 16
// images, up, disabled, held, down. Opaque; see-through not applied.
QImage glyph(int button);

// One 16 x 16 image of a strip (look 0 up, 1 disabled, 2 held, 3 down) with
// the pixels of that image's bottom-left colour made transparent.
QImage glyphLook(int button, int look);

// Tool-bar image `index` (0..6) of the normal or the hot set,
// 16 x 16 with transparency.
QImage toolBarImage(int index, bool hot);

// Cross picture `index` (0 black, 1 red, 2 lime): 16 x 16, transparent
// but for the nine-pixel plus sign centred on (7, 7).
QImage cross(int index);

// The About banner, 200 x 32, its ground see-through.
QImage banner();

// The program icon, 32 x 32 and larger renderings of the same art.
QIcon programIcon();

} // namespace trazolo::pictures

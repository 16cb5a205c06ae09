#pragma once

#include "bitmap.h"

#include <string>

namespace trazolo::picture {

// Makes libemf2svg's SVG safe and faithful for Qt's renderer: pens thinner
// than a pixel drawn one pixel wide (they would vanish when a drawing is
// scaled down), and numbers clamped to a range that grows with the picture's
// size (pixels) so that damaged files stay fast.
std::string tidySvg(const std::string& svg, int width, int height);

// Draws `svg` over a white bitmap of the given size; false if Qt refuses it.
bool renderSvg(const std::string& svg, Bitmap& out);

} // namespace trazolo::picture

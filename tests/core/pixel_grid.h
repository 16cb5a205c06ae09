#pragma once

// Pictures as text for the tests: one character per pixel, rows joined by
// newlines, so a failing comparison prints both pictures side by side.
//   . white   # black   r red   g lime   n navy   p purple   m maroon
//   b blue    y yellow  f fuchsia   a aqua   s silver   ? any other colour

#include "bitmap.h"

#include <string>
#include <string_view>
#include <vector>

namespace trazolo::test {

char charOf(Colour c);
Colour colorOf(char c);

// The whole bitmap, or the part from (x, y) of size w x h.
std::string grid(const Bitmap& b);
std::string grid(const Bitmap& b, int x, int y, int w, int h);

// Rows written as a list of strings, joined the way Grid prints them.
std::string rowsOf(const std::vector<std::string_view>& rows);

// A bitmap painted after the rows.
Bitmap fromRows(const std::vector<std::string_view>& rows);

} // namespace trazolo::test

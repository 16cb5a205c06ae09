#pragma once

#include <string>

namespace trazolo::picture {

// Qt's path filler and stroker slow down with the square of the ink a single
// path lays across the picture, and with the length of pen lines far outside
// it: a damaged file whose polygon zigzags a few hundred times across the
// frame takes minutes. Every path and polyline is measured before drawing,
// through its groups' transforms, in the width x height frame (pixels). False
// if one path, or the whole drawing, lays far more ink than real drawings do.
bool svgWithinBudget(const std::string& svg, int width, int height);

} // namespace trazolo::picture

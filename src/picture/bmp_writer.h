#pragma once

#include "picture_file.h"

#include <cstdint>
#include <vector>

namespace trazolo::picture {

// The whole bitmap file for `picture`: bottom-up rows, a 40-byte header, bit
// masks after it when the format has its own. Pixels of 1, 4 and 8 bits take
// the nearest palette colour. No format, or one that cannot be written as it
// stands (an empty palette), gives 24 bits.
std::vector<std::uint8_t> encodeBmp(const Bitmap& picture, const std::optional<BmpFormat>& format);

} // namespace trazolo::picture

#pragma once

#include "picture_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace trazolo::picture {

// The whole bitmap file for `picture`: bottom-up rows, a 40-byte header, bit
// masks after it when the format has its own. Pixels of 1, 4 and 8 bits take
// the nearest palette colour. No format, or one that cannot be written as it
// stands (an empty palette), gives 24 bits.
std::vector<std::uint8_t> encodeBmp(const Bitmap& picture, const std::optional<BmpFormat>& format);

// Puts `bytes` in the place of the file at `path`, as WriteBitmapFile says:
// by a rename where that changes nothing else about the file, rewritten in
// place otherwise; a device is written where it stands. Throws
// trazolo::Exception with the French message.
void replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace trazolo::picture

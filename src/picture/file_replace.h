#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trazolo::picture {

// Puts `bytes` in the place of the file at `path`, as writeBitmapFile says:
// by a rename where that changes nothing else about the file, rewritten in
// place otherwise; a device is written where it stands. Throws
// trazolo::Exception with the French message.
void replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace trazolo::picture

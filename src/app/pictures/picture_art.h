#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace trazolo::pictures {

// One picture's pixels, made from its XPM file at build time: rows top to
// bottom, each pixel a 32-bit ARGB word (QImage::Format_ARGB32).
struct Art {
    const char* name; // the file's path under src/app/pictures
    int width;
    int height;
    const std::uint32_t* pixels;
};

std::span<const Art> allArt();

} // namespace trazolo::pictures

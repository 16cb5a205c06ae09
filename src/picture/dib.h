#pragma once

// Device-independent bitmaps: the header, palette and pixel rows shared by
// bitmap files and icons.

#include "bitmap.h"
#include "picture_bytes.h"
#include "picture_file.h"

#include <array>
#include <cstdint>
#include <vector>

namespace trazolo::picture {

enum class DibCoding { Rgb, Rle4, Rle8, Rle24, Bitfields, Jpeg, Png };

struct DibHeader {
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // always positive; see topDown
    bool topDown = false;
    int bitCount = 0;
    DibCoding coding = DibCoding::Rgb;
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
    std::uint32_t imageSize = 0;
    std::size_t paletteOffset = 0;    // from the header's first byte
    std::size_t paletteEntrySize = 4; // 3 in the oldest OS/2 header
    std::size_t paletteCount = 0;     // entries the header asks for (at most 256)
};

// Reads the header at the start of `dib`. With `icon`, the height field counts
// the colour rows and the mask rows, and is halved. Refuses absurd values and
// sizes beyond the pixel budget before anything is allocated.
DibHeader parseDibHeader(Bytes dib, bool icon);

// The palette entries at `at` in `dib` (colour values 0x00BBGGRR).
std::vector<Colour> readPalette(Bytes dib, std::size_t at, std::size_t count, std::size_t entrySize);

// Bytes one stored row takes, rows padded to 4 bytes.
std::uint64_t dibStride(std::int64_t width, int bitCount);

// Decodes `pixels` (the data after the palette) into a new bitmap.
Bitmap decodeDibPixels(const DibHeader& h, const std::vector<Colour>& palette, Bytes pixels);

// The pixel format a bitmap of this header is written back in.
BmpFormat formatOf(const DibHeader& h, const std::vector<Colour>& palette);

} // namespace trazolo::picture

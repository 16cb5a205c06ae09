#pragma once

#include "color.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace trazolo {

static_assert(std::endian::native == std::endian::little,
              "pixel storage is laid out for a little-endian machine");

// A 24-bit picture. Each pixel is stored as one 32-bit word 0xFFBBGGRR, that is
// the bytes R, G, B, 0xFF in memory, rows top to bottom without padding, so the
// shell can show the same memory as a QImage::Format_RGBX8888 with no copy.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, TColor fill = clWhite);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // clNone outside the picture.
    TColor pixel(int x, int y) const;
    // Ignored outside the picture. Does not touch Modified: the canvas does that.
    void setPixel(int x, int y, TColor c);

    const std::uint32_t* data() const { return pixels_.data(); }
    std::uint32_t* data() { return pixels_.data(); }
    int bytesPerLine() const { return width_ * 4; }

    static constexpr std::uint32_t stored(TColor c) { return (c & 0xFFFFFFu) | 0xFF000000u; }
    static constexpr TColor colorOf(std::uint32_t word) { return word & 0xFFFFFFu; }

    // The picture's modified mark, set by every painting operation of a canvas.
    bool Modified = false;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

} // namespace trazolo

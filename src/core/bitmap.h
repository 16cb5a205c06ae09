#pragma once

#include "color.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace trazolo {

static_assert(std::endian::native == std::endian::little,
              "pixel storage is laid out for a little-endian machine");

// How a bitmap lets go of its pixels.
struct BitmapFree {
    // Frees pixel memory that a bitmap adopted; `count` is its number of pixels.
    using Release = void (*)(std::uint32_t* pixels, std::size_t count);
    Release release = nullptr; // nullptr: memory of the bitmap's own, from allocateLarge
    std::size_t count = 0;
    void operator()(std::uint32_t* pixels) const;
};

// A rectangle of pixels: columns Left..right-1, rows Top..bottom-1.
struct PixelBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool empty() const { return left >= right || top >= bottom; }
    bool operator==(const PixelBox&) const = default;
};

// A 24-bit picture. Each pixel is stored as one 32-bit word 0xFFBBGGRR, that is
// the bytes R, G, B, 0xFF in memory, rows top to bottom without padding, so the
// shell can show the same memory as a QImage::Format_RGBX8888 with no copy.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, Colour fill = kWhite);
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap() = default;

    using Release = BitmapFree::Release;

    // A bitmap over width x height pixels that were filled elsewhere in the
    // layout below (a picture handed over by the decoding process), used in
    // place rather than copied; `release` frees them when the bitmap goes.
    // A copy of such a bitmap is an ordinary one. Without a size or pixels
    // the result is empty and the memory stays the caller's.
    static Bitmap adopt(int width, int height, std::uint32_t* pixels, Release release);

    // A bitmap whose pixels are left as the allocator gave them, for a reader
    // that writes every one of them next: filling first would double the
    // memory traffic of a large picture.
    static Bitmap unfilled(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // kNoColour outside the picture.
    Colour pixel(int x, int y) const;
    // Ignored outside the picture. Does not touch Modified: the canvas does that.
    void setPixel(int x, int y, Colour c);

    const std::uint32_t* data() const { return pixels_.get(); }
    std::uint32_t* data() { return pixels_.get(); }
    int bytesPerLine() const { return width_ * 4; }
    // The width() pixels of row y, left to right; y must lie in 0..height()-1.
    std::uint32_t* row(int y) { return pixels_.get() + static_cast<std::ptrdiff_t>(y) * width_; }
    const std::uint32_t* row(int y) const { return pixels_.get() + static_cast<std::ptrdiff_t>(y) * width_; }

    static constexpr std::uint32_t stored(Colour c) { return (c & 0xFFFFFFu) | 0xFF000000u; }
    static constexpr Colour colourOf(std::uint32_t word) { return word & 0xFFFFFFu; }

    // The picture's modified mark, set by every painting operation of a canvas.
    bool modified = false;

    // The part painted since the viewer last took it, so that it repaints
    // only that: a canvas adds what each operation may have changed. A new,
    // copied or assigned bitmap counts as painted all over. Coordinates are
    // clipped to the picture.
    void addPainted(long long left, long long top, long long right, long long bottom);
    PixelBox takePainted();

private:
    struct Unfilled {};
    // Without a size, both sides are 0 and no memory is taken.
    Bitmap(int width, int height, Unfilled);

    std::size_t count() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }

    PixelBox whole() const { return {0, 0, width_, height_}; }

    int width_ = 0;
    int height_ = 0;
    PixelBox painted_;
    std::unique_ptr<std::uint32_t[], BitmapFree> pixels_;
};

} // namespace trazolo

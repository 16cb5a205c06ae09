/*
 * Holds a picture as one block of 32-bit pixels together with a box around what was painted since
 * the last takePainted(). The block comes from allocateLarge() or, through adopt(), from a caller
 * who also names how to release it. A new, copied, moved or adopted picture counts as painted all
 * over. Later changes reach the box through addPainted(); setPixel() does not report its own.
 */
#include "bitmap.h"

#include "large_memory.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace trazolo {

// Memory taken over with a release function goes back through it, with its size in pixels; the
// rest came from allocateLarge().
void BitmapFree::operator()(std::uint32_t* pixels) const
{
    if (release)
        release(pixels, count);
    else
        freeLarge(pixels);
}

namespace {

std::uint32_t* newPixels(std::size_t count)
{
    return static_cast<std::uint32_t*>(allocateLarge(count * sizeof(std::uint32_t)));
}

} // namespace

// If either side is zero or negative, both become 0: a 5 by 0 request gives a 0 by 0 bitmap
// without memory.
Bitmap::Bitmap(int width, int height, Unfilled)
    : width_(width > 0 && height > 0 ? width : 0), height_(width > 0 && height > 0 ? height : 0),
      painted_(whole())
{
    if (count() > 0)
        pixels_.reset(newPixels(count()));
}

Bitmap::Bitmap(int width, int height, Colour fill) : Bitmap(width, height, Unfilled{})
{
    std::fill_n(pixels_.get(), count(), stored(fill));
}

Bitmap Bitmap::unfilled(int width, int height)
{
    return Bitmap(width, height, Unfilled{});
}

Bitmap::Bitmap(const Bitmap& other)
    : modified(other.modified), width_(other.width_), height_(other.height_), painted_(whole())
{
    if (count() == 0)
        return;
    pixels_.reset(newPixels(count()));
    std::copy_n(other.pixels_.get(), count(), pixels_.get());
}

Bitmap& Bitmap::operator=(const Bitmap& other)
{
    // The copy is finished before the old pixels are given up.
    if (this != &other)
        *this = Bitmap(other);
    return *this;
}

// A moved-from bitmap is empty, never a size without pixels.
Bitmap::Bitmap(Bitmap&& other) noexcept
    : modified(other.modified), width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)), pixels_(std::move(other.pixels_))
{
    painted_ = whole();
    other.painted_ = {};
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept
{
    modified = other.modified;
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    pixels_ = std::move(other.pixels_);
    painted_ = whole();
    other.painted_ = {};
    return *this;
}

Bitmap Bitmap::adopt(int width, int height, std::uint32_t* pixels, Release release)
{
    Bitmap b;
    // Nothing to show: the caller keeps its memory.
    if (width <= 0 || height <= 0 || !pixels)
        return b;
    b.width_ = width;
    b.height_ = height;
    // count() depends on the width and height, so both must be set before this line.
    b.pixels_ = std::unique_ptr<std::uint32_t[], BitmapFree>(pixels, BitmapFree{release, b.count()});
    b.painted_ = b.whole();
    return b;
}

// Edges may lie far outside the picture: at width 100, -5 to 250 becomes 0 to 100. A box wholly
// outside shrinks to nothing and is dropped.
void Bitmap::addPainted(long long left, long long top, long long right, long long bottom)
{
    const auto clip = [](long long v, int limit) {
        return static_cast<int>(std::clamp(v, 0LL, 0LL + limit));
    };
    const PixelBox box{clip(left, width_), clip(top, height_), clip(right, width_), clip(bottom, height_)};
    if (box.empty())
        return;
    if (painted_.empty()) {
        painted_ = box;
        return;
    }
    // One box surrounds both, so it may take in pixels between them that nobody painted.
    painted_ = {std::min(painted_.left, box.left), std::min(painted_.top, box.top),
                std::max(painted_.right, box.right), std::max(painted_.bottom, box.bottom)};
}

PixelBox Bitmap::takePainted()
{
    return std::exchange(painted_, PixelBox{});
}

Colour Bitmap::pixel(int x, int y) const
{
    if (!contains(x, y))
        return kNoColour;
    return colourOf(row(y)[x]);
}

void Bitmap::setPixel(int x, int y, Colour c)
{
    if (!contains(x, y))
        return;
    row(y)[x] = stored(c);
}

} // namespace trazolo

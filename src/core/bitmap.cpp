#include "bitmap.h"

#include <cstddef>

namespace trazolo {

Bitmap::Bitmap(int width, int height, TColor fill)
    : width_(width > 0 && height > 0 ? width : 0),
      height_(width > 0 && height > 0 ? height : 0),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), stored(fill))
{
}

TColor Bitmap::pixel(int x, int y) const
{
    if (!contains(x, y))
        return clNone;
    return colorOf(pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)
                           + static_cast<std::size_t>(x)]);
}

void Bitmap::setPixel(int x, int y, TColor c)
{
    if (!contains(x, y))
        return;
    pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] =
        stored(c);
}

} // namespace trazolo

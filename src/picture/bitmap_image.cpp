#include "bitmap_image.h"

#include <algorithm>
#include <cstdint>

namespace trazolo {

QImage viewOwning(std::unique_ptr<Bitmap> bitmap)
{
    if (!bitmap || bitmap->empty())
        return {};
    Bitmap* owner = bitmap.get();
    QImage image(
        reinterpret_cast<uchar*>(owner->data()), owner->width(), owner->height(), owner->bytesPerLine(),
        QImage::Format_RGBX8888, [](void* b) { delete static_cast<Bitmap*>(b); }, owner);
    bitmap.release();
    return image;
}

Bitmap bitmapOf(const QImage& image, int width, int height)
{
    const int w = std::min(image.width(), width);
    const int h = std::min(image.height(), height);
    if (image.isNull() || w <= 0 || h <= 0)
        return Bitmap();
    // Only the part that can land on the bitmap is converted: a large image
    // costs little more than a small one.
    const QImage part = w == image.width() && h == image.height() ? image : image.copy(0, 0, w, h);
    // Bytes R, G, B, A with the colours already multiplied by A; an opaque
    // format gets A = 255.
    const QImage rgba = part.convertToFormat(part.hasAlphaChannel() ? QImage::Format_RGBA8888_Premultiplied
                                                                    : QImage::Format_RGBX8888);
    Bitmap bitmap(w, h);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(rgba.constScanLine(y));
        // Laid over white: each premultiplied colour gains 255 - A, which
        // cannot carry into the next byte since the colour is at most A.
        std::transform(in, in + w, bitmap.row(y), [](std::uint32_t word) {
            const std::uint32_t clear = 255u - (word >> 24);
            return ((word & 0x00FFFFFFu) + clear * 0x010101u) | 0xFF000000u;
        });
    }
    return bitmap;
}

} // namespace trazolo

#pragma once

#include "bitmap.h"

#include <QImage>

#include <memory>

namespace trazolo {

// The one bridge between a Bitmap and Qt's images. A bitmap's words are the
// bytes R, G, B, 0xFF, which Qt reads as QImage::Format_RGBX8888.
//
// A view shows the bitmap's own memory, no pixel copied: it must not outlive
// the bitmap, nor a change of its size or pixel memory (assignment, move,
// adoption). A read-only view never writes to the bitmap: Qt gives any write
// on it a private copy, so paint only through a paintable view, which Qt
// writes in place as long as it is not copied (a copied view detaches into
// memory of its own at its first write, and the bitmap would miss it).

// Inline, so that the print module, which carries no copy of this layer,
// can use them too.

// Read-only view: to draw the bitmap or derive another image from it.
inline QImage viewOf(const Bitmap& bitmap)
{
    if (bitmap.empty())
        return {};
    return QImage(reinterpret_cast<const uchar*>(bitmap.data()), bitmap.width(), bitmap.height(),
                  bitmap.bytesPerLine(), QImage::Format_RGBX8888);
}

// Read-only view of a part, which must lie inside the bitmap.
inline QImage viewOf(const Bitmap& bitmap, const QRect& part)
{
    if (part.isEmpty())
        return {};
    return QImage(reinterpret_cast<const uchar*>(bitmap.row(part.top()) + part.left()), part.width(),
                  part.height(), bitmap.bytesPerLine(), QImage::Format_RGBX8888);
}

// Paintable view: a QPainter opened on it paints into the bitmap.
inline QImage paintableViewOf(Bitmap& bitmap)
{
    if (bitmap.empty())
        return {};
    return QImage(reinterpret_cast<uchar*>(bitmap.data()), bitmap.width(), bitmap.height(),
                  bitmap.bytesPerLine(), QImage::Format_RGBX8888);
}

// The bitmap's pixels in an image of their own, independent of the bitmap.
inline QImage copyOf(const Bitmap& bitmap)
{
    return viewOf(bitmap).copy();
}

// A view that owns its bitmap: the bitmap lives as long as the image and its
// copies do.
QImage viewOwning(std::unique_ptr<Bitmap> bitmap);

// At most the top-left width x height part of `image` as a bitmap, in any of
// Qt's formats (indexed, grey, 16-bit, ...). Pixels that are not opaque are
// laid over white, as they would show on paper.
Bitmap bitmapOf(const QImage& image, int width, int height);

} // namespace trazolo

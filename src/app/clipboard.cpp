#include "clipboard.h"

#include "engine.h"
#include "errors.h"
#include "picture_file.h"
#include "widgets.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace trazolo {

namespace {

const char* const kNotCopied = "Le presse-papiers n'a pas pu recevoir le dessin.";
const char* const kNotCut = "Le presse-papiers n'a pas pu recevoir le dessin : il n'a pas été effacé.";

void refuseIfTooLarge(std::int64_t width, std::int64_t height)
{
    if (!pictureSizeAllowed(width, height))
        throw Exception(tooLargeMessage(width, height));
}

// Qt refuses to decode an image beyond its allocation limit and gives no
// reason: the size its header announces tells a picture refused for its
// size from a broken one. The first flavour with a readable header answers;
// each one read is fetched whole from the other program.
void refuseIfTooLarge(const QMimeData* offered)
{
    if (!offered)
        return;
    for (const QString& format : offered->formats()) {
        if (!format.startsWith(QLatin1String("image/")))
            continue;
        QByteArray bytes = offered->data(format);
        QBuffer buffer(&bytes);
        const QSize announced = QImageReader(&buffer).size();
        if (announced.isValid()) {
            refuseIfTooLarge(announced.width(), announced.height());
            return;
        }
    }
}

} // namespace

// Qt keeps the image we hand it, so reading back an image with the same
// cache key proves the clipboard holds ours. On X11 mimeData() asks the
// server who owns the clipboard: if another program took it, or we never got
// it, we are handed that program's data instead and the check fails.
bool SystemClipboard::SetImage(const QImage& image)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || image.isNull())
        return false;
    clipboard->setImage(image);
    const QMimeData* held = clipboard->mimeData();
    if (!held || !held->hasImage())
        return false;
    return qvariant_cast<QImage>(held->imageData()).cacheKey() == image.cacheKey();
}

bool SystemClipboard::HasImage()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* offered = clipboard ? clipboard->mimeData() : nullptr;
    return offered && offered->hasImage();
}

QImage SystemClipboard::Image()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return QImage();
    setImageReaderLimit();
    QImage image = clipboard->image();
    if (image.isNull())
        refuseIfTooLarge(clipboard->mimeData());
    return image;
}

QImage ImageOfBitmap(const Bitmap& bitmap)
{
    return imageOf(bitmap).copy();
}

Bitmap bitmapOfImage(const QImage& image, int width, int height)
{
    const int w = std::min(image.width(), width);
    const int h = std::min(image.height(), height);
    if (image.isNull() || w <= 0 || h <= 0)
        return Bitmap();
    // Only the part that can land on the picture is converted: a large
    // clipboard image costs little more than a small one.
    const QImage part = w == image.width() && h == image.height() ? image : image.copy(0, 0, w, h);
    // Bytes R, G, B, A with the colours already multiplied by A; an opaque
    // format gets A = 255.
    const QImage rgba = part.convertToFormat(part.hasAlphaChannel() ? QImage::Format_RGBA8888_Premultiplied
                                                                    : QImage::Format_RGBX8888);
    Bitmap bitmap(w, h);
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(rgba.constScanLine(y));
        std::uint32_t* out = bitmap.data() + static_cast<std::ptrdiff_t>(y) * w;
        // Laid over white: each premultiplied colour gains 255 - A, which
        // cannot carry into the next byte since the colour is at most A.
        std::transform(in, in + w, out, [](std::uint32_t word) {
            const std::uint32_t clear = 255u - (word >> 24);
            return ((word & 0x00FFFFFFu) + clear * 0x010101u) | 0xFF000000u;
        });
    }
    return bitmap;
}

void copyPicture(ClipboardPort& clipboard, const Bitmap& picture)
{
    if (!clipboard.SetImage(ImageOfBitmap(picture)))
        throw Exception(kNotCopied);
}

void cutPicture(ClipboardPort& clipboard, TCanvas& canvas)
{
    if (!clipboard.SetImage(ImageOfBitmap(canvas.bitmap())))
        throw Exception(kNotCut);
    const TRect whole{0, 0, PictureWidth, PictureHeight};
    canvas.CopyMode = cmWhiteness;
    canvas.CopyRect(whole, canvas.bitmap(), whole);
    canvas.CopyMode = cmSrcCopy;
}

void pastePicture(ClipboardPort& clipboard, TCanvas& canvas)
{
    if (!clipboard.HasImage())
        return;
    pasteImage(clipboard.Image(), canvas);
}

void pasteImage(const QImage& image, TCanvas& canvas)
{
    if (image.isNull())
        throw Exception("Format Presse-papiers non supporté");
    refuseIfTooLarge(image.width(), image.height());
    const Bitmap& picture = canvas.bitmap();
    const Bitmap pasted = bitmapOfImage(image, picture.width(), picture.height());
    canvas.Draw(0, 0, pasted);
}

} // namespace trazolo

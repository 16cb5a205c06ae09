#include "platform/clipboard.h"

#include "bitmap_image.h"
#include "engine.h"
#include "errors.h"
#include "picture_file.h"
#include "platform/shell_messages.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>

#include <cstdint>

namespace trazolo {

namespace {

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
bool SystemClipboard::setImage(const QImage& image)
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

bool SystemClipboard::hasImage()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* offered = clipboard ? clipboard->mimeData() : nullptr;
    return offered && offered->hasImage();
}

QImage SystemClipboard::image()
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

void copyPicture(ClipboardPort& clipboard, const Bitmap& picture)
{
    if (!clipboard.setImage(copyOf(picture)))
        throw Exception(messages::kNotCopied);
}

void cutPicture(ClipboardPort& clipboard, Canvas& canvas)
{
    if (!clipboard.setImage(copyOf(canvas.bitmap())))
        throw Exception(messages::kNotCut);
    const PixelBox whole{0, 0, kPictureWidth, kPictureHeight};
    canvas.copyMode = CopyMode::Whiteness;
    canvas.copyRect(whole, canvas.bitmap(), whole);
    canvas.copyMode = CopyMode::SourceCopy;
}

void pastePicture(ClipboardPort& clipboard, Canvas& canvas)
{
    if (!clipboard.hasImage())
        return;
    pasteImage(clipboard.image(), canvas);
}

void pasteImage(const QImage& image, Canvas& canvas)
{
    if (image.isNull())
        throw Exception(messages::kUnsupportedClipboardFormat);
    refuseIfTooLarge(image.width(), image.height());
    const Bitmap& picture = canvas.bitmap();
    pasteBitmap(bitmapOf(image, picture.width(), picture.height()), canvas);
}

void pasteBitmap(const Bitmap& pasted, Canvas& canvas)
{
    canvas.draw(0, 0, pasted);
}

} // namespace trazolo

#include "clipboard.h"

#include "bitmap_image.h"
#include "engine.h"
#include "errors.h"
#include "picture_file.h"
#include "shell_messages.h"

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

void copyPicture(ClipboardPort& clipboard, const Bitmap& picture)
{
    if (!clipboard.SetImage(copyOf(picture)))
        throw Exception(messages::NotCopied);
}

void cutPicture(ClipboardPort& clipboard, TCanvas& canvas)
{
    if (!clipboard.SetImage(copyOf(canvas.bitmap())))
        throw Exception(messages::NotCut);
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
        throw Exception(messages::UnsupportedClipboardFormat);
    refuseIfTooLarge(image.width(), image.height());
    const Bitmap& picture = canvas.bitmap();
    pasteBitmap(bitmapOf(image, picture.width(), picture.height()), canvas);
}

void pasteBitmap(const Bitmap& pasted, TCanvas& canvas)
{
    canvas.Draw(0, 0, pasted);
}

} // namespace trazolo

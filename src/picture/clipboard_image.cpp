#include "clipboard_image.h"

#include "bitmap_image.h"
#include "bmp_reader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QRect>

#include <algorithm>
#include <cstring>

namespace trazolo::picture {

namespace {

bool startsWith(Bytes bytes, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    return bytes.size() >= n && std::memcmp(bytes.data(), magic, n) == 0;
}

// Qt's name of the format the bytes are in; null for none that a clipboard
// image comes in. Only these readers were loaded before the sandbox closed.
const char* qtFormatOf(Bytes bytes)
{
    if (startsWith(bytes, "\x89PNG\r\n\x1A\n"))
        return "PNG";
    if (startsWith(bytes, "\xFF\xD8\xFF"))
        return "JPEG";
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a"))
        return "GIF";
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6')
        return "PPM";
    return nullptr;
}

// The part of a `width` x `height` picture that is wanted.
QRect wantedPart(int width, int height, int wantedSide)
{
    return wantedSide > 0 ? QRect(0, 0, std::min(width, wantedSide), std::min(height, wantedSide))
                          : QRect(0, 0, width, height);
}

LoadedPicture decodeWithQt(Bytes bytes, const char* format, int wantedSide)
{
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // The header alone: a picture beyond the limit is refused with its size
    // before a pixel is allocated, as picture files are.
    const QSize announced = reader.size();
    if (!announced.isValid())
        invalid("clipboard: no size in the header");
    requireAllowedSize(announced.width(), announced.height());
    setImageReaderLimit();
    // Qt's readers that cannot clip while decoding copy the part out and
    // free the whole at once.
    const QRect part = wantedPart(announced.width(), announced.height(), wantedSide);
    if (part.size() != announced)
        reader.setClipRect(part);
    QImage image;
    if (!reader.read(&image) || image.size() != part.size())
        invalid("clipboard: image not decoded");
    // In place where the depth allows: the largest picture then costs one
    // picture-sized copy less. bitmapOf takes these two formats as they are.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_RGBA8888_Premultiplied
                                            : QImage::Format_RGBX8888);
    LoadedPicture loaded;
    loaded.picture = bitmapOf(image, image.width(), image.height());
    return loaded;
}

} // namespace

LoadedPicture decodeClipboardImage(Bytes bytes, int wantedSide)
{
    LoadedPicture loaded;
    if (startsWith(bytes, "BM")) {
        try {
            loaded = decodeBmpFile(bytes);
        } catch (const DecodeError& e) {
            if (e.fault == DecodeFault::Truncated)
                throw DecodeError(DecodeFault::Invalid, e.what());
            throw;
        }
        // How a file stored its pixels is kept for saving it back; a pasted
        // picture is drawn into one that has its own.
        loaded.format.reset();
        const QRect part = wantedPart(loaded.picture.width(), loaded.picture.height(), wantedSide);
        if (part.width() != loaded.picture.width() || part.height() != loaded.picture.height())
            loaded.picture = bitmapOf(viewOf(loaded.picture), part.width(), part.height());
    } else if (const char* format = qtFormatOf(bytes)) {
        loaded = decodeWithQt(bytes, format, wantedSide);
    } else {
        invalid("clipboard: not an image");
    }
    loaded.kind = PictureKind::ClipboardImage;
    return loaded;
}

} // namespace trazolo::picture

#pragma once

#include "bitmap.h"
#include "canvas.h"

#include <QImage>

namespace trazolo {

// The desktop clipboard as the Edit commands use it.
class ClipboardPort {
public:
    virtual ~ClipboardPort() = default;
    // Replaces the clipboard's contents with `image`. True only once the
    // clipboard is known to hold that very image.
    virtual bool setImage(const QImage& image) = 0;
    // True when the clipboard offers an image in any format.
    virtual bool hasImage() = 0;
    // The offered image; null when it went away since hasImage. May throw
    // the size message for an image too large to be decoded at all.
    virtual QImage image() = 0;
};

// The desktop clipboard through Qt. Other programs are offered the picture as
// image/png and other image formats, for as long as this program runs.
class SystemClipboard final : public ClipboardPort {
public:
    bool setImage(const QImage& image) override;
    bool hasImage() override;
    QImage image() override;
};

// Puts the whole picture (all of the bitmap, also beyond 561 x 417) on the
// clipboard; throws when the clipboard did not take it. Never changes it.
void copyPicture(ClipboardPort& clipboard, const Bitmap& picture);

// Copy, then whiten (0, 0)-(561, 417). The picture is whitened only once the
// clipboard holds it: if the copy fails nothing is lost.
void cutPicture(ClipboardPort& clipboard, Canvas& canvas);

// Draws the clipboard's image at (0, 0) at its own size, clipped to the
// picture. Nothing at all without an image; throws, picture untouched, when
// the image went away before it could be read or is beyond the size limit
// that picture files have too.
void pastePicture(ClipboardPort& clipboard, Canvas& canvas);

// The drawing of Paste for an image already fetched: at (0, 0), clipped.
void pasteImage(const QImage& image, Canvas& canvas);
// The same for an image already decoded.
void pasteBitmap(const Bitmap& pasted, Canvas& canvas);

} // namespace trazolo

#pragma once

#include "picture_dialogs.h"
#include "picture_file.h"

#include <QString>

#include <optional>

namespace trazolo {

// What the main window knows of the picture's file besides its name: the two
// picture dialogs with their memories, and how the file stored the picture,
// so that Save writes it back the same way and never turns an icon or a
// metafile into bitmap data under its own name.
struct PictureDocument {
    PictureDialog OpenPictureDialog1{PictureDialog::Purpose::Open};
    PictureDialog SavePictureDialog1{PictureDialog::Purpose::Save};
    PictureKind Kind = PictureKind::Bitmap;
    std::optional<BmpFormat> Format; // empty: written as 24 bits
};

// The caption's part of a document name: what follows its last "/", the only
// separator of a Linux path ("\" and ":" may be part of a file name there).
QString fileNamePart(const QString& name);

// The window caption for a document name; a literal "[*]" in a file name is
// kept (Qt would otherwise take it for its modified placeholder).
QString documentCaption(const QString& name);

// The name a picture is finally saved under: always one the program can read
// back as a bitmap. ".bmp" (any case) is kept; the extension of the other
// picture kinds is replaced by "bmp"; any other name gets ".bmp" added, in
// place of the dots a name may end with.
QString bitmapFileName(const QString& chosen);

} // namespace trazolo

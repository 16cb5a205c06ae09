#pragma once

#include "document/picture_dialogs.h"
#include "picture_file.h"

#include <optional>

namespace trazolo {

// What the main window knows of the picture's file besides its name: the two
// picture dialogs with their memories, and how the file stored the picture,
// so that Save writes it back the same way and never turns an icon or a
// metafile into bitmap data under its own name.
struct PictureDocument {
    PictureDialog openDialog{PictureDialog::Purpose::Open};
    PictureDialog saveDialog{PictureDialog::Purpose::Save};
    PictureKind kind = PictureKind::Bitmap;
    std::optional<BmpFormat> format; // empty: written as 24 bits
};

} // namespace trazolo

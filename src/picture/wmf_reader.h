#pragma once

#include "picture_bytes.h"
#include "picture_file.h"

namespace trazolo::picture {

// Renders a Windows metafile onto a white bitmap at its own size (96 pixels
// per inch). Throws DecodeError; the size is checked against the pixel
// budget before anything is allocated.
LoadedPicture decodeWmfFile(Bytes file);

} // namespace trazolo::picture

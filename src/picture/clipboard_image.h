#pragma once

#include "picture_bytes.h"
#include "picture_file.h"

namespace trazolo::picture {

// Decodes the bytes another program offered on the clipboard as an image:
// a bitmap file goes through the program's own reader, PNG, JPEG, GIF and
// the portable pixmaps through Qt's, after the size in their header has
// passed the pixel limit. The bytes themselves say which one they are,
// whatever name the other program gave them. Throws DecodeError: TooLarge
// for a picture beyond the limit, Invalid for everything else that is not a
// whole picture (a clipboard has no "cut short" of its own). `wantedSide`
// > 0 keeps only the top-left part that wide and high: Paste draws no more
// of it, and converting and sending back the rest of a large image cost
// seconds. The size limit is checked on the whole picture all the same.
LoadedPicture decodeClipboardImage(Bytes bytes, int wantedSide = 0);

} // namespace trazolo::picture

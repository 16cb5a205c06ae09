#pragma once

// Reading a picture file in this process. The program itself reads through
// the decoding process (decoder_client.h): these readers run inside it, in
// the tests and in the fuzzers.

#include "picture_file.h"

#include <string>

namespace trazolo {

// Reads the open file `fd` whole and decodes it as `kind` in this process.
// Icons give their largest, deepest image, transparent pixels white; metafiles
// are drawn on white at their own size at 96 pixels per inch. Pictures beyond
// 64 Mpixel or 32768 pixels a side are refused, with tooLargeMessage, before
// anything is allocated.
// Throws PictureRefused with the program's French message on failure.
LoadedPicture readPicture(int fd, PictureKind kind);

// pictureKindOfName, openPictureFile and readPicture for a file name.
LoadedPicture readPictureFile(const std::string& path);

namespace picture {

// What readPicture does short of the French message: reads the open file
// `fd` whole and decodes it as `kind`. Throws DecodeError; a file beyond the
// size limit, and memory running out, are invalid files. For a clipboard
// image, `wantedSide` > 0 keeps only its top-left part that wide and high.
LoadedPicture decodePictureFile(int fd, PictureKind kind, int wantedSide = 0);

} // namespace picture

} // namespace trazolo

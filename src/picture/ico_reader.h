#pragma once

#include "picture_bytes.h"
#include "picture_file.h"

namespace trazolo::picture {

// Decodes the largest, deepest image of an icon file onto white: pixels the
// mask or the alpha channel leaves transparent become white. Entries whose
// own header is broken are passed over. Throws DecodeError.
LoadedPicture decodeIcoFile(Bytes file);

} // namespace trazolo::picture

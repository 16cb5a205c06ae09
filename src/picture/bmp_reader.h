#pragma once

#include "picture_bytes.h"
#include "picture_file.h"

namespace trazolo::picture {

// Decodes a whole bitmap file (also the OS/2 "BA" array: its first bitmap).
// Throws DecodeError.
LoadedPicture decodeBmpFile(Bytes file);

} // namespace trazolo::picture

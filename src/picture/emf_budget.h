#pragma once

#include "picture_bytes.h"

namespace trazolo::picture {

// The metafile library's own work grows without bound with some records:
// images are decoded and re-encoded once per record even when records share
// one pixel block, and every saved state keeps a copy of the clip path. The
// records (already walked and found sound) are counted in decodeWork()
// first; a file beyond any budget is invalid() before the library sees it.
void checkEmfWork(Bytes file);

} // namespace trazolo::picture

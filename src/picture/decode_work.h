#pragma once

#include <cstdint>

namespace trazolo::picture {

// What the decoding under way (or the last one) on this thread has cost, in
// the units the readers' budgets count. The budgets keep hostile files from
// freezing the program; tests and benchmarks read these to see that they hold.
struct DecodeWork {
    std::int64_t records = 0;      // metafile records
    std::int64_t stateCopies = 0;  // saved states kept, each weighted by the clip it copies
    std::int64_t imagePixels = 0;  // pixels of the images a metafile decodes, a shared block once per use
    std::int64_t filledPixels = 0; // pixels a metafile's fills and wide pens cover (inside the picture)
    std::int64_t pixelSteps = 0;   // pixels a bitmap decoder's loops stepped through
};

DecodeWork& decodeWork();

} // namespace trazolo::picture

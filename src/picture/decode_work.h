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
    std::int64_t stateSteps = 0;   // saved states made or freed, each weighted by the states made before
    std::int64_t characters = 0;   // characters of a metafile's text, each converted and laid out
    std::int64_t fontLookups = 0;  // a metafile's text records, each looking its font up
};

DecodeWork& decodeWork();

} // namespace trazolo::picture

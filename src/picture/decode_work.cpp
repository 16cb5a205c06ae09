/*
 * Gives each thread its own cost counters, created on first use.
 */
#include "decode_work.h"

namespace trazolo::picture {

DecodeWork& decodeWork()
{
    thread_local DecodeWork work;
    return work;
}

} // namespace trazolo::picture

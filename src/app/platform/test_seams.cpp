/*
 * Keeps one shared set of seams, made empty on first call.
 */
#include "platform/test_seams.h"

namespace trazolo {

TestSeams& testSeams()
{
    static TestSeams seams;
    return seams;
}

} // namespace trazolo

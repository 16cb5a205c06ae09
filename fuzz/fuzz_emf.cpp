/*
 * Feeds each libFuzzer input to the shared decoding round trip as an enhanced metafile, after
 * one-time setup.
 */
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    trazolo::fuzz::start(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    trazolo::fuzz::decodeAsTheDecoderDoes(trazolo::PictureKind::EnhancedMetafile, data, size);
    return 0;
}

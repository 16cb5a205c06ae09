// trazolo-decode: the process in which Trazolo decodes every picture file,
// so that a hostile or broken file can cost at most this process.
#include "decoder.h"
#include "decoder_process.h"

int main(int argc, char** argv)
{
    return trazolo::picture::runDecoderProcess(argc, argv, trazolo::picture::prepareToDecode,
                                               trazolo::picture::serveOrder,
                                               trazolo::picture::readableForDecoding);
}

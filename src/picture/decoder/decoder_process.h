#pragma once

#include "decode_protocol.h"

namespace trazolo::picture {

using PrepareFunction = void (*)(PictureKind kind);
using ServeFunction = bool (*)(const DecodeOrder& order, int fileFd, int answerFd);

// The life of a decoding process: prepares what every kind of picture needs
// (`prepare` for bitmaps), waits for one order, prepares for its kind, closes itself in
// (resource limits, then a system-call filter that leaves reading, memory
// and the answer's descriptor, and no network, no new process, no file
// written), carries the order out with `serve` and says so. argv[1] is the
// program's process id: the process ends with the program. Returns the exit
// status.
int runDecoderProcess(int argc, char** argv, PrepareFunction prepare, ServeFunction serve);

} // namespace trazolo::picture

#pragma once

#include "decode_protocol.h"

#include <string>
#include <vector>

namespace trazolo::picture {

using PrepareFunction = void (*)(PictureKind kind);
using ServeFunction = bool (*)(const DecodeOrder& order, int fileFd, int answerFd);
using ReadableFunction = std::vector<std::string> (*)(PictureKind kind);

// The life of a decoding process: prepares what every kind of picture needs
// (`prepare` for bitmaps), waits for one order, prepares for its kind, closes itself in
// (resource limits, then a system-call filter that leaves reading, memory
// and the answer's descriptor, and no network, no new process, no file
// written, no capability, and where the kernel allows it no path to open
// but those `readable` names for the order's kind), carries the order out
// with `serve` and says so. argv[1] is the program's process id: the
// process ends with the program. Returns the exit status.
int runDecoderProcess(int argc, char** argv, PrepareFunction prepare, ServeFunction serve,
                      ReadableFunction readable = nullptr);

} // namespace trazolo::picture

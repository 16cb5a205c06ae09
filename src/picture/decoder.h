#pragma once

// The work of the decoding process (decoder/decoder_main.cpp), kept apart
// from its sandbox so that the tests and the fuzzers can run it directly.

#include "decode_protocol.h"
#include "picture_bytes.h"
#include "picture_file.h"

#include <string>
#include <vector>

namespace trazolo::picture {

// Loads what decoding `kind` will need and can no longer load once the
// sandbox is closed: the offscreen GUI with the font list for the text of
// metafiles, and the image plugins for the pictures embedded in them.
void prepareToDecode(PictureKind kind);

// The files and folders that decoding `kind` reads once prepared: the fonts
// and the font configuration for metafiles, nothing for the others.
std::vector<std::string> readableForDecoding(PictureKind kind);

// Carries out one order: decodes the picture in `fileFd` and writes the
// answer into `answerFd`; a refusal is an answer too. False only when the
// answer could not be written.
bool serveOrder(const DecodeOrder& order, int fileFd, int answerFd);

} // namespace trazolo::picture

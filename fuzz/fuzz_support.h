#pragma once

#include "picture_bytes.h"
#include "picture_file.h"

#include <cstddef>
#include <cstdint>

namespace trazolo::fuzz {

// Starts an offscreen GUI application once (metafile text needs fonts).
// Run on files rather than fuzzing a corpus folder, the target says why it
// refused each one: the program's message and the check that fired.
void start(int argc, char** argv);

// Runs the decoding process's own work on the bytes, as a file of `kind`:
// the order carried out (decoding and the answer written to shared memory),
// then the program's reading of that answer. A refusal is an ordinary
// outcome; a picture is checked for sane dimensions and written back as a
// bitmap. Every eighth input also asks for a preview.
void decodeAsTheDecoderDoes(PictureKind kind, const std::uint8_t* data, std::size_t size);

} // namespace trazolo::fuzz

#pragma once

#include "picture_bytes.h"
#include "picture_file.h"

#include <cstddef>
#include <cstdint>

namespace trazolo::fuzz {

// Starts an offscreen GUI application once (metafile text needs fonts).
void startGui();

// Runs a reader on the bytes: a refusal is an ordinary outcome; a decoded
// picture is checked for sane dimensions and written back as a bitmap.
void readAndWriteBack(LoadedPicture (*reader)(picture::Bytes), const std::uint8_t* data, std::size_t size);

} // namespace trazolo::fuzz

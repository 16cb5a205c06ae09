#pragma once

#include "picture_file.h"
#include "picture_messages.h"

#include <cstdint>
#include <string>

namespace trazolo {

// What the program keeps of a picture with unsaved changes, so that a run
// that ends without saving (a crash, a power cut, a killed session) loses
// nothing: the pixels exactly as shown, the name it had (a full path, or
// "Sans titre") and how its file stores pixels, so a later Save writes that
// file's own format again.
// Not enough memory to read back a copy that may well be whole.
class RecoveryCopyTooLarge : public Exception {
public:
    RecoveryCopyTooLarge() : Exception(messages::kNoMemoryForRecoveryCopy) {}
};

struct RecoveryCopy {
    Bitmap picture;
    std::string name;
    PictureKind kind = PictureKind::Bitmap;
    std::optional<BmpFormat> format;
    std::int64_t savedAt = 0; // seconds since 1970-01-01 UTC
};

// Writes the copy to a new file beside `path`, flushes it to disk and renames
// it over `path`: a reader finds the old copy or the new one, whole. Throws
// trazolo::Exception with the French message.
void writeRecoveryFile(const std::string& path, const RecoveryCopy& copy);
// The same with the pixels given apart (rows of `width` words, top to
// bottom, laid out as a Bitmap's); `copy.picture` is not read.
void writeRecoveryFile(const std::string& path, const RecoveryCopy& copy, const std::uint32_t* pixels,
                       int width, int height);

// Reads a copy back. A file that is not a recovery copy of this program, or
// one that was cut short or damaged, is refused with its French message;
// every size is checked before anything is allocated.
// A copy too large for the memory free now throws RecoveryCopyTooLarge: the
// file is not at fault and stays as it is.
RecoveryCopy readRecoveryFile(const std::string& path);
// Checks a whole copy as readRecoveryFile does, a megabyte at a time, and
// gives all but its pixels: `Picture` stays empty.
RecoveryCopy checkRecoveryFile(const std::string& path);

} // namespace trazolo

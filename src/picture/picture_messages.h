#pragma once

#include "errors.h"

#include <cstdint>
#include <string>
#include <utility>

namespace trazolo {

enum class PictureKind;

// A picture file refused: the French message the user sees, and the check
// that refused it in a few English words ("emf budget: records"), for tests
// and logs only.
class PictureRefused : public Exception {
public:
    PictureRefused(const std::string& message, std::string reason)
        : Exception(message), reason_(std::move(reason))
    {
    }
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// Every French message of the picture files, in one place. The texts are the
// program's own, shown as they stand.
namespace messages {

inline constexpr const char* kReadFailed = "Erreur de lecture du flux";
inline constexpr const char* kWriteFailed = "Erreur d'écriture dans le flux";
inline constexpr const char* kForeignRecoveryCopy = "Copie de secours incorrecte";
inline constexpr const char* kDamagedRecoveryCopy = "Copie de secours endommagée";
inline constexpr const char* kNoMemoryForRecoveryCopy =
    "Mémoire insuffisante pour reprendre la copie de secours ; elle est gardée pour le prochain démarrage";
// Also the message of a clipboard image that is not one.
inline constexpr const char* kUnsupportedClipboardFormat = "Format Presse-papiers non supporté";

std::string cannotOpen(const std::string& path);
std::string cannotCreate(const std::string& path);
std::string writeFailedIn(const std::string& path);
std::string unknownExtension(const std::string& extension);
// The decoding program is missing or cannot run: the file is not at fault.
std::string cannotStartReader(const std::string& program);

} // namespace messages

// The message for a file of `kind` that holds no picture of its kind.
const char* invalidPictureMessage(PictureKind kind);

// The message that refuses a picture beyond the size limit, naming its size
// and the bound it passes.
std::string tooLargeMessage(std::int64_t width, std::int64_t height);

} // namespace trazolo

/*
 * Supplies the French texts shown when a picture file or clipboard image cannot be used. Some are
 * built around a path, extension or program name, others are picked by the picture's kind or
 * worded from its size. The functions keep no state and throw nothing of their own: callers such
 * as readPicture put the text into an exception.
 */
#include "picture_messages.h"

#include "picture_bytes.h"
#include "picture_file.h"

namespace trazolo {

namespace messages {

std::string cannotOpen(const std::string& path)
{
    return "Ne peut ouvrir le fichier " + path;
}

std::string cannotCreate(const std::string& path)
{
    return "Ne peut créer le fichier " + path;
}

std::string writeFailedIn(const std::string& path)
{
    return std::string(kWriteFailed) + " " + path;
}

std::string unknownExtension(const std::string& extension)
{
    return "Extension de fichier graphique inconnue (." + extension + ")";
}

std::string cannotStartReader(const std::string& program)
{
    return "Ne peut lancer le lecteur d'images " + program;
}

} // namespace messages

const char* invalidPictureMessage(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Icon:
        return "Image icône incorrecte";
    case PictureKind::EnhancedMetafile:
    case PictureKind::Metafile:
        return "MetaFichier incorrect";
    case PictureKind::ClipboardImage:
        return messages::kUnsupportedClipboardFormat;
    case PictureKind::Bitmap:
        break;
    }
    return "Image bitmap incorrecte";
}

std::string tooLargeMessage(std::int64_t width, std::int64_t height)
{
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    // The sides are tested first: 40000 x 10 is only 400000 pixels, so it names the 32768 bound,
    // while 10000 x 10000 passes that test and names the 67108864 pixels.
    if (width > picture::kMaxSide || height > picture::kMaxSide)
        return "Image trop grande (" + size + ", au plus " + std::to_string(picture::kMaxSide) +
               " pixels de côté)";
    return "Image trop grande (" + size + ", au plus " + std::to_string(picture::kMaxPixels) + " pixels)";
}

} // namespace trazolo

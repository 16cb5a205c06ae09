#include "picture_file.h"

#include "errors.h"

namespace trazolo {

LoadedPicture ReadPictureFile(const std::string& path)
{
    throw Exception("Ne peut ouvrir le fichier " + path);
}

void WriteBitmapFile(const std::string& path, const Bitmap&, const std::optional<BmpFormat>&)
{
    throw Exception("Ne peut créer le fichier " + path);
}

} // namespace trazolo

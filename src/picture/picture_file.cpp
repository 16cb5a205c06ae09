#include "picture_file.h"

#include "bmp_reader.h"
#include "bmp_writer.h"
#include "decode_work.h"
#include "decoder.h"
#include "errors.h"
#include "file_descriptor.h"
#include "ico_reader.h"
#include "metafile_reader.h"

#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace trazolo {

namespace {

using picture::Bytes;
using picture::DecodeError;
using picture::DecodeFault;

using picture::kMaxFileSize;

// The text after the last dot of the file name, as written.
std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

LoadedPicture decode(PictureKind kind, Bytes bytes)
{
    switch (kind) {
    case PictureKind::Icon: return picture::decodeIcoFile(bytes);
    case PictureKind::EnhancedMetafile: return picture::decodeEmfFile(bytes);
    case PictureKind::Metafile: return picture::decodeWmfFile(bytes);
    case PictureKind::Bitmap: break;
    }
    return picture::decodeBmpFile(bytes);
}

// Reads at most kMaxFileSize + 1 bytes; `tooBig` tells the caller the rest.
// The caller owns `fd`: a failure on the way leaves it to close it.
std::vector<std::uint8_t> readWholeFile(int fd, bool& tooBig)
{
    struct stat st {};
    std::vector<std::uint8_t> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0)
        bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), kMaxFileSize + 1));
    std::uint8_t chunk[65536];
    while (bytes.size() <= kMaxFileSize) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    tooBig = bytes.size() > kMaxFileSize;
    return bytes;
}

} // namespace

bool PictureSizeAllowed(std::int64_t width, std::int64_t height)
{
    return picture::sizeAllowed(width, height);
}

std::string TooLargeMessage(std::int64_t width, std::int64_t height)
{
    const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width > picture::kMaxSide || height > picture::kMaxSide)
        return "Image trop grande (" + size + ", au plus " + std::to_string(picture::kMaxSide)
            + " pixels de côté)";
    return "Image trop grande (" + size + ", au plus " + std::to_string(picture::kMaxPixels) + " pixels)";
}

void SetImageReaderLimit()
{
    constexpr std::int64_t megabytes =
        (picture::kMaxPixels * picture::kMaxDecodedBytesPerPixel + (1 << 20) - 1) >> 20;
    QImageReader::setAllocationLimit(static_cast<int>(megabytes));
}

namespace picture {

DecodeWork& decodeWork()
{
    thread_local DecodeWork work;
    return work;
}

} // namespace picture

PictureKind PictureKindOfName(const std::string& path)
{
    const std::string shown = extensionOf(path);
    std::string ext = shown;
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "bmp") return PictureKind::Bitmap;
    if (ext == "ico") return PictureKind::Icon;
    if (ext == "emf") return PictureKind::EnhancedMetafile;
    if (ext == "wmf") return PictureKind::Metafile;
    throw Exception("Extension de fichier graphique inconnue (." + shown + ")");
}

const char* InvalidPictureMessage(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Icon: return "Image icône incorrecte";
    case PictureKind::EnhancedMetafile:
    case PictureKind::Metafile: return "MetaFichier incorrect";
    case PictureKind::Bitmap: break;
    }
    return "Image bitmap incorrecte";
}

int OpenPictureFile(const std::string& path)
{
    // Non-blocking: a FIFO opens at once and reads as empty.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        throw Exception("Ne peut ouvrir le fichier " + path);
    }
    return fd;
}

LoadedPicture ReadPicture(int fd, PictureKind kind)
{
    try {
        return picture::decodePictureFile(fd, kind);
    } catch (const DecodeError& e) {
        if (e.fault == DecodeFault::Truncated) throw Exception("Erreur de lecture du flux");
        if (e.fault == DecodeFault::TooLarge) throw Exception(TooLargeMessage(e.width, e.height));
        throw Exception(InvalidPictureMessage(kind));
    }
}

LoadedPicture ReadPictureFile(const std::string& path)
{
    const PictureKind kind = PictureKindOfName(path);
    const picture::FileDescriptor file(OpenPictureFile(path));
    return ReadPicture(file.get(), kind);
}

void WriteBitmapFile(const std::string& path, const Bitmap& picture,
                     const std::optional<BmpFormat>& format)
{
    picture::replaceFile(path, picture::encodeBmp(picture, format));
}

namespace picture {

LoadedPicture decodePictureFile(int fd, PictureKind kind)
{
    try {
        bool tooBig = false;
        const std::vector<std::uint8_t> bytes = readWholeFile(fd, tooBig);
        if (tooBig) invalid();
        decodeWork() = {};
        LoadedPicture loaded = decode(kind, Bytes(bytes));
        loaded.Picture.Modified = false;
        return loaded;
    } catch (const std::bad_alloc&) {
        invalid();
    }
}

} // namespace picture

} // namespace trazolo

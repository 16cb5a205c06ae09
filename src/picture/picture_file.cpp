#include "picture_file.h"

#include "bmp_reader.h"
#include "bmp_writer.h"
#include "decode_work.h"
#include "errors.h"
#include "ico_reader.h"
#include "metafile_reader.h"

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

// No picture this program takes needs more than its pixel budget in bytes
// plus headers; larger files (or endless devices) are refused unread.
constexpr std::size_t kMaxFileSize = 300u * 1024 * 1024;

struct Reader {
    const char* invalidMessage;
    LoadedPicture (*decode)(Bytes);
};

// The text after the last dot of the file name, as written.
std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return path.substr(dot + 1);
}

Reader readerFor(const std::string& path)
{
    const std::string shown = extensionOf(path);
    std::string ext = shown;
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "bmp") return {"Image bitmap incorrecte", picture::decodeBmpFile};
    if (ext == "ico") return {"Image icône incorrecte", picture::decodeIcoFile};
    if (ext == "emf") return {"MetaFichier incorrect", picture::decodeEmfFile};
    if (ext == "wmf") return {"MetaFichier incorrect", picture::decodeWmfFile};
    throw Exception("Extension de fichier graphique inconnue (." + shown + ")");
}

// Reads at most kMaxFileSize + 1 bytes; `tooBig` tells the caller the rest.
std::vector<std::uint8_t> readWholeFile(const std::string& path, bool& tooBig)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        throw Exception("Ne peut ouvrir le fichier " + path);
    }
    std::vector<std::uint8_t> bytes;
    if (S_ISREG(st.st_mode) && st.st_size >= 0)
        bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), kMaxFileSize + 1));
    std::uint8_t chunk[65536];
    while (bytes.size() <= kMaxFileSize) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    tooBig = bytes.size() > kMaxFileSize;
    return bytes;
}

} // namespace

namespace picture {

DecodeWork& decodeWork()
{
    thread_local DecodeWork work;
    return work;
}

} // namespace picture

LoadedPicture ReadPictureFile(const std::string& path)
{
    const Reader reader = readerFor(path);
    bool tooBig = false;
    const std::vector<std::uint8_t> bytes = readWholeFile(path, tooBig);
    if (tooBig) throw Exception(reader.invalidMessage);
    picture::decodeWork() = {};
    try {
        LoadedPicture loaded = reader.decode(Bytes(bytes));
        loaded.Picture.Modified = false;
        return loaded;
    } catch (const DecodeError& e) {
        if (e.fault == DecodeFault::Truncated) throw Exception("Erreur de lecture du flux");
        throw Exception(reader.invalidMessage);
    } catch (const std::bad_alloc&) {
        throw Exception(reader.invalidMessage);
    }
}

void WriteBitmapFile(const std::string& path, const Bitmap& picture,
                     const std::optional<BmpFormat>& format)
{
    picture::replaceFile(path, picture::encodeBmp(picture, format));
}

} // namespace trazolo

#include "picture_file.h"

#include "bmp_writer.h"
#include "decoder.h"
#include "errors.h"
#include "file_replace.h"

#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace trazolo {

namespace {

// The text after the last dot of the file name, as written.
std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

} // namespace

bool pictureSizeAllowed(std::int64_t width, std::int64_t height)
{
    return picture::sizeAllowed(width, height);
}

void setImageReaderLimit()
{
    constexpr std::int64_t megabytes =
        (picture::kMaxPixels * picture::kMaxDecodedBytesPerPixel + (1 << 20) - 1) >> 20;
    QImageReader::setAllocationLimit(static_cast<int>(megabytes));
}

PictureKind pictureKindOfName(const std::string& path)
{
    const std::string shown = extensionOf(path);
    std::string ext = shown;
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "bmp")
        return PictureKind::Bitmap;
    if (ext == "ico")
        return PictureKind::Icon;
    if (ext == "emf")
        return PictureKind::EnhancedMetafile;
    if (ext == "wmf")
        return PictureKind::Metafile;
    throw Exception(messages::unknownExtension(shown));
}

int openPictureFile(const std::string& path)
{
    // Non-blocking: a FIFO opens at once instead of waiting for a writer.
    // Only a regular file is a picture file: a device such as /dev/zero (or
    // a link to it) would be read up to the size limit, a second or more.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        throw Exception(messages::cannotOpen(path));
    }
    return fd;
}

void writeBitmapFile(const std::string& path, const Bitmap& picture, const std::optional<BmpFormat>& format)
{
    picture::replaceFile(path, picture::encodeBmp(picture, format));
}

} // namespace trazolo

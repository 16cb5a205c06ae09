// Kept apart from the rest of the file functions so that a program that
// only names, opens and writes picture files does not carry the metafile
// libraries.
#include "picture_read.h"

#include "bmp_reader.h"
#include "clipboard_image.h"
#include "decode_work.h"
#include "emf_reader.h"
#include "errors.h"
#include "file_descriptor.h"
#include "ico_reader.h"
#include "large_memory.h"
#include "wmf_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace trazolo {

namespace {

using picture::Bytes;
using picture::DecodeError;
using picture::DecodeFault;

using picture::kMaxFileSize;

using FileBytes = std::vector<std::uint8_t, LargeAllocator<std::uint8_t>>;

// Only the clipboard decoder takes wantedSide; for the file kinds it has no effect.
LoadedPicture decode(PictureKind kind, Bytes bytes, int wantedSide)
{
    switch (kind) {
    case PictureKind::Icon:
        return picture::decodeIcoFile(bytes);
    case PictureKind::EnhancedMetafile:
        return picture::decodeEmfFile(bytes);
    case PictureKind::Metafile:
        return picture::decodeWmfFile(bytes);
    case PictureKind::ClipboardImage:
        return picture::decodeClipboardImage(bytes, wantedSide);
    case PictureKind::Bitmap:
        break;
    }
    return picture::decodeBmpFile(bytes);
}

// Reads at most kMaxFileSize + 1 bytes; `tooBig` tells the caller the rest.
// The caller owns `fd`: a failure on the way leaves it to close it.
FileBytes readWholeFile(int fd, bool& tooBig)
{
    struct stat st {};
    FileBytes bytes;
    // The reported size only spares reallocations, and the cap keeps a huge file from reserving
    // memory it will be refused for. Reading does not rely on it, so a failed fstat costs nothing
    // but the reserve.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0)
        bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(st.st_size), kMaxFileSize + 1));
    std::uint8_t chunk[65536];
    // A file of exactly kMaxFileSize bytes goes round once more, and only a further byte makes it
    // too big.
    while (bytes.size() <= kMaxFileSize) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    tooBig = bytes.size() > kMaxFileSize;
    return bytes;
}

} // namespace

LoadedPicture readPicture(int fd, PictureKind kind)
{
    try {
        return picture::decodePictureFile(fd, kind);
    } catch (const DecodeError& e) {
        // The fault picks the message, and the decoder's English reason goes along in each case.
        // Width and height mean something only for TooLarge; Invalid also covers an oversized file
        // and exhausted memory.
        if (e.fault == DecodeFault::Truncated)
            throw PictureRefused(messages::kReadFailed, e.what());
        if (e.fault == DecodeFault::TooLarge)
            throw PictureRefused(tooLargeMessage(e.width, e.height), e.what());
        throw PictureRefused(invalidPictureMessage(kind), e.what());
    }
}

LoadedPicture readPictureFile(const std::string& path)
{
    // The name is judged before the file is opened, so an unknown extension is reported even when
    // the file does not exist.
    const PictureKind kind = pictureKindOfName(path);
    const picture::FileDescriptor file(openPictureFile(path));
    return readPicture(file.get(), kind);
}

namespace picture {

LoadedPicture decodePictureFile(int fd, PictureKind kind, int wantedSide)
{
    try {
        bool tooBig = false;
        const FileBytes bytes = readWholeFile(fd, tooBig);
        // Raised as Invalid, not TooLarge: the limit here is in bytes, and no width or height is
        // known for the size message.
        if (tooBig)
            invalid("file beyond the size limit");
        // Reset before each decode, so that nothing left by an earlier picture in this process
        // carries over.
        decodeWork() = {};
        LoadedPicture loaded = decode(kind, Bytes(bytes), wantedSide);
        loaded.picture.modified = false;
        return loaded;
    } catch (const std::bad_alloc&) {
        // Covers both reading and decoding, so callers meet exhausted memory as a DecodeError;
        // those thrown by the decoders pass through unchanged.
        invalid("out of memory");
    }
}

} // namespace picture

} // namespace trazolo

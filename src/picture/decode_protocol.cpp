/*
 * Carries a decoded picture, or the reason for refusing one, through a file descriptor as a fixed
 * header followed by raw pixels. writePicture and writeRefusal each fill an AnswerHeader and pass
 * it to writeWhole, which sizes the file and fills it. readAnswer takes the same layout apart on
 * the other side: it seals the file, copies the header into its own memory, checks that copy and
 * only then maps the pixels. Its order matters, since each check makes the next step's arithmetic
 * or access valid.
 */
#include "decode_protocol.h"

#include "errors.h"
#include "picture_bytes.h"
#include "picture_messages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace trazolo::picture {

namespace {

// F_SEAL_WRITE cannot be added while a shared writable mapping exists, yet it still permits the
// private mapping readAnswer makes. F_SEAL_SEAL fixes the set of seals itself.
constexpr std::uint32_t kSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;

// Moves all `size` bytes at offset `at` with pread or pwrite, through
// interruptions and short transfers; false if the file ends or fails first.
template <class Transfer>
bool transferAll(Transfer transfer, std::uint8_t* bytes, std::size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = transfer(bytes, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file for pread; without this case the loop would never finish.
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size, off_t at)
{
    // The cast only satisfies the helper's shared signature: pwrite reads from the buffer and
    // leaves it unchanged.
    return transferAll([fd](std::uint8_t* b, std::size_t n, off_t o) { return ::pwrite(fd, b, n, o); },
                       static_cast<std::uint8_t*>(const_cast<void*>(data)), size, at);
}

bool readAll(int fd, void* data, std::size_t size, off_t at)
{
    return transferAll([fd](std::uint8_t* b, std::size_t n, off_t o) { return ::pread(fd, b, n, o); },
                       static_cast<std::uint8_t*>(data), size, at);
}

std::size_t pixelBytes(std::int64_t width, std::int64_t height)
{
    // Widened before multiplying, since 30000 x 20000 x 4 = 2,400,000,000 is already too much for
    // an int. A negative side would turn into a huge size, so readAnswer calls this only after
    // sizesFit.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

void unmapPixels(std::uint32_t* pixels, std::size_t count)
{
    ::munmap(pixels, count * 4);
}

bool validBitCount(std::uint32_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The sizes an answer may carry for `order`.
bool sizesFit(const AnswerHeader& h, const DecodeOrder& order)
{
    if (!sizeAllowed(h.width, h.height) || !sizeAllowed(h.fullWidth, h.fullHeight))
        return false;
    // With no preview ordered, both sizes must agree. With a side of 256 and a full size of 1000 x
    // 100, the pixels may be at most 256 wide and 100 high, as a preview is never enlarged.
    if (order.previewSide == 0)
        return h.width == h.fullWidth && h.height == h.fullHeight;
    const std::int64_t side = order.previewSide;
    return h.width <= std::min<std::int64_t>(side, h.fullWidth) &&
           h.height <= std::min<std::int64_t>(side, h.fullHeight);
}

bool printable(char c)
{
    return c >= 0x20 && c <= 0x7E;
}

bool wellFormedReason(const char (&reason)[kReasonBytes])
{
    // Covers exactly the field's 48 bytes. A field without a NUL fails, so readAnswer can build a
    // string from it without running past its end.
    for (const char c : reason) {
        if (c == '\0')
            return true;
        if (!printable(c))
            return false;
    }
    return false;
}

DecodeOutcome outcomeOf(DecodeFault fault)
{
    switch (fault) {
    case DecodeFault::Truncated:
        return DecodeOutcome::Truncated;
    case DecodeFault::TooLarge:
        return DecodeOutcome::TooLarge;
    case DecodeFault::Invalid:
        break;
    }
    return DecodeOutcome::Invalid;
}

// The size first: the pixels land in pages the kernel gives as written.
bool writeWhole(int fd, const AnswerHeader& h, const std::uint32_t* pixels, std::size_t pixelSize)
{
    // A refusal has no pixels, so its file is exactly kPixelsOffset bytes long, the least
    // readAnswer accepts.
    if (::ftruncate(fd, static_cast<off_t>(kPixelsOffset + pixelSize)) != 0)
        return false;
    if (pixelSize > 0 && !writeAll(fd, pixels, pixelSize, kPixelsOffset))
        return false;
    // Written last: if the pixels fail in a file that began empty, the header stays zero and its
    // magic does not match.
    return writeAll(fd, &h, sizeof h, 0);
}

std::optional<BmpFormat> formatIn(const AnswerHeader& h)
{
    if (!h.hasFormat)
        return std::nullopt;
    BmpFormat f;
    f.bitCount = static_cast<int>(h.bitCount);
    // readAnswer has already held paletteCount to kMaxPalette whenever hasFormat is set. The mask
    // drops the top byte: 0xFF112233 becomes 0x112233.
    for (std::uint32_t i = 0; i < h.paletteCount; ++i)
        f.palette.push_back(h.palette[i] & 0xFFFFFFu);
    f.redMask = h.masks[0];
    f.greenMask = h.masks[1];
    f.blueMask = h.masks[2];
    return f;
}

} // namespace

bool writePicture(int fd, const DecodeOrder& order, const LoadedPicture& picture, int fullWidth,
                  int fullHeight)
{
    AnswerHeader h;
    h.outcome = static_cast<std::uint32_t>(DecodeOutcome::Picture);
    h.kind = order.kind;
    h.fullWidth = fullWidth;
    h.fullHeight = fullHeight;
    h.width = picture.picture.width();
    h.height = picture.picture.height();
    if (const std::optional<BmpFormat>& f = picture.format) {
        h.hasFormat = 1;
        h.bitCount = static_cast<std::uint32_t>(f->bitCount);
        h.masks[0] = f->redMask;
        h.masks[1] = f->greenMask;
        h.masks[2] = f->blueMask;
        h.paletteCount = static_cast<std::uint32_t>(std::min(f->palette.size(), kMaxPalette));
        std::copy_n(f->palette.begin(), h.paletteCount, h.palette);
    }
    return writeWhole(fd, h, picture.picture.data(), pixelBytes(h.width, h.height));
}

bool writeRefusal(int fd, const DecodeOrder& order, const DecodeError& error)
{
    AnswerHeader h;
    h.outcome = static_cast<std::uint32_t>(outcomeOf(error.fault));
    h.kind = order.kind;
    if (error.fault == DecodeFault::TooLarge) {
        h.fullWidth = error.width;
        h.fullHeight = error.height;
    }
    const char* reason = error.what();
    // Stops after 47 characters, so the last byte keeps its initial zero and ends the text.
    for (std::size_t i = 0; i + 1 < kReasonBytes && reason[i] != '\0'; ++i)
        h.reason[i] = printable(reason[i]) ? reason[i] : '?';
    return writeWhole(fd, h, nullptr, 0);
}

DecodedPicture readAnswer(int fd, const DecodeOrder& order)
{
    const auto kind = static_cast<PictureKind>(order.kind);
    const char* invalidMessage = invalidPictureMessage(kind);
    const auto broken = [invalidMessage](const char* what) {
        return PictureRefused(invalidMessage, std::string("broken answer: ") + what);
    };
    // Sealed, the answer can no longer change or shrink under the mapping,
    // even if something of the decoding process were still alive.
    if (::fcntl(fd, F_ADD_SEALS, kSeals) != 0)
        throw broken("not sealed");
    struct stat st {};
    AnswerHeader h;
    // Everything below uses this one copy of the header. The magic and the kind must match before
    // any other field is believed.
    if (::fstat(fd, &st) != 0 || st.st_size < static_cast<off_t>(kPixelsOffset) ||
        !readAll(fd, &h, sizeof h, 0) || h.magic != kAnswerMagic || h.kind != order.kind)
        throw broken("header");
    if (!wellFormedReason(h.reason))
        throw broken("reason");
    const std::string reason = h.reason;
    if (h.outcome == static_cast<std::uint32_t>(DecodeOutcome::Invalid))
        throw PictureRefused(invalidMessage, reason);
    if (h.outcome == static_cast<std::uint32_t>(DecodeOutcome::Truncated))
        throw PictureRefused(messages::kReadFailed, reason);
    // A refusal for size counts only if the size really exceeds the limit; otherwise it falls
    // through to the next check and is reported as broken.
    if (h.outcome == static_cast<std::uint32_t>(DecodeOutcome::TooLarge) && h.fullWidth > 0 &&
        h.fullHeight > 0 && !sizeAllowed(h.fullWidth, h.fullHeight))
        throw PictureRefused(tooLargeMessage(h.fullWidth, h.fullHeight), reason);
    // sizesFit runs before pixelBytes, which needs positive, limited sides. The file length must
    // match exactly, so 100 x 50 pixels need 4096 + 20000 = 24096 bytes and the mapping never
    // reaches past the end. A format is accepted only for a whole bitmap file.
    if (h.outcome != static_cast<std::uint32_t>(DecodeOutcome::Picture) || !sizesFit(h, order) ||
        static_cast<std::uint64_t>(st.st_size) != kPixelsOffset + pixelBytes(h.width, h.height) ||
        (h.hasFormat && (kind != PictureKind::Bitmap || order.previewSide != 0 ||
                         !validBitCount(h.bitCount) || h.paletteCount > kMaxPalette)))
        throw broken("fields");
    // Private: drawing on the picture later changes this process's copy only.
    void* pixels = ::mmap(nullptr, pixelBytes(h.width, h.height), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd,
                          static_cast<off_t>(kPixelsOffset));
    if (pixels == MAP_FAILED)
        throw broken("pixels not mapped");
    DecodedPicture decoded;
    // unmapPixels goes along because these pages come from mmap and must be returned with munmap.
    decoded.loaded.picture =
        Bitmap::adopt(h.width, h.height, static_cast<std::uint32_t*>(pixels), unmapPixels);
    decoded.loaded.kind = kind;
    decoded.loaded.format = formatIn(h);
    // Within the size limit: sizesFit checked them.
    decoded.fullWidth = static_cast<int>(h.fullWidth);
    decoded.fullHeight = static_cast<int>(h.fullHeight);
    return decoded;
}

} // namespace trazolo::picture

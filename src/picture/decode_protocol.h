#pragma once

// What the program and its decoding process say to each other. The program
// sends an order over a socket together with two descriptors: the picture
// file, open for reading, and a shared memory file (memfd) that receives the
// answer. The answer is a header, then the pixels at kPixelsOffset, so that
// the program can map them as its picture without copying them.

#include "picture_bytes.h"
#include "picture_file.h"

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>

namespace trazolo::picture {

// The descriptor on which the decoding process receives its order and says
// that it is done (one byte: 1 when the answer was written).
inline constexpr int kOrderChannel = 3;

inline constexpr std::uint32_t kOrderMagic = 0x4F5A5254;  // "TRZO"
inline constexpr std::uint32_t kAnswerMagic = 0x415A5254; // "TRZA"
inline constexpr std::size_t kPixelsOffset = 4096;        // one page: the pixels map on their own
inline constexpr std::size_t kMaxPalette = 256;
// A refusal's reason: printable ASCII, NUL-terminated within the field.
inline constexpr std::size_t kReasonBytes = 48;

struct DecodeOrder {
    std::uint32_t magic = kOrderMagic;
    std::uint32_t kind = 0;        // PictureKind
    std::uint32_t previewSide = 0; // 0: the whole picture; else fitted into a square this wide
    std::uint32_t cpuSeconds = 0;  // processor time the decoding may take
    std::uint64_t memoryBytes = 0; // address space the decoding may add; 0: no limit
};

// The socket message that carries an order, with room for its two
// descriptors (file, answer) as SCM_RIGHTS.
struct OrderMessage {
    DecodeOrder order;
    iovec part{&order, sizeof order};
    alignas(cmsghdr) char control[CMSG_SPACE(2 * sizeof(int))] = {};
    msghdr header{nullptr, 0, &part, 1, control, sizeof control, 0};

    OrderMessage() = default;
    OrderMessage(const OrderMessage&) = delete;
    OrderMessage& operator=(const OrderMessage&) = delete;
};

// TooLarge carries the refused size in fullWidth x fullHeight.
enum class DecodeOutcome : std::uint32_t { Picture = 0, Invalid = 1, Truncated = 2, TooLarge = 3 };

struct AnswerHeader {
    std::uint32_t magic = kAnswerMagic;
    std::uint32_t outcome = 0; // DecodeOutcome
    std::uint32_t kind = 0;    // as ordered
    std::int32_t width = 0;    // of the pixels that follow
    std::int32_t height = 0;
    // Of the picture itself (larger for a preview), or of a picture refused
    // for its size: 64 bits, since a bitmap may announce 2^31 rows and an
    // icon's PNG 2^32 - 1 pixels a side, and the message gives them exactly.
    std::int64_t fullWidth = 0;
    std::int64_t fullHeight = 0;
    std::uint32_t hasFormat = 0; // a bitmap file's pixel format follows
    std::uint32_t bitCount = 0;
    std::uint32_t masks[3] = {};
    std::uint32_t paletteCount = 0;
    std::uint32_t palette[kMaxPalette] = {};
    char reason[kReasonBytes] = {}; // of a refusal: the check that fired
};
static_assert(sizeof(AnswerHeader) <= kPixelsOffset);

// A picture as it came back: for a preview, the bitmap is the reduced
// picture and fullWidth x fullHeight the size of the picture itself.
struct DecodedPicture {
    LoadedPicture loaded;
    int fullWidth = 0;
    int fullHeight = 0;
};

// The decoding side's answer for a picture it read: its pixels and format,
// written into `fd`. False when it could not be written.
bool writePicture(int fd, const DecodeOrder& order, const LoadedPicture& picture, int fullWidth,
                  int fullHeight);

// The decoding side's answer for a file it refused: the outcome of the
// error's fault, and its reason (cut to fit, any byte that is not printable
// ASCII replaced by '?').
bool writeRefusal(int fd, const DecodeOrder& order, const DecodeError& error);

// The program's side, once the decoding process is done: seals the answer in
// `fd` against any change, checks every field against `order` and returns the
// picture, its pixels mapped in place. A refusal, and an answer that is not
// well formed, throw PictureRefused with the program's message for the kind
// ordered; its reason is the decoding side's, or "broken answer: ...".
DecodedPicture readAnswer(int fd, const DecodeOrder& order);

} // namespace trazolo::picture

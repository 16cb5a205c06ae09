#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

namespace trazolo::picture {

// Largest picture any reader builds: 64 Mpixel (256 MB as a Bitmap), and no
// side longer than 32768 pixels. Checked before anything is allocated.
inline constexpr std::int64_t kMaxSide = 32768;
inline constexpr std::int64_t kMaxPixels = 64LL * 1024 * 1024;

// No picture this program takes needs more than its pixel budget in bytes
// plus headers; larger files (or endless devices) are refused unread.
inline constexpr std::size_t kMaxFileSize = 300u * 1024 * 1024;

// The most an image offered on the clipboard may take: a picture at the
// pixel limit stored at 4 bytes a pixel with no compression (a 32-bit
// bitmap, a PNG that does not shrink), plus 1/64 for headers, row filters
// and compression frames. Reading stops beyond it.
inline constexpr std::size_t kMaxClipboardBytes = static_cast<std::size_t>(kMaxPixels) * 4 * 65 / 64;
static_assert(kMaxClipboardBytes <= kMaxFileSize);

// Drawing coordinates (pixels) are clamped to this range: twice the longest
// side. Damaged metafiles carry coordinates in the billions, which make
// QPainter's stroker crawl (seconds per segment).
inline constexpr double kCoordinateLimit = 2.0 * kMaxSide;

// Qt's image readers (a PNG inside an icon, an image on the clipboard) may
// build a picture at up to 8 bytes a pixel (16-bit RGBA) before we convert it.
inline constexpr std::int64_t kMaxDecodedBytesPerPixel = 8;

inline bool sizeAllowed(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// Why a decoder gave up; each reader turns it into its format's French
// message, and a picture beyond the limit into the size message. what() is
// the check that fired, in a few English words ("emf budget: records"), for
// tests and fuzz logs; the user never sees it.
enum class DecodeFault { Invalid, Truncated, TooLarge };

struct DecodeError : std::runtime_error {
    DecodeError(DecodeFault f, const char* reason, std::int64_t w = 0, std::int64_t h = 0)
        : std::runtime_error(reason), fault(f), width(w), height(h)
    {
    }
    DecodeFault fault;
    std::int64_t width, height; // of a picture refused for its size
};

[[noreturn]] inline void invalid(const char* reason)
{
    throw DecodeError(DecodeFault::Invalid, reason);
}
[[noreturn]] inline void truncated(const char* reason)
{
    throw DecodeError(DecodeFault::Truncated, reason);
}
[[noreturn]] inline void tooLarge(std::int64_t width, std::int64_t height)
{
    throw DecodeError(DecodeFault::TooLarge, "size beyond the limit", width, height);
}

// A picture without pixels is no picture; one beyond the limit is refused
// for its size. Checked before anything is allocated.
inline void requireAllowedSize(std::int64_t width, std::int64_t height)
{
    if (width <= 0 || height <= 0)
        invalid("no pixels");
    if (!sizeAllowed(width, height))
        tooLarge(width, height);
}

using Bytes = std::span<const std::uint8_t>;

// Little-endian fields at a given offset; reading past the end is a truncation.
inline constexpr const char* kFieldPastTheEnd = "field past the end";

inline std::uint32_t u8At(Bytes b, std::size_t at)
{
    if (at >= b.size())
        truncated(kFieldPastTheEnd);
    return b[at];
}

inline std::uint32_t u16At(Bytes b, std::size_t at)
{
    if (at > b.size() || b.size() - at < 2)
        truncated(kFieldPastTheEnd);
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8);
}

inline std::uint32_t u32At(Bytes b, std::size_t at)
{
    if (at > b.size() || b.size() - at < 4)
        truncated(kFieldPastTheEnd);
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}

inline std::int32_t s32At(Bytes b, std::size_t at)
{
    return static_cast<std::int32_t>(u32At(b, at));
}
inline std::int16_t s16At(Bytes b, std::size_t at)
{
    return static_cast<std::int16_t>(u16At(b, at));
}

// The bytes [at, at + count), which must all be in `b`; when they are not,
// the file is cut short and `reason` says what was cut.
inline Bytes sliceAt(Bytes b, std::size_t at, std::size_t count, const char* reason)
{
    if (at > b.size() || b.size() - at < count)
        truncated(reason);
    return b.subspan(at, count);
}

} // namespace trazolo::picture

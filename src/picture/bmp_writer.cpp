/*
 * Turns a picture into the bytes of a bitmap file, built in one buffer in memory. planFor first
 * settles depth, palette and bit masks, and that plan then decides the header fields, the row
 * stride and how encodeRow packs each pixel. Headers, masks and palette are appended in file
 * order; the buffer is then grown to its full size and the rows are written by position. One
 * PaletteMatcher serves all the rows, so a colour matched in one row is found in its cache in the
 * next.
 */
#include "bmp_writer.h"

#include "dib.h"

#include <bit>
#include <unordered_map>

namespace trazolo::picture {

namespace {

constexpr std::uint32_t kFileHeader = 14, kInfoHeader = 40, kPixelsPerMetre = 3780; // 96 dpi

void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

struct Plan {
    int bits = 24;
    std::vector<Colour> palette;
    std::array<std::uint32_t, 3> masks{};  // all zero: the depth's default layout
    std::array<std::uint32_t, 3> layout{}; // the masks pixels are packed with
};

Plan planFor(const std::optional<BmpFormat>& format)
{
    Plan p;
    if (!format)
        return p;
    const int bits = format->bitCount;
    if ((bits == 1 || bits == 4 || bits == 8) && !format->palette.empty()) {
        p.bits = bits;
        // An index must fit in one pixel, so entries past the depth's reach are dropped: 4 bits
        // keep at most 16.
        const std::size_t count = std::min(format->palette.size(), std::size_t{1} << bits);
        p.palette.assign(format->palette.begin(),
                         format->palette.begin() + static_cast<std::ptrdiff_t>(count));
    } else if (bits == 16 || bits == 32) {
        p.bits = bits;
        p.masks = {format->redMask, format->greenMask, format->blueMask};
        // One mask that does not fit in a 16-bit pixel discards all three, and the default layout
        // below takes over.
        const std::uint32_t limit = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        for (std::uint32_t m : p.masks)
            if (m > limit)
                p.masks = {};
    }
    const bool own = (p.masks[0] | p.masks[1] | p.masks[2]) != 0;
    if (own)
        p.layout = p.masks;
    else if (p.bits == 16)
        p.layout = {0x7C00, 0x03E0, 0x001F};
    else
        p.layout = {0xFF0000, 0x00FF00, 0x0000FF};
    return p;
}

// Nearest colour by squared distance in RGB, first index on a tie; a pixel
// colour seen once is looked up again from a cache.
class PaletteMatcher {
public:
    // Holds a reference, so the palette must outlive the matcher.
    explicit PaletteMatcher(const std::vector<Colour>& palette) : palette_(palette) {}
    std::uint32_t indexOf(Colour c)
    {
        const auto found = cache_.find(c);
        if (found != cache_.end())
            return found->second;
        std::uint32_t best = 0;
        // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry always
        // replaces it.
        int bestDistance = 1 << 30;
        for (std::uint32_t i = 0; i < palette_.size(); ++i) {
            const int dr = redOf(c) - redOf(palette_[i]), dg = greenOf(c) - greenOf(palette_[i]),
                      db = blueOf(c) - blueOf(palette_[i]);
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        cache_.emplace(c, best);
        return best;
    }

private:
    const std::vector<Colour>& palette_;
    std::unordered_map<Colour, std::uint32_t> cache_;
};

// Scales 0..255 to the mask's own range, rounding to nearest, and moves it into place. With mask
// 0x7C00 the shift is 10 and max 31, so 128 gives (3968 + 127) / 255 = 16, stored as 0x4000. A
// zero mask returns early, since its shift would be 32.
std::uint32_t scaleTo(std::uint8_t c, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const std::uint64_t max = mask >> shift;
    return static_cast<std::uint32_t>((c * max + 127) / 255) << shift;
}

void encodeRow(const std::uint32_t* src, int width, const Plan& p, PaletteMatcher& matcher, std::uint8_t* dst)
{
    for (int x = 0; x < width; ++x) {
        const Colour c = Bitmap::colourOf(src[x]);
        if (p.bits <= 8) {
            const std::uint32_t index = matcher.indexOf(c);
            const int bitPos = x * p.bits;
            // The leftmost pixel takes the highest bits: at 4 bits, x = 2 shifts by 4 and x = 3 by
            // 0, both in byte 1. The OR relies on dst starting out as zeros.
            dst[bitPos / 8] |= static_cast<std::uint8_t>(index << (8 - p.bits - bitPos % 8));
        } else if (p.bits == 24) {
            dst[3 * x] = blueOf(c);
            dst[3 * x + 1] = greenOf(c);
            dst[3 * x + 2] = redOf(c);
        } else {
            const std::uint32_t v = scaleTo(redOf(c), p.layout[0]) | scaleTo(greenOf(c), p.layout[1]) |
                                    scaleTo(blueOf(c), p.layout[2]);
            for (int i = 0; i < p.bits / 8; ++i)
                dst[p.bits / 8 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
}

} // namespace

std::vector<std::uint8_t> encodeBmp(const Bitmap& picture, const std::optional<BmpFormat>& format)
{
    const Plan p = planFor(format);
    const bool ownMasks = (p.masks[0] | p.masks[1] | p.masks[2]) != 0;
    // planFor fills either masks or a palette, not both. With 256 colours the pixels start at 14 +
    // 40 + 1024 = 1078.
    const std::uint32_t extra = ownMasks ? 12 : static_cast<std::uint32_t>(4 * p.palette.size());
    const std::uint32_t offBits = kFileHeader + kInfoHeader + extra;
    const auto stride = static_cast<std::uint32_t>(dibStride(picture.width(), p.bits));
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(picture.height());
    std::vector<std::uint8_t> out;
    out.reserve(offBits + imageSize);
    put16(out, 0x4D42);
    put32(out, offBits + imageSize);
    put32(out, 0);
    put32(out, offBits);
    for (std::uint32_t v : {kInfoHeader, static_cast<std::uint32_t>(picture.width()),
                            static_cast<std::uint32_t>(picture.height())})
        put32(out, v);
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(p.bits));
    // Compression 3 announces the three mask words that follow the header; 0 means the default
    // layout.
    for (std::uint32_t v : {ownMasks ? 3u : 0u, imageSize, kPixelsPerMetre, kPixelsPerMetre,
                            static_cast<std::uint32_t>(p.palette.size()), 0u})
        put32(out, v);
    if (ownMasks)
        for (std::uint32_t m : p.masks)
            put32(out, m);
    for (Colour c : p.palette)
        put32(out, (Colour{redOf(c)} << 16) | (Colour{greenOf(c)} << 8) | blueOf(c));
    // The zeros are what encodeRow ORs indexes into, and they remain as padding at row ends.
    out.resize(offBits + imageSize, 0);
    PaletteMatcher matcher(p.palette);
    // The positive height in the header means bottom-up rows, so row 0 lands last.
    for (int y = 0; y < picture.height(); ++y)
        encodeRow(picture.row(y), picture.width(), p, matcher,
                  out.data() + offBits + static_cast<std::size_t>(picture.height() - 1 - y) * stride);
    return out;
}

} // namespace trazolo::picture

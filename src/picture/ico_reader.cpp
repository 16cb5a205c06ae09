#include "ico_reader.h"

#include "dib.h"
#include "picture_file.h"

#include <QImage>

#include <cstring>
#include <optional>

namespace trazolo::picture {

namespace {

constexpr std::size_t kDirHeader = 6, kDirEntry = 16;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct Candidate {
    Bytes data;
    bool png = false;
    std::int64_t width = 0, height = 0;
    int depth = 0;
};

bool isPng(Bytes data)
{
    return data.size() >= 8 && std::memcmp(data.data(), kPngSignature, 8) == 0;
}

std::uint32_t u32BigEndianAt(Bytes b, std::size_t at)
{
    return (u8At(b, at) << 24) | (u8At(b, at + 1) << 16) | (u8At(b, at + 2) << 8) | u8At(b, at + 3);
}

// Size and depth from the entry's own header; the directory's fields are
// often zero or wrong.
Candidate inspect(Bytes data)
{
    Candidate c{data};
    if (isPng(data)) {
        c.png = true;
        c.width = u32BigEndianAt(data, 16);
        c.height = u32BigEndianAt(data, 20);
        c.depth = 32;
        requireAllowedSize(c.width, c.height);
        return c;
    }
    const DibHeader h = parseDibHeader(data, true);
    if (h.coding != DibCoding::Rgb && h.coding != DibCoding::Bitfields)
        invalid("ico: compression");
    c.width = h.width;
    c.height = h.height;
    c.depth = h.bitCount;
    return c;
}

// The largest, deepest entry that can be read. Entries beyond the size limit
// are passed over; when nothing else is left, the icon is refused for the
// size of the first of them.
Candidate bestEntry(Bytes file)
{
    if (u16At(file, 0) != 0 || (u16At(file, 2) != 1 && u16At(file, 2) != 2))
        invalid("ico: directory header");
    const std::size_t count = u16At(file, 4);
    std::optional<Candidate> best;
    std::optional<DecodeError> tooLargeEntry;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kDirHeader + i * kDirEntry;
        const std::size_t size = u32At(file, at + 8), offset = u32At(file, at + 12);
        try {
            const Candidate c = inspect(sliceAt(file, offset, size, "ico: image past the end"));
            const auto area = c.width * c.height;
            if (!best || area > best->width * best->height ||
                (area == best->width * best->height && c.depth > best->depth))
                best = c;
        } catch (const DecodeError& e) {
            if (e.fault == DecodeFault::TooLarge && !tooLargeEntry)
                tooLargeEntry = e;
        }
    }
    if (best)
        return *best;
    if (tooLargeEntry)
        throw *tooLargeEntry;
    invalid("ico: no usable image");
}

std::uint8_t overWhite(std::uint8_t c, std::uint32_t alpha)
{
    return static_cast<std::uint8_t>((c * alpha + 255 * (255 - alpha) + 127) / 255);
}

Bitmap decodePng(const Candidate& c)
{
    setImageReaderLimit();
    QImage image;
    if (!image.loadFromData(c.data.data(), static_cast<int>(c.data.size()), "PNG") ||
        image.width() != c.width || image.height() != c.height)
        invalid("ico: png image");
    // In place where the depth allows: a large icon then costs one copy less.
    image.convertTo(QImage::Format_RGBA8888);
    Bitmap out(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* src = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x, src += 4)
            out.row(y)[x] = Bitmap::stored(
                rgb(overWhite(src[0], src[3]), overWhite(src[1], src[3]), overWhite(src[2], src[3])));
    }
    return out;
}

// 32-bit entries carry alpha in their fourth byte; when every alpha is zero
// the picture is an old one and only the AND mask tells transparency.
bool applyAlpha(Bitmap& out, const DibHeader& h, Bytes pixels)
{
    if (h.bitCount != 32)
        return false;
    const std::uint64_t stride = dibStride(h.width, 32);
    bool any = false;
    for (std::uint64_t i = 3; i < stride * static_cast<std::uint64_t>(h.height); i += 4)
        any = any || pixels[i] != 0;
    if (!any)
        return false;
    for (std::int64_t row = 0; row < h.height; ++row) {
        std::uint32_t* dst = out.row(static_cast<int>(h.height - 1 - row));
        const std::uint8_t* src = pixels.data() + static_cast<std::uint64_t>(row) * stride;
        for (std::int64_t x = 0; x < h.width; ++x) {
            const Colour c = Bitmap::colourOf(dst[x]);
            const std::uint32_t a = src[4 * x + 3];
            dst[x] = Bitmap::stored(
                rgb(overWhite(redOf(c), a), overWhite(greenOf(c), a), overWhite(blueOf(c), a)));
        }
    }
    return true;
}

// The 1-bit AND mask after the colour rows: a set bit is a transparent pixel.
// Some writers leave it out; the picture is then opaque.
void applyMask(Bitmap& out, const DibHeader& h, Bytes mask)
{
    const std::uint64_t stride = dibStride(h.width, 1);
    if (mask.size() < stride * static_cast<std::uint64_t>(h.height))
        return;
    for (std::int64_t row = 0; row < h.height; ++row) {
        std::uint32_t* dst = out.row(static_cast<int>(h.height - 1 - row));
        const std::uint8_t* src = mask.data() + static_cast<std::uint64_t>(row) * stride;
        for (std::int64_t x = 0; x < h.width; ++x)
            if ((src[x / 8] >> (7 - x % 8)) & 1)
                dst[x] = Bitmap::stored(kWhite);
    }
}

Bitmap decodeDibEntry(const Candidate& c)
{
    DibHeader h = parseDibHeader(c.data, true);
    h.topDown = false;
    const std::size_t paletteAt = h.paletteOffset;
    const std::vector<Colour> palette = readPalette(c.data, paletteAt, h.paletteCount, h.paletteEntrySize);
    const std::size_t pixelsAt = paletteAt + h.paletteCount * h.paletteEntrySize;
    const Bytes pixels = c.data.subspan(std::min(pixelsAt, c.data.size()));
    Bitmap out = decodeDibPixels(h, palette, pixels);
    const std::uint64_t colourBytes = dibStride(h.width, h.bitCount) * static_cast<std::uint64_t>(h.height);
    if (!applyAlpha(out, h, pixels))
        applyMask(out, h, pixels.subspan(colourBytes));
    return out;
}

} // namespace

LoadedPicture decodeIcoFile(Bytes file)
{
    if (file.empty())
        invalid("ico: empty file");
    const Candidate best = bestEntry(file);
    LoadedPicture loaded;
    loaded.picture = best.png ? decodePng(best) : decodeDibEntry(best);
    loaded.kind = PictureKind::Icon;
    return loaded;
}

} // namespace trazolo::picture

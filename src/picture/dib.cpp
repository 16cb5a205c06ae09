/*
 * Turns the raw header of a device-independent bitmap into a checked DibHeader, reads its palette,
 * and works out row sizes and the format for writing back. parseDibHeader goes first: it settles
 * which header family the size field means, since that decides the field offsets, the meaning of
 * the compression codes and the palette entry size. The header's paletteOffset, paletteEntrySize
 * and paletteCount then fit the arguments of readPalette, whose result goes to formatOf with the
 * same header. The functions share no state, and malformed values are refused through invalid() or
 * the size checks.
 */
#include "dib.h"

#include <algorithm>

namespace trazolo::picture {

namespace {

constexpr std::uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3, kBiJpeg = 4, kBiPng = 5,
                        kBiAlphaBitfields = 6;

bool isWindowsHeader(std::uint32_t size)
{
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// OS/2 2.x headers may be cut anywhere between 16 and 64 bytes; missing
// fields read as zero.
bool isOs2v2Header(std::uint32_t size)
{
    return size >= 16 && size <= 64 && size % 4 == 0 && !isWindowsHeader(size);
}

// A 16-byte header has no compression field at 16, because 16 + 4 > 16, so it reads as 0 and means
// plain RGB.
std::uint32_t fieldOrZero(Bytes dib, std::uint32_t headerSize, std::size_t at)
{
    return at + 4 <= headerSize ? u32At(dib, at) : 0;
}

DibCoding codingOf(std::uint32_t compression, int bitCount, bool os2)
{
    if (compression == kBiRgb)
        return DibCoding::Rgb;
    if (compression == kBiRle8 && bitCount == 8)
        return DibCoding::Rle8;
    if (compression == kBiRle4 && bitCount == 4)
        return DibCoding::Rle4;
    // Has to come before the bit-field and JPEG tests, because OS/2 gives codes 3 and 4 other
    // meanings.
    if (os2) {
        // In OS/2 headers 3 is Huffman 1D (not read) and 4 is RLE24.
        if (compression == 4 && bitCount == 24)
            return DibCoding::Rle24;
        invalid("dib: unknown os/2 compression");
    }
    if ((compression == kBiBitfields || compression == kBiAlphaBitfields) &&
        (bitCount == 16 || bitCount == 32))
        return DibCoding::Bitfields;
    if (compression == kBiJpeg && bitCount == 0)
        return DibCoding::Jpeg;
    if (compression == kBiPng && bitCount == 0)
        return DibCoding::Png;
    invalid("dib: unknown compression");
}

bool bitCountAllowed(int bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Masks sit in the header from 52 bytes on; a 40-byte header is followed by
// three of them (four for ALPHABITFIELDS), which the palette then follows.
void readMasks(Bytes dib, DibHeader& h, std::uint32_t compression)
{
    if (h.coding != DibCoding::Bitfields) {
        // Without stored masks, 16-bit pixels hold five bits per colour and the top bit is unused.
        if (h.bitCount == 16)
            h.masks = {0x7C00, 0x03E0, 0x001F, 0};
        if (h.bitCount == 24 || h.bitCount == 32)
            h.masks = {0xFF0000, 0x00FF00, 0x0000FF, 0};
        return;
    }
    const std::size_t count = compression == kBiAlphaBitfields ? 4 : 3;
    const std::size_t at = h.headerSize >= 52 ? 40 : h.headerSize;
    for (std::size_t i = 0; i < count; ++i)
        h.masks[i] = u32At(dib, at + 4 * i);
    if (h.headerSize >= 56)
        h.masks[3] = u32At(dib, 52);
    // Only a 40-byte header gets here, as OS/2 headers never have Bitfields coding: three masks
    // move the palette from 40 to 52, four to 56.
    if (h.headerSize < 52)
        h.paletteOffset += 4 * count;
}

void readSizeFields(Bytes dib, DibHeader& h, bool icon)
{
    std::int64_t height = 0;
    if (h.headerSize == 12) {
        h.width = u16At(dib, 4);
        height = u16At(dib, 6);
    } else {
        h.width = s32At(dib, 4);
        height = s32At(dib, 8);
    }
    // An icon 32 pixels high stores 64, so the halving must precede the size check.
    if (icon)
        height /= 2;
    // A stored -100 becomes 100 rows, top-down; 64 bits also hold the negated lowest 32-bit value.
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    requireAllowedSize(h.width, h.height);
}

} // namespace

DibHeader parseDibHeader(Bytes dib, bool icon)
{
    DibHeader h;
    h.headerSize = u32At(dib, 0);
    const bool os2v1 = h.headerSize == 12;
    const bool os2 = os2v1 || isOs2v2Header(h.headerSize);
    if (!os2 && !isWindowsHeader(h.headerSize))
        invalid("dib: unknown header size");
    // Called only for its bounds check; fieldOrZero compares offsets with the claimed headerSize,
    // not with the bytes present.
    sliceAt(dib, 0, h.headerSize, "dib: header past the end");
    readSizeFields(dib, h, icon);
    const std::uint32_t planes = u16At(dib, os2v1 ? 8 : 12);
    h.bitCount = static_cast<int>(u16At(dib, os2v1 ? 10 : 14));
    const std::uint32_t compression = os2v1 ? 0 : fieldOrZero(dib, h.headerSize, 16);
    if (planes != 1)
        invalid("dib: planes not 1");
    h.coding = codingOf(compression, h.bitCount, os2);
    // JPEG and PNG data were accepted with a bit count of 0 only, which this test would refuse.
    if (h.coding != DibCoding::Jpeg && h.coding != DibCoding::Png && !bitCountAllowed(h.bitCount))
        invalid("dib: bit count");
    if (h.topDown && h.coding != DibCoding::Rgb && h.coding != DibCoding::Bitfields)
        invalid("dib: top-down compressed");
    h.imageSize = fieldOrZero(dib, h.headerSize, 20);
    h.paletteOffset = h.headerSize;
    h.paletteEntrySize = os2v1 ? 3 : 4;
    // Must follow the setting of paletteOffset, which it may move past the masks.
    readMasks(dib, h, compression);
    if (h.bitCount >= 1 && h.bitCount <= 8) {
        const std::uint32_t used = fieldOrZero(dib, h.headerSize, 32);
        // A few extra entries are harmless; hundreds of millions are a lie.
        if (used > 65536)
            invalid("dib: palette count");
        const std::size_t full = std::size_t{1} << h.bitCount;
        // With 4 bits full is 16: a count of 0 or 300 gives 16, a count of 10 stays 10.
        h.paletteCount = used == 0 ? full : std::min<std::size_t>(used, full);
    }
    return h;
}

std::vector<Colour> readPalette(Bytes dib, std::size_t at, std::size_t count, std::size_t entrySize)
{
    const Bytes raw = sliceAt(dib, at, count * entrySize, "dib: palette past the end");
    std::vector<Colour> palette(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Entries are stored blue, green, red; a fourth byte, if there is one, is skipped.
        const std::uint8_t* e = raw.data() + i * entrySize;
        palette[i] = rgb(e[2], e[1], e[0]);
    }
    return palette;
}

std::uint64_t dibStride(std::int64_t width, int bitCount)
{
    // Rounds the bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, so 4 words or 16
    // bytes.
    return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}

BmpFormat formatOf(const DibHeader& h, const std::vector<Colour>& palette)
{
    BmpFormat f;
    switch (h.coding) {
    case DibCoding::Jpeg:
    case DibCoding::Png:
    case DibCoding::Rle24:
        return f;
    default:
        break;
    }
    if (h.bitCount <= 8) {
        f.palette = palette;
        // Two-bit pictures are written back as four bits with the same colours.
        f.bitCount = h.bitCount == 2 ? 4 : h.bitCount;
        // Indexed pixels mean nothing without colours, so an empty palette switches the format to
        // 24 bits.
        if (f.palette.empty())
            f.bitCount = 24;
        return f;
    }
    f.bitCount = h.bitCount;
    // Other codings leave the masks of BmpFormat at their defaults, even though readMasks filled
    // in h.masks.
    if (h.coding == DibCoding::Bitfields) {
        f.redMask = h.masks[0];
        f.greenMask = h.masks[1];
        f.blueMask = h.masks[2];
    }
    return f;
}

} // namespace trazolo::picture

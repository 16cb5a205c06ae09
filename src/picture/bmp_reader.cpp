#include "bmp_reader.h"

#include "dib.h"

#include <algorithm>

namespace trazolo::picture {

namespace {

constexpr std::size_t kFileHeaderSize = 14;

bool hasSignature(Bytes file, std::size_t at, const char* sig)
{
    return file.size() >= at + 2 && file[at] == sig[0] && file[at + 1] == sig[1];
}

// Offsets in a bitmap file count from the start of the file, also inside a
// "BA" array, whose 14-byte header comes before the first bitmap's own.
std::size_t bitmapStart(Bytes file)
{
    if (hasSignature(file, 0, "BM"))
        return 0;
    if (hasSignature(file, 0, "BA") && hasSignature(file, kFileHeaderSize, "BM"))
        return kFileHeaderSize;
    if (file.size() < 2)
        truncated("bmp: signature cut");
    invalid("bmp: signature");
}

} // namespace

LoadedPicture decodeBmpFile(Bytes file)
{
    if (file.empty())
        invalid("bmp: empty file");
    const std::size_t start = bitmapStart(file);
    const std::size_t offBits = u32At(file, start + 10);
    const std::size_t infoAt = start + kFileHeaderSize;
    const DibHeader h = parseDibHeader(file.subspan(std::min(infoAt, file.size())), false);
    const std::size_t paletteAt = infoAt + h.paletteOffset;
    std::size_t count = h.paletteCount;
    // A pixel offset inside the palette cuts the palette short (old OS/2
    // writers); one before it is nonsense and is ignored.
    if (offBits > paletteAt && offBits < paletteAt + count * h.paletteEntrySize)
        count = (offBits - paletteAt) / h.paletteEntrySize;
    const std::vector<Colour> palette = readPalette(file, paletteAt, count, h.paletteEntrySize);
    const std::size_t paletteEnd = paletteAt + count * h.paletteEntrySize;
    const std::size_t pixelsAt = offBits >= paletteEnd ? offBits : paletteEnd;
    if (pixelsAt > file.size())
        truncated("bmp: pixels past the end");
    LoadedPicture loaded;
    loaded.picture = decodeDibPixels(h, palette, file.subspan(pixelsAt));
    loaded.kind = PictureKind::Bitmap;
    loaded.format = formatOf(h, palette);
    return loaded;
}

} // namespace trazolo::picture

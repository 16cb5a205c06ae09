#include "emf_reader.h"

#include "decode_work.h"
#include "emf_budget.h"
#include "svg_budget.h"
#include "svg_raster.h"

#include <emf2svg.h>

#include <cmath>
#include <cstdlib>
#include <memory>

// libemf2svg looks the font of every text record written in glyph indices
// up with fontconfig, then shuts fontconfig down. Fontconfig asserts that
// nothing holds its caches any more, and Qt holds them as soon as it has
// fallen back on a font to draw text: the process aborts (in the decoder,
// the tests and the benchmarks, which read several pictures in one process).
// Fontconfig lives as long as the process here: this definition comes before
// the shared library's, so the converter's call does nothing, and the
// configuration is no longer loaded again for each such record.
extern "C" void FcFini()
{
}

namespace trazolo::picture {

namespace {

constexpr std::uint32_t kEmrHeader = 1, kEmrEof = 14, kEmfSignature = 0x464D4520; // " EMF"
constexpr std::size_t kMinHeaderSize = 88;

// libemf2svg trusts record sizes; every record is checked here first: at
// least 8 bytes, a multiple of 4, inside the file, ending with EOF.
void walkRecords(Bytes file)
{
    std::size_t at = 0;
    while (true) {
        const std::uint32_t type = u32At(file, at);
        const std::uint32_t size = u32At(file, at + 4);
        if (size < 8 || size % 4 != 0)
            invalid("emf record size");
        if (size > file.size() - at) {
            // A header announcing more than the file holds: the file was cut.
            if (u32At(file, 48) > file.size())
                truncated("emf records past the end");
            invalid("emf record past the end");
        }
        if (type == kEmrEof)
            return;
        at += size;
        if (at == file.size())
            invalid("emf without eof record");
    }
}

// The frame (0.01 mm, inclusive) at 96 dpi; the ink box and the reference
// device's resolution are not the picture's size.
void frameSize(Bytes file, int& width, int& height)
{
    const std::int64_t left = s32At(file, 24), top = s32At(file, 28), right = s32At(file, 32),
                       bottom = s32At(file, 36);
    const auto pixels = [](std::int64_t span) {
        return static_cast<std::int64_t>(std::llround(static_cast<double>(span) * 96.0 / 2540.0));
    };
    const std::int64_t w = pixels(right - left), h = pixels(bottom - top);
    requireAllowedSize(w, h);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

std::string convertToSvg(Bytes file, int width, int height)
{
    // libemf2svg may read a few bytes past the last record: give it zeros.
    std::vector<char> copy(file.begin(), file.end());
    copy.resize(file.size() + 16, 0);
    char emptyNamespace[] = "";
    generatorOptions options{};
    options.nameSpace = emptyNamespace;
    // EMF+ records ride in comments beside the classic records, which draw
    // the same picture; the library draws nothing from them, and its EMF+
    // object handling can free one buffer twice: they are left out.
    options.emfplus = false;
    options.svgDelimiter = true;
    options.imgWidth = width;
    options.imgHeight = height;
    char* raw = nullptr;
    std::size_t length = 0;
    const int ok = emf2svg(copy.data(), file.size(), &raw, &length, &options);
    const std::unique_ptr<char, FreeDeleter> svg(raw);
    if (!ok || !raw)
        invalid("emf converter failed");
    return std::string(raw, length);
}

} // namespace

LoadedPicture decodeEmfFile(Bytes file)
{
    decodeWork() = {};
    if (file.size() < kMinHeaderSize) {
        if (file.size() >= 8 && u32At(file, 0) == kEmrHeader)
            truncated("emf header cut");
        invalid("emf header size");
    }
    if (u32At(file, 0) != kEmrHeader || u32At(file, 40) != kEmfSignature || u32At(file, 4) < kMinHeaderSize)
        invalid("emf signature");
    walkRecords(file);
    checkEmfWork(file);
    int width = 0, height = 0;
    frameSize(file, width, height);
    const std::string svg = tidySvg(convertToSvg(file, width, height), width, height);
    if (!svgWithinBudget(svg, width, height))
        invalid("emf budget: svg");
    LoadedPicture loaded;
    loaded.picture = Bitmap(width, height, kWhite);
    if (!renderSvg(svg, loaded.picture))
        invalid("emf svg refused");
    loaded.kind = PictureKind::EnhancedMetafile;
    return loaded;
}

} // namespace trazolo::picture

/*
 * Builds small bitmap files byte by byte and checks how readPictureFile decodes or refuses them.
 * bmpFile joins the file header, the 40-byte header, the palette and the pixel bytes into a
 * string, and BmpEdge::write puts that string in a temporary folder for the reader. Decoding is
 * compared pixel by pixel with rows of letters. For a refusal, both the message and the reason are
 * checked, since several different checks share one message.
 */
#include "picture_test_support.h"

#include "errors.h"
#include "picture_read.h"

#include <cstdint>
#include <string>
#include <vector>

namespace trazolo {
namespace {

using test::bitmapFromRows;
using test::messageOf;

// Low byte first, as bitmap files store numbers; bits above the sixteenth are dropped.
void put16(std::string& s, std::uint32_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Low half first: palette entry 0x00FF0000 is written 00 00 FF 00, the blue, green, red, zero
// order of a bitmap palette.
void put32(std::string& s, std::uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// A bitmap file with a 40-byte header; `palette` holds 0x00RRGGBB entries.
std::string bmpFile(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression,
                    const std::vector<std::uint32_t>& palette, const std::string& pixels)
{
    std::string s = "BM";
    // Pixels start after the 14-byte file header, the 40-byte header and four bytes per colour: 54
    // without a palette, 70 with kPalette.
    const auto offBits = static_cast<std::uint32_t>(14 + 40 + 4 * palette.size());
    put32(s, offBits + static_cast<std::uint32_t>(pixels.size()));
    put32(s, 0);
    put32(s, offBits);
    put32(s, 40);
    put32(s, static_cast<std::uint32_t>(width));
    // A negative height, which marks rows stored top-down, wraps to its two's complement: -4 is
    // written as 0xFFFFFFFC.
    put32(s, static_cast<std::uint32_t>(height));
    put16(s, 1);
    put16(s, static_cast<std::uint32_t>(bits));
    // Compression, pixel byte count, two resolutions, colours used, colours that matter. The list
    // needs a single type, hence the casts and the 0u.
    for (std::uint32_t v : {compression, static_cast<std::uint32_t>(pixels.size()), 0u, 0u,
                            static_cast<std::uint32_t>(palette.size()), 0u})
        put32(s, v);
    for (std::uint32_t c : palette)
        put32(s, c);
    return s + pixels;
}

std::string bytes(std::initializer_list<int> values)
{
    // Built byte by byte because a text literal would end at the first zero.
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

class BmpEdge : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& content)
    {
        const std::string path = folder_.path(name);
        test::writeText(path, content);
        return path;
    }
    // Each test gets its own fixture object, so the header cases can all write the same file name.
    test::TempFolder folder_;
};

// Letters for the expected rows, in palette order: index 1 in the run-length data is 'r' here.
const std::map<char, Colour> kLegend = {{'k', kBlack}, {'r', kRed}, {'g', kLime}, {'b', kBlue}};
const std::vector<std::uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}; // k r g b

// Rows are stored bottom-up: the first run fills the bottom row. A jump and
// an early end leave palette colour 0; runs past the right edge are cut.
TEST_F(BmpEdge, RunLengthJumpsEarlyEndAndOverrunsAreSafe)
{
    const std::string rle = bytes({
        6, 1,             // bottom row: r r r r (two more dropped at the edge)
        0, 0,             // end of line
        0, 2, 1, 1,       // jump one right and one up: row 2 from the bottom, x = 1
        0, 3, 2, 3, 2, 0, // literal g b g, padded
        0, 1,             // end of picture: the top row stays colour 0
    });
    const LoadedPicture p = readPictureFile(write("rle.bmp", bmpFile(4, 4, 8, 1, kPalette, rle)));
    const Bitmap expected = bitmapFromRows({"kkkk", "kgbg", "kkkk", "rrrr"}, kLegend);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(p.picture.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    ASSERT_TRUE(p.format.has_value());
    EXPECT_EQ(p.format->bitCount, 8);
    EXPECT_EQ(p.format->palette.size(), 4u);
}

TEST_F(BmpEdge, RunLengthDataCutShortIsAReadError)
{
    // A run of four, an end of line, then a count whose colour byte is missing. The header
    // announces these five bytes correctly, so only the run-length decoder can notice the cut.
    const std::string rle = bytes({4, 1, 0, 0, 4});
    const test::Refusal got =
        test::refusalOf([&] { readPictureFile(write("cut.bmp", bmpFile(4, 4, 8, 1, kPalette, rle))); });
    EXPECT_EQ(got.message, "Erreur de lecture du flux");
    EXPECT_EQ(got.reason, "dib: rle data past the end");
}

// The name also becomes the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct HeaderCase {
    const char* name;
    std::string content;
    const char* message;
    const char* reason; // the check that refused it
};

// googletest calls this to describe a failing case; without it, the struct would be dumped as raw
// bytes.
void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << c.name;
}

class BmpHeader : public BmpEdge, public ::testing::WithParamInterface<HeaderCase> {};

// Sizes are refused from the header alone, before any pixel is allocated:
// the files below hold a few bytes, not the gigabytes they announce. A
// picture beyond the limit is told apart from a broken file.
TEST_P(BmpHeader, IsRefusedWithTheRightMessage)
{
    const HeaderCase& c = GetParam();
    const test::Refusal got = test::refusalOf([&] { readPictureFile(write("x.bmp", c.content)); });
    EXPECT_EQ(got.message, c.message);
    EXPECT_EQ(got.reason, c.reason);
}

// Each cut falls inside one part: 30 bytes leave 16 of the 40-byte header, 60 leave 6 of the 16
// palette bytes, and 40 pixel bytes fall short of four 12-byte rows. The pixel limit is 8192 x
// 8192: 10000 x 7000 makes 70000000 and passes it with both sides allowed, and its negative height
// is reported as 7000. When the side and the pixel count are both too large, as in 8193 x 40000,
// the message names the side.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpHeader,
    ::testing::Values(HeaderCase{"EmptyFile", "", "Image bitmap incorrecte", "bmp: empty file"},
                      HeaderCase{"NotABitmap", "GIF89a" + std::string(60, '\0'), "Image bitmap incorrecte",
                                 "bmp: signature"},
                      HeaderCase{"OneByte", "B", "Erreur de lecture du flux", "bmp: signature cut"},
                      HeaderCase{"OnlyTheSignature", "BM", "Erreur de lecture du flux", "field past the end"},
                      HeaderCase{"HeaderCutShort", bmpFile(4, 4, 24, 0, {}, "").substr(0, 30),
                                 "Erreur de lecture du flux", "dib: header past the end"},
                      HeaderCase{"PaletteCutShort", bmpFile(4, 4, 8, 0, kPalette, "").substr(0, 60),
                                 "Erreur de lecture du flux", "dib: palette past the end"},
                      HeaderCase{"PixelsCutShort", bmpFile(4, 4, 24, 0, {}, std::string(40, '\0')),
                                 "Erreur de lecture du flux", "dib: rows past the end"},
                      HeaderCase{"AboveThePixelBudget", bmpFile(30000, 30000, 8, 0, kPalette, ""),
                                 "Image trop grande (30000 x 30000 pixels, au plus 67108864 pixels)",
                                 "size beyond the limit"},
                      HeaderCase{"ValidButAboveThePixelBudget", bmpFile(10000, -7000, 24, 0, {}, ""),
                                 "Image trop grande (10000 x 7000 pixels, au plus 67108864 pixels)",
                                 "size beyond the limit"},
                      HeaderCase{"SideTooLong", bmpFile(40000, 1, 24, 0, {}, ""),
                                 "Image trop grande (40000 x 1 pixels, au plus 32768 pixels de côté)",
                                 "size beyond the limit"},
                      HeaderCase{"BothBoundsPassed", bmpFile(8193, 40000, 24, 0, {}, ""),
                                 "Image trop grande (8193 x 40000 pixels, au plus 32768 pixels de côté)",
                                 "size beyond the limit"},
                      HeaderCase{"ZeroHeight", bmpFile(4, 0, 24, 0, {}, ""), "Image bitmap incorrecte",
                                 "no pixels"},
                      HeaderCase{"TopDownRunLength", bmpFile(4, -4, 8, 1, kPalette, bytes({0, 1})),
                                 "Image bitmap incorrecte", "dib: top-down compressed"},
                      HeaderCase{"RunLengthOfWrongDepth", bmpFile(4, 4, 24, 1, {}, bytes({0, 1})),
                                 "Image bitmap incorrecte", "dib: unknown compression"},
                      HeaderCase{"UnknownCompression", bmpFile(4, 4, 24, 9, {}, std::string(48, '\0')),
                                 "Image bitmap incorrecte", "dib: unknown compression"}),
    [](const ::testing::TestParamInfo<HeaderCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace trazolo

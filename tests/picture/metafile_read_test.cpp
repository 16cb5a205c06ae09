#include "picture_test_support.h"

#include "errors.h"
#include "picture_read.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace trazolo {
namespace {

using test::messageOf;
using test::testData;

struct MetafileCase {
    const char* file;
    PictureKind kind;
    int width;
    int height;
    // Without a frame in the file the size follows the ink, and text ink
    // follows the fonts installed: a few per cent of leeway there.
    double leeway = 0;
};

void PrintTo(const MetafileCase& c, std::ostream* os)
{
    *os << c.file;
}

class Metafile : public ::testing::TestWithParam<MetafileCase> {};

TEST_P(Metafile, OpensAtItsOwnSizeWithSomethingDrawn)
{
    const MetafileCase& c = GetParam();
    const LoadedPicture loaded = readPictureFile(testData(c.file));
    EXPECT_EQ(loaded.kind, c.kind);
    EXPECT_NEAR(loaded.picture.width(), c.width, c.width * c.leeway);
    EXPECT_NEAR(loaded.picture.height(), c.height, c.height * c.leeway);
    const std::uint32_t* px = loaded.picture.data();
    const auto count = static_cast<std::ptrdiff_t>(loaded.picture.width()) * loaded.picture.height();
    EXPECT_TRUE(std::any_of(px, px + count, [](std::uint32_t v) { return Bitmap::colourOf(v) != kWhite; }));
}

constexpr auto kEmf = PictureKind::EnhancedMetafile;
constexpr auto kWmf = PictureKind::Metafile;

INSTANTIATE_TEST_SUITE_P(
    Files, Metafile,
    ::testing::Values(
        MetafileCase{"emf/drawing.emf", kEmf, 110, 110},
        MetafileCase{"emf/test_mm_text_ref.emf", kEmf, 1122, 794},
        MetafileCase{"emf/test_mm_twips_ref.emf", kEmf, 1122, 794},
        MetafileCase{"emf/test_mm_anisotropic_ref.emf", kEmf, 1122, 794},
        MetafileCase{"emf/test-184.emf", kEmf, 960, 720}, MetafileCase{"emf/test-013.emf", kEmf, 554, 663},
        MetafileCase{"emf/EA-test-file-003.emf", kEmf, 382, 529},
        MetafileCase{"emf/milkmateya01.emf", kEmf, 755, 1071}, MetafileCase{"emf/Memo.emf", kEmf, 785, 956},
        MetafileCase{"emf/test_libuemf_ref.emf", kEmf, 1122, 794},
        MetafileCase{"wmf/drawing.wmf", kWmf, 110, 110}, MetafileCase{"wmf/arrow01.wmf", kWmf, 169, 158},
        MetafileCase{"wmf/formula1.wmf", kWmf, 222, 41}, MetafileCase{"wmf/fulltest.wmf", kWmf, 1056, 816},
        MetafileCase{"wmf/telescope_01.wmf", kWmf, 490, 654}, MetafileCase{"wmf/cell.wmf", kWmf, 1055, 817},
        MetafileCase{"wmf/text.wmf", kWmf, 353, 466, 0.1}, MetafileCase{"wmf/test.wmf", kWmf, 1227, 767, 0.1},
        MetafileCase{"wmf/bitblt.wmf", kWmf, 934, 801, 0.1}));

struct RefusedCase {
    const char* file;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os)
{
    *os << c.file;
}

class RefusedMetafile : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedMetafile, FailsWithTheFormatsMessage)
{
    EXPECT_EQ(messageOf([] { readPictureFile(testData(GetParam().file)); }), GetParam().message);
}

// The last file is sound, but the record player refuses one of its records.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedMetafile,
    ::testing::Values(RefusedCase{"emf/bad/bad_corrupted_2014-12-02-215338.emf", "MetaFichier incorrect"},
                      RefusedCase{"emf/bad/bad_corrupted_2014-12-02-215425.emf", "MetaFichier incorrect"},
                      RefusedCase{"emf/bad/bad_corrupted_2017-02-11-230400.emf", "Erreur de lecture du flux"},
                      RefusedCase{"wmf/test_libuemf_ref.wmf", "MetaFichier incorrect"}));

class HandMadeMetafile : public ::testing::Test {
protected:
    // `file` with the int32 `value` written at byte `at`.
    std::string patched(const char* file, std::size_t at, std::uint32_t value, const char* name)
    {
        std::string content = test::readText(testData(file));
        for (int i = 0; i < 4; ++i)
            content[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
        const std::string path = folder_.path(name);
        test::writeText(path, content);
        return path;
    }
    test::TempFolder folder_;
};

TEST_F(HandMadeMetafile, HugeFrameIsRefusedBeforeDrawing)
{
    // rclFrame right edge 2 km: far above the pixel budget.
    const std::string path = patched("emf/drawing.emf", 32, 200000000, "huge.emf");
    EXPECT_EQ(messageOf([&] { readPictureFile(path); }),
              "Image trop grande (7559055 x 110 pixels, au plus 32768 pixels de côté)");
}

TEST_F(HandMadeMetafile, HugePlaceableBoxIsRefusedBeforeDrawing)
{
    // Bounding box right 32767 units at one unit per inch.
    std::string content = test::readText(testData("wmf/drawing.wmf"));
    content[10] = '\xFF';
    content[11] = '\x7F';
    content[14] = 1;
    content[15] = 0;
    const std::string path = folder_.path("huge.wmf");
    test::writeText(path, content);
    EXPECT_EQ(messageOf([&] { readPictureFile(path); }),
              "Image trop grande (3145632 x 131424 pixels, au plus 32768 pixels de côté)");
}

TEST_F(HandMadeMetafile, RecordRunningPastTheEndIsRefused)
{
    // The second record claims 64 KB.
    const std::string path = patched("emf/drawing.emf", 208 + 4, 65536, "long.emf");
    EXPECT_EQ(messageOf([&] { readPictureFile(path); }), "MetaFichier incorrect");
}

// Coordinates in the billions draw like coordinates at the edge of the
// range (they made the renderer crawl before being clamped).
TEST_F(HandMadeMetafile, HugeCoordinatesStillDraw)
{
    std::string content = test::readText(testData("emf/drawing.emf"));
    const std::uint32_t huge[] = {2000000000u, static_cast<std::uint32_t>(-2000000000)};
    for (std::size_t at : {552u, 556u, 600u, 604u}) // MOVETOEX point, first Bezier end point
        for (int i = 0; i < 4; ++i)
            content[at + static_cast<std::size_t>(i)] =
                static_cast<char>(huge[at % 8 == 0 ? 0 : 1] >> (8 * i));
    const std::string path = folder_.path("loin.emf");
    test::writeText(path, content);
    const LoadedPicture loaded = readPictureFile(path);
    EXPECT_EQ(loaded.picture.width(), 110);
    EXPECT_EQ(loaded.picture.height(), 110);
}

// The player sized a buffer from the header's largest-record field: a lie
// there asked for gigabytes. The true size is handed over instead.
TEST_F(HandMadeMetafile, LargestRecordFieldIsNotTrusted)
{
    const std::string path = patched("wmf/drawing.wmf", 22 + 12, 0x7FFFFFFF, "record.wmf");
    const LoadedPicture lied = readPictureFile(path);
    const LoadedPicture original = readPictureFile(testData("wmf/drawing.wmf"));
    ASSERT_EQ(lied.picture.width(), original.picture.width());
    ASSERT_EQ(lied.picture.height(), original.picture.height());
    const auto count = static_cast<std::ptrdiff_t>(original.picture.width()) * original.picture.height();
    EXPECT_TRUE(std::equal(original.picture.data(), original.picture.data() + count, lied.picture.data()));
}

TEST_F(HandMadeMetafile, WmfRecordRunningPastTheEndIsRefused)
{
    // The first record after the header claims a million words.
    const std::string path = patched("wmf/drawing.wmf", 22 + 18, 1000000, "long.wmf");
    EXPECT_EQ(messageOf([&] { readPictureFile(path); }), "MetaFichier incorrect");
}

TEST_F(HandMadeMetafile, EmptyFilesAreRefused)
{
    for (const char* name : {"vide.emf", "vide.wmf"}) {
        test::writeText(folder_.path(name), "");
        EXPECT_EQ(messageOf([&] { readPictureFile(folder_.path(name)); }), "MetaFichier incorrect") << name;
    }
}

} // namespace
} // namespace trazolo

namespace trazolo {
namespace {

class FuzzRegression : public ::testing::TestWithParam<const char*> {};

// Inputs the fuzzers found: each once crashed or exhausted memory; now each
// opens or is refused with the format's message.
TEST_P(FuzzRegression, OpensOrIsRefusedCleanly)
{
    const std::string path = std::string(TRAZOLO_REGRESSIONS) + "/" + GetParam();
    const std::string message = messageOf([&] { readPictureFile(path); });
    EXPECT_TRUE(message.empty() || message == "MetaFichier incorrect" ||
                message == "Erreur de lecture du flux")
        << message;
}

INSTANTIATE_TEST_SUITE_P(Files, FuzzRegression,
                         ::testing::Values("font-name-unset.wmf", "largest-record-lie.wmf",
                                           "brush-pattern-never-read.wmf"));

// Text in glyph indices makes the converter look its font up and then shut
// fontconfig down, which aborts the process when Qt still holds fonts of
// its own: found by the fuzzer, where one process reads many pictures, as
// the tests and the benchmarks do. Qt keeps the fonts it fell back on.
TEST(GlyphIndexText, OpensAfterTheProgramHasDrawnText)
{
    QImage canvas(64, 16, QImage::Format_RGB32);
    {
        QPainter painter(&canvas);
        painter.drawText(0, 12, QString::fromUtf8("Aé✓ж中"));
    }
    const std::string path = std::string(TRAZOLO_REGRESSIONS) + "/glyph-index-text.emf";
    for (int i = 0; i < 2; ++i) {
        const std::string message = messageOf([&] { readPictureFile(path); });
        EXPECT_TRUE(message.empty() || message == "MetaFichier incorrect") << message;
    }
}

} // namespace
} // namespace trazolo

/*
 * Runs readPictureFile over a collection of sample bitmap files, in three parameterised suites.
 * The good and the questionable files must decode to the pixels of a PNG reference and report the
 * expected bit count. The broken ones must give an exact error message, or decode to a picture
 * that is not empty. Qt loads the references, so the expected pixels do not come from the reader
 * under test. To cover another file, add a row to the suite that fits it; the test bodies hold
 * nothing specific to one file.
 */
#include "picture_test_support.h"

#include "errors.h"
#include "picture_read.h"

#include <QImage>

namespace trazolo {
namespace {

using test::messageOf;
using test::samePixels;
using test::testData;

// Shared by GoodBitmap and QuestionableBitmap. Both paths are relative to the test data folder and
// go through testData. The tolerance defaults to 0, an exact match, so a row names it only when it
// needs another value.
struct GoodCase {
    const char* file;
    const char* reference;
    // The expected count is the one reported after loading, which can differ from the file's own:
    // the pal2 rows expect 4.
    int bitCount; // the pixel format kept for writing back
    int tolerance = 0;
};

// Names the file in googletest's output. The instantiations here give no name generator, so the
// tests themselves are only numbered.
void PrintTo(const GoodCase& c, std::ostream* os)
{
    *os << c.file;
}

class GoodBitmap : public ::testing::TestWithParam<GoodCase> {};

// The comparison here is exact: c.tolerance is not passed on, so a row that needs one belongs in
// QuestionableBitmap.
TEST_P(GoodBitmap, DecodesToTheReferencePixels)
{
    const GoodCase& c = GetParam();
    const LoadedPicture loaded = readPictureFile(testData(c.file));
    EXPECT_EQ(loaded.kind, PictureKind::Bitmap);
    // A picture just read has no changes to save yet.
    EXPECT_FALSE(loaded.picture.modified);
    EXPECT_TRUE(samePixels(loaded.picture, QImage(QString::fromStdString(testData(c.reference)))));
    // ASSERT rather than EXPECT: the next line dereferences the optional, so the test must stop
    // here if it is empty.
    ASSERT_TRUE(loaded.format.has_value());
    EXPECT_EQ(loaded.format->bitCount, c.bitCount);
}

// Covers 1, 4, 8, 16, 24 and 32 bits, with plain and run-length rows, and a top-down file. Tests
// are numbered by position, so a row inserted in the middle shifts the numbers of those after it;
// append new rows if a test filter relies on them.
INSTANTIATE_TEST_SUITE_P(
    Suite, GoodBitmap,
    ::testing::Values(GoodCase{"bmp/good/pal1.bmp", "bmp/reference/pal1.png", 1},
                      GoodCase{"bmp/good/pal1bg.bmp", "bmp/reference/pal1bg.png", 1},
                      GoodCase{"bmp/good/pal4.bmp", "bmp/reference/pal4.png", 4},
                      GoodCase{"bmp/good/pal4gs.bmp", "bmp/reference/pal4gs.png", 4},
                      GoodCase{"bmp/good/pal4rle.bmp", "bmp/reference/pal4rle.png", 4},
                      GoodCase{"bmp/good/pal8-0.bmp", "bmp/reference/pal8-0.png", 8},
                      GoodCase{"bmp/good/pal8.bmp", "bmp/reference/pal8.png", 8},
                      GoodCase{"bmp/good/pal8gs.bmp", "bmp/reference/pal8gs.png", 8},
                      GoodCase{"bmp/good/pal8nonsquare.bmp", "bmp/reference/pal8nonsquare.png", 8},
                      GoodCase{"bmp/good/pal8os2.bmp", "bmp/reference/pal8os2.png", 8},
                      GoodCase{"bmp/good/pal8rle.bmp", "bmp/reference/pal8rle.png", 8},
                      GoodCase{"bmp/good/pal8topdown.bmp", "bmp/reference/pal8topdown.png", 8},
                      GoodCase{"bmp/good/pal8v4.bmp", "bmp/reference/pal8v4.png", 8},
                      GoodCase{"bmp/good/pal8v5.bmp", "bmp/reference/pal8v5.png", 8},
                      GoodCase{"bmp/good/pal8w124.bmp", "bmp/reference/pal8w124.png", 8},
                      GoodCase{"bmp/good/pal8w125.bmp", "bmp/reference/pal8w125.png", 8},
                      GoodCase{"bmp/good/pal8w126.bmp", "bmp/reference/pal8w126.png", 8},
                      GoodCase{"bmp/good/rgb16-565.bmp", "bmp/reference/rgb16-565.png", 16},
                      GoodCase{"bmp/good/rgb16-565pal.bmp", "bmp/reference/rgb16-565pal.png", 16},
                      GoodCase{"bmp/good/rgb16.bmp", "bmp/reference/rgb16.png", 16},
                      GoodCase{"bmp/good/rgb24.bmp", "bmp/reference/rgb24.png", 24},
                      GoodCase{"bmp/good/rgb24pal.bmp", "bmp/reference/rgb24pal.png", 24},
                      GoodCase{"bmp/good/rgb32.bmp", "bmp/reference/rgb32.png", 32},
                      GoodCase{"bmp/good/rgb32bf.bmp", "bmp/reference/rgb32bf.png", 32},
                      GoodCase{"bmp/good/rgb32bfdef.bmp", "bmp/reference/rgb32bfdef.png", 32},
                      GoodCase{"bmp/other/ba-bm.bmp", "bmp/reference/ba-bm.png", 8},
                      GoodCase{"bmp/extra/hopper_rle8_grayscale.bmp",
                               "bmp/reference/hopper_rle8_grayscale.png", 8}));

} // namespace
} // namespace trazolo

namespace trazolo {
namespace {

// One expected text serves both outcomes, so a row needs no separate flag for success.
struct FileOutcome {
    const char* file;
    const char* message; // "" when the file decodes
};

// An overload for this struct; googletest finds it by argument type, so it must stay in the same
// namespace as FileOutcome.
void PrintTo(const FileOutcome& c, std::ostream* os)
{
    *os << c.file;
}

class BrokenBitmap : public ::testing::TestWithParam<FileOutcome> {};

// Broken files are refused with the format's message (the size message when
// the header claims a size beyond the limit), or decoded as far as they make
// sense; neither crashes nor allocates what the header claims.
TEST_P(BrokenBitmap, IsRefusedOrDecodedSafely)
{
    const FileOutcome& c = GetParam();
    // Stays empty unless the reader throws, so the single comparison at the end covers both
    // outcomes: a file that should be refused but decodes gives "" against the message, and an
    // unexpected refusal shows its text.
    std::string message;
    try {
        const LoadedPicture loaded = readPictureFile(test::testData(c.file));
        // A file that decodes must at least give some pixels; they are not compared, as these rows
        // have no reference picture.
        EXPECT_FALSE(loaded.picture.empty());
    } catch (const Exception& e) {
        // Only Exception is turned into a message. Anything else thrown, such as a failed
        // allocation, leaves the test body and googletest reports it as a failure.
        message = e.what();
    }
    // One side is a std::string, so this compares the characters, not the pointers.
    EXPECT_EQ(message, c.message);
}

// Damage does not always mean refusal: the badrle files, a wrong file size or odd densities still
// decode. Refusals split in three: a header that makes no sense, data that ends too early, and a
// size beyond the limit. reallybig announces 6000000000000 pixels, more than 32 bits can count,
// and must still be reported with its true sides. Some files from the questionable folder are
// listed here because they are refused, or, like rgb24jpeg, only checked for giving a picture.
INSTANTIATE_TEST_SUITE_P(
    Suite, BrokenBitmap,
    ::testing::Values(FileOutcome{"bmp/bad/badbitcount.bmp", "Image bitmap incorrecte"},
                      FileOutcome{"bmp/bad/badbitssize.bmp", ""}, FileOutcome{"bmp/bad/baddens1.bmp", ""},
                      FileOutcome{"bmp/bad/baddens2.bmp", ""}, FileOutcome{"bmp/bad/badfilesize.bmp", ""},
                      FileOutcome{"bmp/bad/badheadersize.bmp", "Image bitmap incorrecte"},
                      FileOutcome{"bmp/bad/badpalettesize.bmp", "Image bitmap incorrecte"},
                      FileOutcome{"bmp/bad/badplanes.bmp", "Image bitmap incorrecte"},
                      FileOutcome{"bmp/bad/badrle.bmp", ""}, FileOutcome{"bmp/bad/badrle4.bmp", ""},
                      FileOutcome{"bmp/bad/badrle4bis.bmp", ""}, FileOutcome{"bmp/bad/badrle4ter.bmp", ""},
                      FileOutcome{"bmp/bad/badrlebis.bmp", ""}, FileOutcome{"bmp/bad/badrleter.bmp", ""},
                      FileOutcome{"bmp/bad/badwidth.bmp", "Image bitmap incorrecte"},
                      FileOutcome{"bmp/bad/pal8badindex.bmp", ""},
                      FileOutcome{
                          "bmp/bad/reallybig.bmp",
                          "Image trop grande (3000000 x 2000000 pixels, au plus 32768 pixels de côté)"},
                      FileOutcome{"bmp/bad/rgb16-880.bmp", ""},
                      FileOutcome{"bmp/bad/rletopdown.bmp", "Image bitmap incorrecte"},
                      FileOutcome{"bmp/bad/shortfile.bmp", "Erreur de lecture du flux"},
                      FileOutcome{"bmp/extra/l2rgb_read.bmp",
                                  "Image trop grande (3158064 x 48 pixels, au plus 32768 pixels de côté)"},
                      FileOutcome{"bmp/extra/mmap_error.bmp", "Erreur de lecture du flux"},
                      FileOutcome{"bmp/questionable/pal1huffmsb.bmp", "Image bitmap incorrecte"},
                      FileOutcome{"bmp/questionable/rgb24jpeg.bmp", ""},
                      FileOutcome{"bmp/questionable/rgba64.bmp", "Image bitmap incorrecte"}));

// Takes the same rows as GoodBitmap under another class name, because a TEST_P body runs for every
// row instantiated on its class and this one applies the tolerance.
class QuestionableBitmap : public ::testing::TestWithParam<GoodCase> {};

// Unusual but readable variants: the colour pixels match the suite's picture
// (alpha is not kept: the picture is opaque; pixels that run-length jumps
// skip take palette colour 0). The suite rounds two values of its 11-bit
// channels the other way: one level of tolerance there.
TEST_P(QuestionableBitmap, DecodesToTheReferencePixels)
{
    const GoodCase& c = GetParam();
    const LoadedPicture loaded = readPictureFile(test::testData(c.file));
    // The tolerance comes from the row, so the leeway stays limited to the file that needs it and
    // the others must match exactly.
    EXPECT_TRUE(test::samePixels(loaded.picture, QImage(QString::fromStdString(test::testData(c.reference))),
                                 c.tolerance));
    // Stops the test before an empty optional is dereferenced.
    ASSERT_TRUE(loaded.format.has_value());
    EXPECT_EQ(loaded.format->bitCount, c.bitCount);
}

// Three references end in "-0": they show the skipped pixels in palette colour 0, the result the
// reader must give for run-length files with jumps or an early end. The last value of the
// rgb32-111110 row is its tolerance of 1; the other rows leave it at 0. Files with alpha still
// expect their full 16 or 32 bits, although the alpha itself is not kept in the picture.
INSTANTIATE_TEST_SUITE_P(
    Suite, QuestionableBitmap,
    ::testing::Values(GoodCase{"bmp/questionable/pal1p1.bmp", "bmp/reference/pal1p1.png", 1},
                      GoodCase{"bmp/questionable/pal2.bmp", "bmp/reference/pal2.png", 4},
                      GoodCase{"bmp/questionable/pal2color.bmp", "bmp/reference/pal2color.png", 4},
                      GoodCase{"bmp/questionable/pal4rletrns.bmp", "bmp/reference/pal4rletrns-0.png", 4},
                      GoodCase{"bmp/questionable/pal8offs.bmp", "bmp/reference/pal8offs.png", 8},
                      GoodCase{"bmp/questionable/pal8os2-hs.bmp", "bmp/reference/pal8os2-hs.png", 8},
                      GoodCase{"bmp/questionable/pal8os2-sz.bmp", "bmp/reference/pal8os2-sz.png", 8},
                      GoodCase{"bmp/questionable/pal8os2sp.bmp", "bmp/reference/pal8os2sp.png", 8},
                      GoodCase{"bmp/questionable/pal8os2v2-16.bmp", "bmp/reference/pal8os2v2-16.png", 8},
                      GoodCase{"bmp/questionable/pal8os2v2-40sz.bmp", "bmp/reference/pal8os2v2-40sz.png", 8},
                      GoodCase{"bmp/questionable/pal8os2v2-sz.bmp", "bmp/reference/pal8os2v2-sz.png", 8},
                      GoodCase{"bmp/questionable/pal8os2v2.bmp", "bmp/reference/pal8os2v2.png", 8},
                      GoodCase{"bmp/questionable/pal8oversizepal.bmp", "bmp/reference/pal8oversizepal.png",
                               8},
                      GoodCase{"bmp/questionable/pal8rlecut.bmp", "bmp/reference/pal8rlecut-0.png", 8},
                      GoodCase{"bmp/questionable/pal8rletrns.bmp", "bmp/reference/pal8rletrns-0.png", 8},
                      GoodCase{"bmp/questionable/rgb16-231.bmp", "bmp/reference/rgb16-231.png", 16},
                      GoodCase{"bmp/questionable/rgb16-3103.bmp", "bmp/reference/rgb16-3103.png", 16},
                      GoodCase{"bmp/questionable/rgb16faketrns.bmp", "bmp/reference/rgb16faketrns.png", 16},
                      GoodCase{"bmp/questionable/rgb24largepal.bmp", "bmp/reference/rgb24largepal.png", 24},
                      GoodCase{"bmp/questionable/rgb24lprof.bmp", "bmp/reference/rgb24lprof.png", 24},
                      GoodCase{"bmp/questionable/rgb24png.bmp", "bmp/reference/rgb24png.png", 24},
                      GoodCase{"bmp/questionable/rgb24prof.bmp", "bmp/reference/rgb24prof.png", 24},
                      GoodCase{"bmp/questionable/rgb24rle24.bmp", "bmp/reference/rgb24rle24.png", 24},
                      GoodCase{"bmp/questionable/rgb32-111110.bmp", "bmp/reference/rgb32-111110.png", 32, 1},
                      GoodCase{"bmp/questionable/rgb32-7187.bmp", "bmp/reference/rgb32-7187.png", 32},
                      GoodCase{"bmp/questionable/rgb32-xbgr.bmp", "bmp/reference/rgb32-xbgr.png", 32},
                      GoodCase{"bmp/questionable/rgb32fakealpha.bmp", "bmp/reference/rgb32fakealpha.png", 32},
                      GoodCase{"bmp/questionable/rgb32h52.bmp", "bmp/reference/rgb32h52.png", 32},
                      GoodCase{"bmp/questionable/rgba16-1924.bmp", "bmp/reference/rgba16-1924.png", 16},
                      GoodCase{"bmp/questionable/rgba16-4444.bmp", "bmp/reference/rgba16-4444.png", 16},
                      GoodCase{"bmp/questionable/rgba16-5551.bmp", "bmp/reference/rgba16-5551.png", 16},
                      GoodCase{"bmp/questionable/rgba32-1.bmp", "bmp/reference/rgba32-1.png", 32},
                      GoodCase{"bmp/questionable/rgba32-1010102.bmp", "bmp/reference/rgba32-1010102.png", 32},
                      GoodCase{"bmp/questionable/rgba32-2.bmp", "bmp/reference/rgba32-2.png", 32},
                      GoodCase{"bmp/questionable/rgba32-61754.bmp", "bmp/reference/rgba32-61754.png", 32},
                      GoodCase{"bmp/questionable/rgba32-81284.bmp", "bmp/reference/rgba32-81284.png", 32},
                      GoodCase{"bmp/questionable/rgba32abf.bmp", "bmp/reference/rgba32abf.png", 32},
                      GoodCase{"bmp/questionable/rgba32h56.bmp", "bmp/reference/rgba32h56.png", 32}));

} // namespace
} // namespace trazolo

/*
 * Writes pictures with writeBitmapFile and judges the result by reading the file back with
 * readPictureFile, by its raw bytes, or by the message of a failed write. The format argument
 * steers the output: sample files are rewritten in the format they were read with, one test passes
 * a hand-made palette, and std::nullopt gives a 24-bit file. The failure tests share a fixture
 * with an old file in a fresh folder, so that each can check both the message and what is left on
 * disk.
 */
#include "picture_test_support.h"

#include "errors.h"
#include "picture_file.h"
#include "picture_read.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace trazolo {
namespace {

using test::messageOf;
using test::testData;

class BmpRoundTrip : public ::testing::TestWithParam<const char*> {
protected:
    test::TempFolder folder_;
};

// Written back in its own pixel format, a picture reads back the same.
TEST_P(BmpRoundTrip, KeepsPixelFormatAndPixels)
{
    const LoadedPicture original = readPictureFile(testData(GetParam()));
    const std::string copy = folder_.path("copy.bmp");
    writeBitmapFile(copy, original.picture, original.format);
    const LoadedPicture again = readPictureFile(copy);
    // Must be an ASSERT, since the lines below dereference the optional.
    ASSERT_TRUE(again.format.has_value());
    EXPECT_EQ(again.format->bitCount, original.format->bitCount);
    EXPECT_EQ(again.format->palette, original.format->palette);
    EXPECT_EQ(again.format->redMask, original.format->redMask);
    EXPECT_EQ(again.format->greenMask, original.format->greenMask);
    EXPECT_EQ(again.format->blueMask, original.format->blueMask);
    // The sizes have to match before the pixels are compared: std::equal walks width times height
    // pixels in both buffers and would run past the end of a smaller copy.
    ASSERT_EQ(again.picture.width(), original.picture.width());
    ASSERT_EQ(again.picture.height(), original.picture.height());
    EXPECT_TRUE(std::equal(original.picture.data(),
                           original.picture.data() + original.picture.width() * original.picture.height(),
                           again.picture.data()));
}

// File bytes are not compared, so a sample may be laid out differently from its copy as long as
// format and pixels agree.
INSTANTIATE_TEST_SUITE_P(
    Suite, BmpRoundTrip,
    ::testing::Values("bmp/good/pal1.bmp", "bmp/good/pal1bg.bmp", "bmp/good/pal4.bmp", "bmp/good/pal4gs.bmp",
                      "bmp/good/pal4rle.bmp", "bmp/good/pal8-0.bmp", "bmp/good/pal8.bmp",
                      "bmp/good/pal8gs.bmp", "bmp/good/pal8nonsquare.bmp", "bmp/good/pal8os2.bmp",
                      "bmp/good/pal8rle.bmp", "bmp/good/pal8topdown.bmp", "bmp/good/pal8v4.bmp",
                      "bmp/good/pal8v5.bmp", "bmp/good/pal8w124.bmp", "bmp/good/pal8w125.bmp",
                      "bmp/good/pal8w126.bmp", "bmp/good/rgb16-565.bmp", "bmp/good/rgb16-565pal.bmp",
                      "bmp/good/rgb16.bmp", "bmp/good/rgb24.bmp", "bmp/good/rgb24pal.bmp",
                      "bmp/good/rgb32.bmp", "bmp/good/rgb32bf.bmp", "bmp/good/rgb32bfdef.bmp",
                      "bmp/other/ba-bm.bmp", "bmp/questionable/pal2.bmp", "bmp/questionable/rgb16-231.bmp",
                      "bmp/questionable/rgb32-7187.bmp", "bmp/questionable/rgba32-1010102.bmp"));

// One letter per pixel in the drawings below, with the rows from top to bottom.
const std::map<char, Colour> kLegend = {{'k', kBlack},  {'w', kWhite}, {'r', kRed},
                                        {'s', kSilver}, {'n', kNavy},  {'y', kYellow}};

// A drawing in colours the file's palette lacks takes the nearest ones.
TEST(BmpWrite, PalettePicturesTakeTheNearestColour)
{
    test::TempFolder folder;
    const Bitmap drawn = test::bitmapFromRows({"krsw", "nyks"}, kLegend);
    BmpFormat twoColours;
    twoColours.bitCount = 1;
    twoColours.palette = {kBlack, kWhite};
    writeBitmapFile(folder.path("two.bmp"), drawn, twoColours);
    const LoadedPicture back = readPictureFile(folder.path("two.bmp"));
    // Row 0, "krsw", becomes "kkww": red falls to black and silver to white. Row 1, "nyks",
    // becomes "kwkw": navy falls to black and yellow to white.
    const Bitmap expected = test::bitmapFromRows({"kkww", "kwkw"}, kLegend);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(back.picture.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
}

// A picture begun in the program is written as 24 bits, bottom-up, with a
// 40-byte header: the file size is header plus padded rows.
TEST(BmpWrite, NewPictureIs24BitsWithPaddedRows)
{
    test::TempFolder folder;
    const Bitmap drawn = test::bitmapFromRows({"krs", "nyk"}, kLegend);
    writeBitmapFile(folder.path("new.bmp"), drawn, std::nullopt);
    const std::string file = test::readText(folder.path("new.bmp"));
    // Three pixels take 9 bytes, padded to 12 so that each row is a multiple of 4; with both
    // headers that makes 78 bytes.
    EXPECT_EQ(file.size(), 14u + 40u + 2u * 12u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    // The bit count sits 14 bytes into the info header, which itself starts at 14.
    EXPECT_EQ(static_cast<unsigned char>(file[28]), 24);
    // The bottom row comes first: navy is stored as bytes B, G, R.
    EXPECT_EQ(static_cast<unsigned char>(file[54]), 0x80);
    // Third byte of the first pixel, its red part. Stored as R, G, B, navy would have its 0x80
    // here instead of at 54.
    EXPECT_EQ(static_cast<unsigned char>(file[56]), 0x00);
    const LoadedPicture back = readPictureFile(folder.path("new.bmp"));
    EXPECT_EQ(back.format->bitCount, 24);
    // Column 1 differs between the two rows, so a picture read back upside down would fail here.
    EXPECT_EQ(back.picture.pixel(1, 0), kRed);
    EXPECT_EQ(back.picture.pixel(1, 1), kYellow);
}

class BmpWriteFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = folder_.path("old.bmp");
        test::writeText(old_, "old content");
    }
    // Compares the whole text, so a file cut short or partly overwritten fails as well as a
    // replaced one.
    void expectOldIntact() { EXPECT_EQ(test::readText(old_), "old content"); }
    // Nothing but what the test made may be left in the folder (no temporary file).
    std::size_t filesInFolder() const
    {
        const auto dir = std::filesystem::path(old_).parent_path();
        // Links and subfolders count as entries too; what a subfolder holds does not.
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
    test::TempFolder folder_;
    std::string old_;
    // As 24 bits this takes 64 rows of 192 bytes, 12288 in all, well over the 4096-byte limit set
    // in one of the tests.
    Bitmap picture_ = Bitmap(64, 64, kRed);
};

struct CreateCase {
    const char* name;
    // A function, not a string, because the table is built before any test has its temporary
    // folder.
    std::string (*path)(const test::TempFolder&);
};

// GoogleTest finds this by the argument's namespace and prints the name instead of the struct's
// raw bytes.
void PrintTo(const CreateCase& c, std::ostream* os)
{
    *os << c.name;
}

// The base stays a plain fixture so that TEST_F can use it too; the interface adds GetParam for
// the table of paths.
class BmpCannotCreate : public BmpWriteFailure, public ::testing::WithParamInterface<CreateCase> {};

// Paths no one can write to, even as root.
TEST_P(BmpCannotCreate, ReportsTheFullPathAndLeavesFilesAlone)
{
    const std::string path = GetParam().path(folder_);
    EXPECT_EQ(messageOf([&] { writeBitmapFile(path, picture_, std::nullopt); }),
              "Ne peut créer le fichier " + path);
    expectOldIntact();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BmpCannotCreate,
    ::testing::Values(
        CreateCase{"MissingFolder", [](const test::TempFolder& f) { return f.path("absent/dessin.bmp"); }},
        CreateCase{"ProcFileSystem",
                   [](const test::TempFolder&) { return std::string("/proc/trazolo-dessin.bmp"); }},
        CreateCase{"PathIsAFolder",
                   [](const test::TempFolder& f) {
                       // Made while the path is being asked for, so the name is already taken by a
                       // folder when the write starts.
                       std::filesystem::create_directory(f.path("dossier.bmp"));
                       return f.path("dossier.bmp");
                   }}),
    [](const ::testing::TestParamInfo<CreateCase>& p) { return std::string(p.param.name); });

TEST_F(BmpWriteFailure, FullDeviceIsAWriteError)
{
    const std::string link = folder_.path("plein.bmp");
    // /dev/full can be opened for writing but fails each write for lack of space, so the error
    // comes from writing and not from creating.
    std::filesystem::create_symlink("/dev/full", link);
    EXPECT_EQ(messageOf([&] { writeBitmapFile(link, picture_, std::nullopt); }),
              "Erreur d'écriture dans le flux");
    // A writer that renamed a new file over the name would have put a regular file where the link
    // was.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

// A file size limit makes the write stop short, as a full disk would.
TEST_F(BmpWriteFailure, WriteStoppedShortKeepsTheOldFile)
{
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal kills the process; when it is ignored, the write past the limit
    // returns an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit goes down, so the process may raise it again without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The message is kept and checked later, because limit and signal handler hold for the whole
    // process and are put back first.
    const std::string message = messageOf([&] { writeBitmapFile(old_, picture_, std::nullopt); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(message, "Erreur d'écriture dans le flux");
    expectOldIntact();
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(BmpWriteFailure, ReplacingKeepsPermissionsAndLinks)
{
    // Differs from the 0644 that a new file gets under the common umask of 022, so a mode that was
    // not carried over would show.
    ASSERT_EQ(::chmod(old_.c_str(), 0640), 0);
    const std::string link = folder_.path("lien.bmp");
    std::filesystem::create_symlink(old_, link);
    writeBitmapFile(link, picture_, std::nullopt);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    struct stat st {};
    // Looks at the target by its own name, to show that the save through the link reached it.
    ASSERT_EQ(::stat(old_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readPictureFile(old_).picture.pixel(63, 63), kRed);
    // The old file and the link, with no temporary file beside them.
    EXPECT_EQ(filesInFolder(), 2u);
}

} // namespace
} // namespace trazolo

#include "picture_test_support.h"

#include "errors.h"
#include "picture_read.h"

#include <QBuffer>
#include <QPainter>

namespace trazolo {
namespace {

using test::messageOf;
using test::testData;

struct IconCase {
    const char* file;
    int width;
    int height;
};

void PrintTo(const IconCase& c, std::ostream* os)
{
    *os << c.file;
}

class Icon : public ::testing::TestWithParam<IconCase> {};

// The largest image of the file, the deepest among equals, PNG entries too.
TEST_P(Icon, OpensItsLargestImage)
{
    const IconCase& c = GetParam();
    const LoadedPicture loaded = readPictureFile(testData(c.file));
    EXPECT_EQ(loaded.kind, PictureKind::Icon);
    EXPECT_EQ(loaded.picture.width(), c.width);
    EXPECT_EQ(loaded.picture.height(), c.height);
    EXPECT_FALSE(loaded.format.has_value());
}

INSTANTIATE_TEST_SUITE_P(Files, Icon,
                         ::testing::Values(IconCase{"ico/16x16_one_entry_4bit.ico", 16, 16},
                                           IconCase{"ico/48x48_one_entry_1bit.ico", 48, 48},
                                           IconCase{"ico/64x64_one_entry_8bit.ico", 64, 64},
                                           IconCase{"ico/48x48_multiple_entries_4bit.ico", 48, 48},
                                           IconCase{"ico/256x256_seven_entries_multiple_bits.ico", 256, 256},
                                           IconCase{"ico/python.ico", 48, 48},
                                           IconCase{"ico/pillow.ico", 256, 256},
                                           IconCase{"ico/hopper_256x256.ico", 256, 256},
                                           IconCase{"ico/hopper_draw.ico", 16, 16},
                                           IconCase{"ico/hopper_mask.ico", 16, 16}));

// Transparent pixels (AND mask, alpha) become white on the picture.
TEST(IconPixels, MaskedPixelsBecomeWhite)
{
    const LoadedPicture loaded = readPictureFile(testData("ico/hopper_mask.ico"));
    const QImage reference(QString::fromStdString(testData("ico/reference/hopper_mask.png")));
    QImage onWhite(reference.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, reference);
    EXPECT_TRUE(test::samePixels(loaded.picture, onWhite, 1));
}

TEST(IconPixels, AlphaIsBlendedOverWhite)
{
    const LoadedPicture loaded = readPictureFile(testData("ico/python.ico"));
    EXPECT_EQ(loaded.picture.pixel(0, 0), kWhite);
    bool coloured = false;
    for (int y = 0; y < loaded.picture.height(); ++y)
        for (int x = 0; x < loaded.picture.width(); ++x)
            coloured = coloured || loaded.picture.pixel(x, y) != kWhite;
    EXPECT_TRUE(coloured);
}

struct BrokenCase {
    const char* file;
    const char* message;
};

void PrintTo(const BrokenCase& c, std::ostream* os)
{
    *os << c.file;
}

class BrokenIcon : public ::testing::TestWithParam<BrokenCase> {};

// The first file's only entry is 16x16 but its header claims 65535x65535:
// refused for that size from the header, nothing allocated.
TEST_P(BrokenIcon, IsRefused)
{
    EXPECT_EQ(messageOf([] { readPictureFile(testData(GetParam().file)); }), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenIcon,
    ::testing::Values(BrokenCase{"ico/bad/decompression_bomb.ico",
                                 "Image trop grande (65535 x 32767 pixels, au plus 32768 pixels de côté)"},
                      BrokenCase{"ico/bad/overflowicon.ico", "Image icône incorrecte"},
                      BrokenCase{"ico/bad/invalid.ico", "Image icône incorrecte"}));

// An icon file holding one PNG image.
std::string iconWithPng(const QByteArray& png)
{
    std::string icon = {0, 0, 1, 0, 1, 0};
    const auto put32 = [&icon](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            icon.push_back(static_cast<char>(v >> (8 * i)));
    };
    icon += std::string(8, '\0'); // width, height, colours, planes, depth: all read from the PNG
    put32(static_cast<std::uint32_t>(png.size()));
    put32(22);
    return icon + png.toStdString();
}

class PngIcon : public ::testing::Test {
protected:
    test::TempFolder folder_;
};

// Beyond Qt's own allocation limit (128 MB, about 33.5 Mpixel as 32-bit
// pixels) but within the program's: it opens like any other picture.
TEST_F(PngIcon, LargePngWithinTheLimitOpens)
{
    QImage big(5800, 5800, QImage::Format_RGB32);
    big.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(big.save(&buffer, "PNG", 90));
    big = QImage();
    const std::string path = folder_.path("grande.ico");
    test::writeText(path, iconWithPng(png));
    const LoadedPicture loaded = readPictureFile(path);
    EXPECT_EQ(loaded.picture.width(), 5800);
    EXPECT_EQ(loaded.picture.pixel(5799, 5799), kBlue);
}

// Its header alone tells the size: the rest of the PNG is never read.
TEST_F(PngIcon, PngBeyondTheLimitIsRefusedForItsSize)
{
    QByteArray header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t side : {9000u, 9000u})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(static_cast<char>(side >> shift));
    header.append(QByteArray("\x08\x02\0\0\0", 5));
    const std::string path = folder_.path("immense.ico");
    test::writeText(path, iconWithPng(header));
    EXPECT_EQ(messageOf([&] { readPictureFile(path); }),
              "Image trop grande (9000 x 9000 pixels, au plus 67108864 pixels)");
}

} // namespace
} // namespace trazolo

#include "picture_test_support.h"

#include "errors.h"
#include "picture_file.h"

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

void PrintTo(const IconCase& c, std::ostream* os) { *os << c.file; }

class Icon : public ::testing::TestWithParam<IconCase> {};

// The largest image of the file, the deepest among equals, PNG entries too.
TEST_P(Icon, OpensItsLargestImage)
{
    const IconCase& c = GetParam();
    const LoadedPicture loaded = ReadPictureFile(testData(c.file));
    EXPECT_EQ(loaded.Kind, PictureKind::Icon);
    EXPECT_EQ(loaded.Picture.width(), c.width);
    EXPECT_EQ(loaded.Picture.height(), c.height);
    EXPECT_FALSE(loaded.Format.has_value());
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
    const LoadedPicture loaded = ReadPictureFile(testData("ico/hopper_mask.ico"));
    const QImage reference(QString::fromStdString(testData("ico/reference/hopper_mask.png")));
    QImage onWhite(reference.size(), QImage::Format_RGB32);
    onWhite.fill(Qt::white);
    QPainter(&onWhite).drawImage(0, 0, reference);
    EXPECT_TRUE(test::samePixels(loaded.Picture, onWhite, 1));
}

TEST(IconPixels, AlphaIsBlendedOverWhite)
{
    const LoadedPicture loaded = ReadPictureFile(testData("ico/python.ico"));
    EXPECT_EQ(loaded.Picture.pixel(0, 0), clWhite);
    bool coloured = false;
    for (int y = 0; y < loaded.Picture.height(); ++y)
        for (int x = 0; x < loaded.Picture.width(); ++x) coloured = coloured || loaded.Picture.pixel(x, y) != clWhite;
    EXPECT_TRUE(coloured);
}

class BrokenIcon : public ::testing::TestWithParam<const char*> {};

// Including a 16x16 entry whose header claims 65535x65535: refused from the
// header, nothing allocated.
TEST_P(BrokenIcon, IsRefused)
{
    EXPECT_EQ(messageOf([] { ReadPictureFile(testData(GetParam())); }), "Image icône incorrecte");
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenIcon,
                         ::testing::Values("ico/bad/decompression_bomb.ico", "ico/bad/overflowicon.ico",
                                           "ico/bad/invalid.ico"));

} // namespace
} // namespace trazolo

#include "bitmap_image.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace trazolo {
namespace {

// A view is the bitmap's memory: later changes show, no pixel is copied. A
// copy keeps the pixels of the moment it was taken.
TEST(BitmapImage, ViewSharesPixelsCopyKeepsThem)
{
    Bitmap bitmap(3, 2, kRed);
    const QImage view = viewOf(bitmap);
    const QImage copy = copyOf(bitmap);
    bitmap.setPixel(2, 1, kBlue);

    EXPECT_EQ(view.constBits(), reinterpret_cast<const uchar*>(bitmap.data()));
    EXPECT_EQ(view.format(), QImage::Format_RGBX8888);
    EXPECT_EQ(view.pixel(2, 1), qRgb(0, 0, 255));
    EXPECT_EQ(view.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_NE(copy.constBits(), reinterpret_cast<const uchar*>(bitmap.data()));
    EXPECT_EQ(copy.pixel(2, 1), qRgb(255, 0, 0));
}

// Painting reaches the bitmap only through a paintable view; the read-only
// one takes a private copy at the first write.
TEST(BitmapImage, OnlyThePaintableViewWritesTheBitmap)
{
    Bitmap bitmap(4, 3, kWhite);
    {
        QImage readOnly = viewOf(bitmap);
        QPainter painter(&readOnly);
        painter.fillRect(0, 0, 4, 3, Qt::black);
    }
    EXPECT_EQ(bitmap.pixel(0, 0), kWhite);
    {
        QImage paintable = paintableViewOf(bitmap);
        QPainter painter(&paintable);
        painter.fillRect(1, 1, 2, 1, QColor(0, 0, 255));
    }
    EXPECT_EQ(bitmap.pixel(1, 1), kBlue);
    EXPECT_EQ(bitmap.pixel(2, 1), kBlue);
    EXPECT_EQ(bitmap.pixel(3, 1), kWhite);
    // Painting keeps the stored 0xFF byte the bitmap's words carry.
    EXPECT_EQ(bitmap.row(1)[1], Bitmap::stored(kBlue));
}

// The bitmap an owning view shows lives on in the view's copies.
TEST(BitmapImage, OwningViewKeepsItsBitmap)
{
    QImage kept;
    {
        auto bitmap = std::make_unique<Bitmap>(2, 2, kLime);
        const uchar* pixels = reinterpret_cast<const uchar*>(bitmap->data());
        const QImage view = viewOwning(std::move(bitmap));
        EXPECT_EQ(view.constBits(), pixels);
        kept = view;
    }
    EXPECT_EQ(kept.pixel(1, 1), qRgb(0, 255, 0));
}

TEST(BitmapImage, EmptyBitmapGivesNullImages)
{
    Bitmap empty;
    EXPECT_TRUE(viewOf(empty).isNull());
    EXPECT_TRUE(paintableViewOf(empty).isNull());
    EXPECT_TRUE(copyOf(empty).isNull());
    EXPECT_TRUE(viewOwning(std::make_unique<Bitmap>()).isNull());
    EXPECT_TRUE(bitmapOf(QImage(), 10, 10).empty());
}

} // namespace
} // namespace trazolo

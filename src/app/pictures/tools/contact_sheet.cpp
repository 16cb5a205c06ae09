// Renders every picture of the program into one PNG for review: each glyph's
// four looks at 1x and 4x, the tool-bar lists, the crosses, banner and icon.
// Usage: trazolo_contact_sheet OUTPUT.png
#include "pictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

namespace {

using namespace trazolo::pictures;

// Also the ground that shows through wherever a picture is transparent.
const QColor kFace(240, 240, 240);
constexpr int kMargin = 8;
// 64 pixels for a 4x look plus an 8-pixel gap.
constexpr int kGlyphRow = 72;
// drawGlyph reaches 552 pixels to the right (272 + 3 * 72 + 64), so two columns do not touch.
constexpr int kGlyphColumn = 600;

QImage zoom(const QImage& image, int factor)
{
    // FastTransformation repeats pixels instead of blending them, so each source pixel stays a
    // crisp square.
    return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// One glyph: label, raw strip, the four see-through looks at 1x, then at 4x.
void drawGlyph(QPainter& p, int button, QPoint at)
{
    p.drawText(QRect(at.x(), at.y(), 110, 64), Qt::AlignVCenter,
               QStringLiteral("scan button %1").arg(button));
    // 24 centres a 16-pixel-high image in the 64-pixel row: (64 - 16) / 2.
    p.drawImage(at + QPoint(110, 24), glyph(button));
    for (int look = 0; look < 4; ++look) {
        const QImage image = glyphLook(button, look);
        p.drawImage(at + QPoint(182 + look * 20, 24), image);
        p.drawImage(at + QPoint(272 + look * 72, 0), zoom(image, 4));
    }
}

// A row of pictures shown at 1x and then at 4x.
int drawRow(QPainter& p, const QString& label, const QList<QImage>& images, int y)
{
    // A QPoint gives the text's baseline, not its top, hence the 12 pixels down.
    p.drawText(QPoint(kMargin, y + 12), label);
    y += 20;
    int x = kMargin;
    for (const QImage& image : images) {
        p.drawImage(x, y, image);
        x += image.width() + 8;
    }
    // The first image's height stands for the whole 1x line, so the list must not be empty and its
    // images should be equally high.
    y += images.first().height() + 8;
    x = kMargin;
    int tallest = 0;
    for (const QImage& image : images) {
        const QImage big = zoom(image, 4);
        p.drawImage(x, y, big);
        x += big.width() + 8;
        tallest = std::max(tallest, big.height());
    }
    // The top of the next row; callers chain it. For 16-pixel images a row takes 20 + 24 + 64 + 16
    // = 124.
    return y + tallest + 16;
}

QImage contactSheet()
{
    // 33 glyphs fill two columns, 17 and 16: button 18 has i = 17, so column 1, row 0.
    const int glyphRows = 17;
    QImage sheet(2 * kGlyphColumn + kMargin, glyphRows * kGlyphRow + 1000, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so fill before painting.
    sheet.fill(kFace);
    QPainter p(&sheet);
    p.setPen(Qt::black);
    for (int button = 1; button <= 33; ++button) {
        const int i = button - 1;
        drawGlyph(p, button,
                  QPoint(kMargin + (i / glyphRows) * kGlyphColumn, kMargin + (i % glyphRows) * kGlyphRow));
    }
    int y = kMargin + glyphRows * kGlyphRow + 8;
    for (bool hot : {false, true}) {
        QList<QImage> images;
        for (int i = 0; i < 7; ++i)
            images << toolBarImage(i, hot);
        y = drawRow(p, hot ? QStringLiteral("tool bar (hot)") : QStringLiteral("tool bar (normal)"), images,
                    y);
    }
    y = drawRow(p, QStringLiteral("crosses"), {cross(0), cross(1), cross(2)}, y);
    y = drawRow(p, QStringLiteral("About banner"), {banner()}, y);
    const QIcon icon = programIcon();
    y = drawRow(p, QStringLiteral("Program icon"), {icon.pixmap(QSize(32, 32)).toImage()}, y);
    p.drawText(QPoint(kMargin, y + 12), QStringLiteral("Program icon, 256 rendering"));
    p.drawImage(kMargin, y + 20, icon.pixmap(QSize(256, 256)).toImage());
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    // Lets the tool run without a display. It must precede the application object, which reads the
    // variable when built; a platform already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // save() picks the format from the file name's suffix and also fails on an unknown one.
    if (!contactSheet().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

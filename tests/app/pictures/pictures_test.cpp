// Checks every picture against what the program promises of it: sizes, the
// sixteen-colour palette, the four looks of a scan-button glyph and the
// see-through rule, the exact crosses, the banner's layout and the icon.
#include "pictures.h"

#include <QSet>
#include <QTest>

#include <optional>

using namespace trazolo::pictures;

namespace {

// qRgb sets alpha to 255, so these constants compare directly with an opaque pixel; a see-through
// pixel of the same colour differs.
const QRgb kBlack = qRgb(0x00, 0x00, 0x00);
const QRgb kMaroon = qRgb(0x80, 0x00, 0x00);
const QRgb kGreen = qRgb(0x00, 0x80, 0x00);
const QRgb kOlive = qRgb(0x80, 0x80, 0x00);
const QRgb kNavy = qRgb(0x00, 0x00, 0x80);
const QRgb kPurple = qRgb(0x80, 0x00, 0x80);
const QRgb kTeal = qRgb(0x00, 0x80, 0x80);
const QRgb kGray = qRgb(0x80, 0x80, 0x80);
const QRgb kSilver = qRgb(0xC0, 0xC0, 0xC0);
const QRgb kRed = qRgb(0xFF, 0x00, 0x00);
const QRgb kLime = qRgb(0x00, 0xFF, 0x00);
const QRgb kYellow = qRgb(0xFF, 0xFF, 0x00);
const QRgb kBlue = qRgb(0x00, 0x00, 0xFF);
const QRgb kFuchsia = qRgb(0xFF, 0x00, 0xFF);
const QRgb kAqua = qRgb(0x00, 0xFF, 0xFF);
const QRgb kWhite = qRgb(0xFF, 0xFF, 0xFF);

const QSet<QRgb> kStandardColours = {kBlack,  kMaroon, kGreen, kOlive,  kNavy, kPurple,  kTeal, kGray,
                                     kSilver, kRed,    kLime,  kYellow, kBlue, kFuchsia, kAqua, kWhite};

// An image without an alpha channel reads as alpha 255 everywhere, so nothing in a raw strip
// counts as transparent.
bool transparent(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) == 0;
}

// Opaque pixels must be standard colours; others must be fully transparent.
// Returns the first offending pixel, if any.
std::optional<QPoint> offPalette(const QImage& image)
{
    // Rows are scanned from the top and each from the left, so a failure names the topmost
    // offending pixel, the leftmost in its row.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // Alpha has to be 0 or 255: a half-blended edge pixel with alpha 128 fails even if its
            // colour is in the palette. The colour under alpha 0 is ignored.
            const bool ok =
                qAlpha(c) == 0 || (qAlpha(c) == 255 && kStandardColours.contains(c | 0xFF000000u));
            if (!ok)
                return QPoint(x, y);
        }
    return std::nullopt;
}

// Collects each colour once, with alpha forced to 255 so that the result can be compared with sets
// of the constants above. Fully transparent pixels are left out whatever colour they hold.
QSet<QRgb> opaqueColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!transparent(image, x, y))
                colours.insert(image.pixel(x, y) | 0xFF000000u);
    return colours;
}

int opaqueCount(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += transparent(image, x, y) ? 0 : 1;
    return n;
}

// Smallest rectangle holding every opaque pixel of `colour`.
QRect boundsOf(const QImage& image, QRgb colour)
{
    // Starts null, and uniting a null rectangle with a pixel gives that pixel's rectangle, so no
    // first-pixel case is needed. A colour that does not occur leaves the result null.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!transparent(image, x, y) && (image.pixel(x, y) | 0xFF000000u) == colour)
                r |= QRect(x, y, 1, 1);
    return r;
}

// A strip holds four looks of 16 x 16 side by side. Index 3, the down look, is cut from columns 48
// to 63.
QImage look(const QImage& strip, int index)
{
    return strip.copy(index * 16, 0, 16, 16);
}

// Shared by the two tests that run over buttons 1 to 33. Each _data function runs before its test,
// which then runs once per row.
void addButtonRows()
{
    QTest::addColumn<int>("button");
    for (int b = 1; b <= 33; ++b)
        QTest::addRow("scan button %d", b) << b;
}

} // namespace

class PicturesTest : public QObject {
    Q_OBJECT

private slots:
    void glyphStrip_data() { addButtonRows(); }
    void glyphStrip();
    void seeThroughRule_data() { addButtonRows(); }
    void seeThroughRule();
    void colourBlock_data();
    void colourBlock();
    void outlineColours_data();
    void outlineColours();
    void wideLine_data();
    void wideLine();
    void straightArrow_data();
    void straightArrow();
    void slantingArrow_data();
    void slantingArrow();
    void crosses_data();
    void crosses();
    void toolBarImages_data();
    void toolBarImages();
    void bannerArt();
    void programIconArt();
    void programIconRequests_data();
    void programIconRequests();
};

// Size, palette, the three identical looks and a down look that differs.
void PicturesTest::glyphStrip()
{
    QFETCH(int, button);
    const QImage strip = glyph(button);
    QCOMPARE(strip.size(), QSize(64, 16));
    // The strip is raw: its ground is an ordinary colour, and only glyphLook() turns it
    // transparent.
    QVERIFY(!strip.hasAlphaChannel());
    const auto bad = offPalette(strip);
    // The fallback to 0 keeps the message from reading an empty optional, since the text may be
    // built even when the check passes.
    QVERIFY2(
        !bad,
        qPrintable(
            QStringLiteral("off-palette pixel at %1,%2").arg(bad ? bad->x() : 0).arg(bad ? bad->y() : 0)));
    // Looks 1 and 2 must equal look 0, which lets the later tests of blocks, outlines and lines
    // examine 0 and 3 alone.
    QCOMPARE(look(strip, 1), look(strip, 0));
    QCOMPARE(look(strip, 2), look(strip, 0));
    QVERIFY(look(strip, 3) != look(strip, 0));
}

// Exactly the pixels of each look's own bottom-left colour go, the rest stays
// untouched, and every look keeps enough visible to be seen.
void PicturesTest::seeThroughRule()
{
    QFETCH(int, button);
    const QImage strip = glyph(button);
    for (int index = 0; index < 4; ++index) {
        const QImage raw = look(strip, index);
        const QImage shown = glyphLook(button, index);
        QCOMPARE(shown.size(), QSize(16, 16));
        // The key is read from the look itself, so the up and down looks may use different ground
        // colours. With a white key, a white pixel inside the drawing goes too, not just the
        // ground around it.
        const QRgb key = raw.pixel(0, 15);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (raw.pixel(x, y) == key)
                    QVERIFY2(transparent(shown, x, y),
                             qPrintable(QStringLiteral("look %1 at %2,%3").arg(index).arg(x).arg(y)));
                else
                    QCOMPARE(shown.pixel(x, y), raw.pixel(x, y));
            }
        // At least 24 of the 256 pixels must stay, which catches a glyph whose main colour is also
        // its key.
        QVERIFY2(opaqueCount(shown) >= 24, qPrintable(QStringLiteral("look %1 nearly empty").arg(index)));
    }
}

void PicturesTest::colourBlock_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QRgb>("dash");
    QTest::addColumn<bool>("gapsSeeThrough");
    // The order follows the button numbers from 9 to 24: black is 9, red is 15, yellow is 16 and
    // fuchsia is 24. Moving an entry ties colours to the wrong buttons.
    const QRgb colours[] = {kBlack, kGray, kMaroon, kOlive,  kWhite, kSilver, kRed,  kYellow,
                            kGreen, kTeal, kNavy,   kPurple, kLime,  kAqua,   kBlue, kFuchsia};
    for (int i = 0; i < 16; ++i) {
        const QRgb c = colours[i];
        // Dashes are red, except lime on the red block, where red would not show. Only yellow
        // expects see-through gaps.
        QTest::addRow("scan button %d", 9 + i) << 9 + i << c << (c == kRed ? kLime : kRed) << (c == kYellow);
    }
}

// Up: a 16 x 15 block over a see-through bottom row. Down: the block inside
// a frame of dashes two or three long, separated by single gap pixels.
void PicturesTest::colourBlock()
{
    QFETCH(int, button);
    QFETCH(QRgb, colour);
    QFETCH(QRgb, dash);
    QFETCH(bool, gapsSeeThrough);
    // The red block has red gaps and the others white ones. For yellow this value goes unused, as
    // its gaps are transparent.
    const QRgb gap = colour == kRed ? kRed : kWhite;
    const QImage up = glyphLook(button, 0);
    const QImage down = glyphLook(button, 3);
    for (int x = 0; x < 16; ++x) {
        QVERIFY(transparent(up, x, 15));
        QVERIFY(transparent(down, x, 15));
        for (int y = 0; y < 15; ++y)
            QCOMPARE(up.pixel(x, y), colour);
    }
    // Walks the frame clockwise from the top left corner and takes each corner once: 16 + 14 + 15
    // + 13 = 58 points. A repeated corner would lengthen a dash by one.
    QList<QPoint> ring;
    for (int x = 0; x < 16; ++x)
        ring << QPoint(x, 0);
    for (int y = 1; y < 15; ++y)
        ring << QPoint(15, y);
    for (int x = 14; x >= 0; --x)
        ring << QPoint(x, 14);
    for (int y = 13; y >= 1; --y)
        ring << QPoint(0, y);
    QString pattern;
    for (const QPoint& p : ring) {
        if (transparent(down, p.x(), p.y())) {
            QVERIFY(gapsSeeThrough);
            pattern += QLatin1Char('.');
        } else {
            const QRgb c = down.pixel(p);
            QVERIFY2(c == dash || (!gapsSeeThrough && c == gap),
                     qPrintable(QStringLiteral("frame at %1,%2").arg(p.x()).arg(p.y())));
            pattern += c == dash ? QLatin1Char('x') : QLatin1Char('.');
        }
    }
    // The frame is a closed loop: start the reading at a gap so that the dash
    // running through the first corner is counted whole.
    const qsizetype cut = pattern.indexOf(QLatin1Char('.'));
    QVERIFY(cut >= 0);
    // For example, "xx.xxx.x" is cut at 2 and becomes ".xxx.xxx", joining the last x to the first
    // two. Read unturned, it would end in a dash of one and fail.
    pattern = pattern.mid(cut) + pattern.left(cut);
    // Empty parts are skipped because the pattern starts with a gap. That also hides double gaps,
    // which the check after the loop looks for.
    for (const QString& run : pattern.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        QVERIFY2(run.size() >= 2 && run.size() <= 3, qPrintable(pattern));
    QVERIFY2(!pattern.contains(QLatin1String("..")), qPrintable(pattern));
    for (int y = 1; y < 14; ++y)
        for (int x = 1; x < 15; ++x)
            QCOMPARE(down.pixel(x, y), colour);
}

void PicturesTest::outlineColours_data()
{
    QTest::addColumn<int>("button");
    QTest::addRow("ellipse") << 5;
    QTest::addRow("rectangle") << 6;
    for (int b = 25; b <= 33; ++b)
        QTest::addRow("scan button %d", b) << b;
}

// Outline glyphs: navy on a see-through white ground, the down look in red,
// the same shape in both.
void PicturesTest::outlineColours()
{
    QFETCH(int, button);
    const QImage strip = glyph(button);
    const QImage up = glyphLook(button, 0);
    const QImage down = glyphLook(button, 3);
    // The ground must be white at the key pixel, since glyphLook() makes just that colour
    // transparent.
    QCOMPARE(strip.pixel(0, 15), kWhite);
    QCOMPARE(opaqueColours(up), QSet<QRgb>{kNavy});
    QCOMPARE(opaqueColours(down), QSet<QRgb>{kRed});
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(transparent(up, x, y), transparent(down, x, y));
}

void PicturesTest::wideLine_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("width");
    QTest::addRow("Trait large") << 7 << 3;
    QTest::addRow("Trait tres large") << 8 << 5;
}

// A black band of the stated width in every row of an aqua field (red when
// down); near the corners the edge cuts it short.
void PicturesTest::wideLine()
{
    QFETCH(int, button);
    QFETCH(int, width);
    for (int index : {0, 3}) {
        const QImage image = glyphLook(button, index);
        const QRgb field = index == 0 ? kAqua : kRed;
        for (int x = 0; x < 16; ++x)
            QVERIFY(transparent(image, x, 15));
        for (int y = 0; y < 15; ++y) {
            int black = 0;
            for (int x = 0; x < 16; ++x) {
                const QRgb c = image.pixel(x, y);
                QVERIFY(c == kBlack || c == field);
                black += c == kBlack ? 1 : 0;
            }
            // A band that touches column 0 or 15 may have run out of the image, so its row needs
            // only 1 to width black pixels. The other rows need the exact width.
            const bool cutByEdge = image.pixel(0, y) == kBlack || image.pixel(15, y) == kBlack;
            if (cutByEdge)
                QVERIFY(black > 0 && black <= width);
            else
                QCOMPARE(black, width);
        }
        // These two corners fix the direction: the band rises from the bottom left to the top
        // right of the 15 rows.
        QVERIFY(image.pixel(0, 14) == kBlack && image.pixel(15, 0) == kBlack);
    }
}

void PicturesTest::straightArrow_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QLine>("tail");
    // The tail line lies on the edge opposite the point: an arrow up has it along the bottom row.
    QTest::addRow("up") << 26 << QLine(0, 15, 15, 15);
    QTest::addRow("left") << 28 << QLine(15, 0, 15, 15);
    QTest::addRow("right") << 30 << QLine(0, 0, 0, 15);
    QTest::addRow("down") << 32 << QLine(0, 0, 15, 0);
}

// The head spans the whole image and the shaft's end, eight pixels wide,
// lies on the edge opposite the point.
void PicturesTest::straightArrow()
{
    QFETCH(int, button);
    QFETCH(QLine, tail);
    const QImage image = glyphLook(button, 0);
    QRect outline;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (!transparent(image, x, y))
                outline |= QRect(x, y, 1, 1);
    QCOMPARE(outline, QRect(0, 0, 16, 16));
    int onTail = 0;
    for (int i = 0; i < 16; ++i) {
        const QPoint p = tail.p1() + (tail.p2() - tail.p1()) * i / 15;
        onTail += transparent(image, p.x(), p.y()) ? 0 : 1;
    }
    QCOMPARE(onTail, 8);
}

void PicturesTest::slantingArrow_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("corner");
    QTest::addRow("up left") << 25 << QPoint(0, 0);
    QTest::addRow("up right") << 27 << QPoint(15, 0);
    QTest::addRow("down left") << 31 << QPoint(0, 15);
    QTest::addRow("down right") << 33 << QPoint(15, 15);
}

// The head's two sides run 13 pixels along the edges that meet at the
// corner it points to; the corner pixel itself stays ground.
void PicturesTest::slantingArrow()
{
    QFETCH(int, button);
    QFETCH(QPoint, corner);
    const QImage image = glyphLook(button, 0);
    QVERIFY(transparent(image, corner.x(), corner.y()));
    int alongRow = 0;
    int alongColumn = 0;
    // Counts along the whole row and the whole column that cross at the corner. For button 27
    // these are row 0 and column 15.
    for (int i = 0; i < 16; ++i) {
        alongRow += transparent(image, i, corner.y()) ? 0 : 1;
        alongColumn += transparent(image, corner.x(), i) ? 0 : 1;
    }
    QCOMPARE(alongRow, 13);
    QCOMPARE(alongColumn, 13);
}

void PicturesTest::crosses_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QRgb>("colour");
    QTest::addRow("black") << 0 << kBlack;
    QTest::addRow("red") << 1 << kRed;
    QTest::addRow("lime") << 2 << kLime;
}

void PicturesTest::crosses()
{
    QFETCH(int, index);
    QFETCH(QRgb, colour);
    const QImage image = cross(index);
    QCOMPARE(image.size(), QSize(16, 16));
    // x: the cross colour; .: transparent.
    static const char* const kPlus[16] = {
        "................", "................", "................", ".......x........",
        ".......x........", ".......x........", ".......x........", "...xxxxxxxxx....",
        ".......x........", ".......x........", ".......x........", ".......x........",
        "................", "................", "................", "................",
    };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Rows come first in the table, so y picks the string and x the character. The arms
            // cross at 7,7 and reach 4 pixels each way, from 3 to 11.
            const bool onPlus = kPlus[y][x] == 'x';
            if (onPlus)
                QCOMPARE(image.pixel(x, y), colour);
            else
                QVERIFY2(transparent(image, x, y), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
}

void PicturesTest::toolBarImages_data()
{
    QTest::addColumn<int>("index");
    const char* names[] = {"open", "save", "print", "cut", "copy", "paste", "help"};
    for (int i = 0; i < 7; ++i)
        QTest::addRow("%s", names[i]) << i;
}

// Normal looks in greys (the printer also in dull teal), hot looks in colour.
void PicturesTest::toolBarImages()
{
    QFETCH(int, index);
    const QImage normal = toolBarImage(index, false);
    const QImage hot = toolBarImage(index, true);
    for (const QImage& image : {normal, hot}) {
        QCOMPARE(image.size(), QSize(16, 16));
        QVERIFY(!offPalette(image));
        QVERIFY(opaqueCount(image) >= 40);
        QVERIFY(opaqueCount(image) < 256);
    }
    // contains() with a set asks for a subset, so a normal image may use fewer of these colours. A
    // hot image passes when at least one of its colours lies outside them.
    const QSet<QRgb> greys = {kBlack, kGray, kSilver, kWhite, kTeal};
    QVERIFY(greys.contains(opaqueColours(normal)));
    QVERIFY(!greys.contains(opaqueColours(hot)));
}

void PicturesTest::bannerArt()
{
    const QImage image = banner();
    QCOMPARE(image.size(), QSize(200, 32));
    QVERIFY(!offPalette(image));
    QVERIFY(transparent(image, 0, 31));
    QVERIFY(!opaqueColours(image).contains(kPurple));
    // The parrot at the left over the full height, the name in blue to its right.
    QRect parrot;
    // Column 30 divides the banner: the parrot is measured to its left and the name to its right.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 30; ++x)
            if (!transparent(image, x, y))
                parrot |= QRect(x, y, 1, 1);
    QCOMPARE(parrot, QRect(QPoint(8, 0), QPoint(20, 31)));
    // copy() starts its own coordinates at 0, so the bounds are moved back by 30: column 5 of the
    // cutting is column 35 of the banner.
    QCOMPARE(boundsOf(image.copy(30, 0, 170, 32), kBlue).translated(30, 0),
             QRect(QPoint(35, 11), QPoint(168, 20)));
    // Blue is the sole colour here, so the blue bounds above cover the whole name.
    QCOMPARE(opaqueColours(image.copy(30, 0, 170, 32)), QSet<QRgb>{kBlue});
    const QSet<QRgb> parrotColours = opaqueColours(image.copy(0, 0, 30, 32));
    for (QRgb c : {kRed, kWhite, kBlack, kYellow, kGreen, kAqua, kBlue, kNavy})
        QVERIFY(parrotColours.contains(c));
}

// 32 x 32 art, plus whole-number enlargements that repeat each pixel.
void PicturesTest::programIconArt()
{
    const QIcon icon = programIcon();
    QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
    QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
    // The format a pixmap returns depends on the platform, so it is brought to plain ARGB before
    // alpha and colours are read.
    const QImage art = icon.pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(art.size(), QSize(32, 32));
    QVERIFY(!offPalette(art));
    QVERIFY(transparent(art, 0, 0));
    QVERIFY(transparent(art, 31, 31));
    QVERIFY(transparent(art, 0, 31));
    const QRect filled = [&] {
        QRect r;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (!transparent(art, x, y))
                    r |= QRect(x, y, 1, 1);
        return r;
    }();
    QCOMPARE(filled.top(), 0);
    QCOMPARE(filled.bottom(), 31);
    const QImage big = icon.pixmap(QSize(256, 256)).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(big.size(), QSize(256, 256));
    // 256 / 32 = 8, so each art pixel must fill an 8 x 8 block: 255,17 in the big image comes from
    // 31,2.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (big.pixel(x, y) != art.pixel(x / 8, y / 8))
                QFAIL(qPrintable(QStringLiteral("256 rendering differs at %1,%2").arg(x).arg(y)));
}

// The icon makes its renderings on demand; every request, whatever its size
// or mode, must give what an icon holding the four renderings gives.
void PicturesTest::programIconRequests_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("modeNumber");
    for (int side : {32, 64, 128, 256})
        QTest::addRow("%d normal", side) << QSize(side, side) << int(QIcon::Normal);
    QTest::addRow("16, smaller than any") << QSize(16, 16) << int(QIcon::Normal);
    QTest::addRow("48, between two") << QSize(48, 48) << int(QIcon::Normal);
    QTest::addRow("512, larger than any") << QSize(512, 512) << int(QIcon::Normal);
    QTest::addRow("64 x 32, not square") << QSize(64, 32) << int(QIcon::Normal);
    QTest::addRow("32 disabled") << QSize(32, 32) << int(QIcon::Disabled);
    QTest::addRow("64 active") << QSize(64, 64) << int(QIcon::Active);
}

void PicturesTest::programIconRequests()
{
    QFETCH(QSize, size);
    QFETCH(int, modeNumber);
    const auto mode = static_cast<QIcon::Mode>(modeNumber);
    // The art comes from the icon itself, so this test judges how requests are answered; what is
    // drawn is checked in programIconArt().
    const QImage art = programIcon().pixmap(QSize(32, 32)).toImage();
    // A plain icon loaded with pixmaps of 32, 64, 128 and 256 pixels a side serves as the
    // reference. FastTransformation repeats pixels without blending them.
    QIcon held;
    for (int factor : {1, 2, 4, 8})
        held.addPixmap(QPixmap::fromImage(
            art.scaled(art.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    const QIcon icon = programIcon();
    QCOMPARE(icon.availableSizes(mode), held.availableSizes(mode));
    QCOMPARE(icon.actualSize(size, mode), held.actualSize(size, mode));
    // Both sides are converted alike, so that a difference in pixel format does not count.
    const QImage made = icon.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(made, held.pixmap(size, mode).toImage().convertToFormat(QImage::Format_ARGB32));
}

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"

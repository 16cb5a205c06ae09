#include "look/desktop_look.h"

#include "look/windows_style.h"
#include "widgets/widgets.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace trazolo {

namespace {

// Debian's fonts-wine: a metric-compatible "MS Sans Serif" with bitmap strikes only.
const QString kWineFace = QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf");
const QString kScalableFace = QStringLiteral("DejaVu Sans Condensed");
// The same package's scalable Tahoma: its advances at 11 pixels are within a
// pixel or so of the bitmap face's, and it draws crisp at any size.
const QString kWineTahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");

QFont withoutLigatures(QFont font)
{
    // The Wine face's ligature rules show "TM" as one trademark sign and "..."
    // as one ellipsis. Qt leaves ligatures out of Latin text whenever a letter
    // spacing is set; 100 % changes no advance.
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
    return font;
}

QImage sample(const QFont& font, QImage::Format format)
{
    // Wide enough to catch glyphs drawn half a line away from their place.
    QImage image(96, 16, format);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(2, 12, QStringLiteral("Cible é"));
    p.end();
    return image.convertToFormat(QImage::Format_RGB32);
}

// `family` at 11 pixels, its letters drawn closer where needed so that each
// text of the fixed layout is no wider than in the bitmap face `reference`.
QFont fittedTo(const QString& family, const QString& reference)
{
    QFont font(family);
    font.setPixelSize(11);
    QFont bitmap(reference);
    bitmap.setPixelSize(11);
    const QFontMetricsF wide(font);
    const QFontMetricsF wanted(withoutLigatures(bitmap));
    qreal percent = 100;
    // The longest texts that sit in boxes of fixed width.
    for (const QString& text :
         {QStringLiteral("Vitesse défilement des outils"), QStringLiteral("Vitesse tracé du dessin")})
        percent = std::min(percent,
                           std::floor(100 * wanted.horizontalAdvance(text) / wide.horizontalAdvance(text)));
    // Closer letters rather than narrower ones: the glyphs keep their shapes.
    font.setLetterSpacing(QFont::PercentageSpacing, percent);
    return font;
}

} // namespace

void chooseDisplayPlatform()
{
    // A Wayland session with dense screens scales by a device-pixel ratio, at
    // which the bitmap face draws tiny glyphs spread apart. Through Xwayland
    // the compositor scales the whole window evenly instead. Wayland stays the
    // way out where no X server answers; a user's own choice is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
}

void prepareDisplaySettings(double scale)
{
    chooseDisplayPlatform();
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    // Desktops set these for dense screens; Qt applies them even with the
    // scaling above turned off, which would double the fixed layout. Ours is
    // the one factor left, so nothing is scaled twice. Pictures are drawn
    // without smoothing: at a whole number pixel for pixels, at a quarter
    // step each pixel a block of the two nearest widths.
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    if (scale > 1)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
    else
        qunsetenv("QT_SCALE_FACTOR");
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

bool drawsAlike(const QFont& font, QImage::Format surface)
{
    const QImage drawn = sample(font, surface);
    const QImage reference = sample(font, QImage::Format_RGB32);
    for (int y = 0; y < drawn.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            // Five bits a channel round grey edges by a few steps; a
            // misplaced glyph pixel is black on white.
            const int difference =
                std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                          std::abs(qBlue(a[x]) - qBlue(b[x]))});
            if (difference > 16)
                return false;
        }
    }
    return true;
}

QImage::Format screenSurfaceFormat()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    switch (screen ? screen->depth() : 32) {
    case 16:
        return QImage::Format_RGB16;
    case 15:
        return QImage::Format_RGB555;
    default:
        return QImage::Format_RGB32;
    }
}

QFont desktopFont(QImage::Format surface, int zoom)
{
    // The bitmap face has strikes at 13, 16 and 20 pixels only: scaled by the
    // zoom it would draw tiny glyphs spread apart.
    static const int wine = QFontDatabase::addApplicationFont(kWineFace);
    const bool haveWine = wine >= 0 && !QFontDatabase::applicationFontFamilies(wine).isEmpty();
    if (zoom > 1 && haveWine) {
        static const int tahoma = QFontDatabase::addApplicationFont(kWineTahoma);
        if (tahoma >= 0 && !QFontDatabase::applicationFontFamilies(tahoma).isEmpty())
            return fittedTo(QFontDatabase::applicationFontFamilies(tahoma).first(),
                            QFontDatabase::applicationFontFamilies(wine).first());
    }
    if (haveWine) {
        QFont font(QFontDatabase::applicationFontFamilies(wine).first());
        font.setPixelSize(11);
        font = withoutLigatures(font);
        // Qt 6.4 draws one-bit glyphs, the only kind this face has, at wrong
        // places on 16-bit surfaces: there the scalable face stands in.
        if (drawsAlike(font, surface))
            return font;
    }
    // At 10 pixels its texts are as wide as the bitmap face's at 11, so the
    // labels fit the fixed layout ("Vitesse défilement des outils": 130 of 132).
    QFont font(kScalableFace);
    font.setPixelSize(10);
    return withoutLigatures(font);
}

void applyDesktopLook(QApplication& app)
{
    // Sliders with a pointed thumb above black ticks, sunken and raised
    // one-pixel edges: the same look as the panels and scan buttons.
    if (QStyle* style = makeWindowsStyle())
        QApplication::setStyle(style);
    // Replaces the desktop's per-class fonts too (menus, tool-tips, message
    // boxes), so every text is drawn in this one font.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Any enlargement, whole or not, takes the scalable face.
    const int zoom = screen ? qCeil(screen->devicePixelRatio()) : 1;
    QApplication::setFont(desktopFont(screenSurfaceFormat(), zoom));

    QPalette palette = app.palette();
    palette.setColor(QPalette::Window, kButtonFace);
    palette.setColor(QPalette::Button, kButtonFace);
    palette.setColor(QPalette::Base, kWindowColour);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    app.setPalette(palette);
}

} // namespace trazolo

#include "pictures.h"

#include "picture_art.h"

#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QtGlobal>

#include <algorithm>
#include <array>

namespace trazolo::pictures {
namespace {

// Glyph file of scan button <n> is kGlyphFiles[n - 1].
constexpr std::array<const char*, 33> kGlyphFiles = {
    "01_compass",   "02_pencil",    "03_bucket",         "04_eraser",  "05_ellipse",
    "06_rectangle", "07_wide_line", "08_very_wide_line", "09_black",   "10_gray",
    "11_maroon",    "12_olive",     "13_white",          "14_silver",  "15_red",
    "16_yellow",    "17_green",     "18_teal",           "19_navy",    "20_purple",
    "21_lime",      "22_aqua",      "23_blue",           "24_fuchsia", "25_up_left",
    "26_up",        "27_up_right",  "28_left",           "29_home",    "30_right",
    "31_down_left", "32_down",      "33_down_right",
};

constexpr std::array<const char*, 7> kToolBarFiles = {
    "open", "save", "print", "cut", "copy", "paste", "help",
};

constexpr std::array<const char*, 3> kCrossFiles = {"black", "red", "lime"};

constexpr int kLookSize = 16;

// One picture as 32-bit ARGB over the pixels built into the program (no
// copy until someone paints on it). A picture that is missing or of the
// wrong size is a fault of the build; rather than hand the shell a null
// image, it gets a loud magenta square of the promised size.
QImage load(const QString& path, QSize size)
{
    static const QHash<QString, const Art*> byName = [] {
        QHash<QString, const Art*> names;
        for (const Art& art : allArt())
            names.insert(QLatin1String(art.name), &art);
        return names;
    }();
    const Art* art = byName.value(path);
    if (!art || QSize(art->width, art->height) != size) {
        qWarning("trazolo: picture %s is missing or of the wrong size", qPrintable(path));
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        return image;
    }
    return QImage(reinterpret_cast<const uchar*>(art->pixels), art->width, art->height,
                  QImage::Format_ARGB32);
}

// Every pixel of `colour` becomes fully transparent.
void clearColour(QImage& image, QRgb colour)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::replace(line, line + width, colour, qRgba(0, 0, 0, 0));
    }
}

// Each pixel repeated `factor` times across and down, premultiplied as a
// pixmap holds it. A loop, not QImage::scaled: the toolkit paints a scaling
// of this size with a pool of threads, started just for it.
QImage enlarged(const QImage& image, int factor)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size() * factor, QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* first = reinterpret_cast<QRgb*>(result.scanLine(y * factor));
        for (int x = 0; x < width; ++x)
            std::fill_n(first + x * factor, factor, from[x]);
        for (int copy = 1; copy < factor; ++copy)
            std::copy_n(first, width * factor, reinterpret_cast<QRgb*>(result.scanLine(y * factor + copy)));
    }
    return result;
}

} // namespace

QImage glyph(int button)
{
    Q_ASSERT(button >= 1 && button <= int(kGlyphFiles.size()));
    const auto name = QStringLiteral("glyphs/%1.xpm").arg(QLatin1String(kGlyphFiles.at(size_t(button - 1))));
    return load(name, QSize(4 * kLookSize, kLookSize)).convertToFormat(QImage::Format_RGB32);
}

QImage glyphLook(int button, int look)
{
    Q_ASSERT(look >= 0 && look <= 3);
    QImage image =
        glyph(button).copy(look * kLookSize, 0, kLookSize, kLookSize).convertToFormat(QImage::Format_ARGB32);
    clearColour(image, image.pixel(0, kLookSize - 1));
    return image;
}

QImage toolBarImage(int index, bool hot)
{
    const auto name = QStringLiteral("toolbar/%1_%2.xpm")
                          .arg(QLatin1String(kToolBarFiles.at(size_t(index))),
                               hot ? QStringLiteral("hot") : QStringLiteral("normal"));
    return load(name, QSize(kLookSize, kLookSize));
}

QImage cross(int index)
{
    const auto name = QStringLiteral("crosses/%1.xpm").arg(QLatin1String(kCrossFiles.at(size_t(index))));
    return load(name, QSize(kLookSize, kLookSize));
}

QImage banner()
{
    QImage image = load(QStringLiteral("banner/banner.xpm"), QSize(200, 32));
    clearColour(image, image.pixel(0, image.height() - 1));
    return image;
}

namespace {

constexpr int kIconArt = 32;
constexpr std::array<int, 4> kIconFactors = {1, 2, 4, 8};

QImage iconArt()
{
    return load(QStringLiteral("icon/trazolo.xpm"), QSize(kIconArt, kIconArt));
}

// The art is drawn at 32 x 32; larger sizes are whole-number enlargements so
// that every pixel stays a crisp square on big task bars and in menus.
QIcon iconOfAllSizes()
{
    const QImage art = iconArt();
    QIcon icon;
    for (int factor : kIconFactors)
        icon.addPixmap(QPixmap::fromImage(enlarged(art, factor)));
    return icon;
}

// Makes each enlargement when it is asked for and keeps none: the window
// system takes the icon's pixels once, when the window is shown, and the
// four renderings held for good would cost 340 KB for the rest of the run.
// Any other request gets exactly what the icon of all sizes gives.
class ProgramIconEngine final : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        iconOfAllSizes().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return iconOfAllSizes().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        if (mode == QIcon::Normal && state == QIcon::Off)
            for (int factor : kIconFactors)
                if (size == QSize(kIconArt, kIconArt) * factor)
                    return QPixmap::fromImage(enlarged(iconArt(), factor));
        return iconOfAllSizes().pixmap(size, 1.0, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (mode != QIcon::Normal || state != QIcon::Off)
            return {};
        QList<QSize> sizes;
        for (int factor : kIconFactors)
            sizes << QSize(kIconArt, kIconArt) * factor;
        return sizes;
    }

    QIconEngine* clone() const override { return new ProgramIconEngine; }
};

} // namespace

QIcon programIcon()
{
    return QIcon(new ProgramIconEngine);
}

} // namespace trazolo::pictures

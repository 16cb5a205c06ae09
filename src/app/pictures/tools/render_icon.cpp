// Writes the program icon for the desktop: a PNG of any size, or an SVG with
// one square per pixel of the art.
// Usage: trazolo_render_icon SIZE OUTPUT.png     (SIZE from 16 to 1024)
//        trazolo_render_icon svg OUTPUT.svg
#include "pictures.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTextStream>

#include <cstdio>

namespace {

// Every size takes each pixel from the art pixel under its centre, never a
// blend: at 16, 22 or 24 pixels a blend blurs the outline, and enlargements
// stay crisp squares (1.5 times at 48 makes every other row and column
// double, which at that size is not seen).
QImage rendered(const QImage& art, int size)
{
    return art.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// One rectangle per horizontal run of a colour; transparent pixels are left
// out. crispEdges keeps renderers from smoothing the joins at any scale.
QString svgOf(const QImage& art)
{
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << art.width() << "\" height=\""
        << art.height() << "\" viewBox=\"0 0 " << art.width() << ' ' << art.height()
        << "\" shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width();) {
            const QRgb colour = art.pixel(x, y);
            int end = x + 1;
            while (end < art.width() && art.pixel(end, y) == colour)
                ++end;
            if (qAlpha(colour) == 255)
                out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << end - x
                    << "\" height=\"1\" fill=\"" << QColor(colour).name() << "\"/>\n";
            x = end;
        }
    }
    out << "</svg>\n";
    return svg;
}

bool writeSvg(const QString& path, const QString& svg)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(svg.toUtf8()) >= 0 && file.flush();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QByteArray what = argc == 3 ? QByteArray(argv[1]) : QByteArray();
    bool isSize = false;
    const int size = what.toInt(&isSize);
    if (what != "svg" && (!isSize || size < 16 || size > 1024)) {
        std::fprintf(stderr,
                     "usage: %s SIZE OUTPUT.png  (SIZE from 16 to 1024)\n"
                     "       %s svg OUTPUT.svg\n",
                     argv[0], argv[0]);
        return 2;
    }
    const QImage art = trazolo::pictures::programIcon()
                           .pixmap(QSize(32, 32))
                           .toImage()
                           .convertToFormat(QImage::Format_ARGB32);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const bool written =
        what == "svg" ? writeSvg(output, svgOf(art)) : rendered(art, size).save(output, "PNG");
    if (!written) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

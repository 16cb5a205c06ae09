// Writes the program icon as a PNG of the given size, for the desktop entry.
// Usage: trazolo_render_icon SIZE OUTPUT.png   (SIZE a multiple of 32)
#include "pictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bool ok = false;
    const int size = argc == 3 ? QByteArray(argv[1]).toInt(&ok) : 0;
    if (!ok || size < 32 || size % 32 != 0) {
        std::fprintf(stderr, "usage: %s SIZE OUTPUT.png  (SIZE a multiple of 32)\n", argv[0]);
        return 2;
    }
    // The icon holds 32 x 32 art and whole-number enlargements up to 256;
    // enlarge further the same way, never with smoothing.
    const QImage art = trazolo::pictures::programIcon().pixmap(QSize(32, 32)).toImage();
    const QImage image = art.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!image.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

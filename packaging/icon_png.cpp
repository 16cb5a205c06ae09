// Renders the program's pixel-art icon as a PNG for the desktop's icon theme:
//   trazolo_icon_png <icon.xpm> <out.png> <size>
// Scaling is nearest-neighbour by a whole factor, so every art pixel stays a
// sharp square; a size that is not a whole multiple of the art is refused.
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <icon.xpm> <out.png> <size>\n", argv[0]);
        return 2;
    }
    const QImage art(QString::fromLocal8Bit(argv[1]));
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[3]).toInt(&ok);
    if (art.isNull() || art.width() != art.height() || !ok || size <= 0 || size % art.width() != 0) {
        std::fprintf(stderr, "%s: cannot render %s at %s pixels\n", argv[0], argv[1], argv[3]);
        return 1;
    }
    const QImage png = art.convertToFormat(QImage::Format_ARGB32)
                           .scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return png.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}

// Stand-in pictures until the pixel art lands: plain coloured squares.
#include "pictures.h"

#include <QPainter>

namespace trazolo::pictures {

QImage glyph(int button)
{
    QImage strip(64, 16, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    for (int look = 0; look < 4; ++look) {
        p.setPen(look == 3 ? Qt::red : Qt::darkBlue);
        p.drawRect(look * 16 + 1, 1, 13, 13);
        p.drawText(QRect(look * 16, 0, 16, 16), Qt::AlignCenter, QString::number(button));
    }
    return strip;
}

QImage glyphLook(int button, int look)
{
    QImage img = glyph(button).copy(look * 16, 0, 16, 16).convertToFormat(QImage::Format_ARGB32);
    const QRgb seeThrough = img.pixel(0, 15);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (img.pixel(x, y) == seeThrough)
                img.setPixel(x, y, qRgba(0, 0, 0, 0));
    return img;
}

QImage toolBarImage(int index, bool hot)
{
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(hot ? QColor(Qt::yellow) : QColor(Qt::gray));
    Q_UNUSED(index);
    return img;
}

QImage cross(int index)
{
    static const QRgb colours[] = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0)};
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int i = 3; i <= 11; ++i) {
        img.setPixel(i, 7, colours[index]);
        img.setPixel(7, i, colours[index]);
    }
    return img;
}

QImage banner()
{
    QImage img(200, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setPen(Qt::blue);
    p.drawText(QRect(35, 0, 133, 32), Qt::AlignCenter, QStringLiteral("Trazolo"));
    return img;
}

QIcon programIcon()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::red);
    return QIcon(QPixmap::fromImage(img));
}

} // namespace trazolo::pictures

#pragma once

// Our drawing layer under libwmflite's record player: each call of the
// player paints on a QPainter over the picture's own pixels.

#include "bitmap.h"

#include <QPainter>
#include <QPointF>

extern "C" {
struct _wmfDC;
}

namespace trazolo::picture {

// How the player's device units (its own, per window) land on the picture.
struct WmfFrame {
    bool placeable = false;
    // Placeable: the bounding box in metafile units.
    double boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
    // Otherwise: the player's ink box, stretched over the picture.
    double inkLeft = 0, inkTop = 0, inkWidth = 1, inkHeight = 1;
};

// One axis of the current window, the player's scale along it and the frame.
struct WmfAxis {
    double origin, extent, pixelSize;
    double boxMin, boxMax, framePixels;
};

class WmfCanvas {
public:
    WmfCanvas(Bitmap& target, const WmfFrame& frame);

    QPointF map(const _wmfDC* dc, float x, float y);
    double scaleX(const _wmfDC* dc) const;
    double scaleY(const _wmfDC* dc) const;
    QPainter& painterFor(const _wmfDC* dc, bool pen, bool brush);
    QPainter& painter() { return painter_; }

    // Counts the pixels a fill covers inside the picture (or a pen at
    // least two pixels wide, along `line`) against the budget of filling;
    // false, and nothing may be drawn, once it is spent.
    bool afford(const QRectF& area);
    bool affordStroke(const QPolygonF& line);
    bool spent() const { return spent_; }

private:
    WmfAxis axisX(const _wmfDC* dc) const;
    WmfAxis axisY(const _wmfDC* dc) const;

    Bitmap& target_;
    QImage image_;
    QPainter painter_;
    WmfFrame frame_;
    bool spent_ = false;
};

// The pictures our bitmap reader made for the player and it has not freed yet.
// A damaged file can hand a callback a bitmap pointer that our reader never
// made (a brush record whose style was changed to a pattern, say): only a
// pointer found here is ever used or freed.
void addLivePicture(const QImage* picture);
bool removeLivePicture(const QImage* picture);
const QImage* livePicture(const void* data);

} // namespace trazolo::picture

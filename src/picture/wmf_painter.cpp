/*
 * Places the player's device coordinates on the picture, turns its pens and brushes into QPainter
 * state, and meters the pixels filled. With a placeable header, each axis is worked out from the
 * current window and the bounding box; otherwise the ink box is stretched over the picture.
 * Drawing code gets its painter from painterFor and asks afford or affordStroke before painting,
 * and a refusal lasts for the rest of the canvas's life. A per-thread set of live pictures decides
 * which bitmap pointers may be used.
 */
#include "wmf_painter.h"

#include "bitmap_image.h"
#include "decode_work.h"
#include "picture_bytes.h"

#include <libwmf/defs.h>
#include <libwmf/ipa.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace trazolo::picture {

namespace {

// NaN would pass through std::clamp unchanged, so non-finite values, infinities included, become 0
// first.
double clampCoordinate(double v)
{
    if (!std::isfinite(v))
        return 0;
    return std::clamp(v, -kCoordinateLimit, kCoordinateLimit);
}

QColor colorOf(const wmfRGB& c)
{
    return QColor(c.r, c.g, c.b);
}

// Qt fills about a gigapixel a second: a file may fill its picture over and
// over, up to a second of work (1000 rectangles over an 8192 x 8192 frame
// took 35 s). The shared test data fills at most a few times its pictures.
constexpr double kMaxFilledPixels = 16.0 * static_cast<double>(kMaxPixels);

// Only the magnitude counts here; placed() handles a reversed axis through the sign of the extent.
// A zero size gives 1 rather than a division by zero.
double unitsPerDevice(double pixelSize)
{
    return pixelSize == 0 ? 1.0 : 1.0 / std::fabs(pixelSize);
}

} // namespace

// Members are built in the order of their declaration: image_ must stay before painter_, which
// starts painting on it at once. The target must outlive the canvas, whose image is a view of its
// pixels.
WmfCanvas::WmfCanvas(Bitmap& target, const WmfFrame& frame)
    : target_(target), image_(paintableViewOf(target)), painter_(&image_), frame_(frame)
{
}

namespace {

// Along one axis: where a device coordinate lands on the picture, and pixels
// per device unit. The player's device units count from the window's origin
// edge. A window lying inside the placeable box is in the box's units: it is
// placed where it lies in the box, margins kept. Any other window is
// stretched over the whole frame, as the metafile's own mapping asks.
double pixelsPerDevice(const WmfAxis& a)
{
    const double units = unitsPerDevice(a.pixelSize);
    // A negative extent runs back from the origin: origin 1000 with extent -1000 covers 0 to 1000.
    const double low = std::min(a.origin, a.origin + a.extent),
                 high = std::max(a.origin, a.origin + a.extent);
    // With a box of 0 to 1000 on 500 pixels and a pixel size of 1, a window 2000 long gets 0.25
    // pixels per unit, and one inside the box 0.5.
    if (a.extent != 0 && (low < a.boxMin || high > a.boxMax))
        return units * a.framePixels / std::fabs(a.extent);
    return units * a.framePixels / std::max(1.0, a.boxMax - a.boxMin);
}

double placed(const WmfAxis& a, double device)
{
    const double low = std::min(a.origin, a.origin + a.extent),
                 high = std::max(a.origin, a.origin + a.extent);
    // Must stay the exact opposite of the test in pixelsPerDevice, or margin and scale would
    // follow different rules.
    const bool inBox = a.extent == 0 || (low >= a.boxMin && high <= a.boxMax);
    // With a box of 0 to 1000 on 500 pixels, origin 100 and extent 800 leave a margin of 50. So do
    // origin 900 and extent -800, measured from the box's other edge.
    const double margin = !inBox ? 0
                          : a.extent >= 0
                              ? (a.origin - a.boxMin) * a.framePixels / std::max(1.0, a.boxMax - a.boxMin)
                              : (a.boxMax - a.origin) * a.framePixels / std::max(1.0, a.boxMax - a.boxMin);
    return clampCoordinate(margin + device * pixelsPerDevice(a));
}

} // namespace

// The box edges are sorted, so a header that gives them in reverse still yields boxMin <= boxMax.
WmfAxis WmfCanvas::axisX(const _wmfDC* dc) const
{
    return {static_cast<double>(dc->Window.Ox),
            static_cast<double>(dc->Window.width),
            dc->pixel_width,
            std::min(frame_.boxLeft, frame_.boxRight),
            std::max(frame_.boxLeft, frame_.boxRight),
            static_cast<double>(target_.width())};
}

WmfAxis WmfCanvas::axisY(const _wmfDC* dc) const
{
    return {static_cast<double>(dc->Window.Oy),
            static_cast<double>(dc->Window.height),
            dc->pixel_height,
            std::min(frame_.boxTop, frame_.boxBottom),
            std::max(frame_.boxTop, frame_.boxBottom),
            static_cast<double>(target_.height())};
}

// Without a placeable header the dc is not read, and inkFrame has already refused an ink width
// that is not above zero.
double WmfCanvas::scaleX(const _wmfDC* dc) const
{
    if (!frame_.placeable)
        return target_.width() / frame_.inkWidth;
    return pixelsPerDevice(axisX(dc));
}

double WmfCanvas::scaleY(const _wmfDC* dc) const
{
    if (!frame_.placeable)
        return target_.height() / frame_.inkHeight;
    return pixelsPerDevice(axisY(dc));
}

// Both routes clamp their result. With ink starting at 100 and 200 wide on a 400 pixel picture, x
// = 150 lands on 100.
QPointF WmfCanvas::map(const _wmfDC* dc, float x, float y)
{
    if (!frame_.placeable)
        return QPointF(clampCoordinate((x - frame_.inkLeft) * scaleX(dc)),
                       clampCoordinate((y - frame_.inkTop) * scaleY(dc)));
    return QPointF(placed(axisX(dc), x), placed(axisY(dc), y));
}

// Returns the one shared painter with pen, brush and background set afresh, so nothing carries
// over from the previous record; the clip set by regionClip stays. The next call changes the same
// painter.
QPainter& WmfCanvas::painterFor(const _wmfDC* dc, bool pen, bool brush)
{
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(Qt::NoBrush);
    if (pen && dc->pen && (dc->pen->lopnStyle & PS_STYLE_MASK) != PS_NULL) {
        static constexpr Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                                  Qt::DashDotDotLine};
        const unsigned style = dc->pen->lopnStyle & PS_STYLE_MASK;
        QPen p(colorOf(dc->pen->lopnColor));
        // The table follows the PS_ numbers 0 to 4; a higher style is drawn solid.
        p.setStyle(style < 5 ? styles[style] : Qt::SolidLine);
        // Pens thinner than a pixel still show, as on a screen.
        const double width = clampCoordinate(dc->pen->width * scaleX(dc));
        // Qt draws width 0 as a one-pixel line, and affordStroke counts such a pen as free.
        p.setWidthF(width < 1.5 ? 0 : width);
        p.setCapStyle(Qt::FlatCap);
        painter_.setPen(p);
    }
    if (brush && dc->brush && dc->brush->lbStyle != BS_NULL) {
        const QColor c = colorOf(dc->brush->lbColor);
        // The hatch table follows the HS_ numbers 0 to 5; the bound check below turns any other
        // value into a solid fill.
        if (dc->brush->lbStyle == BS_HATCHED) {
            static constexpr Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                         Qt::FDiagPattern, Qt::BDiagPattern,
                                                         Qt::CrossPattern, Qt::DiagCrossPattern};
            painter_.setBrush(
                QBrush(c, dc->brush->lbHatch < 6 ? hatches[dc->brush->lbHatch] : Qt::SolidPattern));
        } else if (const QImage* pattern = livePicture(dc->brush->bmp.data);
                   pattern &&
                   (dc->brush->lbStyle == BS_DIBPATTERN || dc->brush->lbStyle == BS_DIBPATTERNPT)) {
            painter_.setBrush(QBrush(*pattern));
        } else {
            // Also reached by a pattern brush whose bitmap is not registered: it falls back to its
            // plain colour.
            painter_.setBrush(c);
        }
    }
    // In opaque mode Qt paints the background colour behind text and in the gaps of dashes and
    // hatches.
    painter_.setBackgroundMode(dc->bgmode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_.setBackground(colorOf(dc->bgcolor));
    return painter_;
}

bool WmfCanvas::afford(const QRectF& area)
{
    // Parts outside the picture cost nothing.
    const QRectF inside = area.normalized() & QRectF(0, 0, target_.width(), target_.height());
    if (!inside.isEmpty())
        decodeWork().filledPixels += std::llround(inside.width() * inside.height());
    // The fill that crosses the limit is itself refused. The flag stays set, and decodeWmfFile's
    // status callback reads it to end the play.
    spent_ = spent_ || static_cast<double>(decodeWork().filledPixels) > kMaxFilledPixels;
    return !spent_;
}

// Reads the painter's current pen, so painterFor must have run for this line first.
bool WmfCanvas::affordStroke(const QPolygonF& line)
{
    const double width = painter_.pen().style() == Qt::NoPen ? 0 : painter_.pen().widthF();
    if (width < 2)
        return !spent_;
    double length = 0;
    // An empty line or a single point has length 0 and adds no charge.
    for (qsizetype i = 1; i < line.size(); ++i)
        length += QLineF(line[i - 1], line[i]).length();
    return afford(QRectF(0, 0, std::min(length, 4.0 * kCoordinateLimit), width));
}

namespace {
// One set per thread: a picture is known only on the thread that registered it, so reading,
// drawing and freeing must share one.
thread_local std::unordered_set<const void*> livePictures;
} // namespace

void addLivePicture(const QImage* picture)
{
    livePictures.insert(picture);
}

// True exactly when the picture was registered, which tells bmpFree that it may delete it.
bool removeLivePicture(const QImage* picture)
{
    return livePictures.erase(picture) > 0;
}

// Compares the address alone; the pointer is cast only once it has been found in the set.
const QImage* livePicture(const void* data)
{
    return data && livePictures.count(data) ? static_cast<const QImage*>(data) : nullptr;
}

} // namespace trazolo::picture

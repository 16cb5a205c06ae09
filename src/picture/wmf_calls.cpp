/*
 * Turns the WMF player's drawing calls into QPainter calls on the canvas kept in the API's device
 * data. setWmfCallbacks fills the player's function table, after which the player drives
 * everything. A shape callback maps its logical coordinates through the canvas, obtains a painter
 * set up from the call's device context, and asks the canvas whether it can afford the shape
 * before drawing. A refused shape is skipped and the player carries on. Each drawing body runs
 * inside guarded, so an exception ends that one call and never crosses the C player.
 */
#include "wmf_calls.h"

#include "dib.h"

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>

#include <QPainterPath>

#include <cmath>
#include <stdexcept>
#include <cstring>
#include <numbers>

namespace trazolo::picture {

namespace {

void noop(wmfAPI*)
{
}

// The two corners may map in either order, for instance when an axis is flipped, so the box is
// normalized to a positive width and height.
QRectF boxOf(WmfCanvas& c, const wmfDC* dc, wmfD_Coord tl, wmfD_Coord br)
{
    return QRectF(c.map(dc, tl.x, tl.y), c.map(dc, br.x, br.y)).normalized();
}

// Arc end points come relative to the ellipse's centre; Qt counts angles in
// sixteenths of a degree, anticlockwise, with y pointing down.
int angleOf(wmfD_Coord p, double sx, double sy)
{
    // Scaling comes before the angle because unequal scales turn the direction: (10, 10) at scales
    // 2 and 1 gives atan2(-10, 20), about -26.6 degrees, hence -425. Negating y makes angles run
    // anticlockwise.
    return static_cast<int>(std::lround(std::atan2(-p.y * sy, p.x * sx) * 180.0 / std::numbers::pi * 16.0));
}

// `kind` is 0 for an arc, 1 for a pie, 2 for a chord; any other value draws the whole ellipse and
// ignores the angles. Only an arc is unfilled.
void drawArcLike(wmfAPI* api, wmfDrawArc_t* a, int kind)
{
    guarded([&] {
        WmfCanvas& c = canvasOf(api);
        const QRectF box = boxOf(c, a->dc, a->TL, a->BR);
        const double sx = c.scaleX(a->dc), sy = c.scaleY(a->dc);
        const int start = angleOf(a->start, sx, sy);
        int span = angleOf(a->end, sx, sy) - start;
        // Qt draws clockwise for a negative span, so one turn is added: from 1440 (90 degrees) to
        // 0 gives -1440, then 4320, or 270 degrees anticlockwise. Equal end points give a full
        // turn.
        if (span <= 0)
            span += 360 * 16;
        QPainter& p = c.painterFor(a->dc, true, kind != 0);
        const double pen = p.pen().style() == Qt::NoPen ? 0 : p.pen().widthF();
        // An unfilled arc with a pen under 2 wide is charged an empty area; anything else is
        // charged its box grown by the pen width on each side.
        if (!c.afford(kind != 0 || pen >= 2 ? box.adjusted(-pen, -pen, pen, pen) : QRectF()))
            return;
        if (kind == 0)
            p.drawArc(box, start, span);
        else if (kind == 1)
            p.drawPie(box, start, span);
        else if (kind == 2)
            p.drawChord(box, start, span);
        else
            p.drawEllipse(box);
    });
}

void drawArc(wmfAPI* api, wmfDrawArc_t* a)
{
    drawArcLike(api, a, 0);
}
void drawPie(wmfAPI* api, wmfDrawArc_t* a)
{
    drawArcLike(api, a, 1);
}
void drawChord(wmfAPI* api, wmfDrawArc_t* a)
{
    drawArcLike(api, a, 2);
}
void drawEllipse(wmfAPI* api, wmfDrawArc_t* a)
{
    drawArcLike(api, a, 3);
}

void drawPixel(wmfAPI* api, wmfDrawPixel_t* d)
{
    guarded([&] {
        WmfCanvas& c = canvasOf(api);
        const QPointF at = c.map(d->dc, d->pt.x, d->pt.y);
        // The square is one unit wide after mapping, whatever the drawing's scale, and its colour
        // comes from the call itself.
        c.painter().fillRect(QRectF(at, QSizeF(1, 1)), QColor(d->color.r, d->color.g, d->color.b));
    });
}

void drawLine(wmfAPI* api, wmfDrawLine_t* l)
{
    guarded([&] {
        WmfCanvas& c = canvasOf(api);
        const QLineF line(c.map(l->dc, l->from.x, l->from.y), c.map(l->dc, l->to.x, l->to.y));
        QPainter& p = c.painterFor(l->dc, true, false);
        if (c.affordStroke(QPolygonF{line.p1(), line.p2()}))
            p.drawLine(line);
    });
}

QPolygonF polygonOf(WmfCanvas& c, const wmfDC* dc, const wmfD_Coord* pts, unsigned count)
{
    QPolygonF poly;
    poly.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        poly << c.map(dc, pts[i].x, pts[i].y);
    return poly;
}

void polyLine(wmfAPI* api, wmfPolyLine_t* l)
{
    guarded([&] {
        WmfCanvas& c = canvasOf(api);
        const QPolygonF line = polygonOf(c, l->dc, l->pt, l->count);
        QPainter& p = c.painterFor(l->dc, true, false);
        if (c.affordStroke(line))
            p.drawPolyline(line);
    });
}

void drawPolygon(wmfAPI* api, wmfPolyLine_t* l)
{
    guarded([&] {
        WmfCanvas& c = canvasOf(api);
        const Qt::FillRule rule = l->dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
        const QPolygonF polygon = polygonOf(c, l->dc, l->pt, l->count);
        QPainter& p = c.painterFor(l->dc, true, true);
        if (c.afford(polygon.boundingRect()) && c.affordStroke(polygon))
            p.drawPolygon(polygon, rule);
    });
}

void drawPolyPolygon(wmfAPI* api, wmfPolyPoly_t* pp)
{
    guarded([&] {
        WmfCanvas& c = canvasOf(api);
        QPainterPath path;
        // All rings go into one path so that the fill rule applies across them: under odd-even, a
        // ring inside another cuts a hole.
        path.setFillRule(pp->dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
        for (unsigned i = 0; i < pp->npoly; ++i)
            if (pp->pt[i] && pp->count[i] > 0)
                path.addPolygon(polygonOf(c, pp->dc, pp->pt[i], pp->count[i]));
        QPainter& p = c.painterFor(pp->dc, true, true);
        if (c.afford(path.boundingRect()))
            p.drawPath(path);
    });
}

void drawRectangle(wmfAPI* api, wmfDrawRectangle_t* r)
{
    guarded([&] {
        WmfCanvas& c = canvasOf(api);
        QPainter& p = c.painterFor(r->dc, true, true);
        const QRectF box = boxOf(c, r->dc, r->TL, r->BR);
        if (!c.afford(box))
            return;
        // The call gives the full width and height of the corner ellipse, while Qt takes radii: a
        // width of 20 at scale 1.5 becomes 15.
        if (r->width > 0 && r->height > 0)
            p.drawRoundedRect(box, r->width * c.scaleX(r->dc) / 2, r->height * c.scaleY(r->dc) / 2);
        else
            p.drawRect(box);
    });
}

// Pattern blits: the raster operations a drawing uses to paint areas.
void ropDraw(wmfAPI* api, wmfROP_Draw_t* r)
{
    guarded([&] {
        WmfCanvas& c = canvasOf(api);
        const QRectF box = boxOf(c, r->dc, r->TL, r->BR);
        QPainter& p = c.painterFor(r->dc, false, true);
        if (!c.afford(box))
            return;
        if (r->ROP == 0x00FF0062)
            p.fillRect(box, Qt::white);
        else if (r->ROP == 0x00000042)
            p.fillRect(box, Qt::black);
        else if (r->ROP == 0x00550009) {
            // This mode inverts the pixels already there, whatever the fill colour. The painter
            // belongs to the canvas, so the mode is put back before returning.
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            p.fillRect(box, Qt::white);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        } else if (r->ROP != 0x00AA0029) {
            p.fillRect(box, p.brush());
        }
    });
}

} // namespace

void setWmfCallbacks(wmfFunctionReference& calls)
{
    // Clearing must come first, since it would wipe entries already set; a call that nobody fills
    // in stays null.
    std::memset(&calls, 0, sizeof calls);
    calls.device_open = noop;
    calls.device_close = noop;
    calls.device_begin = noop;
    calls.device_end = noop;
    calls.draw_pixel = drawPixel;
    calls.draw_pie = drawPie;
    calls.draw_chord = drawChord;
    calls.draw_arc = drawArc;
    calls.draw_ellipse = drawEllipse;
    calls.draw_line = drawLine;
    calls.poly_line = polyLine;
    calls.draw_polygon = drawPolygon;
    calls.draw_polypolygon = drawPolyPolygon;
    calls.draw_rectangle = drawRectangle;
    calls.rop_draw = ropDraw;
    setWmfBitmapAndTextCallbacks(calls);
}

} // namespace trazolo::picture

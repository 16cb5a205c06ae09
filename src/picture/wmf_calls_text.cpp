/*
 * Implements the libwmflite callbacks for embedded bitmaps, text and regions, and enters them in
 * the player's table. A bitmap goes from bmpRead, which decodes and registers it, through bmpDraw,
 * which paints it only while it is registered, to bmpFree, which deregisters and deletes it. Text
 * and regions take their coordinates and painter from the WmfCanvas of the api. Text starts from
 * wmfBaseFont, which the reader's stringWidth also measures with, so the player's width estimate
 * and the drawn text share a font family.
 */
#include "wmf_calls.h"

#include "bitmap_image.h"
#include "decode_work.h"
#include "dib.h"

#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace trazolo::picture {

namespace {

// A DIB inside a record, decoded by our own reader (same checks as bitmap
// files). The player keeps the QImage, which owns the decoded bitmap, until
// it calls bmpFree.
void bmpRead(wmfAPI*, wmfBMP_Read_t* r)
{
    // Cleared first, so each early return below leaves a null, which bmpDraw skips and bmpFree
    // does not delete.
    r->bmp.data = nullptr;
    guarded([&] {
        if (!r->buffer || r->length <= 0)
            return;
        const Bytes dib(r->buffer, static_cast<std::size_t>(r->length));
        const DibHeader h = parseDibHeader(dib, false);
        // The pictures a metafile embeds count against the budget of one
        // picture, so that many embedded bitmaps cannot exhaust memory.
        std::int64_t& embedded = decodeWork().imagePixels;
        if (h.width > 0xFFFF || h.height > 0xFFFF || embedded + h.width * h.height > kMaxPixels)
            return;
        // Charged before decoding and not given back by bmpFree: the budget counts the bitmaps
        // read since decodeWmfFile reset it, not those alive together.
        embedded += h.width * h.height;
        const std::vector<Colour> palette =
            readPalette(dib, h.paletteOffset, h.paletteCount, h.paletteEntrySize);
        // The pixels follow the palette: offset 40 with 256 entries of 4 bytes gives 1064. The min
        // below keeps subspan in range when the data ends earlier.
        const std::size_t pixelsAt = h.paletteOffset + h.paletteCount * h.paletteEntrySize;
        auto* image = new QImage(viewOwning(std::make_unique<Bitmap>(
            decodeDibPixels(h, palette, dib.subspan(std::min(pixelsAt, dib.size()))))));
        r->bmp.width = static_cast<U16>(image->width());
        r->bmp.height = static_cast<U16>(image->height());
        // Without this entry bmpDraw would skip the picture and bmpFree would not delete it.
        addLivePicture(image);
        r->bmp.data = image;
    });
}

// Deregistering succeeds once per picture, so a null, an unknown pointer or a second free deletes
// nothing.
void bmpFree(wmfAPI*, wmfBMP* bmp)
{
    const auto* image = static_cast<const QImage*>(bmp->data);
    if (removeLivePicture(image))
        delete image;
    bmp->data = nullptr;
}

// Paints the cropped part of a registered picture. With an image 100 rows high, a crop at y 10 of
// height 20 reads rows 70 to 89.
void bmpDraw(wmfAPI* api, wmfBMP_Draw_t* d)
{
    guarded([&] {
        const QImage* image = livePicture(d->bmp.data);
        if (!image)
            return;
        WmfCanvas& c = canvasOf(api);
        const QPointF tl = c.map(d->dc, d->pt.x, d->pt.y);
        const QPointF br = c.map(d->dc, static_cast<float>(d->pt.x + d->crop.w * d->pixel_width),
                                 static_cast<float>(d->pt.y + d->crop.h * d->pixel_height));
        // Rows of a DIB count from the bottom; the crop's y counts from the top.
        const QRect source(d->crop.x, image->height() - d->crop.y - d->crop.h, d->crop.w, d->crop.h);
        // The charge is for the area covered on the picture, not for the size of the source crop.
        if (!c.afford(QRectF(tl, br)))
            return;
        c.painter().drawImage(QRectF(tl, br).normalized(), *image, source);
    });
}

QFont fontOf(const wmfFont* f, double pixelHeight)
{
    QFont font = wmfBaseFont(f);
    // Qt needs a pixel size above zero: a height of 0.3 rounds to 0 and is raised to 1.
    font.setPixelSize(static_cast<int>(std::clamp(std::lround(pixelHeight), 1L, 4000L)));
    if (f) {
        // A weight of 0 means "no preference" in Windows and becomes the normal 400.
        font.setWeight(
            static_cast<QFont::Weight>(f->lfWeight == 0 ? 400 : std::clamp<int>(f->lfWeight, 100, 900)));
        font.setItalic(f->lfItalic != 0);
        font.setUnderline(f->lfUnderline != 0);
        font.setStrikeOut(f->lfStrikeOut != 0);
    }
    return font;
}

// The player hands the text's baseline origin, already moved left for centred
// or right-aligned text by its own width estimate (its bounding box); the
// drawn font's real width can differ, so unrotated text is aligned again
// from that box.
double alignedX(const wmfDrawText_t* t, WmfCanvas& c, double x, double width)
{
    // TA_CENTER (6) contains the bit of TA_RIGHT (2), so it serves as the mask for all three
    // horizontal alignments.
    const unsigned horizontal = t->dc->textalign & TA_CENTER;
    if ((t->dc->font && t->dc->font->lfEscapement != 0) || horizontal == TA_LEFT)
        return x;
    const double left = c.map(t->dc, t->bbox.TL.x, t->bbox.TL.y).x();
    const double right = c.map(t->dc, t->bbox.BR.x, t->bbox.BR.y).x();
    // With a box from 100 to 180 and a real width of 60, centred text starts at 110 and
    // right-aligned text at 120.
    return horizontal == TA_CENTER ? (left + right - width) / 2 : right - width;
}

void drawText(wmfAPI* api, wmfDrawText_t* t)
{
    guarded([&] {
        if (!t->str)
            return;
        WmfCanvas& c = canvasOf(api);
        QPainter& p = c.painterFor(t->dc, false, false);
        const QString text = QString::fromLatin1(t->str);
        QPointF at = c.map(t->dc, t->pt.x, t->pt.y);
        // Font, pen and the turn below are undone by restore(); otherwise later records would be
        // drawn shifted and rotated.
        p.save();
        p.setFont(fontOf(t->dc->font, t->font_height * c.scaleY(t->dc)));
        // Measured after setFont, with the very font that draws.
        at.setX(alignedX(t, c, at.x(), QFontMetricsF(p.font()).horizontalAdvance(text)));
        p.setPen(QColor(t->dc->textcolor.r, t->dc->textcolor.g, t->dc->textcolor.b));
        // Moving the origin to the baseline point before rotating makes the text turn about that
        // point.
        p.translate(at);
        if (t->dc->font)
            p.rotate(-t->dc->font->lfEscapement / 10.0);
        p.drawText(QPointF(0, 0), text);
        p.restore();
    });
}

// Unites the rectangles in picture pixels, rounded outwards: one from 10.2 to 10.6 still covers
// pixel 10. A count of 0 gives an empty region.
QRegion regionOf(WmfCanvas& c, const wmfPolyRectangle_t* r)
{
    QRegion region;
    for (unsigned i = 0; i < r->count; ++i)
        region += QRectF(c.map(r->dc, r->TL[i].x, r->TL[i].y), c.map(r->dc, r->BR[i].x, r->BR[i].y))
                      .normalized()
                      .toAlignedRect();
    return region;
}

void regionPaint(wmfAPI* api, wmfPolyRectangle_t* r)
{
    guarded([&] {
        WmfCanvas& c = canvasOf(api);
        QPainter& p = c.painterFor(r->dc, false, true);
        // A QRegion yields rectangles that do not overlap, so shared areas are painted and charged
        // once.
        for (const QRect& rect : regionOf(c, r))
            if (c.afford(rect))
                p.fillRect(rect, p.brush());
    });
}

void regionClip(wmfAPI* api, wmfPolyRectangle_t* r)
{
    guarded([&] {
        WmfCanvas& c = canvasOf(api);
        // No rectangles means no clipping; setting an empty region instead would hide all later
        // drawing.
        if (r->count == 0)
            c.painter().setClipping(false);
        else
            c.painter().setClipRegion(regionOf(c, r));
    });
}

void regionFrame(wmfAPI*, wmfPolyRectangle_t*)
{
}
void flood(wmfAPI*, wmfFlood_t*)
{
}
void userData(wmfAPI*, wmfUserData_t*)
{
}

} // namespace

// Chooses one of three generic families from the pitch and family bits; the face name is not
// consulted, and a null font gives Sans Serif.
QFont wmfBaseFont(const wmfFont* font)
{
    QFont f;
    const unsigned pitchAndFamily = font ? font->lfPitchAndFamily : 0;
    const unsigned family = pitchAndFamily & 0xF0;
    // Fixed pitch is tested before the serif family, so 0x11 gives Monospace while 0x12 gives
    // Serif.
    if (family == 0x30 || (pitchAndFamily & 3) == 1) {
        f.setFamily("Monospace");
        f.setStyleHint(QFont::Monospace);
    } else if (family == 0x10) {
        f.setFamily("Serif");
        f.setStyleHint(QFont::Serif);
    } else {
        f.setFamily("Sans Serif");
        f.setStyleHint(QFont::SansSerif);
    }
    return f;
}

// The table is raw memory from wmf_malloc (see installDevice), so calls that paint nothing still
// need a function here.
void setWmfBitmapAndTextCallbacks(wmfFunctionReference& calls)
{
    calls.bmp_read = bmpRead;
    calls.bmp_free = bmpFree;
    calls.bmp_draw = bmpDraw;
    calls.draw_text = drawText;
    calls.region_paint = regionPaint;
    calls.region_clip = regionClip;
    calls.region_frame = regionFrame;
    calls.flood_interior = flood;
    calls.flood_exterior = flood;
    calls.udata_init = userData;
    calls.udata_copy = userData;
    calls.udata_set = userData;
    calls.udata_free = userData;
}

} // namespace trazolo::picture

#pragma once

#include "bitmap.h"

#include <vector>

namespace trazolo {

enum TPenMode { pmCopy, pmWhite, pmNotXor };
enum TBrushStyle { bsSolid, bsClear };
enum TCopyMode { cmSrcCopy, cmWhiteness };

// Rectangles include Left and Top and exclude Right and Bottom.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// Told the part of the bitmap an operation may change, clipped to the bitmap,
// before a single pixel of it changes; the undo history keeps the old pixels.
class PaintWatcher {
public:
    virtual void BeforePaint(const TRect& area) = 0;

protected:
    ~PaintWatcher() = default;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenMode Mode = pmCopy;
};

class TBrush {
public:
    TColor Color() const { return color_; }
    // Setting a colour also makes a clear brush solid again; the fill relies on it.
    void setColor(TColor c)
    {
        color_ = c;
        style_ = bsSolid;
    }
    TBrushStyle Style() const { return style_; }
    void setStyle(TBrushStyle s) { style_ = s; }

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

// Drawing on a Bitmap with the pixel rules of the old Windows GDI: a one-pixel
// line leaves out its end point, boxes exclude their right and bottom edges,
// and everything outside the bitmap is clipped without error. Every operation
// that paints sets the bitmap's Modified mark, even when all of it is clipped.
class TCanvas {
public:
    explicit TCanvas(Bitmap& bitmap) : bitmap_(&bitmap) {}

    TPen Pen;
    TBrush Brush;
    TCopyMode CopyMode = cmSrcCopy;

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Rectangle(int x1, int y1, int x2, int y2);
    // Surface fill: paints with the brush every pixel of colour `color` joined
    // to (x, y) through edge neighbours. Outside the bitmap it paints nothing.
    void FloodFill(int x, int y, TColor color);
    TColor Pixel(int x, int y) const { return bitmap_->pixel(x, y); }
    // Copies `source` of `from` onto `dest` of this canvas, stretched to dest's
    // size, combined by CopyMode. `from` may be this canvas's own bitmap.
    void CopyRect(TRect dest, const Bitmap& from, TRect source);
    // Draws `graphic` at its own size with its top left at (x, y).
    void Draw(int x, int y, const Bitmap& graphic);

    // Watchers are told of every painting operation until unwatched.
    void watch(PaintWatcher* watcher) { watchers_.push_back(watcher); }
    void unwatch(PaintWatcher* watcher) { std::erase(watchers_, watcher); }

    Bitmap& bitmap() { return *bitmap_; }
    const Bitmap& bitmap() const { return *bitmap_; }
    int PenX() const { return penX_; }
    int PenY() const { return penY_; }

private:
    // Tells the watchers about the part of `area` inside the bitmap, if any.
    void aboutToPaint(TRect area) const;

    Bitmap* bitmap_;
    std::vector<PaintWatcher*> watchers_;
    int penX_ = 0;
    int penY_ = 0;
};

} // namespace trazolo

#pragma once

#include "bitmap.h"

#include <vector>

namespace trazolo {

enum class PenMode { Copy, White, NotXor };
enum class BrushStyle { Solid, Clear };
enum class CopyMode { SourceCopy, Whiteness };

// Told the part of the bitmap an operation may change, clipped to the bitmap,
// before a single pixel of it changes; the undo history keeps the old pixels.
class PaintWatcher {
public:
    virtual void beforePaint(const PixelBox& area) = 0;

protected:
    ~PaintWatcher() = default;
};

struct Pen {
    Colour colour = kBlack;
    int width = 1;
    PenMode mode = PenMode::Copy;
};

class Brush {
public:
    Colour colour() const { return color_; }
    // Setting a colour also makes a clear brush solid again; the fill relies on it.
    void setColour(Colour c)
    {
        color_ = c;
        style_ = BrushStyle::Solid;
    }
    BrushStyle style() const { return style_; }
    void setStyle(BrushStyle s) { style_ = s; }

private:
    Colour color_ = kWhite;
    BrushStyle style_ = BrushStyle::Solid;
};

// Drawing on a Bitmap with the pixel rules of the old Windows GDI: a one-pixel
// line leaves out its end point, boxes exclude their right and bottom edges,
// and everything outside the bitmap is clipped without error. Every operation
// that paints sets the bitmap's Modified mark, even when all of it is clipped.
class Canvas {
public:
    explicit Canvas(Bitmap& bitmap) : bitmap_(&bitmap) {}

    Pen pen;
    Brush brush;
    CopyMode copyMode = CopyMode::SourceCopy;

    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void ellipse(int x1, int y1, int x2, int y2);
    void rectangle(int x1, int y1, int x2, int y2);
    // Surface fill: paints with the brush every pixel of colour `color` joined
    // to (x, y) through edge neighbours. Outside the bitmap it paints nothing.
    void floodFill(int x, int y, Colour color);
    Colour pixel(int x, int y) const { return bitmap_->pixel(x, y); }
    // Copies `source` of `from` onto `dest` of this canvas, stretched to dest's
    // size, combined by copyMode. `from` may be this canvas's own bitmap.
    void copyRect(PixelBox dest, const Bitmap& from, PixelBox source);
    // Draws `graphic` at its own size with its top left at (x, y).
    void draw(int x, int y, const Bitmap& graphic);

    // Watchers are told of every painting operation until unwatched.
    void watch(PaintWatcher* watcher) { watchers_.push_back(watcher); }
    void unwatch(PaintWatcher* watcher) { std::erase(watchers_, watcher); }

    Bitmap& bitmap() { return *bitmap_; }
    const Bitmap& bitmap() const { return *bitmap_; }
    int penX() const { return penX_; }
    int penY() const { return penY_; }

private:
    // Tells the watchers about the part of `area` inside the bitmap, if any.
    void aboutToPaint(PixelBox area) const;

    Bitmap* bitmap_;
    std::vector<PaintWatcher*> watchers_;
    int penX_ = 0;
    int penY_ = 0;
};

} // namespace trazolo

#include "canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace trazolo {

namespace {

// Puts one colour through a pen mode onto the pixels of a bitmap, clipped.
class Plotter {
public:
    Plotter(Bitmap& bitmap, PenMode mode, Colour color)
        : bitmap_(bitmap), mode_(mode), word_(Bitmap::stored(mode == PenMode::White ? kWhite : color))
    {
    }

    void put(int x, int y) const
    {
        if (bitmap_.contains(x, y))
            apply(bitmap_.row(y)[x]);
    }

    // Pixels x0..x1 of row y, both included.
    void span(int x0, int x1, int y) const
    {
        if (y < 0 || y >= bitmap_.height())
            return;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, bitmap_.width() - 1);
        if (x0 > x1)
            return;
        std::uint32_t* line = bitmap_.row(y);
        // Every mode but NotXor writes the same word: a plain fill, for the
        // shapes' insides and the new picture's white, thousands a row.
        if (mode_ != PenMode::NotXor) {
            std::fill(line + x0, line + x1 + 1, word_);
            return;
        }
        for (int x = x0; x <= x1; ++x)
            apply(line[x]);
    }

private:
    void apply(std::uint32_t& pixel) const
    {
        // NOT (pen XOR pixel) on the 24 colour bits; the stored 0xFF byte stays.
        if (mode_ == PenMode::NotXor)
            pixel = Bitmap::stored(~(word_ ^ pixel));
        else
            pixel = word_;
    }

    Bitmap& bitmap_;
    PenMode mode_;
    std::uint32_t word_;
};

// Calls visit(x, y) for each pixel of the Bresenham path from (x0, y0) to
// (x1, y1); the end point is visited only when withEnd is set.
template <typename Visit>
void walkLine(int x0, int y0, int x1, int y1, bool withEnd, Visit visit)
{
    const long long dx = std::llabs(static_cast<long long>(x1) - x0);
    const long long dy = -std::llabs(static_cast<long long>(y1) - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    long long err = dx + dy;
    int x = x0;
    int y = y0;
    for (;;) {
        if (x == x1 && y == y1) {
            if (withEnd)
                visit(x, y);
            return;
        }
        visit(x, y);
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The round pen tip of a given width: for each of its rows, the first and last
// column offset relative to the path pixel. Odd widths centre on the pixel;
// even widths reach one pixel further up and left than down and right.
struct PenTip {
    int width;
    std::vector<int> first;
    std::vector<int> last;
};

PenTip makeTip(int width)
{
    PenTip tip{width, {}, {}};
    const double r = width / 2.0;
    for (int row = 0; row < width; ++row) {
        const double cy = row + 0.5 - r;
        const double half = std::sqrt(std::max(0.0, r * r - cy * cy));
        // Columns whose centres lie within the circle.
        const int c0 = static_cast<int>(std::ceil(r - half - 0.5));
        tip.first.push_back(c0 - width / 2);
        tip.last.push_back(width - 1 - c0 - width / 2);
    }
    return tip;
}

// One flag per pixel of a clipped area, so that a pixel covered by several
// stamps of a wide stroke is combined with the pen exactly once.
class PixelMask {
public:
    PixelMask(int left, int top, int right, int bottom)
        : left_(left), top_(top), width_(std::max(0, right - left)), height_(std::max(0, bottom - top))
    {
        if (width_ > 0 && height_ > 0)
            flags_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    }

    bool empty() const { return flags_.empty(); }

    void markSpan(int x0, int x1, int y)
    {
        y -= top_;
        if (y < 0 || y >= height_)
            return;
        x0 = std::max(x0 - left_, 0);
        x1 = std::min(x1 - left_, width_ - 1);
        if (x0 > x1)
            return;
        std::uint8_t* line = flags_.data() + static_cast<std::ptrdiff_t>(y) * width_;
        std::fill(line + x0, line + x1 + 1, std::uint8_t{1});
    }

    void paint(const Plotter& plot) const
    {
        for (int y = 0; y < height_; ++y) {
            const std::uint8_t* line = flags_.data() + static_cast<std::ptrdiff_t>(y) * width_;
            for (int x = 0; x < width_; ++x)
                if (line[x])
                    plot.put(left_ + x, top_ + y);
        }
    }

private:
    int left_;
    int top_;
    int width_;
    int height_;
    std::vector<std::uint8_t> flags_;
};

void wideLine(Bitmap& bitmap, const Plotter& plot, int width, int x0, int y0, int x1, int y1)
{
    const PenTip tip = makeTip(width);
    const int reach = width;
    PixelMask mask(std::max(std::min(x0, x1) - reach, 0), std::max(std::min(y0, y1) - reach, 0),
                   std::min(std::max(x0, x1) + reach, bitmap.width()),
                   std::min(std::max(y0, y1) + reach, bitmap.height()));
    if (mask.empty())
        return;
    walkLine(x0, y0, x1, y1, true, [&](int x, int y) {
        for (int row = 0; row < tip.width; ++row)
            mask.markSpan(x + tip.first[static_cast<std::size_t>(row)],
                          x + tip.last[static_cast<std::size_t>(row)], y + row - tip.width / 2);
    });
    mask.paint(plot);
}

// A box from two corners in either order: smaller coordinates included,
// larger excluded.
struct Box {
    int left, top, right, bottom;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
};

Box boxOf(int x1, int y1, int x2, int y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Left offset of the inscribed ellipse's span on row i of a w x h box: the
// columns whose centres lie inside the ellipse that touches the box's four
// edges. Every row keeps at least its middle pixel(s) and the middle row(s)
// reach the side edges, so even a thin box gives an outline touching all four
// edges. Rows mirror each other, so the shape is symmetric.
int ellipseLeft(int i, int w, int h)
{
    const int mirrored = std::min(i, h - 1 - i);
    if (mirrored >= (h - 1) / 2)
        return 0;
    const double rx = w / 2.0;
    const double ry = h / 2.0;
    const double dy = ry - (mirrored + 0.5);
    const double half = rx * std::sqrt(std::max(0.0, 1.0 - (dy / ry) * (dy / ry)));
    const int left = static_cast<int>(std::ceil(rx - half - 0.5 - 1e-9));
    return std::clamp(left, 0, (w - 1) / 2);
}

// The box of the pixels from (x0, y0) to (x1, y1) both included, grown by
// `reach` on every side, in 64 bits so that far-off coordinates cannot wrap.
PixelBox boxAround(int x0, int y0, int x1, int y1, int reach)
{
    auto lo = [reach](int a, int b) { return std::min<long long>(a, b) - reach; };
    auto hi = [reach](int a, int b) { return std::max<long long>(a, b) + reach + 1; };
    auto fit = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    return {fit(lo(x0, x1)), fit(lo(y0, y1)), fit(hi(x0, x1)), fit(hi(y0, y1))};
}

} // namespace

void Canvas::aboutToPaint(PixelBox area) const
{
    if (watchers_.empty())
        return;
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min(area.right, bitmap_->width());
    area.bottom = std::min(area.bottom, bitmap_->height());
    if (area.left >= area.right || area.top >= area.bottom)
        return;
    for (PaintWatcher* watcher : watchers_)
        watcher->beforePaint(area);
}

void Canvas::moveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
}

void Canvas::lineTo(int x, int y)
{
    Bitmap& bm = *bitmap_;
    const Plotter plot(bm, pen.mode, pen.colour);
    aboutToPaint(boxAround(penX_, penY_, x, y, pen.width <= 1 ? 0 : pen.width));
    if (pen.width <= 1)
        walkLine(penX_, penY_, x, y, false, [&](int px, int py) { plot.put(px, py); });
    else
        wideLine(bm, plot, pen.width, penX_, penY_, x, y);
    // A wide pen reaches at most its width past either end.
    const long long reach = std::max(pen.width, 1);
    bm.addPainted(std::min(penX_, x) - reach, std::min(penY_, y) - reach, std::max(penX_, x) + reach + 1LL,
                  std::max(penY_, y) + reach + 1LL);
    penX_ = x;
    penY_ = y;
    bm.modified = true;
}

void Canvas::rectangle(int x1, int y1, int x2, int y2)
{
    Bitmap& bm = *bitmap_;
    bm.modified = true;
    const Box box = boxOf(x1, y1, x2, y2);
    if (box.empty())
        return;
    aboutToPaint({box.left, box.top, box.right, box.bottom});
    bm.addPainted(box.left, box.top, box.right, box.bottom);
    const Plotter outline(bm, pen.mode, pen.colour);
    const int last = box.bottom - 1;
    outline.span(box.left, box.right - 1, box.top);
    if (last != box.top)
        outline.span(box.left, box.right - 1, last);
    const int rowFrom = std::max(box.top + 1, 0);
    const int rowTo = std::min(last, bm.height());
    for (int y = rowFrom; y < rowTo; ++y) {
        outline.put(box.left, y);
        if (box.right - 1 != box.left)
            outline.put(box.right - 1, y);
    }
    if (brush.style() == BrushStyle::Clear)
        return;
    const Plotter inside(bm, pen.mode, brush.colour());
    for (int y = rowFrom; y < rowTo; ++y)
        inside.span(box.left + 1, box.right - 2, y);
}

void Canvas::ellipse(int x1, int y1, int x2, int y2)
{
    Bitmap& bm = *bitmap_;
    bm.modified = true;
    const Box box = boxOf(x1, y1, x2, y2);
    if (box.empty())
        return;
    bm.addPainted(box.left, box.top, box.right, box.bottom);
    const int w = box.width();
    const int h = box.height();
    const int rowFrom = std::max(0, -box.top);
    const int rowTo = std::min(h, bm.height() - box.top);
    if (rowFrom >= rowTo)
        return;
    aboutToPaint({box.left, box.top, box.right, box.bottom});
    // Span starts of the visible rows and of one row beyond each end.
    const int first = std::max(rowFrom - 1, 0);
    std::vector<int> lefts;
    for (int i = first; i <= std::min(rowTo, h - 1); ++i)
        lefts.push_back(ellipseLeft(i, w, h));
    auto leftOf = [&](int i) { return lefts[static_cast<std::size_t>(i - first)]; };

    const Plotter outline(bm, pen.mode, pen.colour);
    const Plotter inside(bm, pen.mode, brush.colour());
    const bool fill = brush.style() != BrushStyle::Clear;
    for (int i = rowFrom; i < rowTo; ++i) {
        const int y = box.top + i;
        const int left = leftOf(i);
        const int right = w - 1 - left;
        if (i == 0 || i == h - 1) {
            outline.span(box.left + left, box.left + right, y);
            continue;
        }
        // The outline runs from the span's end to where the neighbouring
        // rows' spans begin, so consecutive rows join without gaps.
        const int reach = std::max(leftOf(i - 1), leftOf(i + 1)) - 1;
        const int leftEnd = std::min(std::max(left, reach), right);
        const int rightStart = std::max(w - 1 - leftEnd, leftEnd + 1);
        outline.span(box.left + left, box.left + leftEnd, y);
        outline.span(box.left + rightStart, box.left + right, y);
        if (fill)
            inside.span(box.left + leftEnd + 1, box.left + rightStart - 1, y);
    }
}

} // namespace trazolo

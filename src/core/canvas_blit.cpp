#include "canvas.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace trazolo {

namespace {

// A run of pixels still to look at in row y, columns left..right, reached
// from row y - dir: the fill goes on in direction dir from it.
struct Span {
    int left;
    int right;
    int y;
    int dir;
};

// The pixels of one side of a rectangle, in copy order: a rectangle given
// right to left (or bottom to top) mirrors the copy.
struct Run {
    long long first;
    int step;
    int count;

    int at(int i) const { return static_cast<int>(first + static_cast<long long>(i) * step); }
    // The offsets whose pixels lie in 0..limit-1, as [from, to).
    std::pair<int, int> visible(int limit) const
    {
        long long lo = step > 0 ? -first : first - limit + 1;
        long long hi = step > 0 ? limit - first : first + 1;
        lo = std::max(lo, 0LL);
        hi = std::min(hi, static_cast<long long>(count));
        return {static_cast<int>(lo), static_cast<int>(std::max(lo, hi))};
    }
};

Run runOf(int a, int b)
{
    const long long n = std::llabs(static_cast<long long>(b) - a);
    const int count = static_cast<int>(std::min(n, static_cast<long long>(INT_MAX)));
    return b < a ? Run{static_cast<long long>(a) - 1, -1, count} : Run{a, 1, count};
}

// Maps offset i of a destination run of length dn onto a source run of length
// sn by nearest neighbour (pixel centres). Both lengths are positive.
int nearest(int i, int dn, int sn)
{
    return static_cast<int>((2LL * i + 1) * sn / (2LL * dn));
}

} // namespace

// Span fill over an explicit stack (Smith's, as Heckbert wrote it down): each
// row run is filled once, and only the row ahead of it is searched, plus the
// parts of the row behind that stick out past the run it came from. So every
// pixel of a one-colour area is read about once, and a whole picture is
// filled without deep recursion. Neighbours are edge neighbours only, so a
// diagonal chain of pixels is a closed wall.
void Canvas::floodFill(int x, int y, Colour color)
{
    Bitmap& bm = *bitmap_;
    bm.modified = true;
    const std::uint32_t target = Bitmap::stored(color);
    const std::uint32_t paint = Bitmap::stored(brush.colour());
    // A fill colour equal to the target would find its own paint again and
    // never end; a fill of that colour changes nothing anyway.
    if (!bm.contains(x, y) || color == kNoColour || brush.style() == BrushStyle::Clear || paint == target)
        return;
    if (bm.row(y)[x] != target)
        return;
    // Where the paint runs out is known only once it has: the whole picture.
    aboutToPaint({0, 0, bm.width(), bm.height()});
    const int width = bm.width();
    const int height = bm.height();
    PixelBox filled{x, y, x + 1, y + 1};
    std::vector<Span> todo{{x, x, y, 1}, {x, x, y - 1, -1}};
    while (!todo.empty()) {
        const Span s = todo.back();
        todo.pop_back();
        if (s.y < 0 || s.y >= height)
            continue;
        std::uint32_t* line = bm.row(s.y);
        int from = s.left;
        // The run that covers s.left may begin before it: fill leftwards, and
        // look back at the row behind where the run sticks out.
        if (line[from] == target) {
            while (from > 0 && line[from - 1] == target)
                --from;
            if (from < s.left)
                todo.push_back({from, s.left - 1, s.y - s.dir, -s.dir});
        }
        int at = s.left;
        while (at <= s.right) {
            while (at < width && line[at] == target)
                ++at;
            if (at > from) {
                std::fill(line + from, line + at, paint);
                filled = {std::min(filled.left, from), std::min(filled.top, s.y), std::max(filled.right, at),
                          std::max(filled.bottom, s.y + 1)};
                todo.push_back({from, at - 1, s.y + s.dir, s.dir});
                if (at - 1 > s.right)
                    todo.push_back({s.right + 1, at - 1, s.y - s.dir, -s.dir});
            }
            // Past the wall to the next run that starts under the parent.
            ++at;
            while (at <= s.right && line[at] != target)
                ++at;
            from = at;
        }
    }
    bm.addPainted(filled.left, filled.top, filled.right, filled.bottom);
}

void Canvas::copyRect(PixelBox dest, const Bitmap& from, PixelBox source)
{
    Bitmap& bm = *bitmap_;
    bm.modified = true;
    const Run dx = runOf(dest.left, dest.right);
    const Run dy = runOf(dest.top, dest.bottom);
    const Run sx = runOf(source.left, source.right);
    const Run sy = runOf(source.top, source.bottom);
    const bool white = copyMode == CopyMode::Whiteness;
    if (dx.count == 0 || dy.count == 0 || (!white && (sx.count == 0 || sy.count == 0)))
        return;
    aboutToPaint({std::min(dest.left, dest.right), std::min(dest.top, dest.bottom),
                  std::max(dest.left, dest.right), std::max(dest.top, dest.bottom)});
    bm.addPainted(std::min(dest.left, dest.right), std::min(dest.top, dest.bottom),
                  std::max(dest.left, dest.right), std::max(dest.top, dest.bottom));
    // The source may be this very bitmap: read from a copy taken before writing.
    const Bitmap copy = !white && &from == &bm ? from : Bitmap();
    const Bitmap& src = &from == &bm ? copy : from;
    const auto [jFrom, jTo] = dy.visible(bm.height());
    const auto [iFrom, iTo] = dx.visible(bm.width());
    for (int j = jFrom; j < jTo; ++j) {
        std::uint32_t* out = bm.row(dy.at(j));
        const int srcY = white ? 0 : sy.at(nearest(j, dy.count, sy.count));
        for (int i = iFrom; i < iTo; ++i) {
            if (white) {
                out[dx.at(i)] = Bitmap::stored(kWhite);
                continue;
            }
            const int srcX = sx.at(nearest(i, dx.count, sx.count));
            // Source pixels outside the source bitmap leave the destination as it is.
            if (src.contains(srcX, srcY))
                out[dx.at(i)] = src.row(srcY)[srcX];
        }
    }
}

void Canvas::draw(int x, int y, const Bitmap& graphic)
{
    Bitmap& bm = *bitmap_;
    bm.modified = true;
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = static_cast<int>(std::min(static_cast<long long>(x) + graphic.width(), 0LL + bm.width()));
    const int y1 =
        static_cast<int>(std::min(static_cast<long long>(y) + graphic.height(), 0LL + bm.height()));
    if (x0 >= x1 || y0 >= y1)
        return;
    aboutToPaint({x0, y0, x1, y1});
    bm.addPainted(x0, y0, x1, y1);
    const Bitmap copy = &graphic == &bm ? graphic : Bitmap();
    const Bitmap& src = &graphic == &bm ? copy : graphic;
    for (int row = y0; row < y1; ++row) {
        std::uint32_t* out = bm.row(row);
        if (copyMode == CopyMode::Whiteness) {
            std::fill(out + x0, out + x1, Bitmap::stored(kWhite));
            continue;
        }
        const std::uint32_t* in = src.row(row - y);
        std::copy(in + (x0 - x), in + (x1 - x), out + x0);
    }
}

} // namespace trazolo

#include "canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace trazolo {

namespace {

std::uint32_t* rowOf(Bitmap& bm, int y)
{
    return bm.data() + static_cast<std::ptrdiff_t>(y) * bm.width();
}

const std::uint32_t* rowOf(const Bitmap& bm, int y)
{
    return bm.data() + static_cast<std::ptrdiff_t>(y) * bm.width();
}

// Pushes a seed for each run of `target` pixels in columns x0..x1 of row y.
void seedRuns(const Bitmap& bm, int x0, int x1, int y, std::uint32_t target,
              std::vector<std::pair<int, int>>& seeds)
{
    if (y < 0 || y >= bm.height())
        return;
    const std::uint32_t* line = rowOf(bm, y);
    bool inRun = false;
    for (int x = x0; x <= x1; ++x) {
        const bool match = line[x] == target;
        if (match && !inRun)
            seeds.emplace_back(x, y);
        inRun = match;
    }
}

// Maps offset i of a destination run of length dn onto a source run of length
// sn by nearest neighbour (pixel centres). Both lengths are positive.
int nearest(int i, int dn, int sn)
{
    return static_cast<int>((2LL * i + 1) * sn / (2LL * dn));
}

} // namespace

// Scanline fill over an explicit stack: a whole picture of one colour is
// filled without deep recursion. Neighbours are edge neighbours only, so a
// diagonal chain of pixels is a closed wall.
void TCanvas::FloodFill(int x, int y, TColor color)
{
    Bitmap& bm = *bitmap_;
    bm.Modified = true;
    const std::uint32_t target = Bitmap::stored(color);
    const std::uint32_t paint = Bitmap::stored(Brush.Color());
    // A fill colour equal to the target would find its own paint again and
    // never end; a fill of that colour changes nothing anyway.
    if (!bm.contains(x, y) || color == clNone || Brush.Style() == bsClear || paint == target)
        return;
    if (rowOf(bm, y)[x] != target)
        return;
    std::vector<std::pair<int, int>> seeds{{x, y}};
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        std::uint32_t* line = rowOf(bm, sy);
        if (line[sx] != target)
            continue;
        int left = sx;
        while (left > 0 && line[left - 1] == target)
            --left;
        int right = sx;
        while (right + 1 < bm.width() && line[right + 1] == target)
            ++right;
        std::fill(line + left, line + right + 1, paint);
        seedRuns(bm, left, right, sy - 1, target, seeds);
        seedRuns(bm, left, right, sy + 1, target, seeds);
    }
}

void TCanvas::CopyRect(TRect dest, const Bitmap& from, TRect source)
{
    Bitmap& bm = *bitmap_;
    bm.Modified = true;
    const int dw = std::abs(dest.Right - dest.Left);
    const int dh = std::abs(dest.Bottom - dest.Top);
    const int sw = std::abs(source.Right - source.Left);
    const int sh = std::abs(source.Bottom - source.Top);
    if (dw == 0 || dh == 0)
        return;
    // A rectangle given right to left (or bottom to top) mirrors the copy.
    const int dxStep = dest.Right < dest.Left ? -1 : 1;
    const int dyStep = dest.Bottom < dest.Top ? -1 : 1;
    const int dx0 = dxStep > 0 ? dest.Left : dest.Left - 1;
    const int dy0 = dyStep > 0 ? dest.Top : dest.Top - 1;
    if (CopyMode == cmWhiteness) {
        for (int j = 0; j < dh; ++j)
            for (int i = 0; i < dw; ++i)
                bm.setPixel(dx0 + i * dxStep, dy0 + j * dyStep, clWhite);
        return;
    }
    if (sw == 0 || sh == 0)
        return;
    const int sxStep = source.Right < source.Left ? -1 : 1;
    const int syStep = source.Bottom < source.Top ? -1 : 1;
    const int sx0 = sxStep > 0 ? source.Left : source.Left - 1;
    const int sy0 = syStep > 0 ? source.Top : source.Top - 1;
    // The source may be this very bitmap: read from a copy taken before writing.
    const Bitmap copy = &from == &bm ? from : Bitmap();
    const Bitmap& src = &from == &bm ? copy : from;
    for (int j = 0; j < dh; ++j) {
        const int y = dy0 + j * dyStep;
        if (y < 0 || y >= bm.height())
            continue;
        const int sy = sy0 + nearest(j, dh, sh) * syStep;
        for (int i = 0; i < dw; ++i) {
            const int x = dx0 + i * dxStep;
            const int sx = sx0 + nearest(i, dw, sw) * sxStep;
            // Source pixels outside the source bitmap leave the destination as it is.
            if (bm.contains(x, y) && src.contains(sx, sy))
                rowOf(bm, y)[x] = rowOf(src, sy)[sx];
        }
    }
}

void TCanvas::Draw(int x, int y, const Bitmap& graphic)
{
    Bitmap& bm = *bitmap_;
    bm.Modified = true;
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + graphic.width(), bm.width());
    const int y1 = std::min(y + graphic.height(), bm.height());
    if (x0 >= x1 || y0 >= y1)
        return;
    const Bitmap copy = &graphic == &bm ? graphic : Bitmap();
    const Bitmap& src = &graphic == &bm ? copy : graphic;
    for (int row = y0; row < y1; ++row) {
        std::uint32_t* out = rowOf(bm, row);
        if (CopyMode == cmWhiteness) {
            std::fill(out + x0, out + x1, Bitmap::stored(clWhite));
            continue;
        }
        const std::uint32_t* in = rowOf(src, row - y);
        std::copy(in + (x0 - x), in + (x1 - x), out + x0);
    }
}

} // namespace trazolo

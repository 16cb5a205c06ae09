/*
 * Checks floodFill in two ways: small pictures with the expected result written out, and large or
 * awkward shapes compared with two independent reference fills. A fill starts at one pixel,
 * spreads through edge neighbours of the target colour and paints them with the brush colour. For
 * the shapes, a wall predicate draws a black and white picture, a copy is kept from before the
 * fill, and both references run on that copy. The references must agree with each other as well,
 * so a mistake in one of them does not pass unnoticed.
 */
#include "canvas.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace trazolo;
using trazolo::test::fromRows;
using trazolo::test::grid;
using trazolo::test::rowsOf;

namespace {

using Picture = std::vector<std::string_view>;

// The wall pixels touch only at their corners. A fill that also spread diagonally would leak
// through the line.
const Picture kDiagonal{
    "....#.......", "...#........", "..#.........", ".#..........", "#...........",
    "............", "............", "............", "............",
};

// target is the colour to be replaced and brush the colour painted. Nothing is painted when the
// start pixel does not have the target colour.
struct FillCase {
    std::string name;
    Picture before;
    int x, y;
    Colour target;
    Colour brush;
    Picture after;
};

class FloodFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(FloodFill, PaintsTheEdgeJoinedArea)
{
    const FillCase& c = GetParam();
    Bitmap b = fromRows(c.before);
    Canvas canvas(b);
    canvas.brush.setColour(c.brush);
    canvas.floodFill(c.x, c.y, c.target);
    EXPECT_EQ(grid(b), rowsOf(c.after));
    // Holds for the cases that paint nothing as well.
    EXPECT_TRUE(b.modified);
}

const Picture kFramed{
    "############", "#..........#", "#..........#", "#..........#", "#..........#",
    "#..........#", "#..........#", "#..........#", "############",
};

// The starts left of, right of and below the picture use kNoColour as target, the colour that
// reads outside the picture return. Comparing the start pixel with the target would therefore
// succeed there, so the fill has to check the bounds itself. BrushEqualToTargetChangesNothing also
// shows that the fill ends when painted pixels still match the target.
INSTANTIATE_TEST_SUITE_P(
    Canvas, FloodFill,
    ::testing::Values(
        FillCase{"DiagonalLineClosesTheCorner",
                 kDiagonal,
                 0,
                 0,
                 kWhite,
                 kRed,
                 {"rrrr#.......", "rrr#........", "rr#.........", "r#..........", "#...........",
                  "............", "............", "............", "............"}},
        FillCase{"DiagonalLineKeepsTheRestOut",
                 kDiagonal,
                 6,
                 6,
                 kWhite,
                 kRed,
                 {"....#rrrrrrr", "...#rrrrrrrr", "..#rrrrrrrrr", ".#rrrrrrrrrr", "#rrrrrrrrrrr",
                  "rrrrrrrrrrrr", "rrrrrrrrrrrr", "rrrrrrrrrrrr", "rrrrrrrrrrrr"}},
        FillCase{"FrameTakesTheColour",
                 kFramed,
                 0,
                 0,
                 kBlack,
                 kRed,
                 {"rrrrrrrrrrrr", "r..........r", "r..........r", "r..........r", "r..........r",
                  "r..........r", "r..........r", "r..........r", "rrrrrrrrrrrr"}},
        FillCase{"InsideTheFrame",
                 kFramed,
                 5,
                 4,
                 kWhite,
                 kNavy,
                 {"############", "#nnnnnnnnnn#", "#nnnnnnnnnn#", "#nnnnnnnnnn#", "#nnnnnnnnnn#",
                  "#nnnnnnnnnn#", "#nnnnnnnnnn#", "#nnnnnnnnnn#", "############"}},
        FillCase{"CornerTouchingPixelsAreNotJoined",
                 {"#.#.", ".#.#", "#.#.", ".#.#"},
                 0,
                 0,
                 kBlack,
                 kRed,
                 {"r.#.", ".#.#", "#.#.", ".#.#"}},
        FillCase{"WindingCorridor",
                 {"......", "#####.", "......", ".#####", "......"},
                 0,
                 0,
                 kWhite,
                 kLime,
                 {"gggggg", "#####g", "gggggg", "g#####", "gggggg"}},
        FillCase{"BrushEqualToTargetChangesNothing", kFramed, 5, 4, kWhite, kWhite, kFramed},
        FillCase{"StartPixelOfAnotherColourChangesNothing", kFramed, 5, 4, kBlack, kRed, kFramed},
        FillCase{"LeftOfThePicturePaintsNothing", kFramed, -1, 4, kNoColour, kRed, kFramed},
        FillCase{"RightOfThePicturePaintsNothing", kFramed, 12, 4, kNoColour, kRed, kFramed},
        FillCase{"BelowThePicturePaintsNothing", kFramed, 3, 9, kNoColour, kRed, kFramed},
        FillCase{"AboveThePicturePaintsNothing", kFramed, 3, -1, kWhite, kRed, kFramed}),
    [](const ::testing::TestParamInfo<FillCase>& p) { return p.param.name; });

// Reference: a plain breadth-first fill.
Bitmap breadthFirstFill(Bitmap b, int x0, int y0, Colour brush)
{
    // The brush must differ from the target: otherwise painted pixels would still match, be queued
    // again and keep the loop running. The callers paint kRed into black and white pictures.
    const Colour target = b.pixel(x0, y0);
    std::vector<std::pair<int, int>> todo{{x0, y0}};
    // Painted when queued, not when taken out, so a pixel enters the list once.
    b.setPixel(x0, y0, brush);
    for (std::size_t i = 0; i < todo.size(); ++i) {
        // Copied out because emplace_back below may move the vector's storage. Entries are not
        // removed; the index alone separates done from waiting.
        const auto [x, y] = todo[i];
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next)
            if (b.pixel(n[0], n[1]) == target) {
                b.setPixel(n[0], n[1], brush);
                todo.emplace_back(n[0], n[1]);
            }
    }
    return b;
}

// Reference: the scanline fill the program had before the span fill, which
// searched both neighbouring rows of every run it filled.
Bitmap rowByRowFill(Bitmap b, int x0, int y0, Colour brush)
{
    const Colour target = b.pixel(x0, y0);
    std::vector<std::pair<int, int>> seeds{{x0, y0}};
    // Adds one seed for each stretch of target pixels between left and right, at its first pixel
    // there. For "..#.." this gives seeds at offsets 0 and 3.
    const auto seedRuns = [&](int left, int right, int y) {
        bool inRun = false;
        for (int x = left; x <= right; ++x) {
            const bool match = b.pixel(x, y) == target;
            if (match && !inRun)
                seeds.emplace_back(x, y);
            inRun = match;
        }
    };
    while (!seeds.empty()) {
        const auto [sx, sy] = seeds.back();
        seeds.pop_back();
        // A run can be seeded more than once, from the row above and the row below or from
        // separate runs, so a seed may already be painted when its turn comes.
        if (b.pixel(sx, sy) != target)
            continue;
        // A seed marks only where a run was met. The run may reach further to both sides than the
        // row it was found from, so it is widened before painting.
        int left = sx;
        while (b.pixel(left - 1, sy) == target)
            --left;
        int right = sx;
        while (b.pixel(right + 1, sy) == target)
            ++right;
        for (int x = left; x <= right; ++x)
            b.setPixel(x, sy, brush);
        // The search covers exactly the columns just filled. One column more on either side would
        // join pixels that touch only at a corner.
        seedRuns(left, right, sy - 1);
        seedRuns(left, right, sy + 1);
    }
    return b;
}

// Gives a repeatable value from 0 to 99 for a pixel, so noise(x, y) < 40 makes roughly 40 in 100
// pixels wall, the same ones on every run. The casts come before the multiplications because 560 *
// 73856093 does not fit a 32-bit int, while unsigned arithmetic wraps.
std::uint32_t noise(int x, int y)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return (h ^ (h >> 15)) % 100;
}

// True for a wall pixel of a spiral corridor one pixel wide, walls one pixel
// thick, winding in to the centre.
bool spiralWall(int x, int y, int w, int h)
{
    // Distance to the nearest edge: 0 on the border, 31 at the centre of a 63 by 63 picture. Even
    // rings are wall and odd rings corridor, so (31, 31) is a valid corridor start. Ring 2 opens
    // at (2, 3), which links ring 1 to ring 3; ring 0 stays closed.
    const int ring = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
    if (ring % 2 == 1)
        return false;
    // Each wall ring opens one pixel below its top-left corner into the next.
    return !(x == ring && y == ring + 1 && ring > 0);
}

struct ShapeCase {
    std::string name;
    int width, height;
    std::function<bool(int x, int y)> wall;
    int x, y; // where the fill starts: it takes the colour found there
};

// gtest finds this through the argument's namespace when it prints a parameter; without it the
// output would be the raw bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* out)
{
    *out << c.name;
}

class FloodFillShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(FloodFillShapes, SameAsTheRowByRowFillPixelForPixel)
{
    const ShapeCase& c = GetParam();
    Bitmap b(c.width, c.height);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (c.wall(x, y))
                b.setPixel(x, y, kBlack);
    const Bitmap before = b;
    // Read before painting, so a case can start on a wall and fill the walls, as SpiralItsWalls
    // does from (0, 0).
    const Colour target = b.pixel(c.x, c.y);
    Canvas canvas(b);
    canvas.brush.setColour(kRed);
    canvas.floodFill(c.x, c.y, target);
    const std::string expected = grid(rowByRowFill(before, c.x, c.y, kRed));
    // Compared inside EXPECT_TRUE so that a failure prints one grid; at 561 by 417 a grid holds
    // 233937 pixels.
    EXPECT_TRUE(grid(b) == expected) << grid(b);
    EXPECT_TRUE(expected == grid(breadthFirstFill(before, c.x, c.y, kRed)));
    // Rejects a case whose fill changes nothing, since the comparisons above would then prove
    // little.
    EXPECT_FALSE(expected == grid(before));
}

// The combs and serpentines force the fill to turn back up or sideways at each wall end. Noise40,
// NoiseNearThreshold and NoiseWalls override the noise at the start pixel, so the fill starts on
// white in the first two and on a wall in the last.
INSTANTIATE_TEST_SUITE_P(
    Canvas, FloodFillShapes,
    ::testing::Values(
        ShapeCase{"WholePicture", 561, 417, [](int, int) { return false; }, 280, 208},
        ShapeCase{"WholePictureFromTheLastPixel", 561, 417, [](int, int) { return false; }, 560, 416},
        ShapeCase{"OneRow", 561, 1, [](int x, int) { return x == 300; }, 0, 0},
        ShapeCase{"OneColumn", 1, 417, [](int, int y) { return y == 9; }, 0, 416},
        ShapeCase{"CombHangingFromTheTop", 61, 41, [](int x, int y) { return x % 4 == 2 && y < 39; }, 0, 0},
        ShapeCase{"CombStandingOnTheBottom", 61, 41, [](int x, int y) { return x % 4 == 2 && y > 1; }, 60,
                  40},
        ShapeCase{"CombsFromBothSides", 61, 41,
                  [](int x, int y) { return x % 2 == 1 && (x % 4 == 1 ? y < 39 : y > 1); }, 30, 20},
        ShapeCase{"SerpentineRows", 41, 61,
                  [](int x, int y) { return y % 2 == 1 && (y % 4 == 1 ? x < 40 : x > 0); }, 20, 60},
        ShapeCase{"SpiralFromTheCentre", 63, 63, [](int x, int y) { return spiralWall(x, y, 63, 63); }, 31,
                  31},
        ShapeCase{"SpiralItsWalls", 63, 63, [](int x, int y) { return spiralWall(x, y, 63, 63); }, 0, 0},
        ShapeCase{"RunsStickingOutBothWays", 41, 41,
                  [](int x, int y) {
                      // Nested "U" and upside-down "U" shapes: each run is
                      // wider than the one it is reached from.
                      const int r = std::max(std::abs(x - 20), std::abs(y - 20));
                      // r counts square rings around (20, 20) and each fourth ring is a wall with
                      // one whole side missing: ring 4 lacks its top at y = 16, ring 8 its bottom
                      // at y = 28. From (20, 19) the fill must leave upwards and then find its way
                      // round to the bottom.
                      return r % 4 == 0 && !(r % 8 == 0 ? y == 20 + r : y == 20 - r);
                  },
                  20, 19},
        ShapeCase{"DiamondOfDiagonalWalls", 41, 41,
                  [](int x, int y) { return std::abs(x - 20) + std::abs(y - 20) == 15; }, 20, 20},
        ShapeCase{"Checkerboard", 33, 21, [](int x, int y) { return (x + y) % 2 == 1; }, 16, 10},
        ShapeCase{"CombWithGaps", 561, 417, [](int x, int y) { return x % 4 == 2 && (y + x * 7) % 97 != 0; },
                  1, 1},
        ShapeCase{"Noise20", 561, 417, [](int x, int y) { return noise(x, y) < 20; }, 7, 3},
        ShapeCase{"Noise40", 561, 417, [](int x, int y) { return noise(x, y) < 40 && (x != 1 || y != 1); }, 1,
                  1},
        ShapeCase{"NoiseNearThreshold", 561, 417,
                  [](int x, int y) { return noise(x, y) < 41 && (x != 280 || y != 208); }, 280, 208},
        ShapeCase{"NoiseWalls", 201, 151, [](int x, int y) { return noise(x, y) < 60 || (x == 0 && y == 0); },
                  0, 0}),
    [](const ::testing::TestParamInfo<ShapeCase>& p) { return p.param.name; });

// A fill that recursed for each pixel could nest 233937 calls deep here.
TEST(CanvasFloodFill, WholePictureFillsWithoutRunningOutOfStack)
{
    Bitmap b(561, 417);
    Canvas canvas(b);
    canvas.brush.setColour(kYellow);
    canvas.floodFill(280, 208, kWhite);
    EXPECT_EQ(grid(b), grid(Bitmap(561, 417, kYellow)));
}

TEST(CanvasFloodFill, ClearBrushIsMadeSolidBySettingItsColour)
{
    Bitmap b = fromRows({"....", "....", "...."});
    Canvas canvas(b);
    canvas.brush.setStyle(BrushStyle::Clear);
    // The order is the point: setting the colour after the Clear style makes the brush paint
    // again.
    canvas.brush.setColour(kRed);
    canvas.floodFill(1, 1, kWhite);
    EXPECT_EQ(grid(b), rowsOf({"rrrr", "rrrr", "rrrr"}));
}

} // namespace

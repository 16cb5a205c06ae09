#include "canvas.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace trazolo;
using trazolo::test::FromRows;
using trazolo::test::Grid;
using trazolo::test::Rows;

namespace {

using Picture = std::vector<std::string_view>;

const Picture kDiagonal{
    "....#.......", "...#........", "..#.........", ".#..........", "#...........",
    "............", "............", "............", "............",
};

struct FillCase {
    std::string name;
    Picture before;
    int x, y;
    TColor target;
    TColor brush;
    Picture after;
};

class FloodFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(FloodFill, PaintsTheEdgeJoinedArea)
{
    const FillCase& c = GetParam();
    Bitmap b = FromRows(c.before);
    TCanvas canvas(b);
    canvas.Brush.setColor(c.brush);
    canvas.FloodFill(c.x, c.y, c.target);
    EXPECT_EQ(Grid(b), Rows(c.after));
    EXPECT_TRUE(b.Modified);
}

const Picture kFramed{
    "############", "#..........#", "#..........#", "#..........#", "#..........#",
    "#..........#", "#..........#", "#..........#", "############",
};

INSTANTIATE_TEST_SUITE_P(
    Canvas, FloodFill,
    ::testing::Values(
        FillCase{"DiagonalLineClosesTheCorner", kDiagonal, 0, 0, clWhite, clRed,
                 {"rrrr#.......", "rrr#........", "rr#.........", "r#..........", "#...........",
                  "............", "............", "............", "............"}},
        FillCase{"DiagonalLineKeepsTheRestOut", kDiagonal, 6, 6, clWhite, clRed,
                 {"....#rrrrrrr", "...#rrrrrrrr", "..#rrrrrrrrr", ".#rrrrrrrrrr", "#rrrrrrrrrrr",
                  "rrrrrrrrrrrr", "rrrrrrrrrrrr", "rrrrrrrrrrrr", "rrrrrrrrrrrr"}},
        FillCase{"FrameTakesTheColour", kFramed, 0, 0, clBlack, clRed,
                 {"rrrrrrrrrrrr", "r..........r", "r..........r", "r..........r", "r..........r",
                  "r..........r", "r..........r", "r..........r", "rrrrrrrrrrrr"}},
        FillCase{"InsideTheFrame", kFramed, 5, 4, clWhite, clNavy,
                 {"############", "#nnnnnnnnnn#", "#nnnnnnnnnn#", "#nnnnnnnnnn#", "#nnnnnnnnnn#",
                  "#nnnnnnnnnn#", "#nnnnnnnnnn#", "#nnnnnnnnnn#", "############"}},
        FillCase{"CornerTouchingPixelsAreNotJoined",
                 {"#.#.", ".#.#", "#.#.", ".#.#"}, 0, 0, clBlack, clRed,
                 {"r.#.", ".#.#", "#.#.", ".#.#"}},
        FillCase{"WindingCorridor",
                 {"......", "#####.", "......", ".#####", "......"}, 0, 0, clWhite, clLime,
                 {"gggggg", "#####g", "gggggg", "g#####", "gggggg"}},
        FillCase{"BrushEqualToTargetChangesNothing", kFramed, 5, 4, clWhite, clWhite, kFramed},
        FillCase{"StartPixelOfAnotherColourChangesNothing", kFramed, 5, 4, clBlack, clRed, kFramed},
        FillCase{"LeftOfThePicturePaintsNothing", kFramed, -1, 4, clNone, clRed, kFramed},
        FillCase{"RightOfThePicturePaintsNothing", kFramed, 12, 4, clNone, clRed, kFramed},
        FillCase{"BelowThePicturePaintsNothing", kFramed, 3, 9, clNone, clRed, kFramed},
        FillCase{"AboveThePicturePaintsNothing", kFramed, 3, -1, clWhite, clRed, kFramed}),
    [](const ::testing::TestParamInfo<FillCase>& p) { return p.param.name; });

// Reference: a plain breadth-first fill, checked against the scanline fill on
// pictures built to stress it.
Bitmap referenceFill(Bitmap b, int x0, int y0, TColor brush)
{
    const TColor target = b.pixel(x0, y0);
    std::vector<std::pair<int, int>> todo{{x0, y0}};
    b.setPixel(x0, y0, brush);
    for (std::size_t i = 0; i < todo.size(); ++i) {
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

TEST(CanvasFloodFill, WholePictureFillsWithoutRunningOutOfStack)
{
    Bitmap b(561, 417);
    TCanvas canvas(b);
    canvas.Brush.setColor(clYellow);
    canvas.FloodFill(280, 208, clWhite);
    EXPECT_EQ(Grid(b), Grid(Bitmap(561, 417, clYellow)));
}

TEST(CanvasFloodFill, MatchesReferenceOnMazesAndNoise)
{
    std::uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 16;
    };
    for (int picture = 0; picture < 6; ++picture) {
        Bitmap b(561, 417);
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                // Even pictures: a comb of walls with gaps, so the fill must
                // turn back many times; odd pictures: 40 % noise.
                const bool wall = picture % 2 == 0 ? (x % 4 == 2 && (y + x * 7) % 97 != 0)
                                                   : random() % 100 < 40;
                if (wall)
                    b.setPixel(x, y, clBlack);
            }
        b.setPixel(1, 1, clWhite);
        const Bitmap expected = referenceFill(b, 1, 1, clRed);
        TCanvas canvas(b);
        canvas.Brush.setColor(clRed);
        canvas.FloodFill(1, 1, clWhite);
        EXPECT_TRUE(Grid(b) == Grid(expected)) << "picture " << picture;
    }
}

TEST(CanvasFloodFill, ClearBrushIsMadeSolidBySettingItsColour)
{
    Bitmap b = FromRows({"....", "....", "...."});
    TCanvas canvas(b);
    canvas.Brush.setStyle(bsClear);
    canvas.Brush.setColor(clRed);
    canvas.FloodFill(1, 1, clWhite);
    EXPECT_EQ(Grid(b), Rows({"rrrr", "rrrr", "rrrr"}));
}

} // namespace

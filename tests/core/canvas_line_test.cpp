#include "canvas.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace trazolo;
using trazolo::test::fromRows;
using trazolo::test::Grid;
using trazolo::test::rowsOf;

namespace {

using Picture = std::vector<std::string_view>;

const Picture kWhite12x9(9, "............");

struct LineCase {
    std::string name;
    int width;
    TPenMode mode;
    TColor color;
    int x0, y0, x1, y1;
    Picture before;
    Picture after;
};

class LineTo : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTo, PaintsExpectedPixels)
{
    const LineCase& c = GetParam();
    Bitmap b = fromRows(c.before);
    TCanvas canvas(b);
    canvas.Pen.Width = c.width;
    canvas.Pen.Mode = c.mode;
    canvas.Pen.Color = c.color;
    canvas.MoveTo(c.x0, c.y0);
    canvas.LineTo(c.x1, c.y1);
    EXPECT_EQ(Grid(b), rowsOf(c.after));
    EXPECT_EQ(canvas.PenX(), c.x1);
    EXPECT_EQ(canvas.PenY(), c.y1);
    EXPECT_TRUE(b.Modified);
}

const Picture kBlack17x15(15, "#################");

INSTANTIATE_TEST_SUITE_P(
    Canvas, LineTo,
    ::testing::Values(
        LineCase{"OnePixelLeavesOutEndPoint",
                 1,
                 pmCopy,
                 clBlack,
                 2,
                 4,
                 9,
                 4,
                 kWhite12x9,
                 {"............", "............", "............", "............", "..#######...",
                  "............", "............", "............", "............"}},
        LineCase{"OnePixelStepPaintsOnlyItsStart",
                 1,
                 pmCopy,
                 clRed,
                 5,
                 4,
                 6,
                 5,
                 kWhite12x9,
                 {"............", "............", "............", "............", ".....r......",
                  "............", "............", "............", "............"}},
        LineCase{"OnePixelZeroLengthPaintsNothing", 1, pmCopy, clBlack, 5, 4, 5, 4, kWhite12x9, kWhite12x9},
        LineCase{"OnePixelShallowSlope",
                 1,
                 pmCopy,
                 clBlack,
                 1,
                 1,
                 10,
                 5,
                 kWhite12x9,
                 {"............", ".##.........", "...##.......", ".....##.....", ".......##...",
                  ".........#..", "............", "............", "............"}},
        LineCase{"OnePixelSteepSlope",
                 1,
                 pmCopy,
                 clBlack,
                 2,
                 0,
                 5,
                 7,
                 kWhite12x9,
                 {"..#.........", "..#.........", "...#........", "...#........", "....#.......",
                  "....#.......", ".....#......", "............", "............"}},
        LineCase{"ThreeWideHasBothEnds",
                 3,
                 pmCopy,
                 clBlack,
                 3,
                 4,
                 8,
                 4,
                 kWhite12x9,
                 {"............", "............", "............", "..########..", "..########..",
                  "..########..", "............", "............", "............"}},
        LineCase{"ThreeWideSlope",
                 3,
                 pmCopy,
                 clBlack,
                 2,
                 2,
                 8,
                 4,
                 kWhite12x9,
                 {"............", ".####.......", ".#######....", ".#########..", "...#######..",
                  "......####..", "............", "............", "............"}},
        LineCase{"EightWideDotIsRound",
                 8,
                 pmCopy,
                 clBlack,
                 6,
                 4,
                 6,
                 4,
                 kWhite12x9,
                 {"....####....", "...######...", "..########..", "..########..", "..########..",
                  "..########..", "...######...", "....####....", "............"}},
        LineCase{"EightWideShortStroke",
                 8,
                 pmCopy,
                 clBlack,
                 5,
                 4,
                 6,
                 4,
                 kWhite12x9,
                 {"...#####....", "..#######...", ".#########..", ".#########..", ".#########..",
                  ".#########..", "..#######...", "...#####....", "............"}},
        LineCase{"EightWideClippedAtCorner",
                 8,
                 pmCopy,
                 clBlack,
                 0,
                 0,
                 0,
                 0,
                 kWhite12x9,
                 {"####........", "####........", "###.........", "##..........", "............",
                  "............", "............", "............", "............"}},
        LineCase{"EraserDotIsWhiteWhateverTheColour",
                 15,
                 pmWhite,
                 clBlack,
                 8,
                 7,
                 8,
                 7,
                 kBlack17x15,
                 {"######.....######", "####.........####", "###...........###", "##.............##",
                  "##.............##", "#...............#", "#...............#", "#...............#",
                  "#...............#", "#...............#", "##.............##", "##.............##",
                  "###...........###", "####.........####", "######.....######"}},
        LineCase{"NotXorBlackInvertsEachPixel",
                 1,
                 pmNotXor,
                 clBlack,
                 0,
                 4,
                 12,
                 4,
                 {"............", "............", "............", "............", "..##yygg.rr.",
                  "............", "............", "............", "............"},
                 {"............", "............", "............", "............", "##..bbff#aa#",
                  "............", "............", "............", "............"}},
        LineCase{"NotXorOverPenColourTurnsWhite",
                 1,
                 pmNotXor,
                 clRed,
                 0,
                 4,
                 12,
                 4,
                 {"............", "............", "............", "............", "..rr..##rr..",
                  "............", "............", "............", "............"},
                 {"............", "............", "............", "............", "rr..rraa..rr",
                  "............", "............", "............", "............"}},
        LineCase{"WhiteModeIgnoresPenColour",
                 1,
                 pmWhite,
                 clRed,
                 0,
                 4,
                 12,
                 4,
                 {"............", "............", "............", "............", "..rr..##rr..",
                  "............", "............", "............", "............"},
                 kWhite12x9},
        LineCase{"OutsideIsClippedWithoutError", 3, pmCopy, clBlack, -20, -20, -5, 30, kWhite12x9,
                 kWhite12x9}),
    [](const ::testing::TestParamInfo<LineCase>& p) { return p.param.name; });

// A wide stroke overlaps itself at every pixel of its path: each pixel must
// still be combined once, or a NOT-XOR redraw would not undo the first.
class WideStroke : public ::testing::TestWithParam<int> {};

TEST_P(WideStroke, NotXorTwiceRestoresAndCopyThenNotXorLeavesWhite)
{
    const int width = GetParam();
    const int ends[][4] = {
        {10, 10, 30, 14}, {30, 5, 12, 25}, {20, 20, 20, 20}, {5, 30, 35, 30}, {-3, -3, 6, 4}};
    for (const auto& e : ends) {
        Bitmap b(40, 36);
        TCanvas canvas(b);
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                b.setPixel(x, y, (x * 7 + y * 13) % 5 == 0 ? clNavy : clWhite);
        const Bitmap original = b;
        canvas.Pen.Width = width;
        canvas.Pen.Color = clRed;
        canvas.Pen.Mode = pmNotXor;
        canvas.MoveTo(e[0], e[1]);
        canvas.LineTo(e[2], e[3]);
        const bool zeroLengthThinLine = width == 1 && e[0] == e[2] && e[1] == e[3];
        if (!zeroLengthThinLine) {
            EXPECT_NE(Grid(b), Grid(original));
        }
        canvas.MoveTo(e[0], e[1]);
        canvas.LineTo(e[2], e[3]);
        EXPECT_EQ(Grid(b), Grid(original)) << "width " << width << " from " << e[0] << "," << e[1];

        Bitmap white(40, 36);
        TCanvas paper(white);
        paper.Pen = canvas.Pen;
        paper.Pen.Mode = pmCopy;
        paper.MoveTo(e[0], e[1]);
        paper.LineTo(e[2], e[3]);
        paper.Pen.Mode = pmNotXor;
        paper.MoveTo(e[0], e[1]);
        paper.LineTo(e[2], e[3]);
        EXPECT_EQ(Grid(white), Grid(Bitmap(40, 36)));
    }
}

INSTANTIATE_TEST_SUITE_P(Canvas, WideStroke, ::testing::Values(1, 3, 8, 15));

TEST(Canvas, ConsecutiveLinesContinueFromThePenPosition)
{
    Bitmap b(12, 9);
    TCanvas canvas(b);
    canvas.MoveTo(1, 1);
    canvas.LineTo(4, 1);
    canvas.LineTo(4, 4);
    EXPECT_EQ(Grid(b), rowsOf({"............", ".####.......", "....#.......", "....#.......", "............",
                               "............", "............", "............", "............"}));
}

TEST(Canvas, MoveToAndReadsLeaveThePictureUnmodified)
{
    Bitmap b(12, 9);
    TCanvas canvas(b);
    canvas.MoveTo(3, 3);
    EXPECT_EQ(canvas.Pixel(3, 3), clWhite);
    EXPECT_EQ(canvas.Pixel(-1, 0), clNone);
    EXPECT_EQ(canvas.Pixel(12, 0), clNone);
    EXPECT_EQ(canvas.Pixel(0, 9), clNone);
    EXPECT_FALSE(b.Modified);
}

// Painting marks the picture even when every pixel falls outside it.
TEST(Canvas, EveryPaintingOperationMarksThePicture)
{
    const Bitmap other(4, 4, clRed);
    const std::vector<std::pair<std::string, void (*)(TCanvas&, const Bitmap&)>> operations{
        {"LineTo",
         [](TCanvas& c, const Bitmap&) {
             c.MoveTo(-10, -10);
             c.LineTo(-5, -5);
         }},
        {"Ellipse", [](TCanvas& c, const Bitmap&) { c.Ellipse(-10, -10, -5, -5); }},
        {"EmptyRectangle", [](TCanvas& c, const Bitmap&) { c.Rectangle(3, 3, 3, 8); }},
        {"FloodFillOutside", [](TCanvas& c, const Bitmap&) { c.FloodFill(-1, 0, clWhite); }},
        {"CopyRect",
         [](TCanvas& c, const Bitmap& o) {
             c.CopyRect({20, 20, 24, 24}, o, {0, 0, 4, 4});
         }},
        {"Draw", [](TCanvas& c, const Bitmap& o) { c.Draw(30, 30, o); }},
    };
    for (const auto& [name, op] : operations) {
        Bitmap b(12, 9);
        TCanvas canvas(b);
        op(canvas, other);
        EXPECT_TRUE(b.Modified) << name;
        EXPECT_EQ(Grid(b), Grid(Bitmap(12, 9))) << name;
    }
}

} // namespace

/*
 * Checks lines drawn with moveTo and lineTo: which pixels they cover at different pen widths, how
 * each pen mode combines the pen colour with the picture, and where the pen ends up. A table
 * compares whole pictures, and a second test draws the same strokes twice, relying on NotXor
 * undoing itself. The last tests cover joined lines and the modified flag, which painting sets
 * even if no pixel changes and which moveTo and reads leave alone. lineTo starts at the pen
 * position and moves it, so a stroke that is to be repeated needs its own moveTo.
 */
#include "canvas.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace trazolo;
using trazolo::test::fromRows;
using trazolo::test::grid;
using trazolo::test::rowsOf;

namespace {

using Picture = std::vector<std::string_view>;

// Nine rows of twelve white pixels; it serves both as the start picture and as the expectation
// where nothing visible is painted.
const Picture kWhite12x9(9, "............");

// before is the picture the line is drawn on, since the result of NotXor depends on what lies
// beneath. The line runs from (x0, y0) to (x1, y1), and the direction matters at width 1, where
// the end pixel is left out.
struct LineCase {
    std::string name;
    int width;
    PenMode mode;
    Colour color;
    int x0, y0, x1, y1;
    Picture before;
    Picture after;
};

class LineTo : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineTo, PaintsExpectedPixels)
{
    const LineCase& c = GetParam();
    Bitmap b = fromRows(c.before);
    Canvas canvas(b);
    canvas.pen.width = c.width;
    canvas.pen.mode = c.mode;
    canvas.pen.colour = c.color;
    canvas.moveTo(c.x0, c.y0);
    canvas.lineTo(c.x1, c.y1);
    EXPECT_EQ(grid(b), rowsOf(c.after));
    // The pen moves to the end point even when that pixel was not painted or lies outside the
    // picture, as in OutsideIsClippedWithoutError, which ends at (-5, 30).
    EXPECT_EQ(canvas.penX(), c.x1);
    EXPECT_EQ(canvas.penY(), c.y1);
    // Also expected for the line of zero length, which paints nothing.
    EXPECT_TRUE(b.modified);
}

const Picture kBlack17x15(15, "#################");

// At width 1 the end pixel is left out: from (2, 4) to (9, 4) columns 2 to 8 are painted. In the
// shallow slope the row is 1 + 4 * (x - 1) / 9 rounded to nearest, so x = 2 stays on row 1 and x =
// 3 goes to row 2. Wider pens cover both ends with a round tip: width 8 reaches 4 pixels left and
// up but 3 right and down, width 15 reaches 7 each way. The NotXor lines end at x = 12, one past
// the last column, so that row 4 is covered completely.
INSTANTIATE_TEST_SUITE_P(
    Canvas, LineTo,
    ::testing::Values(
        LineCase{"OnePixelLeavesOutEndPoint",
                 1,
                 PenMode::Copy,
                 kBlack,
                 2,
                 4,
                 9,
                 4,
                 kWhite12x9,
                 {"............", "............", "............", "............", "..#######...",
                  "............", "............", "............", "............"}},
        LineCase{"OnePixelStepPaintsOnlyItsStart",
                 1,
                 PenMode::Copy,
                 kRed,
                 5,
                 4,
                 6,
                 5,
                 kWhite12x9,
                 {"............", "............", "............", "............", ".....r......",
                  "............", "............", "............", "............"}},
        LineCase{"OnePixelZeroLengthPaintsNothing", 1, PenMode::Copy, kBlack, 5, 4, 5, 4, kWhite12x9,
                 kWhite12x9},
        LineCase{"OnePixelShallowSlope",
                 1,
                 PenMode::Copy,
                 kBlack,
                 1,
                 1,
                 10,
                 5,
                 kWhite12x9,
                 {"............", ".##.........", "...##.......", ".....##.....", ".......##...",
                  ".........#..", "............", "............", "............"}},
        LineCase{"OnePixelSteepSlope",
                 1,
                 PenMode::Copy,
                 kBlack,
                 2,
                 0,
                 5,
                 7,
                 kWhite12x9,
                 {"..#.........", "..#.........", "...#........", "...#........", "....#.......",
                  "....#.......", ".....#......", "............", "............"}},
        LineCase{"ThreeWideHasBothEnds",
                 3,
                 PenMode::Copy,
                 kBlack,
                 3,
                 4,
                 8,
                 4,
                 kWhite12x9,
                 {"............", "............", "............", "..########..", "..########..",
                  "..########..", "............", "............", "............"}},
        LineCase{"ThreeWideSlope",
                 3,
                 PenMode::Copy,
                 kBlack,
                 2,
                 2,
                 8,
                 4,
                 kWhite12x9,
                 {"............", ".####.......", ".#######....", ".#########..", "...#######..",
                  "......####..", "............", "............", "............"}},
        LineCase{"EightWideDotIsRound",
                 8,
                 PenMode::Copy,
                 kBlack,
                 6,
                 4,
                 6,
                 4,
                 kWhite12x9,
                 {"....####....", "...######...", "..########..", "..########..", "..########..",
                  "..########..", "...######...", "....####....", "............"}},
        LineCase{"EightWideShortStroke",
                 8,
                 PenMode::Copy,
                 kBlack,
                 5,
                 4,
                 6,
                 4,
                 kWhite12x9,
                 {"...#####....", "..#######...", ".#########..", ".#########..", ".#########..",
                  ".#########..", "..#######...", "...#####....", "............"}},
        LineCase{"EightWideClippedAtCorner",
                 8,
                 PenMode::Copy,
                 kBlack,
                 0,
                 0,
                 0,
                 0,
                 kWhite12x9,
                 {"####........", "####........", "###.........", "##..........", "............",
                  "............", "............", "............", "............"}},
        LineCase{"EraserDotIsWhiteWhateverTheColour",
                 15,
                 PenMode::White,
                 kBlack,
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
                 PenMode::NotXor,
                 kBlack,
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
                 PenMode::NotXor,
                 kRed,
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
                 PenMode::White,
                 kRed,
                 0,
                 4,
                 12,
                 4,
                 {"............", "............", "............", "............", "..rr..##rr..",
                  "............", "............", "............", "............"},
                 kWhite12x9},
        LineCase{"OutsideIsClippedWithoutError", 3, PenMode::Copy, kBlack, -20, -20, -5, 30, kWhite12x9,
                 kWhite12x9}),
    [](const ::testing::TestParamInfo<LineCase>& p) { return p.param.name; });

// A wide stroke overlaps itself at every pixel of its path: each pixel must
// still be combined once, or a NOT-XOR redraw would not undo the first.
class WideStroke : public ::testing::TestWithParam<int> {};

// NotXor gives not (pen xor pixel). Applied twice with the same pen it returns the old pixel, and
// applied over the pen's own colour it gives white. A pixel combined twice within one stroke would
// break both results.
TEST_P(WideStroke, NotXorTwiceRestoresAndCopyThenNotXorLeavesWhite)
{
    const int width = GetParam();
    // In order: a shallow slope, a line running right to left, a single dot, a horizontal line
    // near the bottom, and one that starts outside. At width 15 the horizontal line reaches row 37
    // and is clipped by the 36 rows.
    const int ends[][4] = {
        {10, 10, 30, 14}, {30, 5, 12, 25}, {20, 20, 20, 20}, {5, 30, 35, 30}, {-3, -3, 6, 4}};
    for (const auto& e : ends) {
        Bitmap b(40, 36);
        Canvas canvas(b);
        // A two-coloured pattern, so that the strokes cross both white and navy pixels and the
        // undo is not tested on plain paper alone.
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                b.setPixel(x, y, (x * 7 + y * 13) % 5 == 0 ? kNavy : kWhite);
        const Bitmap original = b;
        canvas.pen.width = width;
        canvas.pen.colour = kRed;
        canvas.pen.mode = PenMode::NotXor;
        canvas.moveTo(e[0], e[1]);
        canvas.lineTo(e[2], e[3]);
        // A line of width 1 and zero length paints nothing, so for it alone the picture cannot be
        // expected to differ after the first stroke.
        const bool zeroLengthThinLine = width == 1 && e[0] == e[2] && e[1] == e[3];
        if (!zeroLengthThinLine) {
            EXPECT_NE(grid(b), grid(original));
        }
        // Sets the start again, because the first lineTo left the pen at the end point.
        canvas.moveTo(e[0], e[1]);
        canvas.lineTo(e[2], e[3]);
        EXPECT_EQ(grid(b), grid(original)) << "width " << width << " from " << e[0] << "," << e[1];

        // Second half: a Copy stroke in red followed by the same stroke in NotXor. Pixels covered
        // by both turn white again, while a pixel covered by only one of them stays red, so this
        // compares the shape of the stroke in the two modes.
        Bitmap white(40, 36);
        Canvas paper(white);
        // Takes over width and colour; the mode is replaced on the next line.
        paper.pen = canvas.pen;
        paper.pen.mode = PenMode::Copy;
        paper.moveTo(e[0], e[1]);
        paper.lineTo(e[2], e[3]);
        paper.pen.mode = PenMode::NotXor;
        paper.moveTo(e[0], e[1]);
        paper.lineTo(e[2], e[3]);
        EXPECT_EQ(grid(white), grid(Bitmap(40, 36)));
    }
}

// Width 1 follows the rule without an end pixel; the others use round tips, of odd and even width.
INSTANTIATE_TEST_SUITE_P(Canvas, WideStroke, ::testing::Values(1, 3, 8, 15));

// The first line leaves out (4, 1) and the second begins there, so the corner is painted once and
// without a gap. The last point, (4, 4), stays white.
TEST(Canvas, ConsecutiveLinesContinueFromThePenPosition)
{
    Bitmap b(12, 9);
    Canvas canvas(b);
    canvas.moveTo(1, 1);
    canvas.lineTo(4, 1);
    canvas.lineTo(4, 4);
    EXPECT_EQ(grid(b), rowsOf({"............", ".####.......", "....#.......", "....#.......", "............",
                               "............", "............", "............", "............"}));
}

TEST(Canvas, MoveToAndReadsLeaveThePictureUnmodified)
{
    Bitmap b(12, 9);
    Canvas canvas(b);
    canvas.moveTo(3, 3);
    EXPECT_EQ(canvas.pixel(3, 3), kWhite);
    // The bitmap is 12 by 9, so column 12 and row 9 are the first ones outside. Such reads return
    // kNoColour instead of failing.
    EXPECT_EQ(canvas.pixel(-1, 0), kNoColour);
    EXPECT_EQ(canvas.pixel(12, 0), kNoColour);
    EXPECT_EQ(canvas.pixel(0, 9), kNoColour);
    EXPECT_FALSE(b.modified);
}

// Painting marks the picture even when every pixel falls outside it.
TEST(Canvas, EveryPaintingOperationMarksThePicture)
{
    // Passed to the operations as an argument: the lambdas capture nothing, which is what lets
    // them convert to the plain function pointers in the table.
    const Bitmap other(4, 4, kRed);
    // Each entry is placed so that it covers no pixel of a 12 by 9 picture: wholly outside it, or
    // with zero width as in the rectangle from x = 3 to x = 3.
    const std::vector<std::pair<std::string, void (*)(Canvas&, const Bitmap&)>> operations{
        {"LineTo",
         [](Canvas& c, const Bitmap&) {
             c.moveTo(-10, -10);
             c.lineTo(-5, -5);
         }},
        {"Ellipse", [](Canvas& c, const Bitmap&) { c.ellipse(-10, -10, -5, -5); }},
        {"EmptyRectangle", [](Canvas& c, const Bitmap&) { c.rectangle(3, 3, 3, 8); }},
        {"FloodFillOutside", [](Canvas& c, const Bitmap&) { c.floodFill(-1, 0, kWhite); }},
        {"CopyRect",
         [](Canvas& c, const Bitmap& o) {
             c.copyRect({20, 20, 24, 24}, o, {0, 0, 4, 4});
         }},
        {"Draw", [](Canvas& c, const Bitmap& o) { c.draw(30, 30, o); }},
    };
    for (const auto& [name, op] : operations) {
        // A new bitmap for each operation, so a flag set by one cannot hide that the next failed
        // to set it.
        Bitmap b(12, 9);
        Canvas canvas(b);
        op(canvas, other);
        EXPECT_TRUE(b.modified) << name;
        // Confirms that the flag was set without a visible change, which is the situation under
        // test.
        EXPECT_EQ(grid(b), grid(Bitmap(12, 9))) << name;
    }
}

} // namespace

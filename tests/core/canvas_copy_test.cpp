/*
 * Checks copying between bitmaps by comparing whole pictures written as rows of letters, one
 * letter per pixel. fromRows turns such rows into a Bitmap, a Canvas paints on a Bitmap, and grid
 * and rowsOf bring result and expectation into the same text form. Two tables of cases cover
 * stretched, mirrored and clipped copies; single tests cover Whiteness, empty bitmaps and a bitmap
 * copied onto itself.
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

// Boxes are left, top, right, bottom with right and bottom exclusive, so {0, 0, 3, 2} is the whole
// of kSmall. The source box comes first here, but copyRect takes the destination first.
struct CopyCase {
    std::string name;
    Picture source;
    PixelBox from;
    PixelBox to;
    CopyMode mode;
    Picture after;
};

class CopyRect : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyRect, StretchesNearestNeighbour)
{
    const CopyCase& c = GetParam();
    const Bitmap source = fromRows(c.source);
    Bitmap b(8, 5);
    Canvas canvas(b);
    canvas.copyMode = c.mode;
    canvas.copyRect(c.to, source, c.from);
    EXPECT_EQ(grid(b), rowsOf(c.after));
    // Expected for EmptySourceCopiesNothing too: the flag records the call, not a changed pixel.
    EXPECT_TRUE(b.modified);
}

// Its six pixels all differ, so a shifted or mirrored copy cannot pass for a straight one.
const Picture kSmall{"rgb", "#.y"};
const Picture kFour{"rgby", "#nmp", "fsa.", "bbrr"};

// HalfSizeTakesPixelCentres fixes the rounding: destination column 0 has its centre at 0.5, which
// doubles to source column 1, and column 1 goes to 3, giving "np" from row 1 and "br" from row 3.
// A destination box with left 3 and right 0 mirrors. In the case with source columns 1 to 4, only
// 1 and 2 exist in kSmall, so two pixels arrive.
INSTANTIATE_TEST_SUITE_P(
    Canvas, CopyRect,
    ::testing::Values(CopyCase{"SameSize",
                               kSmall,
                               {0, 0, 3, 2},
                               {1, 1, 4, 3},
                               CopyMode::SourceCopy,
                               {"........", ".rgb....", ".#.y....", "........", "........"}},
                      CopyCase{"DoubleSize",
                               kSmall,
                               {0, 0, 3, 2},
                               {0, 0, 6, 4},
                               CopyMode::SourceCopy,
                               {"rrggbb..", "rrggbb..", "##..yy..", "##..yy..", "........"}},
                      CopyCase{"HalfSizeTakesPixelCentres",
                               kFour,
                               {0, 0, 4, 4},
                               {0, 0, 2, 2},
                               CopyMode::SourceCopy,
                               {"np......", "br......", "........", "........", "........"}},
                      CopyCase{"PartOfTheSource",
                               kFour,
                               {1, 1, 3, 3},
                               {5, 2, 7, 4},
                               CopyMode::SourceCopy,
                               {"........", "........", ".....nm.", ".....sa.", "........"}},
                      CopyCase{"ClippedAtTheEdge",
                               kSmall,
                               {0, 0, 3, 2},
                               {6, 4, 9, 6},
                               CopyMode::SourceCopy,
                               {"........", "........", "........", "........", "......rg"}},
                      CopyCase{"RightToLeftMirrors",
                               kSmall,
                               {0, 0, 3, 2},
                               {3, 0, 0, 2},
                               CopyMode::SourceCopy,
                               {"bgr.....", "y.#.....", "........", "........", "........"}},
                      CopyCase{"SourceBeyondItsBitmapLeavesTheDestination",
                               kSmall,
                               {1, 0, 5, 1},
                               {0, 0, 4, 1},
                               CopyMode::SourceCopy,
                               {"gb......", "........", "........", "........", "........"}},
                      CopyCase{"EmptySourceCopiesNothing",
                               kSmall,
                               {1, 1, 1, 2},
                               {0, 0, 4, 4},
                               CopyMode::SourceCopy,
                               {"........", "........", "........", "........", "........"}}),
    [](const ::testing::TestParamInfo<CopyCase>& p) { return p.param.name; });

TEST(CanvasCopyRect, WhitenessIgnoresTheSource)
{
    Bitmap b = fromRows({"#####", "#rrr#", "#####"});
    Canvas canvas(b);
    canvas.copyMode = CopyMode::Whiteness;
    canvas.copyRect({0, 0, 5, 3}, b, {0, 0, 5, 3});
    EXPECT_EQ(grid(b), rowsOf({".....", ".....", "....."}));
    Bitmap part = fromRows({"#####", "#rrr#", "#####"});
    Canvas partCanvas(part);
    partCanvas.copyMode = CopyMode::Whiteness;
    // The source is an empty bitmap with an empty box, yet the fill must still happen. The
    // destination is clipped to columns 0 to 2 and rows 1 to 2.
    partCanvas.copyRect({-2, 1, 3, 9}, Bitmap(), {0, 0, 0, 0});
    EXPECT_EQ(grid(part), rowsOf({"#####", "...r#", "...##"}));
}

TEST(CanvasCopyRect, OverlappingCopyWithinOneBitmapReadsTheOriginal)
{
    Bitmap b = fromRows({"rgbyf#......"});
    Canvas canvas(b);
    // Copying in place from left to right would read pixels already overwritten and give
    // "rgrgrgrg....".
    canvas.copyRect({2, 0, 8, 1}, b, {0, 0, 6, 1});
    EXPECT_EQ(grid(b), rowsOf({"rgrgbyf#...."}));
}

struct DrawCase {
    std::string name;
    int x, y;
    Picture after;
};

class Draw : public ::testing::TestWithParam<DrawCase> {};

// The graphic is three by two, so at (-1, -1) only its lower right "ny" lands inside, and at (4,
// 3) only "rg" of its top row.
TEST_P(Draw, PlacesTheGraphicAtItsOwnSizeClipped)
{
    const DrawCase& c = GetParam();
    const Bitmap graphic = fromRows({"rgb", "#ny"});
    Bitmap b(6, 4);
    Canvas canvas(b);
    canvas.draw(c.x, c.y, graphic);
    EXPECT_EQ(grid(b), rowsOf(c.after));
    EXPECT_TRUE(b.modified);
}

INSTANTIATE_TEST_SUITE_P(
    Canvas, Draw,
    ::testing::Values(DrawCase{"Inside", 1, 1, {"......", ".rgb..", ".#ny..", "......"}},
                      DrawCase{"TopLeftCut", -1, -1, {"ny....", "......", "......", "......"}},
                      DrawCase{"BottomRightCut", 4, 3, {"......", "......", "......", "....rg"}},
                      DrawCase{"Outside", 6, 0, {"......", "......", "......", "......"}}),
    [](const ::testing::TestParamInfo<DrawCase>& p) { return p.param.name; });

TEST(CanvasDraw, EmptyGraphicDrawsNothing)
{
    Bitmap b(3, 2);
    Canvas canvas(b);
    canvas.draw(0, 0, Bitmap());
    EXPECT_EQ(grid(b), rowsOf({"...", "..."}));
}

// Row 2 must come from the original row 1, "#n", and not from the "#rg." that the same call writes
// there.
TEST(CanvasDraw, OwnBitmapOntoItself)
{
    Bitmap b = fromRows({"rg..", "#n..", "...."});
    Canvas canvas(b);
    canvas.draw(1, 1, b);
    EXPECT_EQ(grid(b), rowsOf({"rg..", "#rg.", ".#n."}));
}

} // namespace

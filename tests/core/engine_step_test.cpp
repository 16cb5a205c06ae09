#include "engine.h"
#include "engine_session.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace trazolo;
using trazolo::test::Grid;
using trazolo::test::rowsOf;
using trazolo::test::Session;

namespace {

void expectMarkerOverCursor(const Engine& e)
{
    EXPECT_EQ(e.MarkerLeft, Image1Left + e.CursorX - 4);
    EXPECT_EQ(e.MarkerTop, Image1Top + e.CursorY - 4);
}

TEST(EngineStart, StartPaintsTheFreshPicture)
{
    Engine e;
    e.start();
    EXPECT_EQ(e.ToolIndicator, 2);
    EXPECT_EQ(e.DirectionIndicator, 29);
    EXPECT_EQ(e.Swatch.width(), 33);
    EXPECT_EQ(e.Swatch.height(), 33);
    EXPECT_EQ(Grid(e.Swatch), Grid(Bitmap(33, 33, clBlack)));
    EXPECT_EQ(e.CurrentColor(), clBlack);
    ASSERT_EQ(e.Picture.width(), 561);
    ASSERT_EQ(e.Picture.height(), 417);
    EXPECT_EQ(Grid(e.Picture, 0, 0, 4, 3), rowsOf({"####", "#...", "#..."}));
    EXPECT_EQ(Grid(e.Picture, 557, 414, 4, 3), rowsOf({"...#", "...#", "####"}));
    EXPECT_EQ(e.Picture.pixel(280, 208), clWhite);
    EXPECT_TRUE(e.Picture.Modified);
    EXPECT_EQ(e.Canvas.Pen.Width, 1);
    EXPECT_EQ(e.Canvas.Pen.Mode, pmCopy);
    EXPECT_EQ(e.Canvas.Brush.Color(), clWhite);
    EXPECT_EQ(e.Canvas.Brush.Style(), bsSolid);
    EXPECT_EQ(e.ItemIndex, -1);
    EXPECT_EQ(e.DownButton, 0);
    EXPECT_TRUE(e.Timer2.Enabled());
    EXPECT_EQ(e.Timer2.Interval(), 2500);
    EXPECT_FALSE(e.Timer1.Enabled());
    EXPECT_EQ(e.Timer1.Interval(), 100);
    EXPECT_EQ(e.MarkerCross, -1);
    EXPECT_EQ(e.CoordinatesText, "");
    expectMarkerOverCursor(e);
}

// The whole road of a stroke, by ticks and presses only.
TEST(EngineStep, RedPencilDownRightFromTheCorner)
{
    Session s;
    s.scanTicks(3);
    ASSERT_EQ(s.e.ItemIndex, 2);
    s.press();
    s.scanTicks(7);
    ASSERT_EQ(s.e.ItemIndex, 16);
    s.press();
    s.scanTicks(9);
    ASSERT_EQ(s.e.ItemIndex, 35);
    s.press();
    ASSERT_TRUE(s.e.Timer1.Enabled());
    s.e.Picture.Modified = false;

    s.drawSteps(1);
    EXPECT_EQ(s.e.MarkerCross, 1);
    EXPECT_EQ(s.e.Picture.pixel(0, 0), clRed);
    EXPECT_EQ(s.e.CursorX, 1);
    EXPECT_EQ(s.e.CursorY, 1);
    EXPECT_EQ(s.e.CoordinatesText, "1 , 1");
    EXPECT_TRUE(s.e.Picture.Modified);
    expectMarkerOverCursor(s.e);

    s.drawSteps(5);
    EXPECT_EQ(Grid(s.e.Picture, 0, 0, 8, 8), rowsOf({"r#######", "#r......", "#.r.....", "#..r....",
                                                     "#...r...", "#....r..", "#.......", "#......."}));
    EXPECT_EQ(s.e.MarkerCross, 0);
    EXPECT_EQ(s.e.CoordinatesText, "6 , 6");
}

struct EdgeCase {
    std::string name;
    int x, y;
    int direction;
    int afterX, afterY;
    std::string text;
};

class CursorAtEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(CursorAtEdge, ClampsThenMovesWithItsMarker)
{
    const EdgeCase& c = GetParam();
    Session s;
    s.placeCursor(c.x, c.y);
    s.pressOn(c.direction);
    s.drawSteps(1);
    EXPECT_EQ(s.e.CursorX, c.afterX);
    EXPECT_EQ(s.e.CursorY, c.afterY);
    EXPECT_EQ(s.e.CoordinatesText, c.text);
    expectMarkerOverCursor(s.e);
}

// A marker out of step with the cursor: the clamp places it absolutely.
TEST(EngineStep, ClampPlacesTheMarkerAbsolutely)
{
    Session s;
    s.e.CursorX = -1;
    s.e.CursorY = 417;
    s.e.MarkerLeft = 100;
    s.e.MarkerTop = 100;
    s.e.ItemIndex = 31;
    s.e.drawStep();
    EXPECT_EQ(s.e.MarkerLeft, Image1Left - 4);
    EXPECT_EQ(s.e.MarkerTop, Image1Top + 412);
    EXPECT_EQ(s.e.CoordinatesText, "0 , 416");
}

INSTANTIATE_TEST_SUITE_P(
    Engine, CursorAtEdge,
    ::testing::Values(EdgeCase{"LeftOfPictureIsClamped", -1, 200, 32, 1, 200, "1 , 200"},
                      EdgeCase{"BeyondBottomRightIsClamped", 561, 417, 27, 559, 415, "559 , 415"},
                      EdgeCase{"PushLeftAtColumnZero", 0, 100, 30, -1, 100, "-1 , 100"},
                      EdgeCase{"PushLeftFromOutside", -1, 100, 30, -1, 100, "-1 , 100"},
                      EdgeCase{"PushRightAtLastColumn", 561, 100, 32, 561, 100, "561 , 100"},
                      EdgeCase{"PushDownAtLastRow", 100, 417, 34, 100, 417, "100 , 417"},
                      EdgeCase{"PushUpAtRowZero", 100, -1, 28, 100, -1, "100 , -1"},
                      EdgeCase{"DiagonalSlidesAlongTheTop", 300, -1, 29, 301, -1, "301 , -1"},
                      EdgeCase{"DiagonalIntoTheCorner", 561, -1, 29, 561, -1, "561 , -1"}),
    [](const ::testing::TestParamInfo<EdgeCase>& p) { return p.param.name; });

TEST(EngineStep, PushingLeftAtTheEdgeRepaintsOnlyTheEdgePixel)
{
    Session s;
    s.pressOn(7);
    s.pressOn(16);
    s.pressOn(2);
    s.pressOn(16);
    s.placeCursor(0, 100);
    s.pressOn(30);
    s.drawSteps(5);
    EXPECT_EQ(Grid(s.e.Picture, 0, 98, 3, 5), rowsOf({"#..", "#..", "r..", "#..", "#.."}));
    EXPECT_EQ(s.e.CoordinatesText, "-1 , 100");
    EXPECT_EQ(s.e.MarkerLeft, Image1Left - 5);
}

struct CrossCase {
    TColor under;
    int cross;
};

class MarkerCross : public ::testing::TestWithParam<CrossCase> {};

TEST_P(MarkerCross, FollowsThePixelUnderTheCursor)
{
    Session s;
    s.e.Picture.setPixel(50, 60, GetParam().under);
    s.placeCursor(50, 60);
    s.pressOn(1);
    s.pressOn(34);
    s.drawSteps(1);
    EXPECT_EQ(s.e.MarkerCross, GetParam().cross);
}

INSTANTIATE_TEST_SUITE_P(Engine, MarkerCross,
                         ::testing::Values(CrossCase{clBlack, 1}, CrossCase{clNavy, 1},
                                           CrossCase{clPurple, 2}, CrossCase{clMaroon, 2},
                                           CrossCase{clWhite, 0}, CrossCase{clGreen, 0}, CrossCase{clBlue, 0},
                                           CrossCase{clRed, 0}, CrossCase{clLime, 0}, CrossCase{0x010000, 0},
                                           CrossCase{0x800001, 0}));

TEST(EngineStep, SmallerPictureReadsNoColourAndDrawsNothingBeyondIt)
{
    Session s;
    s.e.Picture = Bitmap(100, 80, clNavy);
    s.placeCursor(150, 40);
    s.pressOn(2);
    s.pressOn(34);
    s.drawSteps(3);
    EXPECT_EQ(s.e.MarkerCross, 0);
    EXPECT_EQ(Grid(s.e.Picture), Grid(Bitmap(100, 80, clNavy)));
    // The canvas still draws on the replaced picture.
    s.press();
    s.placeCursor(10, 10);
    s.pressOn(34);
    s.drawSteps(1);
    EXPECT_EQ(s.e.MarkerCross, 1);
    EXPECT_EQ(s.e.Picture.pixel(10, 10), clBlack);
}

TEST(EngineStep, MoveToolLeavesThePictureAlone)
{
    Session s;
    s.placeCursor(200, 200);
    s.pressOn(1);
    const std::string before = Grid(s.e.Picture);
    for (int direction = 27; direction <= 35; ++direction)
        s.stroke(direction, 4);
    EXPECT_TRUE(Grid(s.e.Picture) == before);
    EXPECT_EQ(s.e.CursorX, 200);
    EXPECT_EQ(s.e.CursorY, 200);
}

TEST(EngineStep, EraserLeavesARoundWhiteBandWhateverTheColour)
{
    Session s;
    s.e.Canvas.Brush.setColor(clBlack);
    s.e.Canvas.Rectangle(0, 0, 561, 417);
    s.placeCursor(100, 100);
    s.pressOn(4);
    s.pressOn(32);
    s.drawSteps(10);
    EXPECT_EQ(Grid(s.e.Picture, 105, 91, 1, 19), rowsOf({"#", "#", ".", ".", ".", ".", ".", ".", ".", ".",
                                                         ".", ".", ".", ".", ".", ".", ".", "#", "#"}));
    // Round ends: 7 pixels out on the five middle rows, less further up and down.
    EXPECT_EQ(Grid(s.e.Picture, 92, 93, 3, 15),
              rowsOf({"###", "###", "###", "##.", "##.", "#..", "#..", "#..", "#..", "#..", "##.", "##.",
                      "###", "###", "###"}));
    EXPECT_EQ(s.e.Picture.pixel(117, 100), clWhite);
    EXPECT_EQ(s.e.Picture.pixel(118, 100), clBlack);
}

TEST(EngineStep, EllipseTenStepsDownRight)
{
    Session s;
    s.placeCursor(100, 100);
    s.pressOn(5);
    s.pressOn(35);
    const std::string fresh = Grid(s.e.Picture);
    s.drawSteps(1);
    EXPECT_TRUE(Grid(s.e.Picture) == fresh);
    s.drawSteps(9);
    EXPECT_EQ(s.e.CursorX, 110);
    EXPECT_EQ(s.e.CursorY, 110);
    EXPECT_EQ(Grid(s.e.Picture, 99, 99, 12, 12),
              rowsOf({"............", "...#####....", "..#.....#...", ".#.......#..", ".#.......#..",
                      ".#.......#..", ".#.......#..", ".#.......#..", "..#.....#...", "...#####....",
                      "............", "............"}));
    // Nothing of the earlier outlines is left anywhere else.
    Bitmap expected(561, 417);
    TCanvas paint(expected);
    paint.Rectangle(0, 0, 561, 417);
    paint.Brush.setStyle(bsClear);
    paint.Ellipse(100, 100, 109, 109);
    EXPECT_TRUE(Grid(s.e.Picture) == Grid(expected));
    EXPECT_EQ(s.e.Canvas.Pen.Mode, pmCopy);
    EXPECT_EQ(s.e.Canvas.Brush.Style(), bsClear);
}

TEST(EngineStep, RectangleFiveStepsUpLeft)
{
    Session s;
    s.placeCursor(200, 200);
    s.pressOn(6);
    s.pressOn(27);
    s.drawSteps(5);
    EXPECT_EQ(s.e.CursorX, 195);
    EXPECT_EQ(s.e.CursorY, 195);
    EXPECT_EQ(Grid(s.e.Picture, 194, 194, 8, 8), rowsOf({"........", "........", "..####..", "..#..#..",
                                                         "..#..#..", "..####..", "........", "........"}));
}

TEST(EngineStep, StraightStepsDrawALineAndLeaveTheOutline)
{
    Session s;
    s.placeCursor(50, 50);
    s.pressOn(5);
    s.stroke(35, 4);
    const std::string withOutline = Grid(s.e.Picture, 49, 49, 7, 10);
    EXPECT_EQ(withOutline, rowsOf({".......", ".###...", ".#.#...", ".###...", ".......", ".......",
                                   ".......", ".......", ".......", "......."}));
    s.stroke(34, 3);
    EXPECT_EQ(Grid(s.e.Picture, 49, 49, 7, 10),
              rowsOf({".......", ".###...", ".#.#...", ".###...", ".......", ".....#.", ".....#.", ".....#.",
                      ".......", "......."}));
    s.stroke(35, 1);
    EXPECT_EQ(Grid(s.e.Picture, 49, 49, 7, 10),
              rowsOf({".......", "..##...", ".#..#..", ".#..#..", ".#..#..", ".#..##.", ".#..##.", "..##.#.",
                      ".......", "......."}));
}

TEST(EngineStep, ColourChangeBetweenTracesLeavesTheMixOfBothColours)
{
    Session s;
    s.placeCursor(50, 50);
    s.pressOn(6);
    s.stroke(35, 3); // black 2 x 2 outline at (50, 50)
    s.pressOn(16);
    // Redrawn in NOT-XOR red: NOT (red XOR black) is aqua, then the new
    // outline covers all of it but the middle pixel.
    s.stroke(35, 1);
    EXPECT_EQ(Grid(s.e.Picture, 50, 50, 4, 4), rowsOf({"rrr.", "rar.", "rrr.", "...."}));
    s.stroke(35, 1);
    EXPECT_EQ(Grid(s.e.Picture, 50, 50, 5, 5), rowsOf({"rrrr.", "ra.r.", "r..r.", "rrrr.", "....."}));
}

TEST(EngineStep, OtherScanPositionsOnlyRefreshCrossAndText)
{
    for (int position : {31, 26, 0, 36, 40, -1}) {
        Session s;
        s.placeCursor(0, 0);
        s.pressOn(2);
        s.pressOn(32);
        s.e.ItemIndex = position;
        const std::string before = Grid(s.e.Picture);
        s.drawSteps(2);
        EXPECT_EQ(s.e.MarkerCross, 1) << position;
        EXPECT_EQ(s.e.CoordinatesText, "0 , 0") << position;
        EXPECT_TRUE(Grid(s.e.Picture) == before) << position;
        expectMarkerOverCursor(s.e);
    }
}

// Marker and cursor never drift apart, whatever the directions and edges.
TEST(EngineStep, MarkerFollowsTheCursorOnALongWalk)
{
    Session s;
    s.pressOn(1);
    std::uint32_t seed = 7;
    for (int run = 0; run < 300; ++run) {
        seed = seed * 1103515245u + 12345u;
        const int direction = 27 + static_cast<int>((seed >> 16) % 9);
        s.pressOn(direction);
        s.drawSteps(static_cast<int>((seed >> 8) % 40));
        expectMarkerOverCursor(s.e);
        ASSERT_GE(s.e.CursorX, -1);
        ASSERT_LE(s.e.CursorX, 561);
        ASSERT_GE(s.e.CursorY, -1);
        ASSERT_LE(s.e.CursorY, 417);
        if (s.e.Timer1.Enabled())
            s.press();
    }
}

TEST(EngineStep, LinesAfterAFillUseTheWidthOfTheToolBefore)
{
    Session s;
    s.pressOn(7);
    s.pressOn(16);
    s.pressOn(3);
    EXPECT_EQ(s.e.Picture.pixel(560, 416), clRed);
    s.placeCursor(300, 300);
    s.pressOn(32);
    s.drawSteps(1);
    EXPECT_EQ(Grid(s.e.Picture, 299, 298, 4, 5), rowsOf({"....", "rrrr", "rrrr", "rrrr", "...."}));
}

} // namespace

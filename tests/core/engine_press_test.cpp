#include "engine.h"
#include "engine_session.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <string>

using namespace trazolo;
using trazolo::test::Grid;
using trazolo::test::Session;

namespace {

enum Flag { None, Move, Ell, Rect };

struct PressCase {
    int entry;
    int position;  // scan position after the press
    int tool;      // tool indicator
    int direction; // direction indicator
    int width;
    TPenMode mode;
    Flag flag;
    bool drawing; // Timer1 running after the press
    TColor colour;
};

// The state before every press: pen width 5 in white mode and the rectangle
// flag set, so that a press which leaves them shows it; cursor at (20, 30).
void prepare(Session& s)
{
    s.e.Canvas.Pen.Width = 5;
    s.e.Canvas.Pen.Mode = pmWhite;
    s.e.RectangleMode = true;
    s.e.AnchorX = 1;
    s.e.AnchorY = 2;
    s.e.CornerX = 3;
    s.e.CornerY = 4;
    s.placeCursor(20, 30);
}

class Press : public ::testing::TestWithParam<PressCase> {};

TEST_P(Press, DoesWhatTheEntryStandsFor)
{
    const PressCase& c = GetParam();
    Session s;
    prepare(s);
    const std::uint64_t scanStarts = s.e.Timer2.CountdownStarts();
    s.pressOn(c.entry);
    EXPECT_EQ(s.e.ItemIndex, c.position);
    EXPECT_EQ(s.e.ToolIndicator, c.tool);
    EXPECT_EQ(s.e.DirectionIndicator, c.direction);
    EXPECT_EQ(s.e.Canvas.Pen.Width, c.width);
    EXPECT_EQ(s.e.Canvas.Pen.Mode, c.mode);
    EXPECT_EQ(s.e.MoveOnly, c.flag == Move);
    EXPECT_EQ(s.e.EllipseMode, c.flag == Ell);
    EXPECT_EQ(s.e.RectangleMode, c.flag == Rect);
    EXPECT_EQ(s.e.Timer1.Enabled(), c.drawing);
    EXPECT_EQ(s.e.Timer2.Enabled(), !c.drawing);
    // A press that keeps scanning never restarts the scan countdown.
    EXPECT_EQ(s.e.Timer2.CountdownStarts(), scanStarts);
    EXPECT_EQ(s.e.Timer1.CountdownStarts(), c.drawing ? 1u : 0u);
    EXPECT_EQ(s.e.CurrentColor(), c.colour);
    EXPECT_EQ(s.e.Swatch.pixel(16, 16), c.colour);
    EXPECT_EQ(s.e.Swatch.pixel(0, 0), clBlack);
    EXPECT_EQ(s.e.Swatch.pixel(32, 32), clBlack);
    const bool shape = c.entry == 5 || c.entry == 6;
    EXPECT_EQ(s.e.AnchorX, shape ? 20 : 1);
    EXPECT_EQ(s.e.AnchorY, shape ? 30 : 2);
    EXPECT_EQ(s.e.CornerX, shape ? 20 : 3);
    EXPECT_EQ(s.e.CornerY, shape ? 30 : 4);
    EXPECT_EQ(s.e.CursorX, 20);
    EXPECT_EQ(s.e.CursorY, 30);
}

constexpr TColor K = clBlack;

INSTANTIATE_TEST_SUITE_P(Engine, Press,
                         ::testing::Values(PressCase{-1, -1, 2, 29, 5, pmWhite, Rect, false, K},
                                           PressCase{0, 0, 2, 29, 5, pmWhite, Rect, false, K},
                                           PressCase{1, 26, 1, 29, 5, pmCopy, Move, false, K},
                                           PressCase{2, 9, 2, 29, 1, pmCopy, None, false, K},
                                           PressCase{3, 0, 3, 29, 5, pmCopy, None, false, K},
                                           PressCase{4, 26, 4, 29, 15, pmWhite, None, false, K},
                                           PressCase{5, 9, 5, 29, 1, pmCopy, Ell, false, K},
                                           PressCase{6, 9, 6, 29, 1, pmCopy, Rect, false, K},
                                           PressCase{7, 9, 7, 29, 3, pmCopy, None, false, K},
                                           PressCase{8, 9, 8, 29, 8, pmCopy, None, false, K},
                                           PressCase{9, 9, 2, 29, 5, pmWhite, Rect, false, K},
                                           PressCase{10, 26, 2, 29, 5, pmWhite, Rect, false, clBlack},
                                           PressCase{11, 26, 2, 29, 5, pmWhite, Rect, false, clGray},
                                           PressCase{12, 26, 2, 29, 5, pmWhite, Rect, false, clMaroon},
                                           PressCase{13, 26, 2, 29, 5, pmWhite, Rect, false, clOlive},
                                           PressCase{14, 26, 2, 29, 5, pmWhite, Rect, false, clWhite},
                                           PressCase{15, 26, 2, 29, 5, pmWhite, Rect, false, clSilver},
                                           PressCase{16, 26, 2, 29, 5, pmWhite, Rect, false, clRed},
                                           PressCase{17, 26, 2, 29, 5, pmWhite, Rect, false, clYellow},
                                           PressCase{18, 26, 2, 29, 5, pmWhite, Rect, false, clGreen},
                                           PressCase{19, 26, 2, 29, 5, pmWhite, Rect, false, clTeal},
                                           PressCase{20, 26, 2, 29, 5, pmWhite, Rect, false, clNavy},
                                           PressCase{21, 26, 2, 29, 5, pmWhite, Rect, false, clPurple},
                                           PressCase{22, 26, 2, 29, 5, pmWhite, Rect, false, clLime},
                                           PressCase{23, 26, 2, 29, 5, pmWhite, Rect, false, clAqua},
                                           PressCase{24, 26, 2, 29, 5, pmWhite, Rect, false, clBlue},
                                           PressCase{25, 25, 2, 29, 5, pmWhite, Rect, false, clFuchsia},
                                           PressCase{26, 26, 2, 29, 5, pmWhite, Rect, false, K},
                                           PressCase{27, 27, 2, 25, 5, pmWhite, Rect, true, K},
                                           PressCase{28, 28, 2, 26, 5, pmWhite, Rect, true, K},
                                           PressCase{29, 29, 2, 27, 5, pmWhite, Rect, true, K},
                                           PressCase{30, 30, 2, 28, 5, pmWhite, Rect, true, K},
                                           PressCase{31, 0, 2, 29, 5, pmWhite, Rect, false, K},
                                           PressCase{32, 32, 2, 30, 5, pmWhite, Rect, true, K},
                                           PressCase{33, 33, 2, 31, 5, pmWhite, Rect, true, K},
                                           PressCase{34, 34, 2, 32, 5, pmWhite, Rect, true, K},
                                           PressCase{35, 35, 2, 33, 5, pmWhite, Rect, true, K}),
                         [](const ::testing::TestParamInfo<PressCase>& p) {
                             return p.param.entry < 0 ? std::string("BeforeFirstTick")
                                                      : "Entry" + std::to_string(p.param.entry);
                         });

TEST(EnginePress, DuringDrawingStopsAndResumesScanningAfterAFullInterval)
{
    Session s;
    s.pressOn(33);
    ASSERT_TRUE(s.e.Timer1.Enabled());
    const std::uint64_t scanStarts = s.e.Timer2.CountdownStarts();
    s.drawSteps(3);
    s.press();
    EXPECT_FALSE(s.e.Timer1.Enabled());
    EXPECT_TRUE(s.e.Timer2.Enabled());
    EXPECT_EQ(s.e.Timer2.CountdownStarts(), scanStarts + 1);
    EXPECT_EQ(s.e.ItemIndex, 33);
    EXPECT_EQ(s.e.DirectionIndicator, 31);
    s.scanTicks(1);
    EXPECT_EQ(s.e.ItemIndex, 34);
}

TEST(EnginePress, HomeGoesBackToTheToolsWithoutDrawing)
{
    Session s;
    s.e.DirectionIndicator = 33;
    s.pressOn(31);
    EXPECT_EQ(s.e.ItemIndex, 0);
    EXPECT_EQ(s.e.DirectionIndicator, 29);
    EXPECT_FALSE(s.e.Timer1.Enabled());
    s.scanTicks(2);
    EXPECT_EQ(s.e.ItemIndex, 2);
}

// The fill on a fresh picture: the cursor on the frame or inside the paper.
TEST(EnginePress, FillOnTheFrameRecoloursOnlyTheFrame)
{
    Session s;
    s.pressOn(16);
    s.placeCursor(0, 0);
    s.pressOn(3);
    EXPECT_EQ(s.e.Picture.pixel(0, 0), clRed);
    EXPECT_EQ(s.e.Picture.pixel(560, 416), clRed);
    EXPECT_EQ(s.e.Picture.pixel(0, 300), clRed);
    EXPECT_EQ(s.e.Picture.pixel(1, 1), clWhite);
    EXPECT_EQ(s.e.Picture.pixel(559, 415), clWhite);
    EXPECT_EQ(s.e.ItemIndex, 0);
}

TEST(EnginePress, FillInsideTheWhitePaperKeepsTheFrame)
{
    Session s;
    s.pressOn(22);
    s.placeCursor(300, 200);
    s.pressOn(3);
    Bitmap expected(561, 417, clLime);
    TCanvas frame(expected);
    frame.Brush.setStyle(bsClear);
    frame.Rectangle(0, 0, 561, 417);
    EXPECT_TRUE(Grid(s.e.Picture) == Grid(expected));
}

TEST(EnginePress, FillWithTheCursorOutsidePaintsNothingButMarksThePicture)
{
    for (auto [x, y] : {std::pair{-1, 5}, {561, 5}, {5, -1}, {5, 417}}) {
        Session s;
        s.pressOn(16);
        s.e.Picture.Modified = false;
        const std::string before = Grid(s.e.Picture);
        s.placeCursor(x, y);
        s.pressOn(3);
        EXPECT_TRUE(Grid(s.e.Picture) == before) << x << "," << y;
        EXPECT_TRUE(s.e.Picture.Modified);
        EXPECT_EQ(s.e.ItemIndex, 0);
        EXPECT_EQ(s.e.ToolIndicator, 3);
    }
}

TEST(EnginePress, FillAfterAShapeTracePaintsSolidly)
{
    Session s;
    s.placeCursor(100, 100);
    s.pressOn(6);
    s.stroke(35, 6);
    ASSERT_EQ(s.e.Canvas.Brush.Style(), bsClear);
    s.pressOn(24);
    s.placeCursor(102, 102);
    s.pressOn(3);
    EXPECT_EQ(s.e.Canvas.Brush.Style(), bsSolid);
    EXPECT_EQ(s.e.Picture.pixel(102, 102), clBlue);
    EXPECT_EQ(s.e.Picture.pixel(103, 103), clBlue);
    EXPECT_EQ(s.e.Picture.pixel(100, 100), clBlack);
    EXPECT_EQ(s.e.Picture.pixel(106, 106), clWhite);
}

TEST(EnginePress, EraserThenMoveKeepsTheEraserWidth)
{
    Session s;
    s.pressOn(4);
    s.pressOn(1);
    EXPECT_EQ(s.e.Canvas.Pen.Width, 15);
    EXPECT_EQ(s.e.Canvas.Pen.Mode, pmCopy);
    EXPECT_EQ(s.e.ItemIndex, 26);
}

TEST(EnginePress, ColourReachesThePenOnlyAtTheNextStep)
{
    Session s;
    s.pressOn(16);
    EXPECT_EQ(s.e.Canvas.Pen.Color, clBlack);
    s.pressOn(32);
    s.drawSteps(1);
    EXPECT_EQ(s.e.Canvas.Pen.Color, clRed);
}

} // namespace

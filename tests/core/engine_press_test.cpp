/*
 * Presses with the scan on a given entry and checks what the engine changes and what it leaves
 * alone. The table covers the state before the first tick and entries 0 to 35: tools first, then
 * colours, then directions, where a press starts the drawing timer in place of the scan timer. The
 * tests after it follow sequences of presses, such as stopping a stroke, filling, or changing
 * tool, where the result depends on what an earlier press left behind. They all work on a new
 * Session, so nothing carries over between tests.
 */
#include "engine.h"
#include "engine_session.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <string>

using namespace trazolo;
using trazolo::test::grid;
using trazolo::test::Session;

namespace {

// The engine keeps three separate booleans; one value here says which of them may be set, and the
// test checks that the other two are off.
enum class Flag { None, Move, Ellipse, Rectangle };

// The expected state after one press, starting from the state that prepare sets up.
struct PressCase {
    // -1 is the state before the first tick, when nothing has been reached yet.
    int entry;
    int position;  // scan position after the press
    // Stays at 2, its starting value, unless the press is on one of the tools 1 to 8.
    int tool;      // tool indicator
    // Entry minus 2 for a press that starts drawing, so 27 gives 25 and 35 gives 33; otherwise 29,
    // its starting value.
    int direction; // direction indicator
    int width;
    PenMode mode;
    Flag flag;
    bool drawing; // drawTimer running after the press
    Colour colour;
};

// The state before every press: pen width 5 in white mode and the rectangle
// flag set, so that a press which leaves them shows it; cursor at (20, 30).
void prepare(Session& s)
{
    s.e.canvas.pen.width = 5;
    s.e.canvas.pen.mode = PenMode::White;
    s.e.rectangleMode = true;
    // Four different values, none of them a cursor coordinate, so that a swapped or needless write
    // to the anchor or corner shows.
    s.e.anchorX = 1;
    s.e.anchorY = 2;
    s.e.cornerX = 3;
    s.e.cornerY = 4;
    s.placeCursor(20, 30);
}

class Press : public ::testing::TestWithParam<PressCase> {};

TEST_P(Press, DoesWhatTheEntryStandsFor)
{
    const PressCase& c = GetParam();
    Session s;
    prepare(s);
    // Read before the press. The count must stay the same even when drawing begins, because
    // stopping a timer is not a countdown start.
    const std::uint64_t scanStarts = s.e.scanTimer.countdownStarts();
    s.pressOn(c.entry);
    EXPECT_EQ(s.e.scanPosition, c.position);
    EXPECT_EQ(s.e.toolIndicator, c.tool);
    EXPECT_EQ(s.e.directionIndicator, c.direction);
    EXPECT_EQ(s.e.canvas.pen.width, c.width);
    EXPECT_EQ(s.e.canvas.pen.mode, c.mode);
    EXPECT_EQ(s.e.moveOnly, c.flag == Flag::Move);
    EXPECT_EQ(s.e.ellipseMode, c.flag == Flag::Ellipse);
    EXPECT_EQ(s.e.rectangleMode, c.flag == Flag::Rectangle);
    EXPECT_EQ(s.e.drawTimer.enabled(), c.drawing);
    EXPECT_EQ(s.e.scanTimer.enabled(), !c.drawing);
    // A press that keeps scanning never restarts the scan countdown.
    EXPECT_EQ(s.e.scanTimer.countdownStarts(), scanStarts);
    EXPECT_EQ(s.e.drawTimer.countdownStarts(), c.drawing ? 1u : 0u);
    EXPECT_EQ(s.e.currentColour(), c.colour);
    // The middle of the swatch takes the colour, while its corners at (0, 0) and (32, 32) stay
    // black whatever is chosen.
    EXPECT_EQ(s.e.swatch.pixel(16, 16), c.colour);
    EXPECT_EQ(s.e.swatch.pixel(0, 0), kBlack);
    EXPECT_EQ(s.e.swatch.pixel(32, 32), kBlack);
    // Only the ellipse and rectangle tools take the cursor as anchor and corner at the press; the
    // other entries must leave the values from prepare.
    const bool shape = c.entry == 5 || c.entry == 6;
    EXPECT_EQ(s.e.anchorX, shape ? 20 : 1);
    EXPECT_EQ(s.e.anchorY, shape ? 30 : 2);
    EXPECT_EQ(s.e.cornerX, shape ? 20 : 3);
    EXPECT_EQ(s.e.cornerY, shape ? 30 : 4);
    EXPECT_EQ(s.e.cursorX, 20);
    EXPECT_EQ(s.e.cursorY, 30);
}

// Marks the rows where black is just the starting colour; entry 10 spells out kBlack because there
// the press chooses it.
constexpr Colour kK = kBlack;

// The position after a press shows where the scan goes next: 9 leads to the colours, 26 to the
// directions and 0 back to the tools. Fuchsia, entry 25, is the one colour that stays where it is,
// since the next tick reaches 26 anyway. The eraser, entry 4, skips the colours and goes straight
// to 26.
INSTANTIATE_TEST_SUITE_P(
    Engine, Press,
    ::testing::Values(PressCase{-1, -1, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kK},
                      PressCase{0, 0, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kK},
                      PressCase{1, 26, 1, 29, 5, PenMode::Copy, Flag::Move, false, kK},
                      PressCase{2, 9, 2, 29, 1, PenMode::Copy, Flag::None, false, kK},
                      PressCase{3, 0, 3, 29, 5, PenMode::Copy, Flag::None, false, kK},
                      PressCase{4, 26, 4, 29, 15, PenMode::White, Flag::None, false, kK},
                      PressCase{5, 9, 5, 29, 1, PenMode::Copy, Flag::Ellipse, false, kK},
                      PressCase{6, 9, 6, 29, 1, PenMode::Copy, Flag::Rectangle, false, kK},
                      PressCase{7, 9, 7, 29, 3, PenMode::Copy, Flag::None, false, kK},
                      PressCase{8, 9, 8, 29, 8, PenMode::Copy, Flag::None, false, kK},
                      PressCase{9, 9, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kK},
                      PressCase{10, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kBlack},
                      PressCase{11, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kGray},
                      PressCase{12, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kMaroon},
                      PressCase{13, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kOlive},
                      PressCase{14, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kWhite},
                      PressCase{15, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kSilver},
                      PressCase{16, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kRed},
                      PressCase{17, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kYellow},
                      PressCase{18, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kGreen},
                      PressCase{19, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kTeal},
                      PressCase{20, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kNavy},
                      PressCase{21, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kPurple},
                      PressCase{22, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kLime},
                      PressCase{23, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kAqua},
                      PressCase{24, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kBlue},
                      PressCase{25, 25, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kFuchsia},
                      PressCase{26, 26, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kK},
                      PressCase{27, 27, 2, 25, 5, PenMode::White, Flag::Rectangle, true, kK},
                      PressCase{28, 28, 2, 26, 5, PenMode::White, Flag::Rectangle, true, kK},
                      PressCase{29, 29, 2, 27, 5, PenMode::White, Flag::Rectangle, true, kK},
                      PressCase{30, 30, 2, 28, 5, PenMode::White, Flag::Rectangle, true, kK},
                      PressCase{31, 0, 2, 29, 5, PenMode::White, Flag::Rectangle, false, kK},
                      PressCase{32, 32, 2, 30, 5, PenMode::White, Flag::Rectangle, true, kK},
                      PressCase{33, 33, 2, 31, 5, PenMode::White, Flag::Rectangle, true, kK},
                      PressCase{34, 34, 2, 32, 5, PenMode::White, Flag::Rectangle, true, kK},
                      PressCase{35, 35, 2, 33, 5, PenMode::White, Flag::Rectangle, true, kK}),
    [](const ::testing::TestParamInfo<PressCase>& p) {
        return p.param.entry < 0 ? std::string("BeforeFirstTick") : "Entry" + std::to_string(p.param.entry);
    });

TEST(EnginePress, DuringDrawingStopsAndResumesScanningAfterAFullInterval)
{
    Session s;
    s.pressOn(33);
    ASSERT_TRUE(s.e.drawTimer.enabled());
    const std::uint64_t scanStarts = s.e.scanTimer.countdownStarts();
    s.drawSteps(3);
    s.press();
    EXPECT_FALSE(s.e.drawTimer.enabled());
    EXPECT_TRUE(s.e.scanTimer.enabled());
    // One more start means that the scan waits a full interval again before it moves on from 33 to
    // 34.
    EXPECT_EQ(s.e.scanTimer.countdownStarts(), scanStarts + 1);
    EXPECT_EQ(s.e.scanPosition, 33);
    EXPECT_EQ(s.e.directionIndicator, 31);
    s.scanTicks(1);
    EXPECT_EQ(s.e.scanPosition, 34);
}

TEST(EnginePress, HomeGoesBackToTheToolsWithoutDrawing)
{
    Session s;
    // Set away from 29 first, so that the reset by the press can be seen.
    s.e.directionIndicator = 33;
    s.pressOn(31);
    EXPECT_EQ(s.e.scanPosition, 0);
    EXPECT_EQ(s.e.directionIndicator, 29);
    EXPECT_FALSE(s.e.drawTimer.enabled());
    s.scanTicks(2);
    EXPECT_EQ(s.e.scanPosition, 2);
}

// The fill on a fresh picture: the cursor on the frame or inside the paper.
TEST(EnginePress, FillOnTheFrameRecoloursOnlyTheFrame)
{
    // Red is chosen first because the fill paints with the current colour. The picture is 561 x
    // 417, so (560, 416) is its last pixel and (559, 415) the last one inside the frame.
    Session s;
    s.pressOn(16);
    s.placeCursor(0, 0);
    s.pressOn(3);
    EXPECT_EQ(s.e.picture.pixel(0, 0), kRed);
    EXPECT_EQ(s.e.picture.pixel(560, 416), kRed);
    EXPECT_EQ(s.e.picture.pixel(0, 300), kRed);
    EXPECT_EQ(s.e.picture.pixel(1, 1), kWhite);
    EXPECT_EQ(s.e.picture.pixel(559, 415), kWhite);
    EXPECT_EQ(s.e.scanPosition, 0);
}

TEST(EnginePress, FillInsideTheWhitePaperKeepsTheFrame)
{
    Session s;
    s.pressOn(22);
    s.placeCursor(300, 200);
    s.pressOn(3);
    // Built the other way round, lime all over and then the black frame on top. The right and
    // bottom of the rectangle are exclusive, so the full size puts the frame on the outermost
    // pixels.
    Bitmap expected(561, 417, kLime);
    Canvas frame(expected);
    frame.brush.setStyle(BrushStyle::Clear);
    frame.rectangle(0, 0, 561, 417);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both pictures in full on a
    // failure.
    EXPECT_TRUE(grid(s.e.picture) == grid(expected));
}

TEST(EnginePress, FillWithTheCursorOutsidePaintsNothingButMarksThePicture)
{
    // One pixel beyond the left, right, top and bottom edge of the 561 x 417 picture.
    for (auto [x, y] : {std::pair{-1, 5}, {561, 5}, {5, -1}, {5, 417}}) {
        Session s;
        s.pressOn(16);
        // Cleared after the colour press, so that the flag checked below can only come from what
        // follows.
        s.e.picture.modified = false;
        const std::string before = grid(s.e.picture);
        s.placeCursor(x, y);
        s.pressOn(3);
        EXPECT_TRUE(grid(s.e.picture) == before) << x << "," << y;
        EXPECT_TRUE(s.e.picture.modified);
        EXPECT_EQ(s.e.scanPosition, 0);
        EXPECT_EQ(s.e.toolIndicator, 3);
    }
}

TEST(EnginePress, FillAfterAShapeTracePaintsSolidly)
{
    Session s;
    s.placeCursor(100, 100);
    s.pressOn(6);
    s.stroke(35, 6);
    // The trace leaves the brush Clear. The fill has to make it Solid again, or the inside would
    // stay unpainted.
    ASSERT_EQ(s.e.canvas.brush.style(), BrushStyle::Clear);
    s.pressOn(24);
    s.placeCursor(102, 102);
    s.pressOn(3);
    EXPECT_EQ(s.e.canvas.brush.style(), BrushStyle::Solid);
    EXPECT_EQ(s.e.picture.pixel(102, 102), kBlue);
    EXPECT_EQ(s.e.picture.pixel(103, 103), kBlue);
    // The outline keeps its black and the pixel beyond it stays white, so the fill did not leak
    // out of the box.
    EXPECT_EQ(s.e.picture.pixel(100, 100), kBlack);
    EXPECT_EQ(s.e.picture.pixel(106, 106), kWhite);
}

TEST(EnginePress, EraserThenMoveKeepsTheEraserWidth)
{
    Session s;
    s.pressOn(4);
    s.pressOn(1);
    // Move puts the pen back to Copy mode but does not touch the width, so the eraser's 15 stays.
    EXPECT_EQ(s.e.canvas.pen.width, 15);
    EXPECT_EQ(s.e.canvas.pen.mode, PenMode::Copy);
    EXPECT_EQ(s.e.scanPosition, 26);
}

TEST(EnginePress, ColourReachesThePenOnlyAtTheNextStep)
{
    Session s;
    s.pressOn(16);
    // The press changes the current colour; the pen takes it over when a drawing step runs.
    EXPECT_EQ(s.e.canvas.pen.colour, kBlack);
    s.pressOn(32);
    s.drawSteps(1);
    EXPECT_EQ(s.e.canvas.pen.colour, kRed);
}

} // namespace

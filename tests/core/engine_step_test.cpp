/*
 * Drives the engine by scripted presses and ticks through a Session, then compares cursor, marker,
 * coordinate text and picture with expected values. Tool and colour are pressed before the
 * direction, because the direction press starts the stroke. The checks pin an order inside each
 * step: the clamp comes before the move, and the pixel is read for the marker's cross before the
 * tool paints it. Later strokes in a test continue from the picture, cursor and shape the earlier
 * ones left.
 */
#include "engine.h"
#include "engine_session.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace trazolo;
using trazolo::test::grid;
using trazolo::test::rowsOf;
using trazolo::test::Session;

namespace {

// The marker's corner sits 4 pixels left of and above the cursor, so at cursor (0, 0) it lies
// outside the picture, at kPictureLeft - 4 and kPictureTop - 4.
void expectMarkerOverCursor(const Engine& e)
{
    EXPECT_EQ(e.markerLeft, kPictureLeft + e.cursorX - 4);
    EXPECT_EQ(e.markerTop, kPictureTop + e.cursorY - 4);
}

TEST(EngineStart, StartPaintsTheFreshPicture)
{
    Engine e;
    e.start();
    EXPECT_EQ(e.toolIndicator, 2);
    EXPECT_EQ(e.directionIndicator, 29);
    EXPECT_EQ(e.swatch.width(), 33);
    EXPECT_EQ(e.swatch.height(), 33);
    EXPECT_EQ(grid(e.swatch), grid(Bitmap(33, 33, kBlack)));
    EXPECT_EQ(e.currentColour(), kBlack);
    ASSERT_EQ(e.picture.width(), 561);
    ASSERT_EQ(e.picture.height(), 417);
    EXPECT_EQ(grid(e.picture, 0, 0, 4, 3), rowsOf({"####", "#...", "#..."}));
    EXPECT_EQ(grid(e.picture, 557, 414, 4, 3), rowsOf({"...#", "...#", "####"}));
    EXPECT_EQ(e.picture.pixel(280, 208), kWhite);
    EXPECT_TRUE(e.picture.modified);
    EXPECT_EQ(e.canvas.pen.width, 1);
    EXPECT_EQ(e.canvas.pen.mode, PenMode::Copy);
    EXPECT_EQ(e.canvas.brush.colour(), kWhite);
    EXPECT_EQ(e.canvas.brush.style(), BrushStyle::Solid);
    // Just before the first entry, so the first scan tick lands on 0.
    EXPECT_EQ(e.scanPosition, -1);
    EXPECT_EQ(e.highlightedButton, 0);
    EXPECT_TRUE(e.scanTimer.enabled());
    EXPECT_EQ(e.scanTimer.interval(), 2500);
    EXPECT_FALSE(e.drawTimer.enabled());
    EXPECT_EQ(e.drawTimer.interval(), 100);
    EXPECT_EQ(e.markerCross, -1);
    EXPECT_EQ(e.coordinates, "");
    expectMarkerOverCursor(e);
}

// The whole road of a stroke, by ticks and presses only.
TEST(EngineStep, RedPencilDownRightFromTheCorner)
{
    // A tool or colour press sends the scan to the next group's head, and the tick counts start
    // there: -1 + 3 = 2, then 9 + 7 = 16, then 26 + 9 = 35.
    Session s;
    s.scanTicks(3);
    ASSERT_EQ(s.e.scanPosition, 2);
    s.press();
    s.scanTicks(7);
    ASSERT_EQ(s.e.scanPosition, 16);
    s.press();
    s.scanTicks(9);
    ASSERT_EQ(s.e.scanPosition, 35);
    s.press();
    ASSERT_TRUE(s.e.drawTimer.enabled());
    // Starting raises the flag too, so it is cleared to show that the step raises it by itself.
    s.e.picture.modified = false;

    s.drawSteps(1);
    // The cross is 1 for the black frame pixel that was at (0, 0), though the same step turns it
    // red.
    EXPECT_EQ(s.e.markerCross, 1);
    EXPECT_EQ(s.e.picture.pixel(0, 0), kRed);
    EXPECT_EQ(s.e.cursorX, 1);
    EXPECT_EQ(s.e.cursorY, 1);
    EXPECT_EQ(s.e.coordinates, "1 , 1");
    EXPECT_TRUE(s.e.picture.modified);
    expectMarkerOverCursor(s.e);

    s.drawSteps(5);
    // Six steps paint (0, 0) to (5, 5); the cursor's new place (6, 6) stays white, as the line
    // leaves out its end point.
    EXPECT_EQ(grid(s.e.picture, 0, 0, 8, 8), rowsOf({"r#######", "#r......", "#.r.....", "#..r....",
                                                     "#...r...", "#....r..", "#.......", "#......."}));
    EXPECT_EQ(s.e.markerCross, 0);
    EXPECT_EQ(s.e.coordinates, "6 , 6");
}

// The cursor before and after one step. Both may lie one pixel outside the picture, from -1 to 561
// across and -1 to 417 down.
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
    EXPECT_EQ(s.e.cursorX, c.afterX);
    EXPECT_EQ(s.e.cursorY, c.afterY);
    EXPECT_EQ(s.e.coordinates, c.text);
    expectMarkerOverCursor(s.e);
}

// A marker out of step with the cursor: the clamp places it absolutely.
TEST(EngineStep, ClampPlacesTheMarkerAbsolutely)
{
    // Position 31 adds no movement, so only the clamp acts: row 417 becomes 416, and the marker's
    // top 416 - 4 = 412, whatever it was before.
    Session s;
    s.e.cursorX = -1;
    s.e.cursorY = 417;
    s.e.markerLeft = 100;
    s.e.markerTop = 100;
    s.e.scanPosition = 31;
    s.e.drawStep();
    EXPECT_EQ(s.e.markerLeft, kPictureLeft - 4);
    EXPECT_EQ(s.e.markerTop, kPictureTop + 412);
    EXPECT_EQ(s.e.coordinates, "0 , 416");
}

// (561, 417) pushed up left is clamped to (560, 416), then moves to (559, 415). (561, 100) pushed
// right goes back to 560 and out to 561 again, so the cursor rests one pixel outside.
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

// The first step paints (0, 100) and leaves the cursor at -1; each later one clamps to 0 and
// repaints that pixel. Rows 99 and 101 stay black because tool 2 brings back the thin pen after
// tool 7.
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
    EXPECT_EQ(grid(s.e.picture, 0, 98, 3, 5), rowsOf({"#..", "#..", "r..", "#..", "#.."}));
    EXPECT_EQ(s.e.coordinates, "-1 , 100");
    EXPECT_EQ(s.e.markerLeft, kPictureLeft - 5);
}

struct CrossCase {
    Colour under;
    int cross;
};

class MarkerCross : public ::testing::TestWithParam<CrossCase> {};

// The step moves the cursor to (50, 61), yet the cross tells the colour of (50, 60), where the
// step began.
TEST_P(MarkerCross, FollowsThePixelUnderTheCursor)
{
    Session s;
    s.e.picture.setPixel(50, 60, GetParam().under);
    s.placeCursor(50, 60);
    s.pressOn(1);
    s.pressOn(34);
    s.drawSteps(1);
    EXPECT_EQ(s.e.markerCross, GetParam().cross);
}

// Only exact colours count: the last two values equal none of the named colours and give 0.
INSTANTIATE_TEST_SUITE_P(Engine, MarkerCross,
                         ::testing::Values(CrossCase{kBlack, 1}, CrossCase{kNavy, 1}, CrossCase{kPurple, 2},
                                           CrossCase{kMaroon, 2}, CrossCase{kWhite, 0}, CrossCase{kGreen, 0},
                                           CrossCase{kBlue, 0}, CrossCase{kRed, 0}, CrossCase{kLime, 0},
                                           CrossCase{0x010000, 0}, CrossCase{0x800001, 0}));

TEST(EngineStep, SmallerPictureReadsNoColourAndDrawsNothingBeyondIt)
{
    // The new picture is navy all over, which would give a cross of 1, so the 0 shows that column
    // 150 was read as outside.
    Session s;
    s.e.picture = Bitmap(100, 80, kNavy);
    s.placeCursor(150, 40);
    s.pressOn(2);
    s.pressOn(34);
    s.drawSteps(3);
    EXPECT_EQ(s.e.markerCross, 0);
    EXPECT_EQ(grid(s.e.picture), grid(Bitmap(100, 80, kNavy)));
    // The canvas still draws on the replaced picture.
    s.press();
    // The stroke had to be stopped first, or the next press would end it instead of starting one
    // from here.
    s.placeCursor(10, 10);
    s.pressOn(34);
    s.drawSteps(1);
    EXPECT_EQ(s.e.markerCross, 1);
    EXPECT_EQ(s.e.picture.pixel(10, 10), kBlack);
}

TEST(EngineStep, MoveToolLeavesThePictureAlone)
{
    // Four steps in each of the eight directions cancel out and position 31 adds none, so the
    // cursor must come back to (200, 200).
    Session s;
    s.placeCursor(200, 200);
    s.pressOn(1);
    const std::string before = grid(s.e.picture);
    for (int direction = 27; direction <= 35; ++direction)
        s.stroke(direction, 4);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole pictures.
    EXPECT_TRUE(grid(s.e.picture) == before);
    EXPECT_EQ(s.e.cursorX, 200);
    EXPECT_EQ(s.e.cursorY, 200);
}

TEST(EngineStep, EraserLeavesARoundWhiteBandWhateverTheColour)
{
    Session s;
    s.e.canvas.brush.setColour(kBlack);
    s.e.canvas.rectangle(0, 0, 561, 417);
    s.placeCursor(100, 100);
    s.pressOn(4);
    s.pressOn(32);
    s.drawSteps(10);
    // White from row 93 to 107, which is 7 pixels on each side of row 100.
    EXPECT_EQ(grid(s.e.picture, 105, 91, 1, 19), rowsOf({"#", "#", ".", ".", ".", ".", ".", ".", ".", ".",
                                                         ".", ".", ".", ".", ".", ".", ".", "#", "#"}));
    // Round ends: 7 pixels out on the five middle rows, less further up and down.
    EXPECT_EQ(grid(s.e.picture, 92, 93, 3, 15),
              rowsOf({"###", "###", "###", "##.", "##.", "#..", "#..", "#..", "#..", "#..", "##.", "##.",
                      "###", "###", "###"}));
    // Ten steps end at column 110 and the round end adds 7, so 117 is the last white column.
    EXPECT_EQ(s.e.picture.pixel(117, 100), kWhite);
    EXPECT_EQ(s.e.picture.pixel(118, 100), kBlack);
}

// The outline runs from the anchor to the cursor as it was before the move, leaving out the box's
// right and bottom sides. Step ten starts at 109 and covers 100 to 108; step one has an empty box
// and paints nothing.
TEST(EngineStep, EllipseTenStepsDownRight)
{
    Session s;
    s.placeCursor(100, 100);
    s.pressOn(5);
    s.pressOn(35);
    const std::string fresh = grid(s.e.picture);
    s.drawSteps(1);
    EXPECT_TRUE(grid(s.e.picture) == fresh);
    s.drawSteps(9);
    EXPECT_EQ(s.e.cursorX, 110);
    EXPECT_EQ(s.e.cursorY, 110);
    EXPECT_EQ(grid(s.e.picture, 99, 99, 12, 12),
              rowsOf({"............", "...#####....", "..#.....#...", ".#.......#..", ".#.......#..",
                      ".#.......#..", ".#.......#..", ".#.......#..", "..#.....#...", "...#####....",
                      "............", "............"}));
    // Nothing of the earlier outlines is left anywhere else.
    Bitmap expected(561, 417);
    Canvas paint(expected);
    paint.rectangle(0, 0, 561, 417);
    paint.brush.setStyle(BrushStyle::Clear);
    paint.ellipse(100, 100, 109, 109);
    EXPECT_TRUE(grid(s.e.picture) == grid(expected));
    EXPECT_EQ(s.e.canvas.pen.mode, PenMode::Copy);
    EXPECT_EQ(s.e.canvas.brush.style(), BrushStyle::Clear);
}

// Going up left, the anchor is on the side left out: step five starts at 196, so the outline
// covers 196 to 199.
TEST(EngineStep, RectangleFiveStepsUpLeft)
{
    Session s;
    s.placeCursor(200, 200);
    s.pressOn(6);
    s.pressOn(27);
    s.drawSteps(5);
    EXPECT_EQ(s.e.cursorX, 195);
    EXPECT_EQ(s.e.cursorY, 195);
    EXPECT_EQ(grid(s.e.picture, 194, 194, 8, 8), rowsOf({"........", "........", "..####..", "..#..#..",
                                                         "..#..#..", "..####..", "........", "........"}));
}

// A straight stroke keeps both the anchor and the last outline in memory. The final diagonal step
// removes the 3 x 3 outline and draws a new one in the box from (50, 50) to (54, 57), beside the
// line in column 54.
TEST(EngineStep, StraightStepsDrawALineAndLeaveTheOutline)
{
    Session s;
    s.placeCursor(50, 50);
    s.pressOn(5);
    s.stroke(35, 4);
    const std::string withOutline = grid(s.e.picture, 49, 49, 7, 10);
    EXPECT_EQ(withOutline, rowsOf({".......", ".###...", ".#.#...", ".###...", ".......", ".......",
                                   ".......", ".......", ".......", "......."}));
    s.stroke(34, 3);
    EXPECT_EQ(grid(s.e.picture, 49, 49, 7, 10),
              rowsOf({".......", ".###...", ".#.#...", ".###...", ".......", ".....#.", ".....#.", ".....#.",
                      ".......", "......."}));
    s.stroke(35, 1);
    EXPECT_EQ(grid(s.e.picture, 49, 49, 7, 10),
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
    EXPECT_EQ(grid(s.e.picture, 50, 50, 4, 4), rowsOf({"rrr.", "rar.", "rrr.", "...."}));
    // Now the old outline is red, and NOT (red XOR red) is white, so it vanishes. The aqua pixel
    // at (51, 51) lies on neither outline and stays.
    s.stroke(35, 1);
    EXPECT_EQ(grid(s.e.picture, 50, 50, 5, 5), rowsOf({"rrrr.", "ra.r.", "r..r.", "rrrr.", "....."}));
}

TEST(EngineStep, OtherScanPositionsOnlyRefreshCrossAndText)
{
    // The middle direction, two heads, the end entry and two numbers outside the list. A pencil
    // stroke is started first, so a step that still painted or moved would show.
    for (int position : {31, 26, 0, 36, 40, -1}) {
        Session s;
        s.placeCursor(0, 0);
        s.pressOn(2);
        s.pressOn(32);
        s.e.scanPosition = position;
        const std::string before = grid(s.e.picture);
        s.drawSteps(2);
        EXPECT_EQ(s.e.markerCross, 1) << position;
        EXPECT_EQ(s.e.coordinates, "0 , 0") << position;
        EXPECT_TRUE(grid(s.e.picture) == before) << position;
        expectMarkerOverCursor(s.e);
    }
}

// Marker and cursor never drift apart, whatever the directions and edges.
TEST(EngineStep, MarkerFollowsTheCursorOnALongWalk)
{
    Session s;
    s.pressOn(1);
    // Unsigned arithmetic wraps, so the walk is the same on each run. The first seed becomes
    // 3429651764, which gives direction 27 + 6 = 33 and 37 steps.
    std::uint32_t seed = 7;
    for (int run = 0; run < 300; ++run) {
        seed = seed * 1103515245u + 12345u;
        const int direction = 27 + static_cast<int>((seed >> 16) % 9);
        s.pressOn(direction);
        s.drawSteps(static_cast<int>((seed >> 8) % 40));
        expectMarkerOverCursor(s.e);
        ASSERT_GE(s.e.cursorX, -1);
        ASSERT_LE(s.e.cursorX, 561);
        ASSERT_GE(s.e.cursorY, -1);
        ASSERT_LE(s.e.cursorY, 417);
        // A press stops a running stroke; with the timer off it would act on the scan position
        // instead.
        if (s.e.drawTimer.enabled())
            s.press();
    }
}

TEST(EngineStep, LinesAfterAFillUseTheWidthOfTheToolBefore)
{
    // Tool 3 fills as soon as it is pressed, from the cursor still on the black frame at (0, 0),
    // so the frame turns red as far as its opposite corner. The line is then three rows thick, as
    // tool 7 set it.
    Session s;
    s.pressOn(7);
    s.pressOn(16);
    s.pressOn(3);
    EXPECT_EQ(s.e.picture.pixel(560, 416), kRed);
    s.placeCursor(300, 300);
    s.pressOn(32);
    s.drawSteps(1);
    EXPECT_EQ(grid(s.e.picture, 299, 298, 4, 5), rowsOf({"....", "rrrr", "rrrr", "rrrr", "...."}));
}

} // namespace

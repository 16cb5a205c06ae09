/*
 * Checks the timing side of the engine: how a tick moves the scan position and the highlighted
 * button, how the sliders become timer intervals, and when a countdown starts anew. Position and
 * highlight are separate values: a jump moves the first and leaves the second for the next tick,
 * and a click moves only the second. The last test runs the same countdown rules on a bare
 * TimerState.
 */
#include "engine.h"
#include "engine_session.h"
#include "scan_list.h"

#include <gtest/gtest.h>

#include <vector>

using namespace trazolo;
using trazolo::test::Session;

namespace {

// The button follows from the new position: the same number for 1 to 8, one less for 10 to 25, two
// less for 27 to 35. Positions 0, 9 and 26 have no button and leave the highlight as it was.
struct TickCase {
    int from;
    int to;
    int down; // button down after the tick; 7 when the tick leaves the highlight alone
};

class ScanTick : public ::testing::TestWithParam<TickCase> {};

TEST_P(ScanTick, AdvancesAndHighlights)
{
    const TickCase& c = GetParam();
    Engine e;
    e.scanPosition = c.from;
    // No row expects a tick to highlight button 7, so finding 7 afterwards proves that the tick
    // left the highlight alone.
    e.highlightedButton = 7;
    e.scanStep();
    EXPECT_EQ(e.scanPosition, c.to);
    EXPECT_EQ(e.highlightedButton, c.down);
    EXPECT_TRUE(e.scanTimer.enabled());
    EXPECT_FALSE(e.drawTimer.enabled());
}

// The rows sit on both sides of the group borders. From 35 the scan wraps to 26, not to 0; a
// position past the end, 36 or 40, goes to 0.
INSTANTIATE_TEST_SUITE_P(Engine, ScanTick,
                         ::testing::Values(TickCase{-1, 0, 7}, TickCase{0, 1, 1}, TickCase{7, 8, 8},
                                           TickCase{8, 9, 7}, TickCase{9, 10, 9}, TickCase{24, 25, 24},
                                           TickCase{25, 26, 7}, TickCase{26, 27, 25}, TickCase{29, 30, 28},
                                           TickCase{30, 31, 29}, TickCase{34, 35, 33}, TickCase{35, 26, 7},
                                           TickCase{36, 0, 7}, TickCase{40, 0, 7}));

TEST(EngineScan, UndisturbedCycleLapsInTheDirectionGroup)
{
    Engine e;
    // The tools and colours come by once, then only 26 to 35 repeat: 36 ticks and three laps of
    // 10, 66 in all.
    std::vector<int> expected;
    for (int p = 0; p <= 35; ++p)
        expected.push_back(p);
    for (int lap = 0; lap < 3; ++lap)
        for (int p = 26; p <= 35; ++p)
            expected.push_back(p);
    std::vector<int> seen;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        e.scanStep();
        seen.push_back(e.scanPosition);
    }
    EXPECT_EQ(seen, expected);
}

TEST(EngineScan, FirstTickHighlightsNothing)
{
    Engine e;
    EXPECT_EQ(e.scanPosition, -1);
    e.scanStep();
    EXPECT_EQ(e.scanPosition, 0);
    EXPECT_EQ(e.highlightedButton, 0);
}

TEST(EngineScan, FuchsiaStaysThenTheScanReachesTheDirections)
{
    Session s;
    // Button 24 belongs to position 25. It has to stay lit through position 26, which has no
    // button, until 27 lights 25.
    s.e.highlightedButton = 24;
    s.pressOn(25);
    EXPECT_EQ(s.e.scanPosition, 25);
    s.scanTicks(1);
    EXPECT_EQ(s.e.scanPosition, 26);
    EXPECT_EQ(s.e.highlightedButton, 24);
    s.scanTicks(1);
    EXPECT_EQ(s.e.scanPosition, 27);
    EXPECT_EQ(s.e.highlightedButton, 25);
}

TEST(EngineScan, JumpLeavesThePressedButtonHighlightedUntilTheNextTick)
{
    Session s;
    // The scan starts at -1, so three ticks bring it to 2.
    s.scanTicks(3);
    ASSERT_EQ(s.e.scanPosition, 2);
    ASSERT_EQ(s.e.highlightedButton, 2);
    s.press();
    EXPECT_EQ(s.e.scanPosition, 9);
    EXPECT_EQ(s.e.highlightedButton, 2);
    s.scanTicks(1);
    EXPECT_EQ(s.e.scanPosition, 10);
    EXPECT_EQ(s.e.highlightedButton, 9);
}

TEST(EngineScan, ClickOnAScanButtonOnlyMovesTheHighlight)
{
    Session s;
    s.scanTicks(3);
    const std::uint64_t starts = s.e.scanTimer.countdownStarts();
    s.e.moveHighlight(15);
    EXPECT_EQ(s.e.highlightedButton, 15);
    EXPECT_EQ(s.e.scanPosition, 2);
    EXPECT_EQ(s.e.scanTimer.countdownStarts(), starts);
    s.press(); // acts on the scan position: "Trait", not "Rouge"
    EXPECT_EQ(s.e.toolIndicator, 2);
    EXPECT_EQ(s.e.currentColour(), kBlack);
    s.scanTicks(1);
    EXPECT_EQ(s.e.highlightedButton, 9);
    // Both numbers lie just outside the buttons 1 to 33 and are ignored.
    s.e.moveHighlight(0);
    s.e.moveHighlight(34);
    EXPECT_EQ(s.e.highlightedButton, 9);
}

TEST(EngineSliders, ScanIntervalForEveryPosition)
{
    // 5000 divided by the position and rounded to the nearest: 5000 / 3 = 1666.7 gives 1667.
    const int expected[] = {5000, 2500, 1667, 1250, 1000, 833, 714, 625, 556, 500};
    for (int position = 1; position <= 10; ++position)
        EXPECT_EQ(scanInterval(position), expected[position - 1]) << "position " << position;
}

TEST(EngineSliders, DrawingIntervalForEveryPosition)
{
    // 1000 divided by the position and rounded; 16 is the only slider position that falls on a
    // half, 62.5.
    const int expected[] = {1000, 500, 333, 250, 200, 167, 143, 125, 111, 100, 91, 83, 77,
                            71,   67,  62,  59,  56,  53,  50,  48,  45,  43,  42, 40};
    for (int position = 1; position <= 25; ++position)
        EXPECT_EQ(drawingInterval(position), expected[position - 1]) << "position " << position;
}

TEST(EngineSliders, HalvesGoToTheEvenNeighbourAndNoPositionDividesByZero)
{
    // Rounding halves up would give 63, 13 and 3 here. Positions 0 and -3 get the interval of
    // position 1.
    EXPECT_EQ(drawingInterval(16), 62); // 62.5
    EXPECT_EQ(drawingInterval(80), 12); // 12.5
    EXPECT_EQ(drawingInterval(400), 2); // 2.5
    EXPECT_EQ(drawingInterval(0), 1000);
    EXPECT_EQ(scanInterval(-3), 5000);
}

TEST(EngineSliders, ScanSliderRetimesTheRunningScan)
{
    Engine e;
    EXPECT_EQ(e.scanTimer.interval(), 2500);
    const std::uint64_t starts = e.scanTimer.countdownStarts();
    e.setScanSpeed(2); // 2500: same value, countdown runs on
    EXPECT_EQ(e.scanTimer.countdownStarts(), starts);
    e.setScanSpeed(3);
    EXPECT_EQ(e.scanTimer.interval(), 1667);
    EXPECT_EQ(e.scanTimer.countdownStarts(), starts + 1);
    EXPECT_TRUE(e.scanTimer.enabled());
}

TEST(EngineSliders, DrawingSliderWhileStoppedKeepsTheValueForTheNextStart)
{
    Session s;
    // With the timer stopped, the new interval is only stored and no countdown starts; the press
    // on 32 then starts the first one.
    s.e.setDrawingSpeed(16);
    EXPECT_EQ(s.e.drawTimer.interval(), 62);
    EXPECT_FALSE(s.e.drawTimer.enabled());
    EXPECT_EQ(s.e.drawTimer.countdownStarts(), 0u);
    s.pressOn(32);
    EXPECT_EQ(s.e.drawTimer.countdownStarts(), 1u);
    s.e.setDrawingSpeed(16);
    EXPECT_EQ(s.e.drawTimer.countdownStarts(), 1u);
    // Now the timer runs, so a different interval restarts it, while the same one just above did
    // not.
    s.e.setDrawingSpeed(25);
    EXPECT_EQ(s.e.drawTimer.interval(), 40);
    EXPECT_EQ(s.e.drawTimer.countdownStarts(), 2u);
}

// The backing timer follows these rules, so they are checked on the object
// it reads.
TEST(TTimerRules, CountdownStartsOnlyWhenTheBackingTimerMustRestart)
{
    // In rows that set an interval, enable is not applied; it is only the state expected
    // afterwards.
    struct Step {
        const char* what;
        bool enable;
        int interval; // 0: change Enabled instead
        // The total since construction, not the change made by this step.
        std::uint64_t starts;
    };
    // The steps run on one timer, so each row depends on those before it and their order matters.
    const Step steps[] = {
        {"enable a running timer", true, 0, 0},
        {"same interval", true, 2500, 0},
        {"new interval while running", true, 1000, 1},
        {"disable", false, 0, 1},
        {"disable again", false, 0, 1},
        {"new interval while stopped", false, 700, 1},
        {"enable a stopped timer", true, 0, 2},
    };
    // Built running, yet the count begins at 0: the first start counted is the one caused by the
    // new interval 1000.
    TimerState timer(true, 2500);
    for (const Step& step : steps) {
        if (step.interval == 0)
            timer.setEnabled(step.enable);
        else
            timer.setInterval(step.interval);
        EXPECT_EQ(timer.countdownStarts(), step.starts) << step.what;
        EXPECT_EQ(timer.enabled(), step.enable) << step.what;
    }
    // The interval set while the timer was stopped is still there after it was enabled again.
    EXPECT_EQ(timer.interval(), 700);
}

} // namespace

#include "engine.h"
#include "engine_session.h"
#include "scan_list.h"

#include <gtest/gtest.h>

#include <vector>

using namespace trazolo;
using trazolo::test::Session;

namespace {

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
    e.ItemIndex = c.from;
    e.DownButton = 7;
    e.scanStep();
    EXPECT_EQ(e.ItemIndex, c.to);
    EXPECT_EQ(e.DownButton, c.down);
    EXPECT_TRUE(e.Timer2.Enabled());
    EXPECT_FALSE(e.Timer1.Enabled());
}

INSTANTIATE_TEST_SUITE_P(Engine, ScanTick,
                         ::testing::Values(TickCase{-1, 0, 7}, TickCase{0, 1, 1}, TickCase{7, 8, 8},
                                           TickCase{8, 9, 7}, TickCase{9, 10, 9}, TickCase{24, 25, 24},
                                           TickCase{25, 26, 7}, TickCase{26, 27, 25}, TickCase{29, 30, 28},
                                           TickCase{30, 31, 29}, TickCase{34, 35, 33}, TickCase{35, 26, 7},
                                           TickCase{36, 0, 7}, TickCase{40, 0, 7}));

TEST(EngineScan, UndisturbedCycleLapsInTheDirectionGroup)
{
    Engine e;
    std::vector<int> expected;
    for (int p = 0; p <= 35; ++p)
        expected.push_back(p);
    for (int lap = 0; lap < 3; ++lap)
        for (int p = 26; p <= 35; ++p)
            expected.push_back(p);
    std::vector<int> seen;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        e.scanStep();
        seen.push_back(e.ItemIndex);
    }
    EXPECT_EQ(seen, expected);
}

TEST(EngineScan, FirstTickHighlightsNothing)
{
    Engine e;
    EXPECT_EQ(e.ItemIndex, -1);
    e.scanStep();
    EXPECT_EQ(e.ItemIndex, 0);
    EXPECT_EQ(e.DownButton, 0);
}

TEST(EngineScan, FuchsiaStaysThenTheScanReachesTheDirections)
{
    Session s;
    s.e.DownButton = 24;
    s.pressOn(25);
    EXPECT_EQ(s.e.ItemIndex, 25);
    s.scanTicks(1);
    EXPECT_EQ(s.e.ItemIndex, 26);
    EXPECT_EQ(s.e.DownButton, 24);
    s.scanTicks(1);
    EXPECT_EQ(s.e.ItemIndex, 27);
    EXPECT_EQ(s.e.DownButton, 25);
}

TEST(EngineScan, JumpLeavesThePressedButtonHighlightedUntilTheNextTick)
{
    Session s;
    s.scanTicks(3);
    ASSERT_EQ(s.e.ItemIndex, 2);
    ASSERT_EQ(s.e.DownButton, 2);
    s.press();
    EXPECT_EQ(s.e.ItemIndex, 9);
    EXPECT_EQ(s.e.DownButton, 2);
    s.scanTicks(1);
    EXPECT_EQ(s.e.ItemIndex, 10);
    EXPECT_EQ(s.e.DownButton, 9);
}

TEST(EngineScan, ClickOnAScanButtonOnlyMovesTheHighlight)
{
    Session s;
    s.scanTicks(3);
    const std::uint64_t starts = s.e.Timer2.CountdownStarts();
    s.e.moveHighlight(15);
    EXPECT_EQ(s.e.DownButton, 15);
    EXPECT_EQ(s.e.ItemIndex, 2);
    EXPECT_EQ(s.e.Timer2.CountdownStarts(), starts);
    s.press(); // acts on the scan position: "Trait", not "Rouge"
    EXPECT_EQ(s.e.ToolIndicator, 2);
    EXPECT_EQ(s.e.CurrentColor(), clBlack);
    s.scanTicks(1);
    EXPECT_EQ(s.e.DownButton, 9);
    s.e.moveHighlight(0);
    s.e.moveHighlight(34);
    EXPECT_EQ(s.e.DownButton, 9);
}

TEST(EngineSliders, ScanIntervalForEveryPosition)
{
    const int expected[] = {5000, 2500, 1667, 1250, 1000, 833, 714, 625, 556, 500};
    for (int position = 1; position <= 10; ++position)
        EXPECT_EQ(scanInterval(position), expected[position - 1]) << "position " << position;
}

TEST(EngineSliders, DrawingIntervalForEveryPosition)
{
    const int expected[] = {1000, 500, 333, 250, 200, 167, 143, 125, 111, 100, 91, 83, 77,
                            71,   67,  62,  59,  56,  53,  50,  48,  45,  43,  42, 40};
    for (int position = 1; position <= 25; ++position)
        EXPECT_EQ(drawingInterval(position), expected[position - 1]) << "position " << position;
}

TEST(EngineSliders, HalvesGoToTheEvenNeighbourAndNoPositionDividesByZero)
{
    EXPECT_EQ(drawingInterval(16), 62); // 62.5
    EXPECT_EQ(drawingInterval(80), 12); // 12.5
    EXPECT_EQ(drawingInterval(400), 2); // 2.5
    EXPECT_EQ(drawingInterval(0), 1000);
    EXPECT_EQ(scanInterval(-3), 5000);
}

TEST(EngineSliders, ScanSliderRetimesTheRunningScan)
{
    Engine e;
    EXPECT_EQ(e.Timer2.Interval(), 2500);
    const std::uint64_t starts = e.Timer2.CountdownStarts();
    e.setScanSpeed(2); // 2500: same value, countdown runs on
    EXPECT_EQ(e.Timer2.CountdownStarts(), starts);
    e.setScanSpeed(3);
    EXPECT_EQ(e.Timer2.Interval(), 1667);
    EXPECT_EQ(e.Timer2.CountdownStarts(), starts + 1);
    EXPECT_TRUE(e.Timer2.Enabled());
}

TEST(EngineSliders, DrawingSliderWhileStoppedKeepsTheValueForTheNextStart)
{
    Session s;
    s.e.setDrawingSpeed(16);
    EXPECT_EQ(s.e.Timer1.Interval(), 62);
    EXPECT_FALSE(s.e.Timer1.Enabled());
    EXPECT_EQ(s.e.Timer1.CountdownStarts(), 0u);
    s.pressOn(32);
    EXPECT_EQ(s.e.Timer1.CountdownStarts(), 1u);
    s.e.setDrawingSpeed(16);
    EXPECT_EQ(s.e.Timer1.CountdownStarts(), 1u);
    s.e.setDrawingSpeed(25);
    EXPECT_EQ(s.e.Timer1.Interval(), 40);
    EXPECT_EQ(s.e.Timer1.CountdownStarts(), 2u);
}

// The backing timer follows these rules, so they are checked on the object
// it reads.
TEST(TTimerRules, CountdownStartsOnlyWhenTheBackingTimerMustRestart)
{
    struct Step {
        const char* what;
        bool enable;
        int interval; // 0: change Enabled instead
        std::uint64_t starts;
    };
    const Step steps[] = {
        {"enable a running timer", true, 0, 0},
        {"same interval", true, 2500, 0},
        {"new interval while running", true, 1000, 1},
        {"disable", false, 0, 1},
        {"disable again", false, 0, 1},
        {"new interval while stopped", false, 700, 1},
        {"enable a stopped timer", true, 0, 2},
    };
    TTimer timer(true, 2500);
    for (const Step& step : steps) {
        if (step.interval == 0)
            timer.setEnabled(step.enable);
        else
            timer.setInterval(step.interval);
        EXPECT_EQ(timer.CountdownStarts(), step.starts) << step.what;
        EXPECT_EQ(timer.Enabled(), step.enable) << step.what;
    }
    EXPECT_EQ(timer.Interval(), 700);
}

} // namespace

/*
 * Drives SwitchControl with presses at made-up times and checks the verdicts it returns and what
 * they do to the engine. A Rig joins a started Engine, the control on top of it and the list of
 * verdicts told through onEvent. The tests put an entry on offer, call down and up with a time in
 * milliseconds, and call scanStep or drawStep by hand, so nothing here waits for a real timer.
 */
#include "engine.h"
#include "scan_list.h"
#include "switch_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace trazolo;

namespace {

// An engine after its first showing with the switch rules on top, a scripted
// clock and the list of what the rules told the log.
struct Rig {
    Engine e;
    SwitchControl control;
    // Holds fewer verdicts than down and up return: Waiting, NotASwitch and Cancelled are not
    // told, as the last test checks.
    std::vector<SwitchVerdict> told;

    // The comma expression starts the engine before the control's constructor runs, so the control
    // finds the scan already set up and step settings can leave its timer off. This relies on e
    // being declared before control.
    explicit Rig(const SwitchSettings& s) : control(e, (e.start(), s))
    {
        // The callback keeps the address of this Rig, so a Rig must not be copied or moved.
        control.onEvent = [this](const SwitchEvent& event) { told.push_back(event.verdict); };
    }
    // Scan position and highlight as the scan leaves them on `entry`.
    void offer(int entry)
    {
        e.scanPosition = entry;
        e.highlightedButton = buttonOfEntry(entry);
    }
    int count(SwitchVerdict v) const { return static_cast<int>(std::count(told.begin(), told.end(), v)); }
};

// Adds to the default inputs, which already hold the left click. That is why tests can press Left
// without listing it.
SwitchSettings switches(std::initializer_list<SwitchInput> extra)
{
    SwitchSettings s;
    for (SwitchInput input : extra)
        s.inputs.set(input);
    return s;
}

// --- ignore repeat ---

struct RepeatCase {
    int ignoreMs;
    int gapMs; // between the beginnings of the two presses
    SwitchInput input;
    int presses;
};

class IgnoreRepeat : public ::testing::TestWithParam<RepeatCase> {};

// The window runs from the beginning of one press to the beginning of the next, not from the
// release. With a setting of 500 a gap of 499 is ignored and a gap of 500 counts, although only
// 460 ms have passed since the release at 1040.
TEST_P(IgnoreRepeat, SecondPressCountsOnlyAfterTheSetting)
{
    const RepeatCase& c = GetParam();
    SwitchSettings s = switches({SwitchInput::Space});
    s.ignoreRepeatMs = c.ignoreMs;
    Rig r(s);
    r.offer(2); // "Trait": the first press jumps to the colour head
    r.control.down(c.input, 1000);
    r.control.up(c.input, 1040);
    r.offer(16); // "Rouge"
    const SwitchVerdict second = r.control.down(c.input, 1000 + c.gapMs);
    r.control.up(c.input, 1040 + c.gapMs);
    EXPECT_EQ(r.count(SwitchVerdict::Pressed), c.presses);
    EXPECT_EQ(r.count(SwitchVerdict::IgnoredRepeat), 2 - c.presses);
    EXPECT_EQ(r.e.scanPosition, c.presses == 2 ? kDirectionHead : 16);
    // Only the ignored verdict is compared, because an accepted one depends on the input: Space is
    // Pressed at once, while Left is Waiting until its release.
    EXPECT_EQ(second == SwitchVerdict::IgnoredRepeat, c.presses == 1);
}

INSTANTIATE_TEST_SUITE_P(
    Switch, IgnoreRepeat,
    ::testing::Values(RepeatCase{0, 100, SwitchInput::Left, 2}, RepeatCase{0, 300, SwitchInput::Space, 2},
                      RepeatCase{0, 600, SwitchInput::Left, 2}, RepeatCase{500, 100, SwitchInput::Left, 1},
                      RepeatCase{500, 300, SwitchInput::Space, 1}, RepeatCase{500, 499, SwitchInput::Left, 1},
                      RepeatCase{500, 500, SwitchInput::Space, 2},
                      RepeatCase{500, 600, SwitchInput::Left, 2}));

// The press at 0 counts and those at 200 and 400 are ignored. The one at 550 is measured from 0
// and counts; measured from 400 it would be only 150 ms away and the counts would be 1 and 3.
TEST(IgnoreRepeatRule, IgnoredPressesDoNotProlongTheWindow)
{
    SwitchSettings s = switches({SwitchInput::Space});
    s.ignoreRepeatMs = 500;
    Rig r(s);
    for (int t : {0, 200, 400, 550}) {
        r.control.down(SwitchInput::Space, t);
        r.control.up(SwitchInput::Space, t + 30);
    }
    EXPECT_EQ(r.count(SwitchVerdict::Pressed), 2);
    EXPECT_EQ(r.count(SwitchVerdict::IgnoredRepeat), 2);
}

// --- hold duration ---

struct HoldCase {
    int holdMs;
    SwitchInput input;
    bool tickDuringHold;
    SwitchVerdict verdict;
};

class HoldDuration : public ::testing::TestWithParam<HoldCase> {};

// With a hold set, down only notes the entry on offer and up decides. A release at exactly 300 ms
// is long enough, one at 299 is not.
TEST_P(HoldDuration, ActsOnTheEntryOfferedWhenThePressBegan)
{
    const HoldCase& c = GetParam();
    SwitchSettings s = switches({SwitchInput::Space, SwitchInput::Controller});
    s.holdMs = 300;
    Rig r(s);
    r.offer(4); // "Gomme", scan button 4 highlighted
    EXPECT_EQ(r.control.down(c.input, 5000), SwitchVerdict::Waiting);
    if (c.tickDuringHold)
        r.e.scanStep(); // "Ellipse" on offer now
    EXPECT_EQ(r.control.up(c.input, 5000 + c.holdMs), c.verdict);
    if (c.verdict == SwitchVerdict::Pressed) {
        EXPECT_EQ(r.e.toolIndicator, 4);
        EXPECT_EQ(r.e.canvas.pen.width, 15);
        EXPECT_EQ(r.e.scanPosition, kDirectionHead);
        // The highlight returns to the chosen entry even when the tick had moved it on to 5.
        EXPECT_EQ(r.e.highlightedButton, 4);
    } else {
        // Nothing chosen; the scan goes on from where it is.
        EXPECT_EQ(r.e.toolIndicator, 2); // the pencil of the first showing
        EXPECT_EQ(r.e.canvas.pen.width, 1);
        EXPECT_EQ(r.e.scanPosition, c.tickDuringHold ? 5 : 4);
        EXPECT_EQ(r.e.highlightedButton, c.tickDuringHold ? 5 : 4);
        EXPECT_EQ(r.count(SwitchVerdict::IgnoredShort), 1);
    }
    EXPECT_TRUE(r.e.scanTimer.enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Switch, HoldDuration,
    ::testing::Values(HoldCase{50, SwitchInput::Left, false, SwitchVerdict::IgnoredShort},
                      HoldCase{250, SwitchInput::Space, true, SwitchVerdict::IgnoredShort},
                      HoldCase{299, SwitchInput::Controller, true, SwitchVerdict::IgnoredShort},
                      HoldCase{300, SwitchInput::Space, true, SwitchVerdict::Pressed},
                      HoldCase{600, SwitchInput::Left, true, SwitchVerdict::Pressed},
                      HoldCase{600, SwitchInput::Controller, false, SwitchVerdict::Pressed}));

TEST(HoldDurationRule, ShortPressChoosesNothingEvenWhenTheFillIsOnOffer)
{
    SwitchSettings s = switches({SwitchInput::Space});
    s.holdMs = 300;
    Rig r(s);
    r.offer(3); // a fill would paint the whole picture black
    r.control.down(SwitchInput::Space, 0);
    r.control.up(SwitchInput::Space, 100);
    EXPECT_EQ(r.e.picture.pixel(100, 100), kWhite);
    EXPECT_EQ(r.e.scanPosition, 3);
}

// --- auto-repeat of a held key ---

struct RepeatKeyCase {
    int holdMs;
    SwitchVerdict firstDown;
    SwitchVerdict release;
};

class HeldKey : public ::testing::TestWithParam<RepeatKeyCase> {};

// Without a hold the first down acts at once, so the release finds no press waiting and is
// NotASwitch. With 300 ms the release itself is the press. In both rows the repeats between them
// count for nothing.
TEST_P(HeldKey, AutoRepeatIsNoNewPress)
{
    const RepeatKeyCase& c = GetParam();
    SwitchSettings s = switches({SwitchInput::Space});
    s.holdMs = c.holdMs;
    Rig r(s);
    r.offer(4); // "Gomme"
    EXPECT_EQ(r.control.down(SwitchInput::Space, 0), c.firstDown);
    // The desktop repeats a held key every 33 ms after a 500 ms delay.
    for (int t = 500; t < 1500; t += 33) {
        // The scan moves on with each repeat, yet the waiting press must still choose entry 4, as
        // the pen width of 15 shows below.
        r.e.scanStep();
        EXPECT_EQ(r.control.down(SwitchInput::Space, t), SwitchVerdict::AutoRepeat) << t;
    }
    EXPECT_EQ(r.control.up(SwitchInput::Space, 1500), c.release);
    EXPECT_EQ(r.count(SwitchVerdict::Pressed), 1);
    EXPECT_EQ(r.e.canvas.pen.width, 15);
    // The next press is a new one.
    r.offer(16);
    r.control.down(SwitchInput::Space, 2000);
    r.control.up(SwitchInput::Space, 2000 + c.holdMs);
    EXPECT_EQ(r.count(SwitchVerdict::Pressed), 2);
    EXPECT_EQ(r.e.currentColour(), kRed);
}

INSTANTIATE_TEST_SUITE_P(
    Switch, HeldKey,
    ::testing::Values(RepeatKeyCase{0, SwitchVerdict::Pressed, SwitchVerdict::NotASwitch},
                      RepeatKeyCase{300, SwitchVerdict::Waiting, SwitchVerdict::Pressed}));

// --- step mode ---

SwitchSettings twoSwitches()
{
    SwitchSettings s = switches({SwitchInput::Space, SwitchInput::Enter});
    s.mode = ScanMode::Step;
    // Space advances, which leaves Enter and the left click to choose.
    s.advance = {SwitchInput::Space};
    return s;
}

struct StepCase {
    int from;
    int to;
    int down; // 7 when the step leaves the highlight alone
};

class StepMode : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepMode, AdvanceFollowsTheScanRules)
{
    const StepCase& c = GetParam();
    Rig r(twoSwitches());
    r.e.scanPosition = c.from;
    r.e.highlightedButton = 7;
    EXPECT_EQ(r.control.down(SwitchInput::Space, 100), SwitchVerdict::Advanced);
    r.control.up(SwitchInput::Space, 150);
    EXPECT_EQ(r.e.scanPosition, c.to);
    // The group heads light no button, so landing on 0, 9 or 26 keeps the 7 set above. Button
    // numbers leave the heads out: entry 10 lights button 9 and entry 27 lights 25.
    EXPECT_EQ(r.e.highlightedButton, c.down);
    EXPECT_FALSE(r.e.scanTimer.enabled());
    EXPECT_FALSE(r.e.drawTimer.enabled());
}

// Every group edge, the end entry and the wrap.
INSTANTIATE_TEST_SUITE_P(Switch, StepMode,
                         ::testing::Values(StepCase{-1, 0, 7}, StepCase{0, 1, 1}, StepCase{8, 9, 7},
                                           StepCase{9, 10, 9}, StepCase{25, 26, 7}, StepCase{26, 27, 25},
                                           StepCase{30, 31, 29}, StepCase{35, 26, 7}, StepCase{36, 0, 7}));

TEST(StepModeRule, AWholeStrokeWithTwoSwitchesAndNoScanTimer)
{
    Rig r(twoSwitches());
    EXPECT_FALSE(r.e.scanTimer.enabled());
    std::int64_t t = 0;
    const auto tap = [&](SwitchInput input) {
        t += 200;
        r.control.down(input, t);
        r.control.up(input, t + 50);
    };
    const auto advanceTo = [&](int entry) {
        // Ends only if the entry lies ahead on the scan's path: from 35 the scan goes back to 26,
        // so an entry of an earlier group would never come.
        while (r.e.scanPosition != entry)
            tap(SwitchInput::Space);
    };
    advanceTo(2);
    tap(SwitchInput::Enter); // "Trait"
    EXPECT_EQ(r.e.scanPosition, kColourHead);
    advanceTo(16);
    tap(SwitchInput::Left); // the left click chooses too: "Rouge"
    advanceTo(32);
    tap(SwitchInput::Enter); // "Horizontal droit"
    EXPECT_TRUE(r.e.drawTimer.enabled());
    EXPECT_FALSE(r.e.scanTimer.enabled());
    for (int i = 0; i < 10; ++i)
        r.e.drawStep();
    tap(SwitchInput::Space); // the advancing switch stops the cursor too
    EXPECT_FALSE(r.e.drawTimer.enabled());
    EXPECT_FALSE(r.e.scanTimer.enabled());
    // The press that stops the cursor does not advance as well; the next one moves on to 33.
    EXPECT_EQ(r.e.scanPosition, 32);
    EXPECT_EQ(r.e.picture.pixel(5, 0), kRed);
    EXPECT_EQ(r.e.cursorX, 10);
    tap(SwitchInput::Space);
    EXPECT_EQ(r.e.scanPosition, 33);
    // Not one press of the whole stroke may have started the scan timer.
    EXPECT_EQ(r.e.scanTimer.countdownStarts(), 0u);
}

TEST(StepModeRule, SwitchingModesStartsAndStopsTheScanTimer)
{
    Rig r(SwitchSettings{});
    EXPECT_TRUE(r.e.scanTimer.enabled());
    EXPECT_EQ(r.e.scanTimer.countdownStarts(), 0u);
    r.control.apply(twoSwitches());
    EXPECT_FALSE(r.e.scanTimer.enabled());
    r.control.apply(SwitchSettings{});
    EXPECT_TRUE(r.e.scanTimer.enabled());
    // Back to automatic while the cursor glides: the press that stops it
    // starts the scan.
    r.control.apply(twoSwitches());
    r.offer(32);
    r.control.down(SwitchInput::Enter, 0);
    r.control.apply(SwitchSettings{});
    EXPECT_TRUE(r.e.drawTimer.enabled());
    EXPECT_FALSE(r.e.scanTimer.enabled());
    // Left, because the default settings just applied no longer have Enter as an input.
    r.control.down(SwitchInput::Left, 1000);
    r.control.up(SwitchInput::Left, 1050);
    EXPECT_TRUE(r.e.scanTimer.enabled());
}

TEST(StepModeRule, HoldDurationAppliesToTheAdvancingSwitchToo)
{
    SwitchSettings s = twoSwitches();
    s.holdMs = 200;
    Rig r(s);
    r.offer(5);
    r.control.down(SwitchInput::Space, 0);
    r.control.up(SwitchInput::Space, 100);
    EXPECT_EQ(r.e.scanPosition, 5);
    r.control.down(SwitchInput::Space, 1000);
    r.control.up(SwitchInput::Space, 1250);
    EXPECT_EQ(r.e.scanPosition, 6);
}

// --- long press, clicks and inputs ---

TEST(LongPress, NoneActsAsANormalPressAndAnActionReplacesIt)
{
    SwitchSettings s = switches({SwitchInput::Space});
    s.longPressMs = 1500;
    for (const bool shellPerforms : {false, true}) {
        Rig r(s);
        std::vector<std::string> asked;
        r.control.onLongPress = [&](std::string_view action) {
            asked.emplace_back(action);
            return shellPerforms;
        };
        r.offer(2);
        // Even without a hold duration the press has to wait, as only its release tells a long
        // press from a short one.
        EXPECT_EQ(r.control.down(SwitchInput::Space, 0), SwitchVerdict::Waiting);
        r.e.scanStep();
        r.e.scanStep();
        EXPECT_EQ(r.control.up(SwitchInput::Space, 1500),
                  shellPerforms ? SwitchVerdict::LongPressed : SwitchVerdict::Pressed);
        EXPECT_EQ(asked, std::vector<std::string>{"none"});
        EXPECT_EQ(r.e.scanPosition, shellPerforms ? 2 : kColourHead);
        // A shorter press is a normal one, on the entry of its beginning.
        r.offer(16);
        r.control.down(SwitchInput::Space, 5000);
        r.e.scanStep();
        // 1499 ms, one short of the setting, so onLongPress is not asked again.
        EXPECT_EQ(r.control.up(SwitchInput::Space, 6499), SwitchVerdict::Pressed);
        EXPECT_EQ(r.e.currentColour(), kRed);
        EXPECT_EQ(asked.size(), 1u);
    }
}

TEST(SwitchInputs, OnlyTheInputsSwitchedOnPress)
{
    Rig r(switches({SwitchInput::Enter}));
    r.offer(2);
    for (SwitchInput input :
         {SwitchInput::Space, SwitchInput::Right, SwitchInput::Controller, SwitchInput::Key}) {
        EXPECT_EQ(r.control.down(input, 0), SwitchVerdict::NotASwitch);
        EXPECT_EQ(r.control.up(input, 10), SwitchVerdict::NotASwitch);
    }
    EXPECT_EQ(r.e.scanPosition, 2);
    EXPECT_EQ(r.control.down(SwitchInput::Enter, 100), SwitchVerdict::Pressed);
    EXPECT_EQ(r.e.scanPosition, kColourHead);
}

// Mouse clicks wait for their release even with no hold set, so a click can still be dropped: by a
// release outside, the false passed to up, or by cancel. Meanwhile any other switch is refused as
// NotASwitch, on its release too.
TEST(SwitchInputs, ClickReleasedOutsideAndPressesDuringAWaitingPressDoNothing)
{
    SwitchSettings s = switches({SwitchInput::Space, SwitchInput::Right});
    Rig r(s);
    r.offer(2);
    EXPECT_EQ(r.control.down(SwitchInput::Left, 0), SwitchVerdict::Waiting);
    EXPECT_EQ(r.control.down(SwitchInput::Space, 10), SwitchVerdict::NotASwitch);
    EXPECT_EQ(r.control.up(SwitchInput::Space, 20), SwitchVerdict::NotASwitch);
    EXPECT_EQ(r.control.up(SwitchInput::Left, 40, false), SwitchVerdict::Cancelled);
    EXPECT_EQ(r.control.down(SwitchInput::Right, 100), SwitchVerdict::Waiting);
    r.control.cancel(); // the window lost the keyboard
    EXPECT_EQ(r.control.up(SwitchInput::Right, 140), SwitchVerdict::NotASwitch);
    EXPECT_EQ(r.e.scanPosition, 2);
    EXPECT_TRUE(r.told.empty());
}

} // namespace

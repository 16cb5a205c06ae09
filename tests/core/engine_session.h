#pragma once

// A started program with no clock: tests script ticks and presses.
//
// Presses are left clicks through the switch rules, with the settings of the
// file named by TRAZOLO_TEST_SETTINGS, or the defaults when it is unset: the
// same tables then show that those settings keep the original behaviour.

#include "engine.h"
#include "switch_control.h"
#include "test_settings.h"

#include <cstdint>

namespace trazolo::test {

struct Session {
    Engine e;
    SwitchControl control{e, settingsUnderTest()};
    std::int64_t clockMs = 0;

    Session() { e.start(); }

    // A click: down and up 80 ms apart, on the scan position at the release.
    void press()
    {
        clockMs += 1000;
        control.down(SwitchInput::Left, clockMs);
        control.up(SwitchInput::Left, clockMs + 80);
    }
    // A press with the scan position on `entry`, as the scan would have left it.
    void pressOn(int entry)
    {
        e.scanPosition = entry;
        press();
    }
    void scanTicks(int n)
    {
        for (int i = 0; i < n; ++i)
            e.scanStep();
    }
    void drawSteps(int n)
    {
        for (int i = 0; i < n; ++i)
            e.drawStep();
    }
    // Puts the cursor somewhere with its marker over it, as earlier steps would.
    void placeCursor(int x, int y)
    {
        e.cursorX = x;
        e.cursorY = y;
        e.markerLeft = kPictureLeft + x - 4;
        e.markerTop = kPictureTop + y - 4;
    }
    // Chooses a direction and runs n drawing steps, then stops with a press.
    void stroke(int direction, int n)
    {
        pressOn(direction);
        drawSteps(n);
        press();
    }
};

} // namespace trazolo::test

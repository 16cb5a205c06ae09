#pragma once

// A started program with no clock: tests script ticks and presses.

#include "engine.h"

namespace trazolo::test {

struct Session {
    Engine e;

    Session() { e.FormShow(); }

    // A press with the scan position on `entry`, as the scan would have left it.
    void pressOn(int entry)
    {
        e.ItemIndex = entry;
        e.FormClick();
    }
    void scanTicks(int n)
    {
        for (int i = 0; i < n; ++i)
            e.Timer2Timer();
    }
    void drawSteps(int n)
    {
        for (int i = 0; i < n; ++i)
            e.Timer1Timer();
    }
    // Puts the cursor somewhere with its marker over it, as earlier steps would.
    void placeCursor(int x, int y)
    {
        e.CursorX = x;
        e.CursorY = y;
        e.MarkerLeft = Image1Left + x - 4;
        e.MarkerTop = Image1Top + y - 4;
    }
    // Chooses a direction and runs n drawing steps, then stops with a press.
    void stroke(int direction, int n)
    {
        pressOn(direction);
        drawSteps(n);
        e.FormClick();
    }
};

} // namespace trazolo::test

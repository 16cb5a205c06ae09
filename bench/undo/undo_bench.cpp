// Prints what an undo step costs: the bytes kept for one stroke of each kind
// on each picture size (the history's own count and the heap's growth), and
// the time to undo a stroke and a whole-picture fill. Figures only.

#include "engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace trazolo;

namespace {

using Clock = std::chrono::steady_clock;

// On glibc this adds the blocks malloc maps directly (hblkhd) to those in its arenas (uordblks),
// so large pixel buffers count too. Elsewhere it returns 0, and the printed heap growth is then 0.
std::size_t heapInUse()
{
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#else
    return 0;
#endif
}

struct Stroke {
    const char* name;
    // Tool and direction are scanPosition values, each chosen with a press; steps is the number of
    // drawStep() calls between the two presses on the direction.
    int tool;
    int direction;
    int steps;
};

// A session on a picture of the given size, cursor at (100, 100), red.
void prepare(Engine& e, int width, int height)
{
    e.start();
    e.picture = Bitmap(width, height);
    e.pictureOpened();
    e.cursorX = 100;
    e.cursorY = 100;
    e.scanPosition = 16;
    e.press();
}

void stroke(Engine& e, const Stroke& s)
{
    e.scanPosition = s.tool;
    e.press();
    if (s.tool == 2 || s.tool >= 5) {
        e.scanPosition = 16;
        e.press();
    }
    e.scanPosition = s.direction;
    e.press();
    // The steps are called directly, so the stroke's length depends on no timer or event loop.
    for (int i = 0; i < s.steps; ++i)
        e.drawStep();
    e.press();
}

// Takes a copy, so sorting leaves the caller's samples in order. The list must not be empty; nine
// laps give index 4, the fifth smallest.
double medianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main()
{
    const Stroke strokes[] = {
        {"pencil_right_100", 2, 32, 100},
        {"pencil_diagonal_100", 2, 35, 100},
        {"line_8_diagonal_100", 8, 35, 100},
        {"rectangle_100", 6, 35, 100},
    };
    const int sizes[][2] = {{kPictureWidth, kPictureHeight}, {4000, 3000}};
    for (const auto& size : sizes) {
        for (const Stroke& s : strokes) {
            Engine e;
            prepare(e, size[0], size[1]);
            // Both baselines follow prepare(), which keeps the cost of the picture and the colour
            // press out of the figures.
            const std::size_t bytes = e.history.bytes();
            const std::size_t heap = heapInUse();
            stroke(e, s);
            // The min() keeps the unsigned difference from wrapping if the heap shrank: 1000
            // before and 800 now gives 800 - 800 = 0.
            std::printf("undo step %dx%d %-22s kept %8zu bytes  heap +%8zu bytes\n", size[0], size[1], s.name,
                        e.history.bytes() - bytes, heapInUse() - std::min(heapInUse(), heap));
        }
    }
    for (const auto& size : sizes) {
        std::vector<double> strokeMs;
        std::vector<double> fillMs;
        for (int lap = 0; lap < 9; ++lap) {
            Engine e;
            prepare(e, size[0], size[1]);
            stroke(e, strokes[1]);
            auto start = Clock::now();
            e.undo();
            strokeMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            {
                // The inner block destroys the step before the clock restarts, so ending it is not
                // timed as part of the undo.
                CommandStep step(e);
                e.canvas.brush.setColour(kBlue);
                e.canvas.floodFill(size[0] / 2, size[1] / 2, kWhite);
            }
            start = Clock::now();
            e.undo();
            fillMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        std::printf("undo time %dx%d stroke median %.3f ms  whole-picture fill median %.3f ms\n", size[0],
                    size[1], medianMs(strokeMs), medianMs(fillMs));
    }
    return 0;
}

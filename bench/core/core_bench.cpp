// Prints the cost of one drawing step per tool and of a whole-picture flood
// fill, in microseconds (median over many runs). Figures only, no verdict.

#include "engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace trazolo;

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double microseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// Runs `steps` drawing steps of a tool in a direction from a start point,
// `laps` times over, each lap on a fresh picture; returns the median step.
double stepCost(int tool, int direction, int x, int y, int steps, int laps)
{
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(steps * laps));
    for (int lap = 0; lap < laps; ++lap) {
        Engine e;
        e.start();
        e.cursorX = x;
        e.cursorY = y;
        e.scanPosition = 16; // red
        e.press();
        e.scanPosition = tool;
        e.press();
        e.scanPosition = direction;
        e.press();
        for (int i = 0; i < steps; ++i) {
            const auto start = Clock::now();
            e.drawStep();
            samples.push_back(microseconds(Clock::now() - start));
        }
    }
    return median(samples);
}

double fillCost(int runs)
{
    Bitmap picture(kPictureWidth, kPictureHeight);
    Canvas canvas(picture);
    std::vector<double> samples;
    Colour target = kWhite;
    for (int i = 0; i < runs; ++i) {
        const Colour brush = target == kWhite ? kRed : kWhite;
        canvas.brush.setColour(brush);
        const auto start = Clock::now();
        canvas.floodFill(kPictureWidth / 2, kPictureHeight / 2, target);
        samples.push_back(microseconds(Clock::now() - start));
        target = brush;
    }
    return median(samples);
}

} // namespace

int main()
{
    constexpr int laps = 20;
    struct Row {
        const char* name;
        int tool, direction, x, y, steps;
    };
    // Diagonal runs for the shapes, so the rubber band grows to 390 pixels.
    const Row rows[] = {
        {"move", 1, 32, 10, 200, 540},           {"pencil", 2, 35, 10, 10, 390},
        {"line_3", 7, 35, 10, 10, 390},          {"line_8", 8, 35, 10, 10, 390},
        {"eraser_15", 4, 35, 10, 10, 390},       {"ellipse_trace", 5, 35, 10, 10, 390},
        {"rectangle_trace", 6, 35, 10, 10, 390},
    };
    std::printf("%-22s %12s\n", "operation", "median_us");
    for (const Row& r : rows)
        std::printf("step_%-17s %12.3f\n", r.name, stepCost(r.tool, r.direction, r.x, r.y, r.steps, laps));
    std::printf("%-22s %12.3f\n", "fill_561x417", fillCost(200));
    return 0;
}

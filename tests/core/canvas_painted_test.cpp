// The part of the picture each canvas operation reports as painted: the
// viewer repaints only that, so a pixel changed outside it would stay stale
// on the screen until something else covered it.
#include "canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

using namespace trazolo;

namespace trazolo {

// Has to be in the namespace of PixelBox, where gtest looks for it by argument; in the unnamed
// namespace below it would not be found.
void PrintTo(const PixelBox& b, std::ostream* out)
{
    *out << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}

} // namespace trazolo

namespace {

// paint receives a canvas on the ringed picture and may set pen, brush and copy mode before it
// draws.
struct PaintedCase {
    std::string name;
    std::function<void(Canvas&)> paint;
    // What the canvas must report: the pixels the operation may have
    // written, clipped to the picture (a line: its ends' box grown by its width).
    PixelBox painted;
};

void PrintTo(const PaintedCase& c, std::ostream* out)
{
    *out << c.name;
}

// The smallest box holding every pixel that differs; empty when none does.
PixelBox changedBox(const Bitmap& before, const Bitmap& after)
{
    // Starts inside out, with left and top at their largest and right and bottom at 0, so the
    // first differing pixel sets all four edges. A single change at (3, 4) gives {3, 4, 4, 5}, as
    // right and bottom are exclusive. With no change the box stays inside out and is replaced by
    // the default one.
    PixelBox box{after.width(), after.height(), 0, 0};
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                       std::max(box.bottom, y + 1)};
    return box.empty() ? PixelBox{} : box;
}

// A picture with a black ring round the middle, so that fills stop somewhere.
Bitmap ringed()
{
    // The ring covers columns 20 to 39 and rows 10 to 29. The Clear brush leaves its middle white,
    // so a fill can start inside, on or around it.
    Bitmap b(60, 40);
    Canvas canvas(b);
    canvas.brush.setStyle(BrushStyle::Clear);
    canvas.rectangle(20, 10, 40, 30);
    return b;
}

class PaintedPart : public ::testing::TestWithParam<PaintedCase> {};

TEST_P(PaintedPart, HoldsEveryChangedPixel)
{
    const PaintedCase& c = GetParam();
    Bitmap b = ringed();
    // A new bitmap counts as painted all over, so that report must be taken first or it would be
    // mixed into the one under test.
    b.takePainted();
    const Bitmap before = b;
    Canvas canvas(b);
    c.paint(canvas);
    const PixelBox painted = b.takePainted();
    EXPECT_EQ(painted, c.painted);
    const PixelBox changed = changedBox(before, b);
    // The equality above relies on the box written in the table; this compares the report with the
    // pixels that really changed. The report may be larger than the change, but not smaller.
    if (!changed.empty()) {
        EXPECT_LE(painted.left, changed.left);
        EXPECT_LE(painted.top, changed.top);
        EXPECT_GE(painted.right, changed.right);
        EXPECT_GE(painted.bottom, changed.bottom);
    }
    // Taking the report resets it.
    EXPECT_TRUE(b.takePainted().empty()) << "taken once";
}

// Leaves the pen mode alone, so EraserAcrossTheRing can set White before calling it.
void line(Canvas& c, int width, int x0, int y0, int x1, int y1)
{
    c.pen.width = width;
    c.moveTo(x0, y0);
    c.lineTo(x1, y1);
}

// A line's box grows by the full pen width on each side before clipping. Width 1 from (3, 4) to
// (12, 9) gives left 3 - 1 = 2 and right 12 + 1 + 1 = 14, the extra 1 making the edge exclusive.
// Width 15 from x = 10 to 50 gives -5 and 66, clipped to 0 and 60. Fills report only the area they
// reached, {21, 11, 39, 29} inside the ring. A mirrored copy reports its box with the edges back
// in order.
INSTANTIATE_TEST_SUITE_P(
    Canvas, PaintedPart,
    ::testing::Values(
        PaintedCase{"ThinLine", [](Canvas& c) { line(c, 1, 3, 4, 12, 9); }, {2, 3, 14, 11}},
        PaintedCase{"ThinLineBackwards", [](Canvas& c) { line(c, 1, 12, 9, 3, 4); }, {2, 3, 14, 11}},
        PaintedCase{"WideLine", [](Canvas& c) { line(c, 8, 5, 5, 15, 5); }, {0, 0, 24, 14}},
        PaintedCase{"EraserAcrossTheRing",
                    [](Canvas& c) {
                        c.pen.mode = PenMode::White;
                        line(c, 15, 10, 20, 50, 20);
                    },
                    {0, 5, 60, 36}},
        PaintedCase{"LineLeavingThePicture", [](Canvas& c) { line(c, 3, 50, 35, 90, 70); }, {47, 32, 60, 40}},
        PaintedCase{"LineOutsideThePicture", [](Canvas& c) { line(c, 3, -50, -5, -10, -30); }, {}},
        PaintedCase{"Rectangle", [](Canvas& c) { c.rectangle(2, 3, 9, 8); }, {2, 3, 9, 8}},
        PaintedCase{"RubberBandEllipse",
                    [](Canvas& c) {
                        c.brush.setStyle(BrushStyle::Clear);
                        c.pen.mode = PenMode::NotXor;
                        c.ellipse(5, 5, 30, 25);
                    },
                    {5, 5, 30, 25}},
        PaintedCase{"EllipseOverTheEdge", [](Canvas& c) { c.ellipse(45, 30, 70, 50); }, {45, 30, 60, 40}},
        PaintedCase{"FillInsideTheRing",
                    [](Canvas& c) {
                        c.brush.setColour(kRed);
                        c.floodFill(30, 20, kWhite);
                    },
                    {21, 11, 39, 29}},
        PaintedCase{"FillOfTheRing",
                    [](Canvas& c) {
                        c.brush.setColour(kRed);
                        c.floodFill(20, 15, kBlack);
                    },
                    {20, 10, 40, 30}},
        PaintedCase{"FillAroundTheRing",
                    [](Canvas& c) {
                        c.brush.setColour(kRed);
                        c.floodFill(0, 0, kWhite);
                    },
                    {0, 0, 60, 40}},
        PaintedCase{"FillThatFindsNothing", [](Canvas& c) { c.floodFill(0, 0, kRed); }, {}},
        PaintedCase{"CopyRectMirrored",
                    [](Canvas& c) {
                        c.copyRect({40, 38, 15, 25}, c.bitmap(), {18, 8, 42, 32});
                    },
                    {15, 25, 40, 38}},
        PaintedCase{"Whiteness",
                    [](Canvas& c) {
                        c.copyMode = CopyMode::Whiteness;
                        c.copyRect({10, 5, 45, 35}, c.bitmap(), {10, 5, 45, 35});
                    },
                    {10, 5, 45, 35}},
        PaintedCase{
            "DrawPartlyOutside", [](Canvas& c) { c.draw(50, -4, Bitmap(20, 10, kBlue)); }, {50, 0, 60, 6}}),
    [](const ::testing::TestParamInfo<PaintedCase>& p) { return p.param.name; });

// Assignment and copying do not carry over a report already taken: b was emptied by the line
// before, yet its copy reports its full size. An empty bitmap has nothing to report.
TEST(BitmapPainted, ANewOrReplacedPictureIsPaintedAllOver)
{
    Bitmap b(7, 5);
    EXPECT_EQ(b.takePainted(), (PixelBox{0, 0, 7, 5}));
    b = Bitmap(3, 2);
    EXPECT_EQ(b.takePainted(), (PixelBox{0, 0, 3, 2}));
    Bitmap copy = b;
    EXPECT_EQ(copy.takePainted(), (PixelBox{0, 0, 3, 2}));
    EXPECT_TRUE(Bitmap().takePainted().empty());
}

} // namespace

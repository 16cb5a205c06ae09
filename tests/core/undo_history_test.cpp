#include "engine.h"
#include "engine_session.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace trazolo;
using trazolo::test::grid;
using trazolo::test::Session;

namespace {

bool samePixels(const Bitmap& a, const Bitmap& b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + static_cast<std::ptrdiff_t>(a.width()) * a.height(), b.data());
}

// The bounding box of the pixels in which two pictures of one size differ, as
// a number of pixels.
std::size_t differingBox(const Bitmap& a, const Bitmap& b)
{
    int left = a.width(), top = a.height(), right = 0, bottom = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    return right > left ? static_cast<std::size_t>(right - left) * static_cast<std::size_t>(bottom - top) : 0;
}

// A picture of w x h with a diagonal of colours, so that a wrong pixel put
// back anywhere shows.
Bitmap patterned(int w, int h, Colour base)
{
    Bitmap b(w, h, base);
    for (int i = 0; i < std::min(w, h); i += 3)
        b.setPixel(i, i, static_cast<Colour>(0x102030u * static_cast<unsigned>(i % 7 + 1)));
    return b;
}

// What the shell's commands do to the picture, done the same way here.
void pasteAtOrigin(Engine& e, const Bitmap& graphic)
{
    CommandStep step(e);
    e.canvas.draw(0, 0, graphic);
}

void whiten(Engine& e, PixelBox r)
{
    CommandStep step(e);
    e.canvas.copyMode = CopyMode::Whiteness;
    e.canvas.copyRect(r, e.picture, r);
    e.canvas.copyMode = CopyMode::SourceCopy;
}

struct StepCase {
    const char* name;
    std::function<void(Session&)> prepare; // leaves the picture as it stands before the step
    std::function<void(Session&)> step;    // one thing the user does
};

void drawSomething(Session& s)
{
    s.placeCursor(40, 40);
    s.pressOn(8);  // trait de 8
    s.pressOn(16); // red
    s.stroke(35, 30);
    s.pressOn(2); // pencil
    s.pressOn(22);
    s.stroke(32, 50);
}

void roughCorner(Session& s)
{
    // Content reaching the picture's edges, where New and Cut differ.
    s.e.canvas.pen.colour = kNavy;
    s.e.canvas.pen.width = 1;
    s.e.history.beginStep({});
    for (int y = 0; y < kPictureHeight; y += 5) {
        s.e.canvas.moveTo(0, y);
        s.e.canvas.lineTo(kPictureWidth, y);
    }
    s.e.history.endStep({});
}

const StepCase kSteps[] = {
    {"PencilStroke", drawSomething,
     [](Session& s) {
         s.pressOn(2);
         s.pressOn(10);
         s.stroke(29, 25);
     }},
    {"WidePenStroke", drawSomething,
     [](Session& s) {
         s.pressOn(8);
         s.pressOn(23);
         s.stroke(30, 60);
     }},
    {"EraserOverTheDrawing", drawSomething,
     [](Session& s) {
         s.placeCursor(40, 45);
         s.pressOn(4);
         s.stroke(35, 20);
     }},
    {"EllipseRubberBand", drawSomething,
     [](Session& s) {
         s.placeCursor(200, 200);
         s.pressOn(5);
         s.pressOn(19);
         s.pressOn(33);
         s.drawSteps(30);
         s.e.scanPosition = 34; // a straight part inside the same stroke
         s.drawSteps(7);
         s.e.scanPosition = 35;
         s.drawSteps(12);
         s.e.press();
     }},
    {"RectangleOverTheDrawing", drawSomething,
     [](Session& s) {
         s.placeCursor(30, 30);
         s.pressOn(6);
         s.pressOn(20);
         s.stroke(35, 40);
     }},
    {"FillOfThePaper", drawSomething,
     [](Session& s) {
         s.placeCursor(300, 300);
         s.pressOn(2);
         s.pressOn(21);
         s.pressOn(3);
     }},
    {"PasteSmallerThanThePicture", drawSomething,
     [](Session& s) { pasteAtOrigin(s.e, patterned(100, 50, kYellow)); }},
    {"PasteLargerThanThePicture", drawSomething,
     [](Session& s) { pasteAtOrigin(s.e, patterned(800, 600, kAqua)); }},
    {"Cut", roughCorner,
     [](Session& s) {
         whiten(s.e, {0, 0, kPictureWidth, kPictureHeight});
     }},
    {"NewWhitening", roughCorner,
     [](Session& s) {
         whiten(s.e, {1, 1, kPictureWidth - 2, kPictureHeight - 2});
     }},
};

class EveryStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(EveryStep, UndoAndRedoGiveBackEachPictureExactly)
{
    Session s;
    GetParam().prepare(s);
    s.e.pictureSaved();
    const Bitmap before = s.e.picture;
    const std::size_t stepsBefore = s.e.history.undoCount();
    const std::size_t bytesBefore = s.e.history.bytes();

    GetParam().step(s);
    const Bitmap after = s.e.picture;
    ASSERT_FALSE(samePixels(before, after)) << "the step must change the picture";
    EXPECT_TRUE(s.e.picture.modified);
    ASSERT_EQ(s.e.history.undoCount(), stepsBefore + 1) << "one thing done, one step";
    // Only the box of what changed is kept.
    EXPECT_EQ(s.e.history.bytes() - bytesBefore,
              differingBox(before, after) * 4 + UndoHistory::kStepOverhead);

    ASSERT_TRUE(s.e.undo());
    EXPECT_TRUE(samePixels(s.e.picture, before));
    EXPECT_FALSE(s.e.picture.modified) << "back at the saved picture";
    ASSERT_TRUE(s.e.redo());
    EXPECT_TRUE(samePixels(s.e.picture, after));
    EXPECT_TRUE(s.e.picture.modified);
    ASSERT_TRUE(s.e.undo());
    EXPECT_TRUE(samePixels(s.e.picture, before));
}

INSTANTIATE_TEST_SUITE_P(History, EveryStep, ::testing::ValuesIn(kSteps),
                         [](const auto& row) { return std::string(row.param.name); });

// A picture opened larger than the drawing area keeps its size and every
// pixel through a paste and its undo, also where the paste was cut off.
TEST(History, PasteOnALargerPictureKeepsItsSizeThroughUndo)
{
    Session s;
    s.e.picture = patterned(700, 500, kSilver);
    s.e.pictureOpened();
    const Bitmap opened = s.e.picture;
    pasteAtOrigin(s.e, patterned(900, 450, kLime));
    EXPECT_EQ(s.e.picture.pixel(650, 300), kLime);
    ASSERT_TRUE(s.e.undo());
    EXPECT_EQ(s.e.picture.width(), 700);
    EXPECT_EQ(s.e.picture.height(), 500);
    EXPECT_TRUE(samePixels(s.e.picture, opened));
    EXPECT_FALSE(s.e.canUndo()) << "the opened picture is where its history starts";
}

// The listener hears of a command's change once its step is closed, never
// while it is open (a copy taken then would miss the change), and of undo,
// redo and a new picture; a step that changed nothing is no change.
TEST(History, TellsItsListenerOfEachChangeOnceItsStepIsClosed)
{
    Session s;
    std::vector<bool> heard; // whether a step was open when told
    s.e.history.setChangeListener([&] { heard.push_back(s.e.history.isOpen()); });
    {
        CommandStep step(s.e);
        s.e.canvas.draw(0, 0, patterned(40, 30, kLime));
        EXPECT_TRUE(heard.empty()) << "told while the paste's step is open";
    }
    EXPECT_EQ(heard, std::vector<bool>{false});
    {
        CommandStep step(s.e);
        s.e.canvas.draw(0, 0, patterned(40, 30, kLime));
    }
    EXPECT_EQ(heard.size(), 1u) << "a paste that changed nothing";
    ASSERT_TRUE(s.e.undo());
    ASSERT_TRUE(s.e.redo());
    s.e.pictureOpened();
    EXPECT_EQ(heard, (std::vector<bool>{false, false, false, false}));
}

TEST(History, AStrokeMayBeUndoneWhileItRunsAndGoesOnFromItsStart)
{
    Session s;
    s.placeCursor(100, 100);
    s.pressOn(2);
    s.pressOn(10);
    s.pressOn(32);
    s.drawSteps(20);
    ASSERT_TRUE(s.e.canUndo());
    ASSERT_TRUE(s.e.undo());
    EXPECT_EQ(s.e.picture.pixel(110, 100), kWhite);
    EXPECT_EQ(s.e.cursorX, 100) << "the pen goes back to where the stroke began";
    EXPECT_EQ(s.e.markerLeft, kPictureLeft + 100 - 4);
    EXPECT_TRUE(s.e.drawTimer.enabled()) << "the stroke runs on";
    s.drawSteps(5);
    s.e.press();
    EXPECT_EQ(grid(s.e.picture, 99, 100, 8, 1), test::rowsOf({".#####.."}));
    ASSERT_TRUE(s.e.undo());
    EXPECT_EQ(grid(s.e.picture, 99, 100, 8, 1), test::rowsOf({"........"}));
    EXPECT_FALSE(s.e.canUndo());
}

// After an undone rectangle the next stroke of the same tool erases nothing
// that is not there: without the rubber band going back, its first NOT-XOR
// pass would draw the undone outline again.
TEST(History, RubberBandStartsAgainFromTheUndoneShape)
{
    Session undone;
    undone.placeCursor(50, 50);
    undone.pressOn(6);
    undone.pressOn(10);
    undone.stroke(35, 12);
    ASSERT_TRUE(undone.e.undo());
    undone.stroke(35, 6);

    Session fresh;
    fresh.placeCursor(50, 50);
    fresh.pressOn(6);
    fresh.pressOn(10);
    fresh.stroke(35, 6);
    EXPECT_EQ(grid(undone.e.picture, 40, 40, 30, 30), grid(fresh.e.picture, 40, 40, 30, 30));
}

// One stroke as the user makes it: a colour, a tool, a direction and the
// steps until the stopping press. No tool (0): the rubber band of the shape
// before goes on. A direction of 0 draws nothing more (the
// fill acts as soon as it is chosen).
struct Stroke {
    int tool;
    int colour;
    int direction;
    int steps;
};

// What the user sees of the pen, and the picture.
struct Seen {
    Bitmap picture;
    int cursorX, cursorY, markerLeft, markerTop, cross;

    explicit Seen(const Engine& e)
        : picture(e.picture), cursorX(e.cursorX), cursorY(e.cursorY), markerLeft(e.markerLeft),
          markerTop(e.markerTop), cross(e.markerCross)
    {
    }
};

void make(Session& s, const Stroke& k)
{
    if (k.colour != 0)
        s.pressOn(k.colour);
    if (k.tool != 0)
        s.pressOn(k.tool);
    if (k.direction != 0)
        s.stroke(k.direction, k.steps);
}

struct SequenceCase {
    const char* name;
    std::vector<Stroke> strokes;
    const char* moves;     // u undo, r redo
    const char* stoppedAt; // the status bar text at the end
};

void PrintTo(const SequenceCase& c, std::ostream* out)
{
    *out << c.name;
}

// The picture, the cursor, its marker with the cross it showed and the status
// bar all go back together, step after step, whatever tools came between; and
// the next stroke then draws exactly what it would have drawn there had the
// undone strokes never been made, with the tool and colour chosen last.
class Sequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Sequence, PutsBackThePenWithThePicture)
{
    const SequenceCase& c = GetParam();
    Session s;
    s.placeCursor(200, 150);
    std::vector<Seen> states{Seen(s.e)};
    for (const Stroke& k : c.strokes) {
        make(s, k);
        states.emplace_back(s.e);
    }
    std::size_t at = c.strokes.size();
    for (const char* m = c.moves; *m; ++m) {
        ASSERT_TRUE(*m == 'u' ? s.e.undo() : s.e.redo()) << m;
        at = *m == 'u' ? at - 1 : at + 1;
        const Seen& want = states[at];
        const std::string step = std::string(c.moves, m + 1) + " (state " + std::to_string(at) + ")";
        EXPECT_TRUE(samePixels(s.e.picture, want.picture)) << step;
        EXPECT_EQ(s.e.cursorX, want.cursorX) << step;
        EXPECT_EQ(s.e.cursorY, want.cursorY) << step;
        EXPECT_EQ(s.e.markerLeft, want.markerLeft) << step;
        EXPECT_EQ(s.e.markerTop, want.markerTop) << step;
        EXPECT_EQ(s.e.markerCross, want.cross) << step;
        EXPECT_EQ(s.e.coordinates, std::to_string(want.cursorX) + " , " + std::to_string(want.cursorY))
            << step;
    }
    EXPECT_EQ(s.e.coordinates, c.stoppedAt);

    Session fresh;
    fresh.placeCursor(200, 150);
    for (std::size_t i = 0; i < at; ++i)
        make(fresh, c.strokes[i]);
    if (at < c.strokes.size()) {
        const Stroke& last = c.strokes.back();
        make(fresh, {last.tool, last.colour, 0, 0});
    }
    s.stroke(33, 9);
    fresh.stroke(33, 9);
    EXPECT_TRUE(samePixels(s.e.picture, fresh.e.picture)) << grid(s.e.picture, 150, 100, 140, 120);
    EXPECT_EQ(s.e.cursorX, fresh.e.cursorX);
    EXPECT_EQ(s.e.cursorY, fresh.e.cursorY);
}

// Tools: 2 pencil, 3 fill, 4 eraser, 5 ellipse, 6 rectangle, 7 wide pen, 8
// widest; colours 10 black, 16 red, 20 navy, 22 lime; directions 28 up,
// 30 left, 32 right, 34 down, 33 down-left, 35 down-right.
const Stroke kPencilRight{2, 10, 32, 30};
const Stroke kWideDown{7, 16, 34, 25};
const Stroke kPencilDiagonal{2, 20, 35, 15};
const Stroke kRectangle{6, 22, 35, 20};
const Stroke kEllipse{5, 16, 35, 18};
const Stroke kEraserLeft{4, 0, 30, 40};
const Stroke kFill{3, 22, 0, 0};
const Stroke kSameShapeOn{0, 0, 32, 10};

INSTANTIATE_TEST_SUITE_P(
    History, Sequence,
    ::testing::Values(SequenceCase{"TwoUndosAfterARectangle",
                                   {kPencilRight, kWideDown, kPencilDiagonal, kRectangle},
                                   "uu",
                                   "230 , 175"},
                      SequenceCase{"AllTheWayBackAndForth",
                                   {kPencilRight, kEllipse, kWideDown, kRectangle},
                                   "uuuurrrr",
                                   "268 , 213"},
                      SequenceCase{"ToAndFroAcrossShapes",
                                   {kRectangle, kPencilRight, kEllipse, kPencilDiagonal},
                                   "uururuuu",
                                   "200 , 150"},
                      SequenceCase{"ShapeAfterShape", {kEllipse, kRectangle, kEllipse}, "uuru", "218 , 168"},
                      SequenceCase{"EraserAndFill",
                                   {kPencilRight, kWideDown, kFill, kEraserLeft, kPencilDiagonal},
                                   "uuurr",
                                   "190 , 175"},
                      SequenceCase{"RedoneToTheEnd", {kPencilRight, kRectangle}, "ur", "250 , 170"},
                      SequenceCase{"RubberBandGoesOn", {kRectangle, kSameShapeOn}, "uur", "220 , 170"}),
    [](const auto& row) { return std::string(row.param.name); });

struct MarkCase {
    const char* name;
    const char* script; // d draw, s save, u undo, r redo, n New's whitening then saved
    bool modified;
    bool canRedo;
};

// The modified mark follows the history: it is clear exactly at the saved
// picture, wherever undo and redo lead.
class ModifiedMark : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ModifiedMark, IsClearExactlyAtTheSavedPicture)
{
    Session s;
    s.e.pictureSaved();
    s.pressOn(2);
    s.pressOn(10);
    int y = 20;
    for (const char* c = GetParam().script; *c; ++c) {
        switch (*c) {
        case 'd':
            s.placeCursor(20, y += 4);
            s.stroke(32, 30);
            break;
        case 's':
            s.e.pictureSaved();
            break;
        case 'u':
            s.e.undo();
            break;
        case 'r':
            s.e.redo();
            break;
        case 'n':
            whiten(s.e, {1, 1, kPictureWidth - 2, kPictureHeight - 2});
            s.e.pictureSaved();
            break;
        }
    }
    EXPECT_EQ(s.e.picture.modified, GetParam().modified);
    EXPECT_EQ(s.e.canRedo(), GetParam().canRedo);
}

INSTANTIATE_TEST_SUITE_P(History, ModifiedMark,
                         ::testing::Values(MarkCase{"DrawnThenUndone", "du", false, true},
                                           MarkCase{"UndoneThenRedone", "dur", true, false},
                                           MarkCase{"SavedThenDrawnThenUndone", "dsdu", false, true},
                                           MarkCase{"UndonePastTheSave",
                                                    "dsdu"
                                                    "u",
                                                    true, true},
                                           MarkCase{"RedoneBackToTheSave", "dsduur", false, true},
                                           MarkCase{"NewUndoneBringsTheDrawingBack", "dnu", true, true},
                                           MarkCase{"NewStepAfterUndoLosesTheSaveAhead", "dsudu", true,
                                                    true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(History, PaintingOutsideAStepForgetsTheHistory)
{
    Session s;
    s.placeCursor(20, 20);
    s.pressOn(2);
    s.stroke(32, 10);
    ASSERT_TRUE(s.e.canUndo());
    s.e.canvas.moveTo(5, 5);
    s.e.canvas.lineTo(9, 5);
    EXPECT_FALSE(s.e.canUndo());
    EXPECT_EQ(s.e.picture.pixel(7, 5), kBlack);
}

TEST(History, AStepThatChangedNothingIsNoStep)
{
    Session s;
    s.pressOn(1); // move only
    s.stroke(32, 10);
    s.pressOn(3); // a fill in the colour already there
    EXPECT_FALSE(s.e.canUndo());
}

// Heap in use, where the C library tells it; 0 when it does not.
std::size_t heapInUse()
{
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    return mallinfo2().uordblks + mallinfo2().hblkhd;
#else
    return 0;
#endif
}

struct LimitCase {
    const char* name;
    int width;
    int height;
    int wholeSteps;      // steps that each change the whole picture
    std::size_t atLeast; // steps that must stay undoable
};

// Memory is bounded by the budget whatever the picture's size, and the
// budget keeps the last 50 whole-picture steps on the program's own picture.
class Limits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limits, KeepTheNewestStepsWithinTheBudget)
{
    const LimitCase& c = GetParam();
    Session s;
    s.e.picture = Bitmap(c.width, c.height);
    s.e.pictureOpened();
    const std::size_t heapBefore = heapInUse();
    const std::size_t whole = static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height) * 4;
    for (int i = 0; i < c.wholeSteps; ++i) {
        CommandStep step(s.e);
        s.e.canvas.pen.colour = i % 2 ? kRed : kBlue;
        s.e.canvas.brush.setColour(s.e.canvas.pen.colour);
        s.e.canvas.rectangle(0, 0, c.width, c.height);
    }
    EXPECT_GE(s.e.history.undoCount(), c.atLeast);
    EXPECT_LE(s.e.history.bytes(), UndoHistory::kDefaultBudget);
    EXPECT_EQ(s.e.history.undoCount(), UndoHistory::kDefaultBudget / (whole + UndoHistory::kStepOverhead));
    if (const std::size_t heapAfter = heapInUse(); heapAfter != 0) {
        // Measured: the kept steps and nothing else grow the heap.
        EXPECT_LE(heapAfter - std::min(heapAfter, heapBefore), UndoHistory::kDefaultBudget + (1u << 20));
    }
    // The newest step undoes exactly.
    ASSERT_TRUE(s.e.undo());
    EXPECT_EQ(s.e.picture.pixel(c.width / 2, c.height / 2), c.wholeSteps % 2 ? kRed : kBlue);
}

INSTANTIATE_TEST_SUITE_P(History, Limits,
                         ::testing::Values(LimitCase{"DrawingArea", 561, 417, 80, 50},
                                           LimitCase{"LargePicture", 4000, 3000, 4, 1}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(History, ManyShortStrokesOnALargePictureAllStay)
{
    Session s;
    s.e.picture = Bitmap(4000, 3000);
    s.e.pictureOpened();
    s.pressOn(2);
    s.pressOn(10);
    for (int i = 0; i < 300; ++i) {
        s.placeCursor(20, i);
        s.stroke(32, 20);
    }
    EXPECT_EQ(s.e.history.undoCount(), 300u);
    EXPECT_LT(s.e.history.bytes(), std::size_t{300} * (20 * 4 + UndoHistory::kStepOverhead) + 1);
    while (s.e.undo()) {}
    EXPECT_TRUE(samePixels(s.e.picture, Bitmap(4000, 3000)));
}

} // namespace

#include "engine.h"

#include "scan_list.h"

#include <array>

namespace trazolo {

namespace {

// Palette of the colour entries 10 to 25, in scan order.
constexpr std::array<Colour, 16> kPalette{
    kBlack, kGray, kMaroon, kOlive,  kWhite, kSilver, kRed,  kYellow,
    kGreen, kTeal, kNavy,   kPurple, kLime,  kAqua,   kBlue, kFuchsia,
};
constexpr int kFillEntry = 3;
constexpr int kFirstColourEntry = 10;
constexpr int kFuchsiaEntry = 25;

// Whole milliseconds nearest to numerator / position, halves to the even
// neighbour. A position below 1 counts as 1: a slider never gives one, and a
// zero divisor must not stop the program.
int roundedInterval(int numerator, int position)
{
    const int d = position < 1 ? 1 : position;
    const int q = numerator / d;
    const int twiceRest = 2 * (numerator % d);
    if (twiceRest > d || (twiceRest == d && q % 2 != 0))
        return q + 1;
    return q;
}

} // namespace

int scanInterval(int position)
{
    return roundedInterval(5000, position);
}

int drawingInterval(int position)
{
    return roundedInterval(1000, position);
}

void Engine::start()
{
    toolIndicator = 2;
    directionIndicator = 29;
    // The first use of an image's canvas gives it a bitmap of the image's size.
    if (swatch.empty())
        swatch = Bitmap(kSwatchSize, kSwatchSize);
    swatchCanvas.brush.setColour(kBlack);
    swatchCanvas.brush.setStyle(BrushStyle::Solid);
    swatchCanvas.rectangle(0, 0, kSwatchSize, kSwatchSize);
    if (picture.empty())
        picture = Bitmap(kPictureWidth, kPictureHeight);
    canvas.brush.setColour(kWhite);
    canvas.brush.setStyle(BrushStyle::Solid);
    canvas.rectangle(0, 0, kPictureWidth, kPictureHeight);
    // The blank picture is where the history begins.
    history.clear();
}

void Engine::scanStep()
{
    if (scanPosition < kEndEntry)
        ++scanPosition;
    else
        scanPosition = 0;
    if (scanPosition == kEndEntry) {
        // The end entry is never offered: the lap closes on the direction head.
        scanPosition = kDirectionHead;
        return;
    }
    if (const int button = buttonOfEntry(scanPosition); button != 0)
        highlightedButton = button;
}

void Engine::moveHighlight(int button)
{
    if (button >= 1 && button <= kScanButtonCount)
        highlightedButton = button;
}

void Engine::setScanSpeed(int position)
{
    scanTimer.setInterval(scanInterval(position));
}

void Engine::setDrawingSpeed(int position)
{
    drawTimer.setInterval(drawingInterval(position));
}

void Engine::press()
{
    const int p = scanPosition;
    if (p == kFillEntry) {
        beginStep();
        fillAtCursor();
        endStep();
    } else if (p >= 1 && p <= 8)
        chooseTool(p);
    else if (p >= kFirstColourEntry && p <= kFuchsiaEntry)
        chooseColour(p);
    else if (p > kDirectionHead && p < kEndEntry)
        chooseDirection(p);
    handOver();
}

void Engine::chooseTool(int entry)
{
    struct ToolRow {
        int width; // 0 keeps the pen's width
        PenMode mode;
        bool move, ellipse, rect;
        int next;
    };
    static constexpr std::array<ToolRow, 9> kTools{{
        {},
        {0, PenMode::Copy, true, false, false, kDirectionHead},
        {1, PenMode::Copy, false, false, false, kColourHead},
        {}, // the fill acts at once: fillAtCursor
        {15, PenMode::White, false, false, false, kDirectionHead},
        {1, PenMode::Copy, false, true, false, kColourHead},
        {1, PenMode::Copy, false, false, true, kColourHead},
        {3, PenMode::Copy, false, false, false, kColourHead},
        {8, PenMode::Copy, false, false, false, kColourHead},
    }};
    const ToolRow& row = kTools[static_cast<std::size_t>(entry)];
    if (row.width != 0)
        canvas.pen.width = row.width;
    canvas.pen.mode = row.mode;
    moveOnly = row.move;
    ellipseMode = row.ellipse;
    rectangleMode = row.rect;
    if (ellipseMode || rectangleMode) {
        anchorX = cornerX = cursorX;
        anchorY = cornerY = cursorY;
        bandChosenAt_ = history.position();
    }
    toolIndicator = entry;
    scanPosition = row.next;
}

// The order matters: the brush colour is set before the pixel is read, and
// setting it makes a clear brush left by a shape trace solid again.
void Engine::fillAtCursor()
{
    canvas.pen.mode = PenMode::Copy;
    canvas.brush.setColour(currentColour());
    const Colour target = canvas.pixel(cursorX, cursorY);
    canvas.floodFill(cursorX, cursorY, target);
    toolIndicator = kFillEntry;
    moveOnly = false;
    ellipseMode = false;
    rectangleMode = false;
    scanPosition = kToolHead;
}

void Engine::chooseColour(int entry)
{
    swatchCanvas.brush.setColour(kPalette[static_cast<std::size_t>(entry - kFirstColourEntry)]);
    swatchCanvas.brush.setStyle(BrushStyle::Solid);
    swatchCanvas.rectangle(0, 0, swatch.width(), swatch.height());
    // Fuchsia, the last colour, stays where it is: the next tick reaches the
    // direction head by itself.
    if (entry != kFuchsiaEntry)
        scanPosition = kDirectionHead;
}

void Engine::chooseDirection(int entry)
{
    directionIndicator = buttonOfEntry(entry);
    if (entry == kHomeEntry)
        scanPosition = kToolHead;
}

// The one place where either timer is started or stopped. Enabling a timer
// that runs already leaves its countdown alone.
void Engine::handOver()
{
    if (drawTimer.enabled()) {
        drawTimer.setEnabled(false);
        scanTimer.setEnabled(!stepScan);
        history.endStep(penPlace());
    } else if (scanPosition > kDirectionHead) {
        history.beginStep(penPlace());
        drawTimer.setEnabled(true);
        scanTimer.setEnabled(false);
    } else {
        drawTimer.setEnabled(false);
        scanTimer.setEnabled(!stepScan);
    }
}

} // namespace trazolo

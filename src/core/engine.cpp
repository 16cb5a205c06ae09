#include "engine.h"

#include "scan_list.h"

#include <array>

namespace trazolo {

namespace {

// Palette of the colour entries 10 to 25, in scan order.
constexpr std::array<TColor, 16> kPalette{
    clBlack, clGray, clMaroon, clOlive,  clWhite, clSilver, clRed,  clYellow,
    clGreen, clTeal, clNavy,   clPurple, clLime,  clAqua,   clBlue, clFuchsia,
};
constexpr int FillEntry = 3;
constexpr int FirstColourEntry = 10;
constexpr int FuchsiaEntry = 25;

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
    ToolIndicator = 2;
    DirectionIndicator = 29;
    // The first use of an image's canvas gives it a bitmap of the image's size.
    if (Swatch.empty())
        Swatch = Bitmap(SwatchSize, SwatchSize);
    SwatchCanvas.Brush.setColor(clBlack);
    SwatchCanvas.Brush.setStyle(bsSolid);
    SwatchCanvas.Rectangle(0, 0, SwatchSize, SwatchSize);
    if (Picture.empty())
        Picture = Bitmap(PictureWidth, PictureHeight);
    Canvas.Brush.setColor(clWhite);
    Canvas.Brush.setStyle(bsSolid);
    Canvas.Rectangle(0, 0, PictureWidth, PictureHeight);
    // The blank picture is where the history begins.
    History.Clear();
}

void Engine::scanStep()
{
    if (ItemIndex < EndEntry)
        ++ItemIndex;
    else
        ItemIndex = 0;
    if (ItemIndex == EndEntry) {
        // The end entry is never offered: the lap closes on the direction head.
        ItemIndex = DirectionHead;
        return;
    }
    if (const int button = buttonOfEntry(ItemIndex); button != 0)
        DownButton = button;
}

void Engine::moveHighlight(int button)
{
    if (button >= 1 && button <= ScanButtonCount)
        DownButton = button;
}

void Engine::setScanSpeed(int position)
{
    Timer2.setInterval(scanInterval(position));
}

void Engine::setDrawingSpeed(int position)
{
    Timer1.setInterval(drawingInterval(position));
}

void Engine::press()
{
    const int p = ItemIndex;
    if (p == FillEntry) {
        BeginStep();
        fillAtCursor();
        EndStep();
    } else if (p >= 1 && p <= 8)
        chooseTool(p);
    else if (p >= FirstColourEntry && p <= FuchsiaEntry)
        chooseColour(p);
    else if (p > DirectionHead && p < EndEntry)
        chooseDirection(p);
    handOver();
}

void Engine::chooseTool(int entry)
{
    struct ToolRow {
        int Width; // 0 keeps the pen's width
        TPenMode Mode;
        bool Move, Ellipse, Rect;
        int Next;
    };
    static constexpr std::array<ToolRow, 9> kTools{{
        {},
        {0, pmCopy, true, false, false, DirectionHead},
        {1, pmCopy, false, false, false, ColourHead},
        {}, // the fill acts at once: fillAtCursor
        {15, pmWhite, false, false, false, DirectionHead},
        {1, pmCopy, false, true, false, ColourHead},
        {1, pmCopy, false, false, true, ColourHead},
        {3, pmCopy, false, false, false, ColourHead},
        {8, pmCopy, false, false, false, ColourHead},
    }};
    const ToolRow& row = kTools[static_cast<std::size_t>(entry)];
    if (row.Width != 0)
        Canvas.Pen.Width = row.Width;
    Canvas.Pen.Mode = row.Mode;
    MoveOnly = row.Move;
    EllipseMode = row.Ellipse;
    RectangleMode = row.Rect;
    if (EllipseMode || RectangleMode) {
        AnchorX = CornerX = CursorX;
        AnchorY = CornerY = CursorY;
        bandChosenAt_ = History.Position();
    }
    ToolIndicator = entry;
    ItemIndex = row.Next;
}

// The order matters: the brush colour is set before the pixel is read, and
// setting it makes a clear brush left by a shape trace solid again.
void Engine::fillAtCursor()
{
    Canvas.Pen.Mode = pmCopy;
    Canvas.Brush.setColor(CurrentColor());
    const TColor target = Canvas.Pixel(CursorX, CursorY);
    Canvas.FloodFill(CursorX, CursorY, target);
    ToolIndicator = FillEntry;
    MoveOnly = false;
    EllipseMode = false;
    RectangleMode = false;
    ItemIndex = ToolHead;
}

void Engine::chooseColour(int entry)
{
    SwatchCanvas.Brush.setColor(kPalette[static_cast<std::size_t>(entry - FirstColourEntry)]);
    SwatchCanvas.Brush.setStyle(bsSolid);
    SwatchCanvas.Rectangle(0, 0, Swatch.width(), Swatch.height());
    // Fuchsia, the last colour, stays where it is: the next tick reaches the
    // direction head by itself.
    if (entry != FuchsiaEntry)
        ItemIndex = DirectionHead;
}

void Engine::chooseDirection(int entry)
{
    DirectionIndicator = buttonOfEntry(entry);
    if (entry == HomeEntry)
        ItemIndex = ToolHead;
}

// The one place where either timer is started or stopped. Enabling a timer
// that runs already leaves its countdown alone.
void Engine::handOver()
{
    if (Timer1.Enabled()) {
        Timer1.setEnabled(false);
        Timer2.setEnabled(!StepScan);
        History.End(penPlace());
    } else if (ItemIndex > DirectionHead) {
        History.Begin(penPlace());
        Timer1.setEnabled(true);
        Timer2.setEnabled(false);
    } else {
        Timer1.setEnabled(false);
        Timer2.setEnabled(!StepScan);
    }
}

} // namespace trazolo

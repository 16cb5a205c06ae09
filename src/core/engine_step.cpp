#include "engine.h"

#include "scan_list.h"

#include <array>
#include <string>

namespace trazolo {

namespace {

constexpr int LastColumn = PictureWidth - 1;
constexpr int LastRow = PictureHeight - 1;
// The marker is 9 x 9; its middle pixel is 4 pixels from its top left.
constexpr int MarkerHalf = 4;

enum class LineRule { Never, UnlessMoving, NoToolFlag };

struct Direction {
    int dx = 0;
    int dy = 0;
    LineRule line = LineRule::Never;
    bool tracesShapes = false;
    bool moves = false;
};

// Rows for the scan entries 27 to 35. Diagonals serve every tool; straight
// moves only draw or move. Home (31) does nothing.
Direction directionOf(int entry)
{
    constexpr LineRule S = LineRule::UnlessMoving;
    constexpr LineRule D = LineRule::NoToolFlag;
    static constexpr std::array<Direction, 9> kDirections{{
        {-1, -1, D, true, true},
        {0, -1, S, false, true},
        {1, -1, D, true, true},
        {-1, 0, S, false, true},
        {},
        {1, 0, S, false, true},
        {-1, 1, D, true, true},
        {0, 1, S, false, true},
        {1, 1, D, true, true},
    }};
    if (entry <= DirectionHead || entry >= EndEntry)
        return {};
    return kDirections[static_cast<std::size_t>(entry - DirectionHead - 1)];
}

// Cross 1 is red, 2 lime, 0 black; red and lime stand out on dark pixels.
int crossFor(TColor under)
{
    if (under == clBlack || under == clNavy)
        return 1;
    if (under == clPurple || under == clMaroon)
        return 2;
    return 0;
}

} // namespace

// The bounds are those of the 561 x 417 picture even when a picture of another
// size was opened. Each clamp places the marker absolutely, so marker and
// cursor can never drift apart.
void Engine::clampCursor()
{
    if (CursorX < 0) {
        CursorX = 0;
        MarkerLeft = Image1Left - MarkerHalf;
    }
    if (CursorX > LastColumn) {
        CursorX = LastColumn;
        MarkerLeft = Image1Left + LastColumn - MarkerHalf;
    }
    if (CursorY < 0) {
        CursorY = 0;
        MarkerTop = Image1Top - MarkerHalf;
    }
    if (CursorY > LastRow) {
        CursorY = LastRow;
        MarkerTop = Image1Top + LastRow - MarkerHalf;
    }
}

void Engine::drawStep()
{
    clampCursor();
    // Read before anything is drawn in this step.
    MarkerCross = crossFor(Canvas.Pixel(CursorX, CursorY));
    Canvas.Pen.Color = CurrentColor();
    const Direction d = directionOf(ItemIndex);
    if (d.moves) {
        MarkerLeft += d.dx;
        MarkerTop += d.dy;
        const bool draws = d.line == LineRule::UnlessMoving ? !MoveOnly
                                                            : d.line == LineRule::NoToolFlag && !MoveOnly &&
                                                                  !EllipseMode && !RectangleMode;
        if (draws) {
            Canvas.MoveTo(CursorX, CursorY);
            Canvas.LineTo(CursorX + d.dx, CursorY + d.dy);
        }
        if (d.tracesShapes && EllipseMode)
            TraceEllipse();
        if (d.tracesShapes && RectangleMode)
            TraceRectangle();
        CursorX += d.dx;
        CursorY += d.dy;
    }
    CoordinatesText = coordinatesText(CursorX, CursorY);
}

std::string coordinatesText(int x, int y)
{
    return std::to_string(x) + " , " + std::to_string(y);
}

// Rubber band: the outline traced last time is drawn again in NOT-XOR, which
// removes it from white paper, then the outline to the cursor is drawn in copy
// mode. The trace runs before the cursor moves, so it trails the marker by one.
void Engine::TraceEllipse()
{
    traceShape(&TCanvas::Ellipse);
}

void Engine::TraceRectangle()
{
    traceShape(&TCanvas::Rectangle);
}

void Engine::traceShape(void (TCanvas::*shape)(int, int, int, int))
{
    Canvas.Brush.setStyle(bsClear);
    Canvas.Pen.Mode = pmNotXor;
    (Canvas.*shape)(AnchorX, AnchorY, CornerX, CornerY);
    Canvas.Pen.Mode = pmCopy;
    (Canvas.*shape)(AnchorX, AnchorY, CursorX, CursorY);
    CornerX = CursorX;
    CornerY = CursorY;
}

} // namespace trazolo

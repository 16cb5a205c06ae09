#include "engine.h"

#include "scan_list.h"

#include <array>
#include <string>

namespace trazolo {

namespace {

constexpr int kLastColumn = kPictureWidth - 1;
constexpr int kLastRow = kPictureHeight - 1;
// The marker is 9 x 9; its middle pixel is 4 pixels from its top left.
constexpr int kMarkerHalf = 4;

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
    constexpr LineRule s = LineRule::UnlessMoving;
    constexpr LineRule d = LineRule::NoToolFlag;
    static constexpr std::array<Direction, 9> kDirections{{
        {-1, -1, d, true, true},
        {0, -1, s, false, true},
        {1, -1, d, true, true},
        {-1, 0, s, false, true},
        {},
        {1, 0, s, false, true},
        {-1, 1, d, true, true},
        {0, 1, s, false, true},
        {1, 1, d, true, true},
    }};
    if (entry <= kDirectionHead || entry >= kEndEntry)
        return {};
    return kDirections[static_cast<std::size_t>(entry - kDirectionHead - 1)];
}

// Cross 1 is red, 2 lime, 0 black; red and lime stand out on dark pixels.
int crossFor(Colour under)
{
    if (under == kBlack || under == kNavy)
        return 1;
    if (under == kPurple || under == kMaroon)
        return 2;
    return 0;
}

} // namespace

// The bounds are those of the 561 x 417 picture even when a picture of another
// size was opened. Each clamp places the marker absolutely, so marker and
// cursor can never drift apart.
void Engine::clampCursor()
{
    if (cursorX < 0) {
        cursorX = 0;
        markerLeft = kPictureLeft - kMarkerHalf;
    }
    if (cursorX > kLastColumn) {
        cursorX = kLastColumn;
        markerLeft = kPictureLeft + kLastColumn - kMarkerHalf;
    }
    if (cursorY < 0) {
        cursorY = 0;
        markerTop = kPictureTop - kMarkerHalf;
    }
    if (cursorY > kLastRow) {
        cursorY = kLastRow;
        markerTop = kPictureTop + kLastRow - kMarkerHalf;
    }
}

void Engine::drawStep()
{
    clampCursor();
    // Read before anything is drawn in this step.
    markerCross = crossFor(canvas.pixel(cursorX, cursorY));
    canvas.pen.colour = currentColour();
    const Direction d = directionOf(scanPosition);
    if (d.moves) {
        markerLeft += d.dx;
        markerTop += d.dy;
        const bool draws = d.line == LineRule::UnlessMoving ? !moveOnly
                                                            : d.line == LineRule::NoToolFlag && !moveOnly &&
                                                                  !ellipseMode && !rectangleMode;
        if (draws) {
            canvas.moveTo(cursorX, cursorY);
            canvas.lineTo(cursorX + d.dx, cursorY + d.dy);
        }
        if (d.tracesShapes && ellipseMode)
            traceEllipse();
        if (d.tracesShapes && rectangleMode)
            traceRectangle();
        cursorX += d.dx;
        cursorY += d.dy;
    }
    coordinates = coordinatesText(cursorX, cursorY);
}

std::string coordinatesText(int x, int y)
{
    return std::to_string(x) + " , " + std::to_string(y);
}

// Rubber band: the outline traced last time is drawn again in NOT-XOR, which
// removes it from white paper, then the outline to the cursor is drawn in copy
// mode. The trace runs before the cursor moves, so it trails the marker by one.
void Engine::traceEllipse()
{
    traceShape(&Canvas::ellipse);
}

void Engine::traceRectangle()
{
    traceShape(&Canvas::rectangle);
}

void Engine::traceShape(void (Canvas::*shape)(int, int, int, int))
{
    canvas.brush.setStyle(BrushStyle::Clear);
    canvas.pen.mode = PenMode::NotXor;
    (canvas.*shape)(anchorX, anchorY, cornerX, cornerY);
    canvas.pen.mode = PenMode::Copy;
    (canvas.*shape)(anchorX, anchorY, cursorX, cursorY);
    cornerX = cursorX;
    cornerY = cursorY;
}

} // namespace trazolo

#include "engine.h"

namespace trazolo {

PenPlace Engine::penPlace() const
{
    return {CursorX, CursorY, MarkerLeft, MarkerTop, MarkerCross, AnchorX, AnchorY, CornerX, CornerY};
}

void Engine::placePen(const PenPlace& place)
{
    CursorX = place.CursorX;
    CursorY = place.CursorY;
    MarkerLeft = place.MarkerLeft;
    MarkerTop = place.MarkerTop;
    MarkerCross = place.MarkerCross;
    AnchorX = place.AnchorX;
    AnchorY = place.AnchorY;
    CornerX = place.CornerX;
    CornerY = place.CornerY;
}

void Engine::BeginStep()
{
    if (stroking())
        History.End(penPlace());
    History.Begin(penPlace());
}

void Engine::EndStep()
{
    History.End(penPlace());
    if (stroking())
        History.Begin(penPlace());
}

bool Engine::CanUndo() const
{
    return History.UndoCount() > 0 || History.Painted();
}

bool Engine::CanRedo() const
{
    return History.RedoCount() > 0 && !History.Painted();
}

bool Engine::Undo()
{
    return moveThroughHistory(&UndoHistory::Undo);
}

bool Engine::Redo()
{
    return moveThroughHistory(&UndoHistory::Redo);
}

// A running stroke is closed first, so that what it drew so far is the step
// undone; it then goes on as a new step from where the pen was put.
bool Engine::moveThroughHistory(bool (UndoHistory::*move)(PenPlace&))
{
    const bool reopen = History.IsOpen();
    if (reopen)
        History.End(penPlace());
    PenPlace place = penPlace();
    const bool moved = (History.*move)(place);
    // The status bar tells where the cursor is, also when it went back.
    if (place.CursorX != CursorX || place.CursorY != CursorY)
        CoordinatesText = coordinatesText(place.CursorX, place.CursorY);
    placePen(place);
    // Tools are chosen between steps and are not undone. A shape chosen
    // after the picture that came back must start at the cursor, as its
    // choice made it: a band taken from the history would anchor the next
    // shape at a corner of another stroke, or rub out an older shape with
    // its NOT-XOR pass.
    if (moved && (EllipseMode || RectangleMode) && History.Position() <= bandChosenAt_) {
        AnchorX = CornerX = CursorX;
        AnchorY = CornerY = CursorY;
    }
    if (reopen)
        History.Begin(penPlace());
    return moved;
}

void Engine::PictureSaved()
{
    Picture.Modified = false;
    History.MarkSaved();
}

void Engine::PictureOpened()
{
    History.Clear();
    PictureSaved();
}

} // namespace trazolo

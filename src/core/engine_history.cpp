#include "engine.h"

namespace trazolo {

PenPlace Engine::penPlace() const
{
    return {CursorX, CursorY, MarkerLeft, MarkerTop, AnchorX, AnchorY, CornerX, CornerY};
}

void Engine::placePen(const PenPlace& place)
{
    CursorX = place.CursorX;
    CursorY = place.CursorY;
    MarkerLeft = place.MarkerLeft;
    MarkerTop = place.MarkerTop;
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
    placePen(place);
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

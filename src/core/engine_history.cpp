#include "engine.h"

namespace trazolo {

PenPlace Engine::penPlace() const
{
    return {cursorX, cursorY, markerLeft, markerTop, markerCross, anchorX, anchorY, cornerX, cornerY};
}

void Engine::placePen(const PenPlace& place)
{
    cursorX = place.cursorX;
    cursorY = place.cursorY;
    markerLeft = place.markerLeft;
    markerTop = place.markerTop;
    markerCross = place.markerCross;
    anchorX = place.anchorX;
    anchorY = place.anchorY;
    cornerX = place.cornerX;
    cornerY = place.cornerY;
}

void Engine::beginStep()
{
    if (stroking())
        history.endStep(penPlace());
    history.beginStep(penPlace());
}

void Engine::endStep()
{
    history.endStep(penPlace());
    if (stroking())
        history.beginStep(penPlace());
}

bool Engine::canUndo() const
{
    return history.undoCount() > 0 || history.painted();
}

bool Engine::canRedo() const
{
    return history.redoCount() > 0 && !history.painted();
}

bool Engine::undo()
{
    return moveThroughHistory(&UndoHistory::undo);
}

bool Engine::redo()
{
    return moveThroughHistory(&UndoHistory::redo);
}

// A running stroke is closed first, so that what it drew so far is the step
// undone; it then goes on as a new step from where the pen was put.
bool Engine::moveThroughHistory(bool (UndoHistory::*move)(PenPlace&))
{
    const bool reopen = history.isOpen();
    if (reopen)
        history.endStep(penPlace());
    PenPlace place = penPlace();
    const bool moved = (history.*move)(place);
    // The status bar tells where the cursor is, also when it went back.
    if (place.cursorX != cursorX || place.cursorY != cursorY)
        coordinates = coordinatesText(place.cursorX, place.cursorY);
    placePen(place);
    // Tools are chosen between steps and are not undone. A shape chosen
    // after the picture that came back must start at the cursor, as its
    // choice made it: a band taken from the history would anchor the next
    // shape at a corner of another stroke, or rub out an older shape with
    // its NOT-XOR pass.
    if (moved && (ellipseMode || rectangleMode) && history.position() <= bandChosenAt_) {
        anchorX = cornerX = cursorX;
        anchorY = cornerY = cursorY;
    }
    if (reopen)
        history.beginStep(penPlace());
    return moved;
}

void Engine::pictureSaved()
{
    picture.modified = false;
    history.markSaved();
}

void Engine::pictureOpened()
{
    history.clear();
    pictureSaved();
}

} // namespace trazolo

#pragma once

#include <QStringList>

class QDialog;
class QWidget;

namespace trazolo {

// The helper's answer to several copies left by runs that did not end
// normally: take one back (`Index` in the list), keep them all for the next
// start, or delete them all.
struct LeftCopiesChoice {
    // Keep first: a dialog's rejection is 0.
    enum class Action { Keep, Take, Delete };
    Action what = Action::Keep;
    int index = -1;
};

// The question built but not shown: one line per copy, as given (the
// newest first), the first one chosen; the list scrolls rather than
// making the box taller than the screen. Escape and the close box keep
// the copies, which loses nothing.
QDialog* makeLeftCopiesDialog(QWidget* parent, const QStringList& lines);

// Shows the question modally; tests answer in its place
// (TestSeams::leftCopies).
LeftCopiesChoice askLeftCopies(QWidget* parent, const QStringList& lines);

} // namespace trazolo

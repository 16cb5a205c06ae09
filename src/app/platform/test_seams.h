#pragma once

#include "recovery/left_copies_dialog.h"

#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;

namespace trazolo {

class ClipboardPort;
enum class Answer;

// Where a test stands in for the person at the screen or for a device. In
// the program every seam is empty and the real thing runs; a test sets the
// ones it needs and empties them when it ends (fixture::Script in
// tests/app/document/document_fixture.h does so for the first three).
// - Confirmation answers the "Confirmation" question (askConfirmation) in
//   place of the modal Oui / Non / Annuler box.
// - pictureDialog stands in for the modal run of the Open and Save dialogs:
//   it may fill the dialog and answers whether the choice was confirmed.
// - failureDisplay receives the text of each failure box (showFailure)
//   instead of the box being shown.
// - Clipboard is what Cut, Copy and Paste use instead of the desktop's
//   clipboard.
// - leftCopies answers the list of several recovery copies at start
//   (askLeftCopies) in place of the modal dialog.
// The printer has its seam beside the printer object it replaces:
// setPrintDeviceFactory in printer.h, which also drops the one made already.
struct TestSeams {
    std::function<Answer(const QString& text)> confirmation;
    std::function<bool(QFileDialog& dialog)> pictureDialog;
    std::function<void(const QString& text)> failureDisplay;
    ClipboardPort* clipboard = nullptr;
    std::function<LeftCopiesChoice(const QStringList& lines)> leftCopies;
};

TestSeams& testSeams();

} // namespace trazolo

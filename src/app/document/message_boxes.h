#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace trazolo {

enum class Answer { Oui, Non, Annuler };

// The program's Oui / Non / Annuler question: titled "Confirmation", question
// icon, the buttons in that order whatever the desktop's own button order,
// "&Oui" the default, Escape and the close box answering "Annuler". The box is
// centred on the screen of `parent` (on the primary screen without one).
// The caller owns the box; it is built but not shown.
QMessageBox* makeConfirmationBox(QWidget* parent, const QString& text);

// Shows the question modally and returns the answer; tests answer in its
// place (TestSeams::confirmation).
Answer askConfirmation(QWidget* parent, const QString& text);

} // namespace trazolo

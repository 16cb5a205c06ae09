#pragma once

class QApplication;

namespace trazolo {

// Makes Qt's own texts (file dialogs, message box buttons, print errors)
// French whatever the desktop's language: the program's texts are French
// already and a dialog in another language beside them confuses the user.
// Call right after the QApplication is made, before any window exists.
// Without the translation files the dialogs stay in English; nothing fails.
void installTranslations(QApplication& app);

} // namespace trazolo

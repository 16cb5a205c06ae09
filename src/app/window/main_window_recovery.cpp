#include "window/main_window.h"

#include "recovery_file.h"

void MainWindow::takeBackPicture(trazolo::RecoveryCopy copy)
{
    cancelPaste();
    engine.picture = std::move(copy.picture);
    setDocumentName(QString::fromStdString(copy.name));
    document.kind = copy.kind;
    document.format = std::move(copy.format);
    engine.pictureOpened();
    // The file, if any, does not hold this drawing: the save question must come.
    engine.picture.modified = true;
    pictureChanged();
}

#include "window/main_window.h"

#include "platform/printer.h"

// Prints on the default printer's own printer object; the picture, its mark,
// currentFile and the caption stay as they are.
void MainWindow::print()
{
    trazolo::printPicture(trazolo::programPrinter(), engine.picture);
}

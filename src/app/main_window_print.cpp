#include "main_window.h"

#include "printer.h"

// Prints on the default printer's own printer object; the picture, its mark,
// CurrentFile and the caption stay as they are.
void TForm1::Imprimer1Click()
{
    trazolo::printPicture(trazolo::Printer(), Engine.Picture);
}

int TForm1::PrinterOffsetX()
{
    return trazolo::Printer().Metrics().OffsetX;
}

int TForm1::PrinterOffsetY()
{
    return trazolo::Printer().Metrics().OffsetY;
}

#include "main_window.h"

void TForm1::Imprimer1Click() {}

int TForm1::PrinterOffsetX()
{
    return 0;
}

int TForm1::PrinterOffsetY()
{
    return 0;
}

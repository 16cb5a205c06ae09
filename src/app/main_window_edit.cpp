#include "main_window.h"

void TForm1::Couper1Click() {}

void TForm1::Copier1Click() {}

void TForm1::Coller1Click() {}

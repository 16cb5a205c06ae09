// The print module: the program loads it on its first print, and with it
// Qt PrintSupport and CUPS, which a start that never prints does without.
#include "printer_cups.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT trazolo::PrintDevice* trazolo_make_default_printer()
{
    return trazolo::makeDefaultCupsPrinter().release();
}

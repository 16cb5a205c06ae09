#include "printer.h"

#include "engine.h"
#include "printer_cups.h"

#include <QCoreApplication>
#include "errors.h"

#include <utility>

namespace trazolo {

namespace {

// Puts the orientation back after a failure. The failure already on its way
// is the one the user must see, so a second one from here is dropped.
void RestoreAfterFailure(PrintDevice& printer, PageOrientation saved) noexcept
{
    try {
        printer.SetOrientation(saved);
    } catch (...) {
    }
}

// Steps from the start of the job on. Any failure after BeginDoc abandons the
// job first, so nothing half-printed stays queued, then goes on unchanged.
void PrintJob(PrintDevice& printer, const TRect& dest, const Bitmap& page)
{
    printer.BeginDoc();
    try {
        printer.Draw(dest.Left, dest.Top, page);
        printer.EndDoc();
    } catch (...) {
        try {
            printer.Abort();
        } catch (...) {
        }
        throw;
    }
}

} // namespace

TRect PrintDestination(const PageMetrics& page)
{
    const int w = page.PageWidth - 2 * page.OffsetX;
    const int h = page.PageHeight - 2 * page.OffsetY;
    TRect r;
    r.Left = (page.PageWidth - w) / 2;
    r.Top = (page.PageHeight - h) / 2;
    r.Right = r.Left + w;
    r.Bottom = r.Top + h;
    return r;
}

Bitmap StretchedPicture(const Bitmap& picture, int width, int height)
{
    Bitmap page(width, height, clWhite);
    TCanvas canvas(page);
    canvas.CopyMode = cmSrcCopy;
    canvas.CopyRect(TRect{0, 0, width, height}, picture, TRect{0, 0, PictureWidth, PictureHeight});
    return page;
}

void PrintPicture(PrintDevice& printer, const Bitmap& picture)
{
    if (printer.Printing())
        throw Exception("Impression en cours");
    const PageOrientation saved = printer.Orientation();
    try {
        printer.SetOrientation(PageOrientation::Landscape);
        const TRect dest = PrintDestination(printer.Metrics());
        // Offsets of half the page or more leave nothing to print on.
        if (dest.Right <= dest.Left || dest.Bottom <= dest.Top)
            throw Exception("Opération non supportée par l'imprimante sélectionnée");
        // Stretched before the job starts: running out of memory here leaves
        // no job to clean up.
        const Bitmap page = StretchedPicture(picture, dest.Right - dest.Left, dest.Bottom - dest.Top);
        PrintJob(printer, dest, page);
    } catch (...) {
        RestoreAfterFailure(printer, saved);
        throw;
    }
    printer.SetOrientation(saved);
}

namespace {

PrintDeviceFactory& Factory()
{
    static PrintDeviceFactory factory = MakeDefaultCupsPrinter;
    return factory;
}

std::unique_ptr<PrintDevice>& Current()
{
    static std::unique_ptr<PrintDevice> printer;
    return printer;
}

void DropPrinter()
{
    Current().reset();
}

} // namespace

// The printer object goes with the application object, while Qt's print
// support can still release it, not among the static objects after it.
PrintDevice& Printer()
{
    std::unique_ptr<PrintDevice>& printer = Current();
    if (!printer) {
        printer = Factory()();
        static const bool registered = (qAddPostRoutine(DropPrinter), true);
        (void)registered;
    }
    return *printer;
}

void SetPrintDeviceFactory(PrintDeviceFactory factory)
{
    Current().reset();
    Factory() = std::move(factory);
}

} // namespace trazolo

#pragma once

#include "bitmap.h"
#include "canvas.h"

#include <QString>

#include <functional>
#include <memory>

namespace trazolo {

enum class PageOrientation { Portrait, Landscape };

// Measures of the page in its current orientation, in printer device pixels.
struct PageMetrics {
    int pageWidth = 0;  // width of the printable area
    int pageHeight = 0; // height of the printable area
    int offsetX = 0;    // left edge of the sheet to the printable area
    int offsetY = 0;    // top edge of the sheet to the printable area
};

// A printer as the Print command uses it. Every call may throw a
// trazolo::Exception carrying the message the user sees. Page coordinates are
// device pixels with (0, 0) at the top left of the printable area.
class PrintDevice {
public:
    virtual ~PrintDevice() = default;

    virtual PageOrientation orientation() = 0;
    virtual void setOrientation(PageOrientation orientation) = 0;
    // Reflects the orientation last set.
    virtual PageMetrics metrics() = 0;

    // Opens a job of one page. On failure no job is left open.
    virtual void beginDocument() = 0;
    // True from a successful beginDocument until endDocument or Abort.
    virtual bool printing() const = 0;
    // Puts `image` on the page at its own size, one bitmap pixel per device pixel.
    virtual void draw(int x, int y, const Bitmap& image) = 0;
    // Ends the page and the job and hands it to the print system.
    virtual void endDocument() = 0;
    // Abandons the open job: nothing of it reaches the printer.
    virtual void abort() = 0;
};

// Where the picture goes on the page: a margin of the physical offsets inside
// the printable area. Right and bottom edges excluded.
PixelBox printDestination(const PageMetrics& page);

// The part (0, 0)-(561, 417) of `picture` stretched to width x height, each
// axis on its own, by nearest pixel: every picture pixel becomes a block of
// device pixels, never a blend. What lies outside a smaller picture is white.
Bitmap stretchedPicture(const Bitmap& picture, int width, int height);

// Prints `picture` landscape on one page of `printer`, stretched onto
// printDestination. The orientation found is put back on every path; a
// failure while drawing or ending abandons the job and is passed on.
void printPicture(PrintDevice& printer, const Bitmap& picture);

// The program's printer object: made on first use for the default printer
// of that moment, then kept for the rest of the run, so the orientation it
// restores is its own. Throws when there is no default printer.
PrintDevice& programPrinter();

using PrintDeviceFactory = std::function<std::unique_ptr<PrintDevice>()>;
// Changes how the printer object is made and drops the current one.
void setPrintDeviceFactory(PrintDeviceFactory factory);

// The print module's one entry point: the printer object for the print
// system's default printer of this moment. It throws trazolo::Exception,
// like every PrintDevice call, when there is none.
using MakePrintDeviceFunction = PrintDevice* (*)();
inline constexpr char kMakePrintDeviceSymbol[] = "trazolo_make_default_printer";

// How the program makes its printer object: through the print module
// (trazolo-print.so beside the program, or in ../lib/trazolo/modules), loaded
// on the first print. The print system's libraries come with it, so a start
// that never prints never loads them. Throws with the program's message when
// the module cannot be loaded.
std::unique_ptr<PrintDevice> loadDefaultPrinter();
// Where loadDefaultPrinter looks instead, for programs that do not sit beside
// the module (empty: back to the usual places).
void setPrintModulePath(const QString& path);

} // namespace trazolo

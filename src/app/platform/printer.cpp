#include "platform/printer.h"

#include "engine.h"
#include "errors.h"
#include "platform/app_paths.h"
#include "platform/shell_messages.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include <dlfcn.h>

namespace trazolo {

namespace {

// Puts the orientation back after a failure. The failure already on its way
// is the one the user must see, so a second one from here is dropped.
void restoreAfterFailure(PrintDevice& printer, PageOrientation saved) noexcept
{
    try {
        printer.setOrientation(saved);
    } catch (...) {
    }
}

// Steps from the start of the job on. Any failure after beginDocument abandons the
// job first, so nothing half-printed stays queued, then goes on unchanged.
void printJob(PrintDevice& printer, const PixelBox& dest, const Bitmap& page)
{
    printer.beginDocument();
    try {
        printer.draw(dest.left, dest.top, page);
        printer.endDocument();
    } catch (...) {
        try {
            printer.abort();
        } catch (...) {
        }
        throw;
    }
}

} // namespace

PixelBox printDestination(const PageMetrics& page)
{
    const int w = page.pageWidth - 2 * page.offsetX;
    const int h = page.pageHeight - 2 * page.offsetY;
    PixelBox r;
    r.left = (page.pageWidth - w) / 2;
    r.top = (page.pageHeight - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

// Nearest pixel by centres, as the canvas stretches: device pixel i of n
// shows source pixel floor((2i + 1) * sourceLength / 2n). A page image has
// millions of pixels, so each source row is stretched once and repeated.
Bitmap stretchedPicture(const Bitmap& picture, int width, int height)
{
    Bitmap page(width, height, kWhite);
    if (page.empty())
        return page;
    auto nearest = [](int i, int n, int sourceLength) {
        return static_cast<int>((2LL * i + 1) * sourceLength / (2LL * n));
    };
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[static_cast<std::size_t>(x)] = nearest(x, width, kPictureWidth);
    const std::uint32_t white = Bitmap::stored(kWhite);
    int previous = -1;
    for (int y = 0; y < height; ++y) {
        std::uint32_t* out = page.row(y);
        const int sy = nearest(y, height, kPictureHeight);
        if (sy == previous) {
            std::copy(out - width, out, out);
            continue;
        }
        previous = sy;
        if (sy >= picture.height())
            continue; // below a smaller picture: stays white
        const std::uint32_t* in = picture.row(sy);
        for (int x = 0; x < width; ++x) {
            const int sx = columns[static_cast<std::size_t>(x)];
            out[x] = sx < picture.width() ? in[sx] : white;
        }
    }
    return page;
}

void printPicture(PrintDevice& printer, const Bitmap& picture)
{
    if (printer.printing())
        throw Exception(messages::kPrintInProgress);
    const PageOrientation saved = printer.orientation();
    try {
        printer.setOrientation(PageOrientation::Landscape);
        const PixelBox dest = printDestination(printer.metrics());
        // Offsets of half the page or more leave nothing to print on.
        if (dest.right <= dest.left || dest.bottom <= dest.top)
            throw Exception(messages::kPrinterUnsupported);
        // Stretched before the job starts: running out of memory here leaves
        // no job to clean up.
        const Bitmap page = stretchedPicture(picture, dest.right - dest.left, dest.bottom - dest.top);
        printJob(printer, dest, page);
    } catch (...) {
        restoreAfterFailure(printer, saved);
        throw;
    }
    printer.setOrientation(saved);
}

namespace {

QString& printModuleOverride()
{
    static QString path;
    return path;
}

PrintDeviceFactory& printerFactory()
{
    static PrintDeviceFactory factory = loadDefaultPrinter;
    return factory;
}

std::unique_ptr<PrintDevice>& currentPrinter()
{
    static std::unique_ptr<PrintDevice> printer;
    return printer;
}

void dropPrinter()
{
    currentPrinter().reset();
}

} // namespace

// The printer object goes with the application object, while Qt's print
// support can still release it, not among the static objects after it.
PrintDevice& programPrinter()
{
    std::unique_ptr<PrintDevice>& printer = currentPrinter();
    if (!printer) {
        printer = printerFactory()();
        static const bool registered = (qAddPostRoutine(dropPrinter), true);
        (void)registered;
    }
    return *printer;
}

void setPrintDeviceFactory(PrintDeviceFactory factory)
{
    currentPrinter().reset();
    printerFactory() = std::move(factory);
}

void setPrintModulePath(const QString& path)
{
    printModuleOverride() = path;
}

// Loaded again at each attempt until it works, so that a module put back in
// place serves the next Print without a restart.
std::unique_ptr<PrintDevice> loadDefaultPrinter()
{
    const QByteArray path =
        QFile::encodeName(printModuleOverride().isEmpty() ? modulePath(QStringLiteral("trazolo-print.so"))
                                                          : printModuleOverride());
    // Never closed: the printer object's code must outlive every call into it.
    void* module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    const auto make =
        module ? reinterpret_cast<MakePrintDeviceFunction>(dlsym(module, kMakePrintDeviceSymbol)) : nullptr;
    if (!make) {
        std::fprintf(stderr, "trazolo: impression indisponible : %s\n", dlerror());
        throw Exception(messages::kPrintModuleMissing);
    }
    return std::unique_ptr<PrintDevice>(make());
}

} // namespace trazolo

// Prints how long Copy and Paste take, in milliseconds, for the program's
// 561 x 417 picture and for a 4000 x 3000 picture opened from a file.
// Copy: the picture onto the clipboard, checked as held. Paste: an image of
// the picture's size from the clipboard, converted and drawn.
// Runs on the Qt platform of the environment (offscreen without a display;
// under X11 the clipboard also asks the X server who owns it).

#include "bitmap_image.h"
#include "engine.h"
#include "platform/clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace trazolo;

namespace {

struct Figures {
    double best = 0;
    double median = 0;
};

Figures measure(int runs, const std::function<void()>& work)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ms.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

Bitmap drawing(int width, int height)
{
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.setPixel(x, y,
                       rgb(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                           static_cast<std::uint8_t>(x ^ y)));
    return b;
}

void report(const char* what, int width, int height, const Figures& f)
{
    std::printf("%-6s %4d x %4d   best %8.2f ms   median %8.2f ms\n", what, width, height, f.best, f.median);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));
    SystemClipboard clipboard;
    const int runs = 15;
    for (const auto& [w, h] : {std::pair{kPictureWidth, kPictureHeight}, std::pair{4000, 3000}}) {
        Bitmap picture = drawing(w, h);
        Canvas canvas(picture);
        report("Copy", w, h, measure(runs, [&] { copyPicture(clipboard, picture); }));
        // Another program's image: a format of its own (32-bit with alpha).
        const QImage offered = copyOf(drawing(w, h)).convertToFormat(QImage::Format_ARGB32);
        QGuiApplication::clipboard()->setImage(offered);
        report("Paste", w, h, measure(runs, [&] { pastePicture(clipboard, canvas); }));
    }
    return 0;
}

// Looks at the running program from outside for the end-to-end test:
// replays its event log to know the scan position, and reads screenshots
// and picture files with Qt's own image readers (not the program's).
//
//   e2e_probe scan-pos LOG                  the scan position now
//   e2e_probe scan-wait LOG ENTRY SECONDS   wait until the scan offers ENTRY
//   e2e_probe ticks LOG WHAT                count the log lines of WHAT
//   e2e_probe frame SHOT                    "X Y" of the drawing's black frame
//   e2e_probe same SHOT X Y FILE            the picture shows FILE at 1:1
//   e2e_probe new SHOT X Y FILE CX CY       New's whitening over FILE's picture,
//                                           the marker at cursor CX,CY aside
//   e2e_probe bits FILE                     bits per pixel of a bitmap file
//   e2e_probe diagonal FILE N RRGGBB        pixels (i,i), i < N, have that colour

#include "engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kWidth = 561;
constexpr int kHeight = 417;

int fail(const QString& why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return 1;
}

// A log line is "<nanoseconds> <event> [more]".
QString eventOf(const QString& line)
{
    return line.section(QLatin1Char(' '), 1, 1);
}

// The scan position after the log's presses and ticks, through the real engine.
int replayedScanPosition(const QString& log, bool& scanning)
{
    trazolo::Engine engine;
    engine.start();
    QFile f(log);
    if (f.open(QIODevice::ReadOnly)) {
        QTextStream in(&f);
        for (QString line; in.readLineInto(&line);) {
            const QString what = eventOf(line);
            if (what == "timer2")
                engine.scanStep();
            else if (what == "timer1")
                engine.drawStep();
            else if (what == "press")
                engine.press();
        }
    }
    scanning = engine.scanTimer.enabled();
    return engine.scanPosition;
}

int scanWait(const QString& log, int entry, int seconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        bool scanning = false;
        if (replayedScanPosition(log, scanning) == entry && scanning)
            return 0;
        QThread::msleep(10);
    }
    return fail(QStringLiteral("the scan never offered entry %1").arg(entry));
}

int ticks(const QString& log, const QString& what)
{
    QFile f(log);
    int n = 0;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            n += eventOf(QString::fromUtf8(line)) == what;
    std::printf("%d\n", n);
    return 0;
}

// The start-up picture is white in a one-pixel black frame: its top edge is
// the only run of exactly 561 black pixels on the screen.
int frame(const QImage& shot)
{
    for (int y = 0; y < shot.height(); ++y) {
        int run = 0;
        for (int x = 0; x <= shot.width(); ++x) {
            if (x < shot.width() && (shot.pixel(x, y) & 0xFFFFFF) == 0) {
                ++run;
                continue;
            }
            if (run == kWidth) {
                std::printf("%d %d\n", x - kWidth, y);
                return 0;
            }
            run = 0;
        }
    }
    return fail(QStringLiteral("no drawing frame on the screen"));
}

QRgb rgb(QRgb c)
{
    return c & 0xFFFFFF;
}

// Inside the drawing area the file's pixels, beyond them the frame panel's
// window colour (white).
int same(const QImage& shot, int x0, int y0, const QImage& file)
{
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const QRgb want = x < file.width() && y < file.height() ? rgb(file.pixel(x, y)) : 0xFFFFFF;
            wrong += rgb(shot.pixel(x0 + x, y0 + y)) != want;
        }
    if (wrong)
        return fail(QStringLiteral("%1 pixels of the drawing area differ from the file").arg(wrong));
    return 0;
}

int afterNew(const QImage& shot, int x0, int y0, const QImage& before, int cx, int cy)
{
    int wrong = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (std::abs(x - cx) <= 4 && std::abs(y - cy) <= 4)
                continue; // under the cursor marker
            const bool inside = x >= 1 && x <= 558 && y >= 1 && y <= 414;
            const QRgb shown = rgb(shot.pixel(x0 + x, y0 + y));
            // Edge pixels keep the picture, stroke included (it ran on the diagonal).
            const bool ok =
                inside ? shown == 0xFFFFFF : shown == rgb(before.pixel(x, y)) || (x == y && shown == 0);
            wrong += !ok;
        }
    if (wrong)
        return fail(QStringLiteral("%1 pixels break New's whitening rule").arg(wrong));
    return 0;
}

int bits(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + path);
    const QByteArray d = f.read(30);
    if (d.size() < 30 || !d.startsWith("BM"))
        return fail(QStringLiteral("not a bitmap file: ") + path);
    auto le = [&d](int at) { return uchar(d[at]) | uchar(d[at + 1]) << 8; };
    std::printf("%d\n", le(14) == 12 ? le(24) : le(28));
    return 0;
}

int diagonal(const QImage& file, int n, QRgb colour)
{
    for (int i = 0; i < n; ++i)
        if (rgb(file.pixel(i, i)) != colour)
            return fail(QStringLiteral("pixel %1,%1 is %2")
                            .arg(i)
                            .arg(rgb(file.pixel(i, i)), 6, 16, QLatin1Char('0')));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString command = a.value(1);
    auto image = [](const QString& path) { return QImage(path).convertToFormat(QImage::Format_RGB32); };
    if (command == "scan-pos" && a.size() == 3) {
        bool scanning = false;
        std::printf("%d\n", replayedScanPosition(a[2], scanning));
        return 0;
    }
    if (command == "scan-wait" && a.size() == 5)
        return scanWait(a[2], a[3].toInt(), a[4].toInt());
    if (command == "ticks" && a.size() == 4)
        return ticks(a[2], a[3]);
    if (command == "frame" && a.size() == 3)
        return frame(image(a[2]));
    if (command == "same" && a.size() == 6)
        return same(image(a[2]), a[3].toInt(), a[4].toInt(), image(a[5]));
    if (command == "new" && a.size() == 8)
        return afterNew(image(a[2]), a[3].toInt(), a[4].toInt(), image(a[5]), a[6].toInt(), a[7].toInt());
    if (command == "bits" && a.size() == 3)
        return bits(a[2]);
    if (command == "diagonal" && a.size() == 5)
        return diagonal(image(a[2]), a[3].toInt(), a[4].toUInt(nullptr, 16));
    return fail(QStringLiteral("usage: see the head of e2e_probe.cpp"));
}

// What decoding in a separate process costs: opening the program's own
// picture size and a 4000 x 3000 bitmap through trazolo-decode, beside the
// same reader in this process and Qt's QImageReader; then, for each hostile
// file, the longest gap between the ticks of a 5 ms timer while the file is
// decoded (the interface thread only waits on its event loop).

#include "bench_timing.h"
#include "bitmap.h"
#include "decoder_client.h"
#include "errors.h"
#include "picture_file.h"
#include "picture_read.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImageReader>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using bench::medianMs;

namespace {

const std::string kDecoder = TRAZOLO_DECODER;

void writePattern(const std::string& path, int width, int height)
{
    trazolo::Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.row(y)[x] = trazolo::Bitmap::stored(trazolo::rgb(static_cast<std::uint8_t>(x),
                                                               static_cast<std::uint8_t>(y),
                                                               static_cast<std::uint8_t>(x ^ y)));
    trazolo::writeBitmapFile(path, b, std::nullopt);
}

void timeOpen(const QString& folder, int width, int height, int runs)
{
    const std::string path = (folder + QString("/open_%1x%2.bmp").arg(width).arg(height)).toStdString();
    writePattern(path, width, height);
    const double inside = medianMs(runs, [&] { (void)trazolo::readPictureFile(path); });
    // A person picks files seconds apart: the process started ahead for the
    // next file is ready by then (a second here, not timed).
    // The picture as the program gets it: with one pixel read (what a view
    // of its top-left corner needs at once), and with every pixel read (what
    // Qt's reader has done by the time it returns).
    const auto throughProcess = [&](bool readAll) {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            times.push_back(medianMs(1, [&] {
                const trazolo::Bitmap b = trazolo::picture::readPictureIsolated(kDecoder, path).picture;
                std::uint32_t sum = b.data()[0];
                if (readAll)
                    for (std::size_t p = 0;
                         p < static_cast<std::size_t>(width) * static_cast<std::size_t>(height); ++p)
                        sum += b.data()[p];
                volatile std::uint32_t seen = sum;
                (void)seen;
            }));
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    const double isolated = throughProcess(false);
    const double isolatedAll = throughProcess(true);
    const double qt = medianMs(runs, [&] { (void)QImageReader(QString::fromStdString(path)).read(); });
    std::printf(
        "figure\topen %dx%d 24-bit BMP through trazolo-decode\t%.2f\tms\tQImageReader in process\t%.2f ms\n",
        width, height, isolated, qt);
    std::printf("figure\topen %dx%d 24-bit BMP, cost of the decoding process\t%.2f\tms\tour reader in "
                "process\t%.2f ms\n",
                width, height, isolated - inside, inside);
    std::printf("figure\topen %dx%d 24-bit BMP through trazolo-decode, every pixel "
                "read\t%.2f\tms\tQImageReader in process\t%.2f ms\n",
                width, height, isolatedAll, qt);
}

// Longest gap between ticks of a 5 ms timer, and the time to the answer,
// while `path` is decoded by the decoding process.
void timerGapWhileOpening(const std::string& path)
{
    trazolo::picture::DecodeJob job(kDecoder, path, 0, trazolo::picture::defaultDecodeLimits());
    QEventLoop loop;
    QSocketNotifier ready(job.readyFd(), QSocketNotifier::Read);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceTick, total;
    qint64 longest = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
        if (job.ready())
            loop.quit();
    });
    QObject::connect(&ready, &QSocketNotifier::activated, [&] {
        if (job.ready())
            loop.quit();
    });
    total.start();
    sinceTick.start();
    tick.start(5);
    loop.exec();
    longest = std::max(longest, sinceTick.elapsed());
    std::string outcome = "picture";
    try {
        (void)job.take();
    } catch (const trazolo::Exception& e) {
        outcome = e.what();
    }
    const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    std::printf("figure\tlongest 5 ms timer gap while opening %s\t%lld\tms\tanswer after\t%lld ms (%s)\n",
                name.c_str(), static_cast<long long>(longest), static_cast<long long>(total.elapsed()),
                outcome.c_str());
}

// Time to refuse a picture name that leads to a device: it is refused
// before anything is read (it once read up to the file size limit).
void timeDeviceRefusal(const QString& folder, const char* device)
{
    const std::string link = (folder + "/device.bmp").toStdString();
    ::unlink(link.c_str());
    if (::symlink(device, link.c_str()) != 0)
        return;
    std::string outcome = "picture";
    QElapsedTimer took;
    took.start();
    try {
        (void)trazolo::picture::readPictureIsolated(kDecoder, link);
    } catch (const trazolo::Exception& e) {
        outcome = e.what();
    }
    std::printf("figure	refuse a link to %s	%.3f	ms	%s\n", device,
                static_cast<double>(took.nsecsElapsed()) / 1e6, outcome.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    timeOpen(folder.path(), 561, 417, 21);
    timeOpen(folder.path(), 4000, 3000, 7);
    const QDir hostile(QStringLiteral(TRAZOLO_HOSTILE_DIR));
    for (const QString& name : hostile.entryList(QDir::Files, QDir::Name))
        timerGapWhileOpening(hostile.filePath(name).toStdString());
    for (const char* device : {"/dev/zero", "/dev/urandom"})
        timeDeviceRefusal(folder.path(), device);
    return 0;
}

// Prints the longest gap between the ticks of a 1 ms timer while the
// recovery copy of a 4000 x 3000 picture is taken and written, beside the
// longest gap over the same time with nothing written. Figures only.

#include "application.h"
#include "desktop_look.h"
#include "engine.h"
#include "main_window.h"
#include "recovery.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace trazolo;

namespace {

struct Gaps {
    double longest = 0; // milliseconds
    double p99 = 0;
    double longestTaking = 0; // while the pixels are copied on this thread
};

const RecoveryKeeper* watched = nullptr;

// Runs the event loop for `ms` or until `done` fires; measures the gaps
// between the ticks of a precise 1 ms timer.
template <typename Signal, typename Sender>
Gaps tickGaps(int ms, Sender* sender, Signal done)
{
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    std::vector<qint64> gaps;
    qint64 taking = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        gaps.push_back(now - last);
        if (watched && watched->TakingCopy())
            taking = std::max(taking, now - last);
        last = now;
    });
    QEventLoop loop;
    if (sender)
        QObject::connect(sender, done, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    clock.start();
    ticker.start();
    loop.exec();
    std::sort(gaps.begin(), gaps.end());
    if (gaps.empty())
        return {};
    return {static_cast<double>(gaps.back()) / 1e6, static_cast<double>(gaps[gaps.size() * 99 / 100]) / 1e6,
            static_cast<double>(taking) / 1e6};
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareDisplaySettings();
    Application app(argc, argv);
    QTemporaryDir folder;
    TForm1 form;
    form.show();
    form.Engine.Picture = Bitmap(4000, 3000);
    form.Engine.PictureOpened();
    {
        CommandStep step(form.Engine);
        form.Engine.Canvas.Brush.setColor(clBlue);
        form.Engine.Canvas.FloodFill(10, 10, clWhite);
    }
    RecoveryKeeper keeper(form, folder.path());
    const Gaps idle = tickGaps(1500, static_cast<RecoveryKeeper*>(nullptr), &RecoveryKeeper::Written);
    QElapsedTimer writing;
    writing.start();
    watched = &keeper;
    keeper.PictureMayHaveChanged();
    const Gaps busy = tickGaps(60000, &keeper, &RecoveryKeeper::Written);
    std::printf("recovery copy 4000x3000: longest timer gap %.2f ms (p99 %.2f ms) while written; "
                "idle %.2f ms (p99 %.2f ms); copy on disk after %lld ms\n",
                busy.longest, busy.p99, idle.longest, idle.p99, static_cast<long long>(writing.elapsed()));
    std::printf("recovery copy 4000x3000: longest timer gap %.2f ms while the pixels are copied\n",
                busy.longestTaking);
    return 0;
}

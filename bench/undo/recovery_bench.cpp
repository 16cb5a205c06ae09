// Prints the longest gap between the ticks of a 1 ms timer while the
// recovery copy of a 4000 x 3000 picture is taken and written, beside the
// longest gap over the same time with nothing written; then while a copy of
// 8192 x 8192 (268 MB) left by an earlier run is checked at start, up to
// the question. Figures only.
//
// On a machine shared with other work, the gaps of an idle program already
// reach several milliseconds; so the user-interface thread asks for a
// real-time priority (granted to root or with CAP_SYS_NICE), which leaves
// out the other programs' load and keeps what this program's own copy costs.
// The first line says whether it was granted. The thread's processor time
// between two ticks is printed too: the work of the copy on that thread,
// whatever the load.

#include "document/message_boxes.h"
#include "engine.h"
#include "look/desktop_look.h"
#include "platform/application.h"
#include "platform/test_seams.h"
#include "recovery/recovery.h"
#include "window/main_window.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <vector>

using namespace trazolo;

namespace {

constexpr int kCopies = 3;

struct Gaps {
    double longest = 0; // milliseconds, wall clock
    double p99 = 0;
    double longestWork = 0;   // the thread's own processor time between two ticks
    double longestTaking = 0; // wall clock, while the pixels are copied on this thread
};

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

double ms(qint64 ns)
{
    return static_cast<double>(ns) / 1e6;
}

// Runs the event loop for `limitMs`, or until the keeper has written its copy
// and 100 ms more (what follows the write, such as freeing the copy, counts);
// measures the gaps between the ticks of a precise 1 ms timer.
Gaps tickGaps(int limitMs, RecoveryKeeper* keeper)
{
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 lastCpu = threadCpuNs();
    std::vector<qint64> gaps;
    Gaps result;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        gaps.push_back(now - last);
        result.longestWork = std::max(result.longestWork, ms(cpu - lastCpu));
        if (keeper && keeper->takingCopy())
            result.longestTaking = std::max(result.longestTaking, ms(now - last));
        last = now;
        lastCpu = cpu;
    });
    QEventLoop loop;
    if (keeper)
        QObject::connect(keeper, &RecoveryKeeper::written, &loop,
                         [&loop] { QTimer::singleShot(100, &loop, &QEventLoop::quit); });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    clock.start();
    ticker.start();
    loop.exec();
    if (gaps.empty())
        return result;
    std::sort(gaps.begin(), gaps.end());
    result.longest = ms(gaps.back());
    result.p99 = ms(gaps[gaps.size() * 99 / 100]);
    return result;
}

// The longest gap between the ticks of a 1 ms timer from the start of the
// offer of left copies to its question, in milliseconds; the time to the
// question beside it.
std::pair<double, qint64> offerGaps(RecoveryKeeper& keeper)
{
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    qint64 askedAt = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    testSeams().confirmation = [&](const QString&) {
        askedAt = clock.elapsed();
        return Answer::Annuler;
    };
    QEventLoop loop;
    QObject::connect(&keeper, &RecoveryKeeper::offered, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    clock.start();
    ticker.start();
    keeper.offerLeftCopies();
    loop.exec();
    testSeams().confirmation = nullptr;
    return {ms(longest), askedAt};
}

void keepWorst(Gaps& worst, const Gaps& g)
{
    worst.longest = std::max(worst.longest, g.longest);
    worst.p99 = std::max(worst.p99, g.p99);
    worst.longestWork = std::max(worst.longestWork, g.longestWork);
    worst.longestTaking = std::max(worst.longestTaking, g.longestTaking);
}

// A new whole-picture step in another colour, so every copy has new pixels.
void fillStep(Engine& engine, Colour colour, Colour over)
{
    CommandStep step(engine);
    engine.canvas.brush.setColour(colour);
    engine.canvas.floodFill(10, 10, over);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    sched_param realtime{};
    realtime.sched_priority = 1;
    const bool isRealtime = pthread_setschedparam(pthread_self(), SCHED_FIFO, &realtime) == 0;
    prepareDisplaySettings();
    Application app(argc, argv);
    QTemporaryDir folder;
    MainWindow form;
    form.show();
    form.engine.picture = Bitmap(4000, 3000);
    form.engine.pictureOpened();
    RecoveryKeeper keeper(form, folder.path());
    std::printf("recovery bench: user-interface thread at real-time priority: %s\n",
                isRealtime ? "yes" : "no");
    tickGaps(1000, nullptr); // the window's first painting is no part of the idle figure

    Gaps idle;
    Gaps busy;
    qint64 longestWrite = 0;
    Colour colour = kWhite;
    for (int i = 0; i < kCopies; ++i) {
        keepWorst(idle, tickGaps(1000, nullptr));
        // Saved, then changed: with no copy on disk the next one starts at once.
        form.engine.pictureSaved();
        keeper.pictureMayHaveChanged();
        const Colour next = i % 2 ? kBlue : kRed;
        fillStep(form.engine, next, colour);
        colour = next;
        QElapsedTimer writing;
        writing.start();
        qint64 writtenAt = 0;
        const QMetaObject::Connection done =
            QObject::connect(&keeper, &RecoveryKeeper::written, [&] { writtenAt = writing.elapsed(); });
        keeper.pictureMayHaveChanged();
        keepWorst(busy, tickGaps(60000, &keeper));
        QObject::disconnect(done);
        longestWrite = std::max(longestWrite, writtenAt);
    }
    std::printf("recovery copy 4000x3000: longest timer gap %.2f ms (p99 %.2f ms) while written; "
                "idle %.2f ms (p99 %.2f ms); copy on disk after %lld ms\n",
                busy.longest, busy.p99, idle.longest, idle.p99, static_cast<long long>(longestWrite));
    std::printf("recovery copy 4000x3000: longest timer gap %.2f ms while the pixels are copied\n",
                busy.longestTaking);
    std::printf("recovery copy 4000x3000: longest user-interface thread work between two ticks %.2f ms "
                "while written; idle %.2f ms\n",
                busy.longestWork, idle.longestWork);

    QTemporaryDir left;
    {
        RecoveryCopy copy;
        copy.picture = Bitmap(8192, 8192, kRed);
        copy.name = "grand.bmp";
        writeRecoveryFile(QFile::encodeName(left.filePath(QStringLiteral("1-fin.secours"))).toStdString(),
                          copy);
    }
    tickGaps(500, nullptr);
    RecoveryKeeper starting(form, left.path());
    const auto [longestGap, askedAfter] = offerGaps(starting);
    std::printf("left copy 8192x8192 checked at start: longest timer gap %.2f ms; question after %lld ms\n",
                longestGap, static_cast<long long>(askedAfter));
    return 0;
}

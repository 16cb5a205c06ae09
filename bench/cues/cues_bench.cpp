// Scan cues, measured in the real main window:
// - from the start of a scan tick to the moment its cue reaches the voice on
//   the cue thread (a recording voice, so that only the program is timed);
//   and what the tick itself costs the window with speech on and off;
// - the program's own CPU while scanning every 500 ms for 10 s with speech
//   on through the real voice (the desktop's speech service, if it runs,
//   spends its own CPU, not counted), with clicks on, and with cues off;
// - the cost of one scan step and one drawing step, painted, at ×1 and ×3
//   (the bench runs itself once per zoom: the zoom is fixed at start).
#include "look/desktop_look.h"
#include "platform/application.h"
#include "widgets/widgets.h"
#include "window/about_dialog.h"
#include "window/main_window.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace trazolo;
using Clock = std::chrono::steady_clock;

namespace {

void printFigures(const char* what, std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double u : us)
        sum += u;
    std::printf("figure\t%s, mean\t%.1f\tus\n", what, sum / static_cast<double>(us.size()));
    std::printf("figure\t%s, p99\t%.1f\tus\n", what, us[us.size() * 99 / 100]);
    std::printf("figure\t%s, max\t%.1f\tus\n", what, us.back());
}

std::atomic<Clock::rep> heardAt{0};

class StampingVoice : public CueVoice {
public:
    void click() override { heardAt = Clock::now().time_since_epoch().count(); }
    void accepted() override {}
    void say(const QString&) override { heardAt = Clock::now().time_since_epoch().count(); }
    bool canSpeak() const override { return true; }
};

void applyCues(MainWindow& form, CueSound sound)
{
    Settings s;
    s.cues.sound = sound;
    form.applySettings(s);
}

void tickToVoice(MainWindow& form, CueSound sound, const char* what)
{
    form.cueVoices = [] { return std::make_unique<StampingVoice>(); };
    applyCues(form, sound);
    std::vector<double> toVoice;
    std::vector<double> tick;
    for (int i = 0; i < 2000; ++i) {
        const int before = form.engine.highlightedButton;
        heardAt = 0;
        const auto start = Clock::now();
        form.onScanTick();
        tick.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (form.engine.highlightedButton == before && sound == CueSound::Speech)
            continue; // a group head: nothing to say
        while (heardAt == 0 && Clock::now() - start < std::chrono::seconds(1))
            std::this_thread::yield();
        const auto heard = Clock::time_point(Clock::duration(heardAt.load()));
        toVoice.push_back(std::chrono::duration<double, std::micro>(heard - start).count());
        QCoreApplication::processEvents(); // the repaints, untimed
    }
    printFigures((std::string("scan tick to ") + what + " handed to the voice").c_str(), toVoice);
    printFigures((std::string("scan tick in the window, ") + what).c_str(), tick);
    applyCues(form, CueSound::None);
    form.cueVoices = nullptr;
}

double cpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

void cpuWhileScanning(MainWindow& form, CueSound sound, const char* what)
{
    applyCues(form, sound);
    QTest::qWait(1000); // the voice made, the service reached
    form.engine.scanTimer.setInterval(500);
    form.engine.scanTimer.setEnabled(true);
    const double cpu = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(10000);
    const double percent = 100 * (cpuSeconds() - cpu) / (static_cast<double>(wall.elapsed()) / 1000);
    form.engine.scanTimer.setEnabled(false);
    std::printf("figure\tCPU while scanning every 500 ms, %s\t%.2f\t%%\n", what, percent);
    if (sound == CueSound::Speech)
        std::printf("speech service reached\t%s\n", form.speechUnavailable() ? "no" : "yes");
    applyCues(form, CueSound::None);
}

// `step` run `count` times, each with its painting done, in microseconds.
std::vector<double> paintedSteps(int count, const std::function<void()>& step)
{
    std::vector<double> us;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        us.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
    }
    return us;
}

// One scan step and one drawing step, each with its painting done.
void paintCost(MainWindow& form, int zoom)
{
    Settings s;
    s.display.highlight = HighlightLook::Large;
    form.applySettings(s);
    char what[96];
    std::snprintf(what, sizeof what, "one scan step painted at x%d, large frame", zoom);
    printFigures(what, paintedSteps(1000, [&] { form.onScanTick(); }));
    // A pencil line to the right: each step paints one picture pixel and
    // moves the marker.
    form.engine.scanPosition = 2;
    form.onSurfaceClicked();
    form.engine.scanPosition = 32;
    form.onSurfaceClicked();
    std::snprintf(what, sizeof what, "one drawing step painted at x%d", zoom);
    printFigures(what, paintedSteps(500, [&] { form.onDrawTick(); }));
}

} // namespace

int main(int argc, char* argv[])
{
    const int zoom = argc > 2 && std::strcmp(argv[1], "--zoom") == 0 ? std::atoi(argv[2]) : 0;
    if (zoom == 0) {
        // The first run times the cues at ×1; then one run per zoom paints.
        for (const char* z : {"1", "3"}) {
            std::fflush(stdout);
            if (QProcess::execute(QStringLiteral(CUES_BENCH),
                                  {QStringLiteral("--zoom"), QString::fromLatin1(z)}) != 0)
                return 1;
        }
    }
    prepareDisplaySettings(std::max(zoom, 1));
    int toolkitArgc = 1;
    Application app(toolkitArgc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    applyDesktopLook(app);
    setCueModulePath(QStringLiteral(CUES_MODULE));
    MainWindow form;
    AboutDialog about(&form);
    form.aboutDialog = &about;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.engine.scanTimer.setEnabled(false); // ticks from the bench only
    if (zoom > 0) {
        paintCost(form, zoom);
        return 0;
    }
    tickToVoice(form, CueSound::Speech, "speech");
    tickToVoice(form, CueSound::Click, "click");
    cpuWhileScanning(form, CueSound::None, "cues off");
    cpuWhileScanning(form, CueSound::Speech, "speech on (real voice)");
    cpuWhileScanning(form, CueSound::Click, "clicks on (real sounds)");
    return 0;
}

// Tick accuracy of the main window's two timers: the real window, its
// QTimer backing and its handlers (scan step, drawing step and repaints).
// Prints, per timer and interval, the mean and 99th percentile of
// |actual - nominal| between consecutive ticks, taken from the event log.
#include "look/desktop_look.h"
#include "platform/application.h"
#include "window/about_dialog.h"
#include "window/main_window.h"
#include "window/timer_backing.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Tick {
    long long ns;
    std::string what;
};

std::vector<Tick> readLog(const std::string& path, std::streamoff& offset)
{
    std::ifstream in(path);
    in.seekg(offset);
    std::vector<Tick> ticks;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Tick t;
        fields >> t.ns >> t.what;
        ticks.push_back(t);
    }
    in.clear();
    offset = in.tellg();
    return ticks;
}

void runPhase(MainWindow& form, int timer, int interval, int ticks)
{
    trazolo::Engine& e = form.engine;
    e.drawTimer.setEnabled(false);
    e.scanTimer.setEnabled(false);
    if (timer == 1) {
        // Drawing to the right along row 200 from the left edge.
        e.scanPosition = 32;
        e.cursorX = 0;
        e.cursorY = 200;
        e.markerLeft = trazolo::kPictureLeft - 4;
        e.markerTop = trazolo::kPictureTop + 200 - 4;
        e.drawTimer.setInterval(interval);
        e.drawTimer.setEnabled(true);
    } else {
        e.scanTimer.setInterval(interval);
        e.scanTimer.setEnabled(true);
    }
    // The window brings its timers in line with the engine after its own
    // handlers only; these settings come from outside them.
    form.drawTimerBacking->follow();
    form.scanTimerBacking->follow();
    const QTimer& backing = (timer == 1 ? form.drawTimerBacking : form.scanTimerBacking)->timer();
    QEventLoop loop;
    int seen = 0;
    QObject::connect(&backing, &QTimer::timeout, &loop, [&] {
        if (++seen > ticks)
            loop.quit();
    });
    loop.exec();
    e.drawTimer.setEnabled(false);
}

void report(const std::vector<Tick>& log, const char* what, int interval)
{
    std::vector<double> errors;
    long long last = -1;
    for (const Tick& t : log) {
        if (t.what != what)
            continue;
        if (last >= 0)
            errors.push_back(std::fabs(double(t.ns - last) / 1e6 - interval));
        last = t.ns;
    }
    if (errors.empty())
        return;
    std::sort(errors.begin(), errors.end());
    double sum = 0;
    for (double x : errors)
        sum += x;
    const std::size_t p99 =
        std::min(errors.size() - 1, std::size_t(std::ceil(0.99 * double(errors.size()))) - 1);
    std::printf("%-7s %4d ms  ticks %4zu  mean %.3f ms  p99 %.3f ms  max %.3f ms\n", what, interval,
                errors.size(), sum / double(errors.size()), errors[p99], errors.back());
}

} // namespace

int main(int argc, char* argv[])
{
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 200;
    const std::string logPath = "/tmp/trazolo-tick-bench-" + std::to_string(getpid()) + ".log";
    setenv("TRAZOLO_EVENT_LOG", logPath.c_str(), 1);
    trazolo::prepareDisplaySettings();
    trazolo::Application app(argc, argv);
    trazolo::applyDesktopLook(app);
    MainWindow form;
    AboutDialog about(&form);
    form.aboutDialog = &about;
    form.show();

    std::streamoff offset = 0;
    for (int timer : {2, 1}) {
        for (int interval : {100, 40, 500}) {
            runPhase(form, timer, interval, ticks);
            report(readLog(logPath, offset), timer == 1 ? "timer1" : "timer2", interval);
        }
    }
    std::remove(logPath.c_str());
    return 0;
}

// Tick accuracy of the main window's two timers: the real window, its
// QTimer backing and its handlers (scan step, drawing step and repaints).
// Prints, per timer and interval, the mean and 99th percentile of
// |actual - nominal| between consecutive ticks, taken from the event log.
#include "about_dialog.h"
#include "application.h"
#include "desktop_look.h"
#include "main_window.h"
#include "timer_backing.h"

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

void runPhase(TForm1& form, int timer, int interval, int ticks)
{
    trazolo::Engine& e = form.Engine;
    e.Timer1.setEnabled(false);
    e.Timer2.setEnabled(false);
    if (timer == 1) {
        // Drawing to the right along row 200 from the left edge.
        e.ItemIndex = 32;
        e.CursorX = 0;
        e.CursorY = 200;
        e.MarkerLeft = trazolo::Image1Left - 4;
        e.MarkerTop = trazolo::Image1Top + 200 - 4;
        e.Timer1.setInterval(interval);
        e.Timer1.setEnabled(true);
    } else {
        e.Timer2.setInterval(interval);
        e.Timer2.setEnabled(true);
    }
    // The window brings its timers in line with the engine after its own
    // handlers only; these settings come from outside them.
    form.Timer1->follow();
    form.Timer2->follow();
    const QTimer& backing = (timer == 1 ? form.Timer1 : form.Timer2)->timer();
    QEventLoop loop;
    int seen = 0;
    QObject::connect(&backing, &QTimer::timeout, &loop, [&] {
        if (++seen > ticks)
            loop.quit();
    });
    loop.exec();
    e.Timer1.setEnabled(false);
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
    TForm1 form;
    TForm2 about(&form);
    form.Form2 = &about;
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

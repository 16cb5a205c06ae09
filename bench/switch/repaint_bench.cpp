// Press to repaint, inside the program: from the moment the X event of a
// left click's release (the click acts at its release) reaches the
// application to the moment the window has repainted what the press changed
// and handed it to the X server (the end of the window's update request).
// The clicks are X events sent through the X server to the window's own
// background by a connection of the benchmark's own; each press fills at the cursor and shows the bucket as
// the tool, so the picture and the tool indicator are repainted.
//
// Needs an X display (the report runs it under Xvfb).
#include "look/desktop_look.h"
#include "platform/application.h"
#include "widgets/widgets.h"
#include "window/about_dialog.h"
#include "window/main_window.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <vector>

using namespace trazolo;

namespace {

constexpr int kPresses = 300;
constexpr int kFillEntry = 3; // the bucket's place in the scan

QElapsedTimer& sinceStart()
{
    static QElapsedTimer c;
    return c;
}

// The time of the last button release seen, in ns of sinceStart(); -1 when none.
qint64 releaseAt = -1;

class ReleaseWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type == "xcb_generic_event_t" &&
            (static_cast<xcb_generic_event_t*>(message)->response_type & 0x7f) == XCB_BUTTON_RELEASE)
            releaseAt = sinceStart().nsecsElapsed();
        return false;
    }
};

// Sends a left click to `window` at `at` (window coordinates) through the X
// server, from a connection of its own, as another client would.
class ClickSender {
public:
    // Apart in time, so that two clicks never make a double click.
    static constexpr std::uint32_t kApart = 1000;

    ClickSender() : x_(xcb_connect(nullptr, nullptr)) {}
    ~ClickSender() { xcb_disconnect(x_); }
    bool ok() const { return !xcb_connection_has_error(x_); }

    void click(xcb_window_t window, QPoint at, QPoint global)
    {
        for (const std::uint8_t type : {std::uint8_t{XCB_BUTTON_PRESS}, std::uint8_t{XCB_BUTTON_RELEASE}}) {
            xcb_button_press_event_t e{};
            e.response_type = type;
            e.detail = 1;
            e.time = time_ += kApart;
            e.root = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
            e.event = window;
            e.root_x = static_cast<std::int16_t>(global.x());
            e.root_y = static_cast<std::int16_t>(global.y());
            e.event_x = static_cast<std::int16_t>(at.x());
            e.event_y = static_cast<std::int16_t>(at.y());
            e.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
            e.same_screen = 1;
            const std::uint32_t mask =
                type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE;
            xcb_send_event(x_, 0, window, mask, reinterpret_cast<const char*>(&e));
        }
        xcb_flush(x_);
    }

private:
    xcb_connection_t* x_;
    std::uint32_t time_ = 0;
};

// Ends a measure when the window's update request that painted the picture
// returns: by then the changed pixels have gone to the X server.
class TimingApplication : public Application {
public:
    using Application::Application;
    QWidget* window = nullptr;
    QWidget* picture = nullptr;
    bool picturePainted = false;
    std::vector<double> ms;
    QEventLoop* waiting = nullptr;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        const bool result = Application::notify(receiver, event);
        if (type == QEvent::Paint && receiver == picture && releaseAt >= 0)
            picturePainted = true;
        if (type == QEvent::UpdateRequest && picturePainted &&
            (receiver == window || receiver == window->windowHandle())) {
            ms.push_back(static_cast<double>(sinceStart().nsecsElapsed() - releaseAt) / 1e6);
            releaseAt = -1;
            picturePainted = false;
            if (waiting)
                waiting->quit();
        }
        return result;
    }
};

void printFigures(const char* what, std::vector<double> ms)
{
    if (ms.empty()) {
        std::printf("%s: no press was repainted\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("figure\t%s, median\t%.3f\tms\n", what, ms[ms.size() / 2]);
    std::printf("figure\t%s, p99\t%.3f\tms\n", what, ms[ms.size() * 99 / 100]);
    std::printf("figure\t%s, max\t%.3f\tms\n", what, ms.back());
}

// Clicks `Presses` times, each on the fill entry at (cursorX, cursorY) with
// the colour changed, so that each press really repaints.
std::vector<double> timeFills(TimingApplication& app, MainWindow& form, ClickSender& sender, int cursorX,
                              int cursorY)
{
    // A point of the window's own background, left of the selections panel.
    const QPoint client(3, 300);
    const QPoint inWindow = form.clientArea->mapTo(&form, client);
    const QPoint global = form.clientArea->mapToGlobal(client);
    app.ms.clear();
    for (int i = 0; i < kPresses; ++i) {
        Engine& e = form.engine;
        e.scanPosition = kFillEntry;
        e.cursorX = cursorX;
        e.cursorY = cursorY;
        e.swatchCanvas.brush.setColour(i % 2 == 0 ? kRed : kBlue);
        QCoreApplication::processEvents();
        const std::size_t before = app.ms.size();
        sender.click(static_cast<xcb_window_t>(form.winId()), inWindow, global);
        QEventLoop loop;
        app.waiting = &loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        if (app.ms.size() == before)
            loop.exec();
        app.waiting = nullptr;
        if (app.ms.size() == before)
            break; // the click never came back repainted: say so below
        e.drawTimer.setEnabled(false);
        e.scanTimer.setEnabled(false);
    }
    return app.ms;
}

} // namespace

int main(int argc, char* argv[])
{
    sinceStart().start();
    prepareDisplaySettings();
    TimingApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    applyDesktopLook(app);
    ReleaseWatch watch;
    app.installNativeEventFilter(&watch);
    MainWindow form;
    AboutDialog about(&form);
    form.aboutDialog = &about;
    form.applySettings(Settings{});
    form.show();
    form.activateWindow();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    app.window = &form;
    app.picture = form.pictureView;
    form.engine.scanTimer.setEnabled(false); // no scan tick between the measures

    ClickSender sender;
    if (!sender.ok())
        return 1;

    // A closed 40 x 40 box: the fill inside it changes 38 x 38 pixels.
    form.engine.canvas.brush.setStyle(BrushStyle::Clear);
    form.engine.canvas.rectangle(100, 100, 140, 140);
    form.pictureChanged();
    printFigures("left click release to repaint, fill of 38x38 pixels",
                 timeFills(app, form, sender, 120, 120));
    // The same inside the frame: every pixel but the frame changes.
    printFigures("left click release to repaint, fill of the whole picture",
                 timeFills(app, form, sender, 300, 300));
    return 0;
}

// Latency of a switch press inside the program: from the moment its event
// reaches the application (QApplication::notify for the click and the key,
// SDL handing the button over for the controller) to the end of the press,
// when the engine has acted on the entry and the window has been told what
// to repaint. The press alternates between "Trait" and "Gomme", so each one
// really changes the pen and the tool indicator.
//
// The controller is read every ControllerInput::PollMs: a button waits up to
// that long before SDL hands it over, which the figure below does not count
// and the last line states.
#include "look/desktop_look.h"
#include "platform/application.h"
#include "switches/controller_input.h"
#include "widgets/widgets.h"
#include "window/about_dialog.h"
#include "window/main_window.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace trazolo;

namespace {

constexpr int kPresses = 2000;

void printFigures(const char* what, std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double u : us)
        sum += u;
    const double mean = sum / static_cast<double>(us.size());
    const double p99 = us[us.size() * 99 / 100];
    std::printf("figure\t%s, mean\t%.1f\tus\n", what, mean);
    std::printf("figure\t%s, p99\t%.1f\tus\n", what, p99);
    std::printf("figure\t%s, max\t%.1f\tus\n", what, us.back());
}

// Runs `press` Presses times on alternating entries and returns the time of
// each call in microseconds; `prepare` runs untimed before each.
std::vector<double> timePresses(MainWindow& form, const std::function<void()>& prepare,
                                const std::function<void()>& press)
{
    std::vector<double> us;
    us.reserve(kPresses);
    for (int i = 0; i < kPresses; ++i) {
        form.engine.scanPosition = i % 2 == 0 ? 2 : 4;
        prepare();
        QElapsedTimer t;
        t.start();
        press();
        us.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
        if (form.engine.toolIndicator != (i % 2 == 0 ? 2 : 4))
            std::fprintf(stderr, "press %d missed its entry\n", i);
        QCoreApplication::processEvents(); // the repaints, untimed
    }
    return us;
}

void mouse(QWidget* to, QEvent::Type type)
{
    const QPointF at(3, 300);
    QMouseEvent event(type, at, to->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

void key(QWidget* to, QEvent::Type type)
{
    QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

} // namespace

int main(int argc, char* argv[])
{
    prepareDisplaySettings();
    Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    applyDesktopLook(app);
    MainWindow form;
    AboutDialog about(&form);
    form.aboutDialog = &about;
    Settings settings;
    settings.switches.inputs = {SwitchInput::Left, SwitchInput::Space, SwitchInput::Controller};
    form.applySettings(settings);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.engine.scanTimer.setEnabled(false); // no scan tick between the measures

    // The click acts at its release: the press is untimed.
    printFigures("left click to entry chosen",
                 timePresses(
                     form, [&] { mouse(form.clientArea, QEvent::MouseButtonPress); },
                     [&] { mouse(form.clientArea, QEvent::MouseButtonRelease); }));
    printFigures("Space key to entry chosen",
                 timePresses(
                     form, [&] { key(form.scanSpeedSlider, QEvent::KeyRelease); },
                     [&] { key(form.scanSpeedSlider, QEvent::KeyPress); }));

    // A virtual controller: each poll reads one button change from SDL.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 2, 0);
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    if (!pad) {
        std::fprintf(stderr, "no virtual controller: %s\n", SDL_GetError());
        return 1;
    }
    QTest::qWait(10 * ControllerInput::kPollMs); // the device announced
    auto* controller = form.findChild<ControllerInput*>();
    printFigures("controller button to entry chosen", timePresses(
                                                          form,
                                                          [&] {
                                                              SDL_JoystickSetVirtualButton(pad, 0, 0);
                                                              controller->poll();
                                                              SDL_JoystickSetVirtualButton(pad, 0, 1);
                                                          },
                                                          [&] { controller->poll(); }));
    std::printf("controller polling interval (waiting before the above, not counted)\t%d ms\n",
                ControllerInput::kPollMs);
    SDL_JoystickClose(pad);
    return 0;
}

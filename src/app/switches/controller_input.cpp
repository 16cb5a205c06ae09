#include "switches/controller_input.h"

#include <QTimer>

#include <SDL.h>

#include <cstdio>

#include <dlfcn.h>

namespace trazolo {

namespace {

// SDL is loaded when a controller is first switched on, not at start-up:
// with its sound and display back-ends it brings some thirty libraries
// that every start would otherwise load for nothing.
struct Sdl {
    decltype(&SDL_SetHint) setHint = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_GetError) getError = nullptr;
    decltype(&SDL_PollEvent) pollEvent = nullptr;
    decltype(&SDL_JoystickOpen) joystickOpen = nullptr;
    decltype(&SDL_JoystickClose) joystickClose = nullptr;
    decltype(&SDL_JoystickInstanceID) joystickInstanceId = nullptr;
    decltype(&SDL_JoystickFromInstanceID) joystickFromInstanceId = nullptr;
};

template <typename F>
bool resolve(void* library, F& f, const char* name)
{
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

// The library's calls, or null when it cannot be loaded (said once).
const Sdl* sdl()
{
    static const Sdl* loaded = []() -> const Sdl* {
        static Sdl calls;
        void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library || !resolve(library, calls.setHint, "SDL_SetHint") ||
            !resolve(library, calls.initSubSystem, "SDL_InitSubSystem") ||
            !resolve(library, calls.quitSubSystem, "SDL_QuitSubSystem") ||
            !resolve(library, calls.getError, "SDL_GetError") ||
            !resolve(library, calls.pollEvent, "SDL_PollEvent") ||
            !resolve(library, calls.joystickOpen, "SDL_JoystickOpen") ||
            !resolve(library, calls.joystickClose, "SDL_JoystickClose") ||
            !resolve(library, calls.joystickInstanceId, "SDL_JoystickInstanceID") ||
            !resolve(library, calls.joystickFromInstanceId, "SDL_JoystickFromInstanceID")) {
            std::fprintf(stderr, "trazolo: manettes indisponibles : %s\n", dlerror());
            return nullptr;
        }
        return &calls;
    }();
    return loaded;
}

} // namespace

ControllerInput::ControllerInput(QObject* parent) : QObject(parent), timer_(new QTimer(this))
{
    timer_->setInterval(kPollMs);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &ControllerInput::poll);
}

ControllerInput::~ControllerInput()
{
    setEnabled(false);
}

void ControllerInput::setEnabled(bool on)
{
    if (on == open_)
        return;
    if (on) {
        const Sdl* s = sdl();
        if (!s)
            return;
        // Events arrive without an SDL window of ours in front; SDL must
        // leave the program's signals alone.
        s->setHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        s->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (s->initSubSystem(SDL_INIT_JOYSTICK) != 0) {
            std::fprintf(stderr, "trazolo: manettes indisponibles : %s\n", s->getError());
            return;
        }
        open_ = true;
        timer_->start();
        // Devices already there are announced as added by the first poll.
        return;
    }
    timer_->stop();
    if (!held_.empty()) {
        held_.clear();
        emit switchEdge(false, false);
    }
    for (int instance : devices_)
        if (SDL_Joystick* stick = sdl()->joystickFromInstanceId(instance))
            sdl()->joystickClose(stick);
    devices_.clear();
    sdl()->quitSubSystem(SDL_INIT_JOYSTICK);
    open_ = false;
}

void ControllerInput::poll()
{
    if (!open_)
        return;
    SDL_Event event;
    while (sdl()->pollEvent(&event)) {
        switch (event.type) {
        case SDL_JOYDEVICEADDED:
            deviceAdded(event.jdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            deviceRemoved(event.jdevice.which);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            button(event.jbutton.which, event.jbutton.button, event.type == SDL_JOYBUTTONDOWN);
            break;
        default:
            break;
        }
    }
}

// Every device is opened as a joystick: switch interfaces that SDL knows as
// no game controller send their buttons all the same.
void ControllerInput::deviceAdded(int deviceIndex)
{
    SDL_Joystick* stick = sdl()->joystickOpen(deviceIndex);
    if (!stick)
        return;
    const int instance = sdl()->joystickInstanceId(stick);
    if (!devices_.insert(instance).second)
        sdl()->joystickClose(stick); // announced twice: keep one reference
}

void ControllerInput::deviceRemoved(int instance)
{
    if (devices_.erase(instance) == 0)
        return;
    if (SDL_Joystick* stick = sdl()->joystickFromInstanceId(instance))
        sdl()->joystickClose(stick);
    bool held = false;
    for (auto it = held_.begin(); it != held_.end();)
        if (it->first == instance) {
            it = held_.erase(it);
            held = true;
        } else {
            ++it;
        }
    if (held && held_.empty())
        emit switchEdge(false, false);
}

void ControllerInput::button(int instance, int number, bool down)
{
    if (!devices_.count(instance))
        return;
    const bool wasHeld = !held_.empty();
    if (down)
        held_.insert({instance, number});
    else
        held_.erase({instance, number});
    if (held_.empty() == !wasHeld)
        return; // another button keeps the switch down, or it was up already
    emit switchEdge(down, true);
}

} // namespace trazolo

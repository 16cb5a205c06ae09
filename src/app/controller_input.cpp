#include "controller_input.h"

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
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_PollEvent) PollEvent = nullptr;
    decltype(&SDL_JoystickOpen) JoystickOpen = nullptr;
    decltype(&SDL_JoystickClose) JoystickClose = nullptr;
    decltype(&SDL_JoystickInstanceID) JoystickInstanceID = nullptr;
    decltype(&SDL_JoystickFromInstanceID) JoystickFromInstanceID = nullptr;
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
        if (!library || !resolve(library, calls.SetHint, "SDL_SetHint") ||
            !resolve(library, calls.InitSubSystem, "SDL_InitSubSystem") ||
            !resolve(library, calls.QuitSubSystem, "SDL_QuitSubSystem") ||
            !resolve(library, calls.GetError, "SDL_GetError") ||
            !resolve(library, calls.PollEvent, "SDL_PollEvent") ||
            !resolve(library, calls.JoystickOpen, "SDL_JoystickOpen") ||
            !resolve(library, calls.JoystickClose, "SDL_JoystickClose") ||
            !resolve(library, calls.JoystickInstanceID, "SDL_JoystickInstanceID") ||
            !resolve(library, calls.JoystickFromInstanceID, "SDL_JoystickFromInstanceID")) {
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
    timer_->setInterval(PollMs);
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
        s->SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        s->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (s->InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            std::fprintf(stderr, "trazolo: manettes indisponibles : %s\n", s->GetError());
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
        if (SDL_Joystick* stick = sdl()->JoystickFromInstanceID(instance))
            sdl()->JoystickClose(stick);
    devices_.clear();
    sdl()->QuitSubSystem(SDL_INIT_JOYSTICK);
    open_ = false;
}

int ControllerInput::deviceCount() const
{
    return static_cast<int>(devices_.size());
}

void ControllerInput::poll()
{
    if (!open_)
        return;
    SDL_Event event;
    while (sdl()->PollEvent(&event)) {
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
    SDL_Joystick* stick = sdl()->JoystickOpen(deviceIndex);
    if (!stick)
        return;
    const int instance = sdl()->JoystickInstanceID(stick);
    if (!devices_.insert(instance).second)
        sdl()->JoystickClose(stick); // announced twice: keep one reference
}

void ControllerInput::deviceRemoved(int instance)
{
    if (devices_.erase(instance) == 0)
        return;
    if (SDL_Joystick* stick = sdl()->JoystickFromInstanceID(instance))
        sdl()->JoystickClose(stick);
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

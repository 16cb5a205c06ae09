#include "controller_input.h"

#include <QTimer>

#include <SDL.h>

#include <cstdio>

namespace trazolo {

ControllerInput::ControllerInput(QObject* parent, Edge edge) : QObject(parent), edge_(std::move(edge)), timer_(new QTimer(this))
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
        // Events arrive without an SDL window of ours in front; SDL must
        // leave the program's signals alone.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
            std::fprintf(stderr, "trazolo: manettes indisponibles : %s\n", SDL_GetError());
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
        edge_(false, false);
    }
    for (int instance : devices_)
        if (SDL_Joystick* stick = SDL_JoystickFromInstanceID(instance))
            SDL_JoystickClose(stick);
    devices_.clear();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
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
    while (SDL_PollEvent(&event)) {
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
    SDL_Joystick* stick = SDL_JoystickOpen(deviceIndex);
    if (!stick)
        return;
    const int instance = SDL_JoystickInstanceID(stick);
    if (!devices_.insert(instance).second)
        SDL_JoystickClose(stick); // announced twice: keep one reference
}

void ControllerInput::deviceRemoved(int instance)
{
    if (devices_.erase(instance) == 0)
        return;
    if (SDL_Joystick* stick = SDL_JoystickFromInstanceID(instance))
        SDL_JoystickClose(stick);
    bool held = false;
    for (auto it = held_.begin(); it != held_.end();)
        if (it->first == instance) {
            it = held_.erase(it);
            held = true;
        } else {
            ++it;
        }
    if (held && held_.empty())
        edge_(false, false);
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
    edge_(down, true);
}

} // namespace trazolo

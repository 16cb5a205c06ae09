#pragma once

#include <cstdint>

namespace trazolo {

// The state of one of the program's two timers. The core never reads a clock:
// the shell backs each TimerState with a real timer, brings it in line after each
// handler that may change the state, and calls the tick handler; tests call
// it directly.
//
// Rules the backing timer must follow:
// - enabling a running timer, or giving it the interval it already has,
//   changes nothing (the countdown runs on);
// - enabling a stopped timer starts a full interval;
// - a new interval on a running timer restarts the countdown.
class TimerState {
public:
    TimerState(bool enabled, int interval) : enabled_(enabled), interval_(interval) {}

    bool enabled() const { return enabled_; }
    int interval() const { return interval_; }
    void setEnabled(bool enabled);
    void setInterval(int milliseconds);

    // How many times a countdown began (each start or restart); for tests.
    std::uint64_t countdownStarts() const { return starts_; }

private:
    bool enabled_;
    int interval_;
    std::uint64_t starts_ = 0;
};

} // namespace trazolo

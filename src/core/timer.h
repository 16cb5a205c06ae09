#pragma once

#include <cstdint>
#include <functional>

namespace trazolo {

// The state of one of the program's two timers. The core never reads a clock:
// the shell backs each TTimer with a real timer and calls the tick handler;
// tests call it directly.
//
// Rules the backing timer must follow, announced through OnChange:
// - enabling a running timer, or giving it the interval it already has,
//   changes nothing (no OnChange, the countdown runs on);
// - enabling a stopped timer starts a full interval;
// - a new interval on a running timer restarts the countdown.
class TTimer {
public:
    TTimer(bool enabled, int interval) : enabled_(enabled), interval_(interval) {}

    bool Enabled() const { return enabled_; }
    int Interval() const { return interval_; }
    void setEnabled(bool enabled);
    void setInterval(int milliseconds);

    // How many times a countdown began (each start or restart); for tests.
    std::uint64_t CountdownStarts() const { return starts_; }

    // Called after every change that the backing timer must follow.
    std::function<void()> OnChange;

private:
    void changed();

    bool enabled_;
    int interval_;
    std::uint64_t starts_ = 0;
};

} // namespace trazolo

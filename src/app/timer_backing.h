#pragma once

#include "timer.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace trazolo {

// Backs one of the engine's TTimers with a precise QTimer. A running QTimer
// restarts its countdown on start() and on setInterval(), even with an
// unchanged value, so both are called only when the countdown must begin
// again: a stopped timer enabled, or a running one given another interval.
class TimerBacking : public QObject {
public:
    TimerBacking(TTimer& model, std::function<void()> onTick, QObject* parent);
    ~TimerBacking() override;

    // Brings the QTimer in line with the model; called by the model's OnChange.
    void follow();
    const QTimer& timer() const { return timer_; }
    // How many countdowns the QTimer began (starts and restarts).
    int countdowns() const { return countdowns_; }

private:
    TTimer& model_;
    QTimer timer_;
    int countdowns_ = 0;
};

} // namespace trazolo

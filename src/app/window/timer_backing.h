#pragma once

#include "timer.h"

#include <QObject>
#include <QTimer>

namespace trazolo {

// Backs one of the engine's TTimers with a precise QTimer. The engine never
// calls out: whoever runs an engine handler that may start, stop or retime a
// timer calls follow() afterwards. A running QTimer restarts its countdown on
// start() and on setInterval(), even with an unchanged value, so both are
// called only when the countdown must begin again: a stopped timer enabled,
// or a running one given another interval.
class TimerBacking : public QObject {
    Q_OBJECT

public:
    TimerBacking(const TimerState& model, QObject* parent);

    // Brings the QTimer in line with the model.
    void follow();
    const QTimer& timer() const { return timer_; }
    // How many countdowns the QTimer began (starts and restarts).
    int countdowns() const { return countdowns_; }

signals:
    void timeout(); // the interval ran out: the engine's tick is due

private:
    const TimerState& model_;
    QTimer timer_;
    int countdowns_ = 0;
};

} // namespace trazolo

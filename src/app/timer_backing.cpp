/*
 * Keeps a QTimer in step with a model's enabled state and interval, counting the countdowns begun.
 */
#include "timer_backing.h"

namespace trazolo {

TimerBacking::TimerBacking(const TTimer& model, QObject* parent) : QObject(parent), model_(model)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(model_.Interval());
    connect(&timer_, &QTimer::timeout, this, &TimerBacking::timeout);
    follow();
}

void TimerBacking::follow()
{
    if (!model_.Enabled()) {
        timer_.stop();
        timer_.setInterval(model_.Interval()); // kept for the next start
        return;
    }
    // Running at 100 with the model now at 250, it restarts; still at 100, it runs on.
    if (!timer_.isActive() || timer_.interval() != model_.Interval()) {
        timer_.start(model_.Interval());
        ++countdowns_;
    }
}

} // namespace trazolo

/*
 * Keeps a QTimer in step with a TimerState held by reference, which must therefore outlive this
 * object. The constructor ends with follow(), so a model already enabled starts counting at once.
 */
#include "window/timer_backing.h"

namespace trazolo {

TimerBacking::TimerBacking(const TimerState& model, QObject* parent) : QObject(parent), model_(model)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(model_.interval());
    connect(&timer_, &QTimer::timeout, this, &TimerBacking::timeout);
    follow();
}

void TimerBacking::follow()
{
    if (!model_.enabled()) {
        timer_.stop();
        timer_.setInterval(model_.interval()); // kept for the next start
        return;
    }
    if (!timer_.isActive() || timer_.interval() != model_.interval()) {
        timer_.start(model_.interval());
        ++countdowns_;
    }
}

} // namespace trazolo

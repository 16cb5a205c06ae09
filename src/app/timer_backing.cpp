#include "timer_backing.h"

namespace trazolo {

TimerBacking::TimerBacking(TTimer& model, std::function<void()> onTick, QObject* parent)
    : QObject(parent), model_(model)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(model_.Interval());
    connect(&timer_, &QTimer::timeout, this, std::move(onTick));
    model_.OnChange = [this] { follow(); };
    follow();
}

TimerBacking::~TimerBacking()
{
    model_.OnChange = nullptr;
}

void TimerBacking::follow()
{
    if (!model_.Enabled()) {
        timer_.stop();
        timer_.setInterval(model_.Interval()); // kept for the next start
        return;
    }
    if (!timer_.isActive() || timer_.interval() != model_.Interval()) {
        timer_.start(model_.Interval());
        ++countdowns_;
    }
}

} // namespace trazolo

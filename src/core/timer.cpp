/*
 * Counts a countdown start only when a stopped timer is enabled or a running one gets a different
 * interval.
 */
#include "timer.h"

namespace trazolo {

void TimerState::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (enabled_)
        ++starts_;
}

void TimerState::setInterval(int milliseconds)
{
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    if (enabled_)
        ++starts_;
}

} // namespace trazolo

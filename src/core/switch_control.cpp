#include "switch_control.h"

namespace trazolo {

namespace {

std::size_t slot(SwitchInput input)
{
    return static_cast<std::size_t>(input);
}

bool isMouse(SwitchInput input)
{
    return input == SwitchInput::Left || input == SwitchInput::Right;
}

} // namespace

SwitchControl::SwitchControl(Engine& engine, const SwitchSettings& settings) : engine_(engine)
{
    apply(settings);
}

void SwitchControl::apply(const SwitchSettings& settings)
{
    settings_ = settings;
    settings_.Inputs.set(SwitchInput::Left);
    if (settings_.Mode == ScanMode::Step && !settings_.stepModeUsable())
        settings_.Mode = ScanMode::Auto;
    cancel();
    const bool step = settings_.Mode == ScanMode::Step;
    if (engine_.StepScan == step)
        return; // automatic mode at start: the timers stay exactly as they are
    engine_.StepScan = step;
    if (!engine_.Timer1.Enabled())
        engine_.Timer2.setEnabled(!step);
}

void SwitchControl::cancel()
{
    held_ = {};
    ignoring_ = {};
    waiting_.reset();
}

std::optional<std::int64_t>& SwitchControl::lastAccepted(SwitchInput input)
{
    return settings_.advances(input) ? lastAdvance_ : lastChoose_;
}

bool SwitchControl::actsOnRelease(SwitchInput input) const
{
    const bool longPress = settings_.LongPressMs > 0 && !settings_.advances(input);
    return isMouse(input) || settings_.HoldMs > 0 || longPress;
}

SwitchVerdict SwitchControl::down(SwitchInput input, std::int64_t ms)
{
    if (!isSwitch(input))
        return SwitchVerdict::NotASwitch;
    if (held_[slot(input)])
        return SwitchVerdict::AutoRepeat;
    held_[slot(input)] = true;
    if (waiting_)
        return SwitchVerdict::NotASwitch;
    const std::optional<std::int64_t>& last = lastAccepted(input);
    if (last && ms - *last < settings_.IgnoreRepeatMs) {
        ignoring_[slot(input)] = true;
        return tell(SwitchVerdict::IgnoredRepeat, input);
    }
    if (actsOnRelease(input)) {
        waiting_ = Waiting{input, ms, engine_.ItemIndex, engine_.DownButton};
        return SwitchVerdict::Waiting;
    }
    return accept(input, ms);
}

SwitchVerdict SwitchControl::up(SwitchInput input, std::int64_t ms, bool completes)
{
    if (!isSwitch(input) || !held_[slot(input)])
        return SwitchVerdict::NotASwitch;
    held_[slot(input)] = false;
    if (ignoring_[slot(input)]) {
        ignoring_[slot(input)] = false;
        return SwitchVerdict::IgnoredRepeat;
    }
    if (!waiting_ || waiting_->Input != input)
        return SwitchVerdict::NotASwitch;
    const Waiting w = *waiting_;
    waiting_.reset();
    if (!completes)
        return SwitchVerdict::Cancelled;
    const std::int64_t heldFor = ms - w.Since;
    if (heldFor < settings_.HoldMs)
        return tell(SwitchVerdict::IgnoredShort, input);
    if (settings_.HoldMs > 0 || settings_.LongPressMs > 0) {
        // The entry the user meant is the one on offer when the press began.
        engine_.ItemIndex = w.Position;
        engine_.DownButton = w.DownButton;
    }
    if (settings_.LongPressMs > 0 && heldFor >= settings_.LongPressMs && !settings_.advances(input)) {
        lastAccepted(input) = w.Since;
        return longPress(input);
    }
    return accept(input, w.Since);
}

SwitchVerdict SwitchControl::accept(SwitchInput input, std::int64_t since)
{
    lastAccepted(input) = since;
    // A gliding cursor stops on any input, as a press stops it.
    if (settings_.advances(input) && !engine_.Timer1.Enabled()) {
        tell(SwitchVerdict::Advanced, input);
        engine_.scanStep();
        return SwitchVerdict::Advanced;
    }
    tell(SwitchVerdict::Pressed, input);
    engine_.press();
    return SwitchVerdict::Pressed;
}

SwitchVerdict SwitchControl::longPress(SwitchInput input)
{
    tell(SwitchVerdict::LongPressed, input);
    if (OnLongPress && OnLongPress(settings_.LongPressAction))
        return SwitchVerdict::LongPressed;
    tell(SwitchVerdict::Pressed, input);
    engine_.press();
    return SwitchVerdict::Pressed;
}

SwitchVerdict SwitchControl::tell(SwitchVerdict verdict, SwitchInput input)
{
    if (OnEvent)
        OnEvent(SwitchEvent{verdict, input, engine_.ItemIndex});
    return verdict;
}

} // namespace trazolo

/*
 * Decides what each press and release of an input does to the engine. down() filters an edge and
 * either acts at once through accept() or stores a waiting press, which up() later judges by its
 * duration. At most one press waits at a time, and the held flags pair each release with its
 * press. Times must come from one steady clock, since down() and up() compare them by subtraction.
 */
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
    // Comes before the step mode test so that Left counts as an available input there.
    settings_.inputs.set(SwitchInput::Left);
    if (settings_.mode == ScanMode::Step && !settings_.stepModeUsable())
        settings_.mode = ScanMode::Auto;
    // A press begun under the old settings must not be judged by the new ones. The times of the
    // last accepted presses are kept.
    cancel();
    const bool step = settings_.mode == ScanMode::Step;
    if (engine_.stepScan == step)
        return; // automatic mode at start: the timers stay exactly as they are
    engine_.stepScan = step;
    if (!engine_.drawTimer.enabled())
        engine_.scanTimer.setEnabled(!step);
}

// A release that arrives afterwards finds its input not held and does nothing.
void SwitchControl::cancel()
{
    held_ = {};
    ignoring_ = {};
    waiting_.reset();
}

// Returns a reference because accept() and up() also store the new time through it.
std::optional<std::int64_t>& SwitchControl::lastAccepted(SwitchInput input)
{
    return settings_.advances(input) ? lastAdvance_ : lastChoose_;
}

bool SwitchControl::actsOnRelease(SwitchInput input) const
{
    const bool longPress = settings_.longPressMs > 0 && !settings_.advances(input);
    return isMouse(input) || settings_.holdMs > 0 || longPress;
}

SwitchVerdict SwitchControl::down(SwitchInput input, std::int64_t ms)
{
    if (!isSwitch(input))
        return SwitchVerdict::NotASwitch;
    if (held_[slot(input)])
        return SwitchVerdict::AutoRepeat;
    // Set before the waiting test, so that even a press turned away there is recognised as held if
    // it repeats.
    held_[slot(input)] = true;
    if (waiting_)
        return SwitchVerdict::NotASwitch;
    const std::optional<std::int64_t>& last = lastAccepted(input);
    // With 300 ms and a last press at 1000, a press at 1299 is ignored and one at 1300 passes.
    if (last && ms - *last < settings_.ignoreRepeatMs) {
        ignoring_[slot(input)] = true;
        return tell(SwitchVerdict::IgnoredRepeat, input);
    }
    if (actsOnRelease(input)) {
        waiting_ = Waiting{input, ms, engine_.scanPosition, engine_.highlightedButton};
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
    if (!waiting_ || waiting_->input != input)
        return SwitchVerdict::NotASwitch;
    const Waiting w = *waiting_;
    waiting_.reset();
    if (!completes)
        return SwitchVerdict::Cancelled;
    // With holdMs at 200, a press from 1000 to 1150 is too short. It leaves the last accepted time
    // alone, so it does not delay the next try.
    const std::int64_t heldFor = ms - w.since;
    if (heldFor < settings_.holdMs)
        return tell(SwitchVerdict::IgnoredShort, input);
    if (settings_.holdMs > 0 || settings_.longPressMs > 0) {
        // The entry the user meant is the one on offer when the press began.
        engine_.scanPosition = w.position;
        engine_.highlightedButton = w.highlightedButton;
    }
    if (settings_.longPressMs > 0 && heldFor >= settings_.longPressMs && !settings_.advances(input)) {
        // Stores the beginning of the press, as the repeat filter measures from beginning to
        // beginning.
        lastAccepted(input) = w.since;
        return longPress(input);
    }
    return accept(input, w.since);
}

SwitchVerdict SwitchControl::accept(SwitchInput input, std::int64_t since)
{
    lastAccepted(input) = since;
    // A gliding cursor stops on any input, as a press stops it.
    if (settings_.advances(input) && !engine_.drawTimer.enabled()) {
        // Told before the step, so the event carries the old position.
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
    // Without a handler, or when it returns false, the press counts as normal and a second event,
    // Pressed, follows.
    if (onLongPress && onLongPress(settings_.longPressAction))
        return SwitchVerdict::LongPressed;
    tell(SwitchVerdict::Pressed, input);
    engine_.press();
    return SwitchVerdict::Pressed;
}

SwitchVerdict SwitchControl::tell(SwitchVerdict verdict, SwitchInput input)
{
    if (onEvent)
        onEvent(SwitchEvent{verdict, input, engine_.scanPosition});
    return verdict;
}

} // namespace trazolo

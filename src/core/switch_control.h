#pragma once

#include "engine.h"
#include "switch_settings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace trazolo {

// What became of one edge of a switch input.
enum class SwitchVerdict {
    Pressed,       // the press acted on the scan position (Engine::press)
    Advanced,      // step mode: the highlight moved one entry
    LongPressed,   // the long-press action ran
    Waiting,       // down noted; the press is decided at its release
    Cancelled,     // a click released outside its surface
    IgnoredRepeat, // too soon after an accepted press
    IgnoredShort,  // released before the hold duration
    AutoRepeat,    // the input was held already: a key's auto-repeat
    NotASwitch,    // the input is not switched on, or nothing waits for this release
};

// What the shell records in the event log, and when it must show the press.
struct SwitchEvent {
    SwitchVerdict verdict;
    SwitchInput input;
    int position; // the scan position the action reads (before it acts)
};

// Turns the edges of the switch inputs into presses and advances of the
// engine, with the helper's timing filters. It never reads a clock: the
// shell passes each edge with the time it arrived, in milliseconds of a
// steady clock.
//
// Rules:
// - an input already down is not pressed again (a held key's auto-repeat);
// - ignore repeat: a press that begins sooner than ignoreRepeatMs after the
//   beginning of the last accepted press of the same role (advance or
//   choose) is ignored, its release too;
// - a mouse click acts at its release, on the scan position at that moment,
//   as it always has; a key or a controller button acts at once;
// - hold duration and long press need the release: the press then acts at
//   its release, on the entry that was highlighted when it began, so that a
//   scan tick during the hold costs the user nothing;
// - while one press waits for its release, other inputs are not pressed;
// - step mode: scanTimer never runs; an advancing input runs the scan step, and
//   while the cursor glides any input stops it as a press does.
class SwitchControl {
public:
    explicit SwitchControl(Engine& engine, const SwitchSettings& settings = {});

    const SwitchSettings& settings() const { return settings_; }
    // New settings, e.g. from the dialog: step mode stops the scan timer at
    // once, automatic mode starts it again unless the cursor is gliding.
    void apply(const SwitchSettings& settings);

    bool isSwitch(SwitchInput input) const { return settings_.inputs.has(input); }
    bool isHeld(SwitchInput input) const { return held_[static_cast<std::size_t>(input)]; }
    // `completes` is false for a click released outside its surface.
    SwitchVerdict down(SwitchInput input, std::int64_t ms);
    SwitchVerdict up(SwitchInput input, std::int64_t ms, bool completes = true);
    // Forgets held inputs and a waiting press (the window lost the keyboard).
    void cancel();

    // Runs before each action and for each ignored press, for the log.
    std::function<void(const SwitchEvent&)> onEvent;
    // Performs a long-press action by its name; returns false when the
    // action is a normal press ("none", or one the shell does not know).
    std::function<bool(std::string_view action)> onLongPress;

private:
    struct Waiting {
        SwitchInput input;
        std::int64_t since;
        int position;
        int highlightedButton;
    };

    bool actsOnRelease(SwitchInput input) const;
    SwitchVerdict accept(SwitchInput input, std::int64_t since);
    SwitchVerdict longPress(SwitchInput input);
    SwitchVerdict tell(SwitchVerdict verdict, SwitchInput input);
    std::optional<std::int64_t>& lastAccepted(SwitchInput input);

    Engine& engine_;
    SwitchSettings settings_;
    std::array<bool, kSwitchInputCount> held_{};
    std::array<bool, kSwitchInputCount> ignoring_{}; // down refused: its release is too
    std::optional<Waiting> waiting_;
    std::optional<std::int64_t> lastChoose_;
    std::optional<std::int64_t> lastAdvance_;
};

} // namespace trazolo

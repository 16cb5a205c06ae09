#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace trazolo {

// The inputs that can work as the switch. The left click is always one.
enum class SwitchInput { Left, Space, Enter, Right, Controller, Key };
inline constexpr int kSwitchInputCount = 6;

// Names of the inputs in the settings file, in SwitchInput order.
std::string_view switchInputName(SwitchInput input);
std::optional<SwitchInput> switchInputNamed(std::string_view name);

// A set of switch inputs.
class SwitchInputSet {
public:
    SwitchInputSet() = default;
    SwitchInputSet(std::initializer_list<SwitchInput> inputs);
    bool has(SwitchInput input) const { return (bits_ & bit(input)) != 0; }
    void set(SwitchInput input, bool on = true);
    bool empty() const { return bits_ == 0; }
    bool operator==(const SwitchInputSet&) const = default;

private:
    static unsigned bit(SwitchInput input) { return 1u << static_cast<unsigned>(input); }
    unsigned bits_ = 0;
};

enum class ScanMode { Auto, Step };

// Words of an on/off key in the settings file, indexed by the value.
inline constexpr std::array<std::string_view, 2> kOffOnNames{"off", "on"};

// What a long press does instead of a normal press. A new action is one row
// of LongPressActions (file name and the dialog's French label); the shell
// performs it through SwitchControl::the long-press action.
struct LongPressActionRow {
    std::string_view name;
    std::string_view label;
};
inline constexpr std::array kLongPressActions{
    LongPressActionRow{"none", "Aucune : appui normal"},
    LongPressActionRow{"undo", "annuler le dernier tracé"},
    LongPressActionRow{"commands", "ouvrir les commandes"},
};
bool isLongPressAction(std::string_view name);

// Bounds of the timing settings, in milliseconds.
inline constexpr int kMaxFilterMs = 2000;      // ignore repeat and hold
inline constexpr int kIgnoreRepeatStepMs = 50; // ignore repeat goes in steps of 50
inline constexpr int kMinLongPressMs = 1000;   // long press: 0 (off) or 1000..5000
inline constexpr int kMaxLongPressMs = 5000;

// The [switch] section. Every default is the program's original behaviour:
// the left click alone, no filter, automatic scanning.
struct SwitchSettings {
    SwitchInputSet inputs{SwitchInput::Left};
    std::string keyName; // the extra key (a Qt key name) when Inputs has Key
    int ignoreRepeatMs = 0;
    int holdMs = 0;
    ScanMode mode = ScanMode::Auto;
    SwitchInputSet advance{SwitchInput::Space}; // the inputs that advance in step mode
    int longPressMs = 0;
    std::string longPressAction{"none"};
    // The switch user's own file commands (save, new, open, print), reached
    // through one more scan entry; off keeps the scan list as it always was.
    bool commands = false;

    bool operator==(const SwitchSettings&) const = default;

    // In step mode: true when the input moves the highlight, false when it
    // chooses. Always false in automatic mode.
    bool advances(SwitchInput input) const { return mode == ScanMode::Step && advance.has(input); }
    // Step mode needs an input of each kind among those switched on.
    bool stepModeUsable() const;
};

} // namespace trazolo

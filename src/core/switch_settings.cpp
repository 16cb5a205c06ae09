/*
 * Translates switch inputs to and from their file names, and keeps sets of them as bits. The name
 * table and the bits both rely on the numeric order of SwitchInput.
 */
#include "switch_settings.h"

#include <algorithm>

namespace trazolo {

namespace {

constexpr std::array<std::string_view, kSwitchInputCount> kInputNames{
    "left", "space", "enter", "right", "controller", "key",
};

} // namespace

std::string_view switchInputName(SwitchInput input)
{
    return kInputNames[static_cast<std::size_t>(input)];
}

// The match is exact, so "Space" finds nothing.
std::optional<SwitchInput> switchInputNamed(std::string_view name)
{
    const auto it = std::find(kInputNames.begin(), kInputNames.end(), name);
    if (it == kInputNames.end())
        return std::nullopt;
    return static_cast<SwitchInput>(it - kInputNames.begin());
}

SwitchInputSet::SwitchInputSet(std::initializer_list<SwitchInput> inputs)
{
    for (SwitchInput input : inputs)
        set(input);
}

// Each input owns the bit of its enum value: Right is 3, so it sets or clears 8.
void SwitchInputSet::set(SwitchInput input, bool on)
{
    if (on)
        bits_ |= bit(input);
    else
        bits_ &= ~bit(input);
}

bool isLongPressAction(std::string_view name)
{
    return std::any_of(kLongPressActions.begin(), kLongPressActions.end(),
                       [name](const LongPressActionRow& row) { return row.name == name; });
}

// Inputs that are not switched on do not count. Left and Space on, with Space advancing, is
// enough: Left chooses.
bool SwitchSettings::stepModeUsable() const
{
    bool anyAdvances = false;
    bool anyChooses = false;
    for (int i = 0; i < kSwitchInputCount; ++i) {
        const auto input = static_cast<SwitchInput>(i);
        if (!inputs.has(input))
            continue;
        (advance.has(input) ? anyAdvances : anyChooses) = true;
    }
    return anyAdvances && anyChooses;
}

} // namespace trazolo

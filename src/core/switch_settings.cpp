#include "switch_settings.h"

#include <algorithm>

namespace trazolo {

namespace {

constexpr std::array<std::string_view, SwitchInputCount> kInputNames{
    "left", "space", "enter", "right", "controller", "key",
};

} // namespace

std::string_view switchInputName(SwitchInput input)
{
    return kInputNames[static_cast<std::size_t>(input)];
}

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

void SwitchInputSet::set(SwitchInput input, bool on)
{
    if (on)
        bits_ |= bit(input);
    else
        bits_ &= ~bit(input);
}

bool isLongPressAction(std::string_view name)
{
    return std::any_of(LongPressActions.begin(), LongPressActions.end(),
                       [name](const LongPressActionRow& row) { return row.Name == name; });
}

bool SwitchSettings::stepModeUsable() const
{
    bool advance = false;
    bool choose = false;
    for (int i = 0; i < SwitchInputCount; ++i) {
        const auto input = static_cast<SwitchInput>(i);
        if (!Inputs.has(input))
            continue;
        (Advance.has(input) ? advance : choose) = true;
    }
    return advance && choose;
}

} // namespace trazolo

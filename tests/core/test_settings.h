#pragma once

#include "settings_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace trazolo::test {

// The switch settings of the file named by TRAZOLO_TEST_SETTINGS; the
// defaults when it is unset. A file the parser refuses in part ends the run:
// the tables would otherwise run with settings nobody asked for.
inline SwitchSettings settingsUnderTest()
{
    static const SwitchSettings settings = [] {
        const char* path = std::getenv("TRAZOLO_TEST_SETTINGS");
        if (!path || !*path)
            return SwitchSettings{};
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const ParsedSettings parsed = parseSettings(text.str(), [](std::string_view) { return true; });
        if (!in || !parsed.Warnings.empty()) {
            std::fprintf(stderr, "%s: %s\n", path,
                         parsed.Warnings.empty() ? "unreadable" : parsed.Warnings.front().c_str());
            std::abort();
        }
        return parsed.Values.Switch;
    }();
    return settings;
}

// Settings with every key away from its default, and usable as they stand.
inline Settings everyKeyChanged()
{
    Settings s;
    s.Switch.Inputs = {SwitchInput::Left, SwitchInput::Enter, SwitchInput::Right, SwitchInput::Key};
    s.Switch.KeyName = "F5";
    s.Switch.IgnoreRepeatMs = 250;
    s.Switch.HoldMs = 120;
    s.Switch.Mode = ScanMode::Step;
    s.Switch.Advance = {SwitchInput::Right};
    s.Switch.LongPressMs = 2500;
    s.Cues.Sound = CueSound::Speech;
    s.Display = {HighlightLook::Large, HighlightColour::Green, 2};
    return s;
}

} // namespace trazolo::test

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
        if (!in || !parsed.warnings.empty()) {
            std::fprintf(stderr, "%s: %s\n", path,
                         parsed.warnings.empty() ? "unreadable" : parsed.warnings.front().c_str());
            std::abort();
        }
        return parsed.values.switches;
    }();
    return settings;
}

// Settings with every key away from its default, and usable as they stand.
inline Settings everyKeyChanged()
{
    Settings s;
    s.switches.inputs = {SwitchInput::Left, SwitchInput::Enter, SwitchInput::Right, SwitchInput::Key};
    s.switches.keyName = "F5";
    s.switches.ignoreRepeatMs = 250;
    s.switches.holdMs = 120;
    s.switches.mode = ScanMode::Step;
    s.switches.advance = {SwitchInput::Right};
    s.switches.longPressMs = 2500;
    s.switches.longPressAction = "commands";
    s.switches.commands = true;
    s.cues.sound = CueSound::Speech;
    s.display = {HighlightLook::Large, HighlightColour::Green, 2};
    return s;
}

} // namespace trazolo::test

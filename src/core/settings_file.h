#pragma once

#include "cue_settings.h"
#include "switch_settings.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trazolo {

// Everything the settings file holds, one member per section. A new section
// is a member here and its rows in the key table of settings_file.cpp.
struct Settings {
    SwitchSettings switches;
    CueSettings cues;
    DisplaySettings display;

    bool operator==(const Settings&) const = default;
};

// Tells whether a name is a key the shell can recognise (a Qt key name).
using KeyNameCheck = std::function<bool(std::string_view name)>;

struct ParsedSettings {
    Settings values;
    // One French line per refused line or value, without a line end.
    std::vector<std::string> warnings;
};

// Reads the INI text of the settings file: "[section]" lines, "key = value"
// lines, blank lines and comment lines starting with '#' or ';'. A refused
// key or value leaves that key at its default and adds one warning; text
// that is not UTF-8 or holds a NUL byte is refused as a whole.
ParsedSettings parseSettings(std::string_view text, const KeyNameCheck& isKeyName);

// The whole file for these settings, every key written.
std::string formatSettings(const Settings& settings);

} // namespace trazolo

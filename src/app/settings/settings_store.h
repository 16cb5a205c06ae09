#pragma once

#include "settings_file.h"

#include <QString>

#include <string_view>

namespace trazolo {

// The settings file: $XDG_CONFIG_HOME/trazolo/trazolo.conf, with ~/.config
// when the variable is unset, empty or not an absolute path.
QString settingsPath();

// True for the name of one key without modifiers, as Qt writes it ("F5", "A").
bool isKeyName(std::string_view name);

// Reads the settings file. A missing file gives the defaults silently; an
// unreadable one (a folder, a FIFO, a device, no permission, too large) gives
// the defaults and its French reason in `unreadable`; each refused key gives
// its default. Each of these is one line on standard error. Never waits on
// the file and never writes anything.
Settings loadSettings(const QString& path, QString* unreadable = nullptr);

// Writes the whole file at once (a temporary file renamed over it), making
// its folder if needed. Returns an empty string, or the French reason of the
// failure; the file is then left as it was.
QString saveSettings(const Settings& settings, const QString& path);

} // namespace trazolo

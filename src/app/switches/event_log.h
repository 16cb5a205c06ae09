#pragma once

#include <string_view>

namespace trazolo {

// When TRAZOLO_EVENT_LOG names a file, appends one line per call:
// "<steady-clock nanoseconds> <what> <scan position>[ <source>]", the source
// being the input of a switch press. Off, it costs one branch.
void logEvent(const char* what, int scanPosition, std::string_view source = {});

} // namespace trazolo

#pragma once

namespace trazolo {

// When TRAZOLO_EVENT_LOG names a file, appends one line per call:
// "<steady-clock nanoseconds> <what> <scan position>". Off, it costs one
// branch.
void logEvent(const char* what, int scanPosition);

} // namespace trazolo

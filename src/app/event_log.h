#pragma once

namespace trazolo {

// When TRAZOLO_EVENT_LOG names a file, appends one line per call:
// "<monotonic nanoseconds> <what>". Off, it costs one branch.
void logEvent(const char* what);

} // namespace trazolo

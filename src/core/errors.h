#pragma once

#include <stdexcept>
#include <string>

namespace trazolo {

// A failure carrying the French message the user sees in the default error box.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// The silent abort: cancels a command; the default handler never shows it.
class SilentAbort : public Exception {
public:
    SilentAbort() : Exception("Operation aborted") {}
};

} // namespace trazolo

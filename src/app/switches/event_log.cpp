/*
 * Appends timestamped event lines to a file named by the environment, opened once and shared by
 * later calls.
 */
#include "switches/event_log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace trazolo {

namespace {

std::FILE* logFile()
{
    // Runs on the first call only: a later change of the variable has no effect, and a failed open
    // leaves logging off for the rest of the run.
    static std::FILE* file = [] {
        const char* path = std::getenv("TRAZOLO_EVENT_LOG");
        return path && *path ? std::fopen(path, "a") : nullptr;
    }();
    return file;
}

} // namespace

void logEvent(const char* what, int scanPosition, std::string_view source)
{
    std::FILE* file = logFile();
    if (!file)
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    // Flushed per line: readers follow the file while the program runs.
    if (source.empty())
        std::fprintf(file, "%lld %s %d\n", ns, what, scanPosition);
    else
        std::fprintf(file, "%lld %s %d %.*s\n", ns, what, scanPosition, static_cast<int>(source.size()),
                     source.data());
    std::fflush(file);
}

} // namespace trazolo

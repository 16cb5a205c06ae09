// Opens each hostile picture file (or the files named on the command line)
// with the program's own reader, each in a child process of its own, and
// prints how it ended, the wall time, the peak memory and what the reader's
// work counters reached. A child that runs
// past the deadline is ended, so a file that would freeze for minutes costs
// the benchmark only the deadline.
//   hostile_bench [--deadline SECONDS] [FILE...]

#include "decode_work.h"
#include "errors.h"
#include "picture_read.h"

#include <QGuiApplication>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// In the child: open the file and report in one line on the pipe.
[[noreturn]] void openInChild(const std::string& path, int report)
{
    int argc = 1;
    char name[] = "hostile_bench";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    std::string line;
    try {
        const trazolo::LoadedPicture loaded = trazolo::readPictureFile(path);
        line = "opened " + std::to_string(loaded.picture.width()) + "x" +
               std::to_string(loaded.picture.height());
    } catch (const trazolo::PictureRefused& e) {
        line = std::string("\"") + e.what() + "\" (" + e.reason() + ")";
    } catch (const trazolo::Exception& e) {
        line = std::string("\"") + e.what() + "\"";
    } catch (const std::exception& e) {
        line = std::string("other failure: ") + e.what();
    }
    const trazolo::picture::DecodeWork& w = trazolo::picture::decodeWork();
    line += "  [records " + std::to_string(w.records) + ", state copies " + std::to_string(w.stateCopies) +
            ", image pixels " + std::to_string(w.imagePixels) + ", filled pixels " +
            std::to_string(w.filledPixels) + ", pixel steps " + std::to_string(w.pixelSteps) +
            ", state steps " + std::to_string(w.stateSteps) + ", characters " + std::to_string(w.characters) +
            ", font look-ups " + std::to_string(w.fontLookups) + "]";
    (void)!::write(report, line.data(), line.size());
    std::_Exit(0);
}

std::string endedBy(int status, const std::string& report, bool pastDeadline)
{
    if (pastDeadline)
        return "still running at the deadline";
    if (WIFSIGNALED(status))
        return std::string("killed by ") + strsignal(WTERMSIG(status));
    return report.empty() ? "exited without a report" : report;
}

void measure(const std::string& path, double deadlineSeconds)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        openInChild(path, fds[1]);
    }
    ::close(fds[1]);
    int status = 0;
    rusage usage{};
    bool pastDeadline = false;
    while (::wait4(child, &status, WNOHANG, &usage) == 0) {
        if (Clock::now() - start > std::chrono::duration<double>(deadlineSeconds)) {
            pastDeadline = true;
            ::kill(child, SIGKILL);
            ::wait4(child, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    const std::string file = path.substr(path.find_last_of('/') + 1);
    std::printf("%-32s %8.2f s %8.0f MB  %s\n", file.c_str(), seconds,
                static_cast<double>(usage.ru_maxrss) / 1024.0, endedBy(status, report, pastDeadline).c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    double deadline = 300;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--deadline") == 0 && i + 1 < argc)
            deadline = std::atof(argv[++i]);
        else
            files.emplace_back(argv[i]);
    }
    if (files.empty())
        for (const char* name : TRAZOLO_HOSTILE_FILES)
            files.push_back(std::string(TRAZOLO_HOSTILE_DIR) + "/" + name);
    std::printf("%-32s %10s %11s  %s\n", "file", "wall", "peak RSS", "result");
    for (const std::string& f : files)
        measure(f, deadline);
    return 0;
}

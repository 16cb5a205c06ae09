// Start-up of a desktop program as a user sees it: milliseconds from the
// process start to the first paint of its main window, and its resident
// memory once started. The window counts as painted when it shows at least
// three colours (a mapped but unpainted window shows only its background).
// Also the processor time the program had used by then, all its threads
// together: on a loaded machine the wall time waits for a processor, this
// figure much less.
// Usage: startup_probe PROGRAM [ARGS...]   prints "<ms> <rss kB> <cpu ms>"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long windowPid(Display* d, Window w)
{
    static const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count;
    unsigned long after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// True when a viewable top-level window of `pid` shows three colours or more.
bool painted(Display* d, pid_t pid)
{
    Window root;
    Window parent;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
        return false;
    bool seen = false;
    for (unsigned int i = 0; i < n && !seen; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.width < 50)
            continue;
        if (windowPid(d, children[i]) != pid)
            continue;
        XImage* image = XGetImage(d, children[i], 0, 0, static_cast<unsigned>(a.width),
                                  static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        if (!image)
            continue;
        std::set<unsigned long> colours;
        for (int y = 0; y < a.height && colours.size() < 3; y += 3)
            for (int x = 0; x < a.width && colours.size() < 3; x += 3)
                colours.insert(XGetPixel(image, x, y));
        seen = colours.size() >= 3;
        XDestroyImage(image);
    }
    if (children)
        XFree(children);
    return seen;
}

long residentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Run time of every thread of `pid` so far (schedstat's first field, ns).
double cpuMs(pid_t pid)
{
    double ns = 0;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        double run = 0;
        if (stat >> run)
            ns += run;
    }
    return ns / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    double ms = -1;
    double cpu = -1;
    while (Clock::now() - start < std::chrono::seconds(30)) {
        if (painted(d, pid)) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            cpu = cpuMs(pid);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Memory once start-up work has settled.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long rss = residentKb(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(d);
    std::printf("%.1f %ld %.1f\n", ms, rss, cpu);
    return ms < 0 ? 1 : 0;
}

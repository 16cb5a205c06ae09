#include "decoder_client.h"

#include "errors.h"
#include "picture_bytes.h"
#include "picture_messages.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// glibc 2.36 declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace trazolo::picture {

namespace {

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A descriptor of the process's own, above the standard ones and the channel
// number, so that handing it over as the channel never lands on itself.
int movedHigh(int fd)
{
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return high;
}

// One process started ahead for the next order, per decoding program: by
// the time a file is picked its libraries are loaded, which takes longer
// than decoding a picture of the program's own size.
class SpareProcess {
public:
    // The spare if it is ready for `program`, otherwise nothing.
    std::unique_ptr<DecoderProcess> take(const std::string& program)
    {
        const std::lock_guard<std::mutex> hold(guard_);
        std::unique_ptr<DecoderProcess> taken = std::move(spare_);
        if (taken && (program_ != program || !taken->waiting()))
            taken.reset();
        return taken;
    }

    // Starting a process waits until the new one runs, which on a busy
    // machine takes tens of milliseconds that neither the order just sent
    // nor the interface should wait: a thread of its own starts the next.
    void replenish(const std::string& program)
    {
        const std::lock_guard<std::mutex> hold(guard_);
        wanted_ = program;
        if (!running_) {
            running_ = true;
            std::thread([this] { run(); }).detach();
        }
        wake_.notify_one();
    }

private:
    // The thread never ends: a process's parent-death signal follows the
    // thread that started it, so a spare started by a passing thread would
    // be killed as soon as that thread returned.
    [[noreturn]] void run()
    {
        std::unique_lock<std::mutex> hold(guard_);
        for (;;) {
            wake_.wait(hold, [this] { return !wanted_.empty(); });
            const std::string program = std::exchange(wanted_, {});
            hold.unlock();
            std::unique_ptr<DecoderProcess> started;
            try {
                started = std::make_unique<DecoderProcess>(program);
            } catch (const Exception&) {
                // The next order starts its own, and says so if it cannot.
            }
            hold.lock();
            if (started) {
                spare_ = std::move(started);
                program_ = program;
            }
        }
    }

    std::mutex guard_;
    std::condition_variable wake_;
    std::string wanted_;
    std::string program_;
    std::unique_ptr<DecoderProcess> spare_;
    bool running_ = false;
};

// Never destroyed: its thread outlives main, and at exit the spare ends
// with the program.
SpareProcess& spareProcess()
{
    static auto* spare = new SpareProcess;
    return *spare;
}

std::unique_ptr<DecoderProcess> takeProcess(const std::string& program)
{
    std::unique_ptr<DecoderProcess> taken = spareProcess().take(program);
    return taken ? std::move(taken) : std::make_unique<DecoderProcess>(program);
}

[[noreturn]] void cannotStart(const std::string& program)
{
    throw Exception(messages::cannotStartReader(program));
}

// The decoding process's environment, built rather than inherited: only
// what Qt and fontconfig read, so that a decoder taken over learns nothing
// of the session (no HOME, DISPLAY, XAUTHORITY). The user's font folders and
// caches stay found through the XDG variables, spelt out from HOME.
std::vector<std::string> decoderEnvironment()
{
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "LC_ALL=C.UTF-8"};
    const char* home = std::getenv("HOME");
    const std::pair<const char*, const char*> xdg[] = {
        {"XDG_CONFIG_HOME", "/.config"}, {"XDG_CACHE_HOME", "/.cache"}, {"XDG_DATA_HOME", "/.local/share"}};
    for (const auto& [name, underHome] : xdg) {
        if (const char* value = std::getenv(name); value && *value)
            env.push_back(std::string(name) + "=" + value);
        else if (home && *home)
            env.push_back(std::string(name) + "=" + home + underHome);
    }
    // Passed on as they are: fontconfig's own settings, the folder Qt warns
    // about when it is missing (the decoder can reach nothing in it), and
    // the sanitizers' settings in their builds.
    for (const char* name :
         {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "XDG_DATA_DIRS", "XDG_RUNTIME_DIR",
          "XDG_CONFIG_DIRS", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    return env;
}

// What the decoding process writes on its standard error goes into a pipe
// of this many bytes (the smallest the kernel makes), which it may not
// block on: past it the writes fail. The program passes the text on once
// the job is over, so a chattering decoder costs a few kB per job.
constexpr int kErrorBytes = 4096;

struct SpawnSettings {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};

    SpawnSettings(int childEnd, int errorEnd)
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, errorEnd, STDERR_FILENO);
        posix_spawn_file_actions_adddup2(&actions, childEnd, kOrderChannel);
        posix_spawn_file_actions_addclosefrom_np(&actions, kOrderChannel + 1);
        posix_spawnattr_init(&attributes);
        // The program's signal handlers and blocked signals are not the
        // decoding process's business.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSettings()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;
};

} // namespace

void passOnDecoderText(const std::string& text)
{
    // Every decoding process says the same things (a kernel without
    // Landlock, a font it cannot find): each line is said once while the
    // program runs, the first few hundred of them.
    static std::mutex guard;
    static std::set<std::string> said;
    constexpr std::size_t kLinesKept = 256;
    const std::lock_guard<std::mutex> hold(guard);
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || said.count(line))
            continue;
        if (said.size() < kLinesKept)
            said.insert(line);
        out += line.rfind("trazolo-decode:", 0) == 0 ? line : "trazolo-decode: " + line;
        out += '\n';
    }
    for (std::size_t done = 0; done < out.size();) {
        const ssize_t n = ::write(STDERR_FILENO, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
}

// Measured on this program's files (bench/picture/decoder_bench.cpp and
// the notes of the decoding process): the largest picture allowed, 8192 x
// 8192 from a 24-bit bitmap file of 192 MB, needs its file, its pixels and
// one picture-sized image of the libraries' at most.
DecodeLimits defaultDecodeLimits()
{
    DecodeLimits limits;
    const std::uint64_t picture = static_cast<std::uint64_t>(kMaxPixels) * 4;
    limits.memoryBytes = kMaxFileSize + 3 * picture + 256u * 1024 * 1024;
    limits.cpuSeconds = 20;
    limits.deadline = std::chrono::seconds(30);
    return limits;
}

DecoderProcess::DecoderProcess(const std::string& program)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        cannotStart(program);
    channel_ = ends[0];
    int childEnd = movedHigh(ends[1]);
    int errorEnd = -1;
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        ::fcntl(errorPipe[0], F_SETPIPE_SZ, kErrorBytes);
        errors_ = movedHigh(errorPipe[0]);
        errorEnd = movedHigh(errorPipe[1]);
    }
    const std::string parent = std::to_string(::getpid());
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(parent.c_str()), nullptr};
    std::vector<std::string> env = decoderEnvironment();
    std::vector<char*> envp;
    for (std::string& line : env)
        envp.push_back(line.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int spawned = -1;
    if (childEnd >= 0 && errors_ >= 0 && errorEnd >= 0) {
        const SpawnSettings settings(childEnd, errorEnd);
        spawned =
            ::posix_spawn(&pid, program.c_str(), &settings.actions, &settings.attributes, argv, envp.data());
    }
    closeFd(childEnd);
    closeFd(errorEnd);
    if (spawned != 0) {
        closeFd(channel_);
        closeFd(errors_);
        cannotStart(program);
    }
    pid_ = pid;
    pidfd_ = ::pidfd_open(pid, 0);
}

DecoderProcess::~DecoderProcess()
{
    kill();
    closeFd(channel_);
    closeFd(errors_);
    // Reaped without waiting here: a process ending with gigabytes mapped
    // takes a moment to go.
    siginfo_t info{};
    if (pidfd_ >= 0 && ::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED | WNOHANG) == 0 &&
        info.si_pid != 0) {
        ::close(pidfd_);
        return;
    }
    const int pidfd = pidfd_;
    const pid_t pid = pid_;
    std::thread([pidfd, pid] {
        siginfo_t ended{};
        if (pidfd >= 0) {
            ::waitid(P_PIDFD, static_cast<id_t>(pidfd), &ended, WEXITED);
            ::close(pidfd);
        } else {
            ::waitpid(pid, nullptr, 0);
        }
    }).detach();
}

bool DecoderProcess::send(const DecodeOrder& order, int fileFd, int answerFd)
{
    OrderMessage message;
    message.order = order;
    cmsghdr* header = CMSG_FIRSTHDR(&message.header);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(2 * sizeof(int));
    const int fds[2] = {fileFd, answerFd};
    std::memcpy(CMSG_DATA(header), fds, sizeof fds);
    ssize_t n;
    do {
        n = ::sendmsg(channel_, &message.header, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof order);
}

bool DecoderProcess::waiting() const
{
    pollfd channel{channel_, POLLIN, 0};
    return channel_ >= 0 && ::poll(&channel, 1, 0) == 0;
}

void DecoderProcess::passOnErrors()
{
    std::string text(kErrorBytes, '\0');
    std::size_t got = 0;
    while (errors_ >= 0 && got < text.size()) {
        const ssize_t n = ::read(errors_, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    passOnDecoderText(text);
}

void DecoderProcess::kill()
{
    if (pidfd_ >= 0)
        ::pidfd_send_signal(pidfd_, SIGKILL, nullptr, 0);
    else if (pid_ > 0)
        ::kill(pid_, SIGKILL);
}

DecodeJob::DecodeJob(const std::string& program, const std::string& path, int previewSide,
                     const DecodeLimits& limits, std::unique_ptr<DecoderProcess> process)
{
    order_.kind = static_cast<std::uint32_t>(pictureKindOfName(path));
    order_.previewSide = static_cast<std::uint32_t>(previewSide > 0 ? previewSide : 0);
    int file = openPictureFile(path);
    try {
        start(file, program, limits, std::move(process));
    } catch (...) {
        ::close(file);
        throw;
    }
    closeFd(file);
}

DecodeJob::DecodeJob(const std::string& program, int fd, PictureKind kind, int wantedSide,
                     const DecodeLimits& limits)
{
    order_.kind = static_cast<std::uint32_t>(kind);
    order_.previewSide = static_cast<std::uint32_t>(wantedSide > 0 ? wantedSide : 0);
    start(fd, program, limits, nullptr);
}

void DecodeJob::start(int fd, const std::string& program, const DecodeLimits& limits,
                      std::unique_ptr<DecoderProcess> process)
{
    order_.cpuSeconds = limits.cpuSeconds;
    order_.memoryBytes = limits.memoryBytes;
    const bool given = process != nullptr;
    process_ = given ? std::move(process) : takeProcess(program);
    answer_ = ::memfd_create("trazolo-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    deadline_ = std::chrono::steady_clock::now() + limits.deadline;
    if (answer_ < 0 || !process_->send(order_, fd, answer_))
        said_ = 0;
    if (!given)
        startNext_ = program;
}

DecodeJob::~DecodeJob()
{
    closeFd(answer_);
    // Not earlier: on a machine of one core a process loading its libraries
    // would slow the decoding being waited for.
    if (!startNext_.empty())
        spareProcess().replenish(startNext_);
}

bool DecodeJob::ready()
{
    if (said_ >= 0)
        return true;
    pollfd channel{process_->channel(), POLLIN, 0};
    if (::poll(&channel, 1, 0) > 0) {
        char byte = 0;
        ssize_t n;
        do {
            n = ::read(process_->channel(), &byte, 1);
        } while (n < 0 && errno == EINTR);
        said_ = n == 1 && byte == 1 ? 1 : 0;
    } else if (std::chrono::steady_clock::now() >= deadline_) {
        said_ = 0;
    }
    if (said_ >= 0) {
        process_->kill();
        process_->passOnErrors();
    }
    return said_ >= 0;
}

void DecodeJob::wait()
{
    while (!ready()) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
        pollfd channel{process_->channel(), POLLIN, 0};
        ::poll(&channel, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    }
}

DecodedPicture DecodeJob::take()
{
    wait();
    if (said_ != 1)
        throw PictureRefused(invalidPictureMessage(kind()), "no answer from the decoding process");
    return readAnswer(answer_, order_);
}

LoadedPicture readPictureIsolated(const std::string& program, const std::string& path,
                                  const DecodeLimits& limits)
{
    DecodeJob job(program, path, 0, limits);
    return job.take().loaded;
}

} // namespace trazolo::picture

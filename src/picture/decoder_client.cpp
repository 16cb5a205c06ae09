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
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

extern char** environ;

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

struct SpawnSettings {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};

    explicit SpawnSettings(int childEnd)
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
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
    const std::string parent = std::to_string(::getpid());
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(parent.c_str()), nullptr};
    pid_t pid = -1;
    int spawned = -1;
    if (childEnd >= 0) {
        const SpawnSettings settings(childEnd);
        spawned =
            ::posix_spawn(&pid, program.c_str(), &settings.actions, &settings.attributes, argv, environ);
    }
    closeFd(childEnd);
    if (spawned != 0) {
        closeFd(channel_);
        cannotStart(program);
    }
    pid_ = pid;
    pidfd_ = ::pidfd_open(pid, 0);
}

DecoderProcess::~DecoderProcess()
{
    kill();
    closeFd(channel_);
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
    if (said_ >= 0)
        process_->kill();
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

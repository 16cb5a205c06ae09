#include "decoder_sandbox.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>

namespace trazolo::picture {

namespace {

// Address space in use now, in bytes.
std::uint64_t addressSpaceInUse()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

bool setLimit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit limit{soft, hard};
    return ::setrlimit(resource, &limit) == 0;
}

// What reading and decoding need and cannot harm with: reading files and
// their names, memory (never executable), threads, time, signals to itself.
constexpr int kAllowed[] = {
    SCMP_SYS(read),
    SCMP_SYS(readv),
    SCMP_SYS(pread64),
    SCMP_SYS(preadv),
    SCMP_SYS(lseek),
    SCMP_SYS(fstat),
    SCMP_SYS(newfstatat),
    SCMP_SYS(statx),
    SCMP_SYS(stat),
    SCMP_SYS(lstat),
    SCMP_SYS(close),
    SCMP_SYS(getdents64),
    SCMP_SYS(readlink),
    SCMP_SYS(readlinkat),
    SCMP_SYS(access),
    SCMP_SYS(faccessat),
    SCMP_SYS(faccessat2),
    SCMP_SYS(fcntl),
    SCMP_SYS(fadvise64),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(brk),
    SCMP_SYS(madvise),
    SCMP_SYS(futex),
    SCMP_SYS(get_robust_list),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
    SCMP_SYS(getpid),
    SCMP_SYS(gettid),
    SCMP_SYS(getppid),
    SCMP_SYS(getuid),
    SCMP_SYS(geteuid),
    SCMP_SYS(getgid),
    SCMP_SYS(getegid),
    SCMP_SYS(getresuid),
    SCMP_SYS(getresgid),
    SCMP_SYS(getcwd),
    SCMP_SYS(uname),
    SCMP_SYS(sysinfo),
    SCMP_SYS(getrusage),
    SCMP_SYS(getrandom),
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(time),
    SCMP_SYS(nanosleep),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(poll),
    SCMP_SYS(ppoll),
    // Each new thread of Qt's gets an event dispatcher, whose wake-up is an
    // eventfd (GLib aborts without it); nothing outside sees it.
    SCMP_SYS(eventfd2),
};

bool allow(scmp_filter_ctx filter, int call, std::initializer_list<scmp_arg_cmp> args = {})
{
    return seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, static_cast<unsigned>(args.size()),
                                  args.size() ? args.begin() : nullptr) == 0;
}

bool addRules(scmp_filter_ctx f, int answerFd, int channelFd)
{
    bool ok = true;
    for (int call : kAllowed)
        ok = allow(f, call) && ok;
    const auto fd = [](int n) { return SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(n)); };
    for (int out : {answerFd, channelFd, STDERR_FILENO})
        ok = allow(f, SCMP_SYS(write), {fd(out)}) && ok;
    ok = allow(f, SCMP_SYS(pwrite64), {fd(answerFd)}) && ok;
    ok = allow(f, SCMP_SYS(ftruncate), {fd(answerFd)}) && ok;
    // Files are opened for reading only (font files, the font cache).
    constexpr scmp_datum_t kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_TMPFILE;
    ok = allow(f, SCMP_SYS(openat), {SCMP_A2(SCMP_CMP_MASKED_EQ, kWriting, 0)}) && ok;
    ok = allow(f, SCMP_SYS(open), {SCMP_A1(SCMP_CMP_MASKED_EQ, kWriting, 0)}) && ok;
    // Memory, never executable: no code can be loaded or made any more.
    ok = allow(f, SCMP_SYS(mmap), {SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)}) && ok;
    ok = allow(f, SCMP_SYS(mprotect), {SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0)}) && ok;
    // Threads of this process, no new process; glibc falls back from
    // clone3, whose flags a filter cannot see, to clone.
    ok = allow(f, SCMP_SYS(clone), {SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)}) && ok;
    ok = seccomp_rule_add(f, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0) == 0 && ok;
    // Reading a limit is harmless; raising one is not.
    ok = allow(f, SCMP_SYS(prlimit64), {SCMP_A2(SCMP_CMP_EQ, 0)}) && ok;
    // abort() signals the process itself.
    const auto self = static_cast<scmp_datum_t>(::getpid());
    ok = allow(f, SCMP_SYS(tgkill), {SCMP_A0(SCMP_CMP_EQ, self)}) && ok;
    // Terminal queries on standard error.
    ok = seccomp_rule_add(f, SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl), 0) == 0 && ok;
    return ok;
}

} // namespace

bool limitResources(std::uint32_t cpuSeconds, std::uint64_t memoryBytes)
{
    // A crash leaves no core file behind.
    bool ok = setLimit(RLIMIT_CORE, 0, 0);
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    const auto spent = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1);
    // Past the soft limit SIGXCPU ends the process; the hard one is a second net.
    ok = setLimit(RLIMIT_CPU, spent + cpuSeconds, spent + cpuSeconds + 1) && ok;
#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves terabytes of address space for itself;
    // sanitizer builds run without this limit.
    if (memoryBytes > 0) {
        const auto cap = static_cast<rlim_t>(addressSpaceInUse() + memoryBytes);
        ok = setLimit(RLIMIT_AS, cap, cap) && ok;
    }
#else
    (void)memoryBytes;
    (void)addressSpaceInUse;
#endif
    return ok;
}

bool closeIn(int answerFd, int channelFd)
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter)
        return false;
    const bool ok = addRules(filter, answerFd, channelFd) && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}

} // namespace trazolo::picture

#include "decoder_sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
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
    SCMP_SYS(capget),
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

// Landlock, called by number: the C library has no wrappers, and its
// headers may be older than the kernel. Rights of each version of the
// interface (ABI): 1 has the first 13 file rights, 2 adds linking across
// folders, 3 truncating, 5 device ioctls; 4 adds TCP, 6 scopes (abstract
// sockets, signals) to the process's own domain.
struct LandlockRuleset {
    std::uint64_t fileRights = 0;
    std::uint64_t networkRights = 0;
    std::uint64_t scopes = 0;
};
struct [[gnu::packed]] LandlockPathRule {
    std::uint64_t allowed = 0;
    std::int32_t parentFd = -1;
};
constexpr std::uint64_t kReadFile = 1u << 2, kReadDir = 1u << 3;
constexpr int kPathBeneath = 1;
constexpr unsigned kAskVersion = 1;

int landlockVersion()
{
    const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, kAskVersion);
    return version < 0 ? 0 : static_cast<int>(version);
}

LandlockRuleset rulesetOf(int version)
{
    LandlockRuleset r;
    const int fileBits = version >= 5 ? 16 : version >= 3 ? 15 : version >= 2 ? 14 : 13;
    r.fileRights = (std::uint64_t{1} << fileBits) - 1;
    if (version >= 4)
        r.networkRights = 3; // bind and connect
    if (version >= 6)
        r.scopes = 3; // abstract UNIX sockets and signals
    return r;
}

// Lets the ruleset read `path`: a file, or a folder with all beneath it
// (listing included). A path that does not exist is no fault.
bool allowReading(int ruleset, const std::string& path)
{
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return true;
    struct stat st {};
    LandlockPathRule rule;
    rule.parentFd = fd;
    rule.allowed = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? kReadFile | kReadDir : kReadFile;
    const bool ok = ::syscall(SYS_landlock_add_rule, ruleset, kPathBeneath, &rule, 0) == 0;
    ::close(fd);
    return ok;
}

void sayOnce(const char* text)
{
    (void)!::write(STDERR_FILENO, text, std::strlen(text));
}

} // namespace

bool dropPrivileges()
{
    // nobody's user and group on Debian and most systems. A system (or user
    // namespace) without them keeps the user; the capabilities go anyway.
    constexpr uid_t kNobody = 65534;
    if (::getuid() == 0 || ::geteuid() == 0) {
        if (::setgroups(0, nullptr) == 0 && ::setresgid(kNobody, kNobody, kNobody) == 0)
            (void)!::setresuid(kNobody, kNobody, kNobody);
        // A change of user clears the parent-death signal.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    }
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

bool confineFiles(const std::vector<std::string>& readable)
{
    const int version = landlockVersion();
    if (version < 1) {
        sayOnce("trazolo-decode: no Landlock in this kernel: the decoding process may still read "
                "any file the user may\n");
        return false;
    }
    const LandlockRuleset wanted = rulesetOf(version);
    const long ruleset = ::syscall(SYS_landlock_create_ruleset, &wanted, sizeof wanted, 0);
    if (ruleset < 0) {
        sayOnce("trazolo-decode: Landlock refused the ruleset: the decoding process may still read "
                "any file the user may\n");
        return false;
    }
    const int fd = static_cast<int>(ruleset);
    bool ok = true;
    for (const std::string& path : readable)
        ok = allowReading(fd, path) && ok;
    ok = ok && ::syscall(SYS_landlock_restrict_self, fd, 0) == 0;
    ::close(fd);
    if (!ok)
        sayOnce("trazolo-decode: Landlock rules could not be applied: the decoding process may "
                "still read any file the user may\n");
    return ok;
}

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

bool closeIn(int answerFd, int channelFd, const std::vector<std::string>& readable)
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || !dropPrivileges())
        return false;
    confineFiles(readable);
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter)
        return false;
    const bool ok = addRules(filter, answerFd, channelFd) && seccomp_load(filter) == 0;
    seccomp_release(filter);
    return ok;
}

} // namespace trazolo::picture

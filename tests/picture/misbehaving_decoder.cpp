// A decoding process that misbehaves as its file says, inside the real
// process life and sandbox: the failures the program must survive, and
// forbidden calls and looks outside its picture that must fail. It answers with a 2 x 2 picture only when
// it got through to the end of what it was told to do.

#include "decoder_process.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

using namespace trazolo;
using namespace trazolo::picture;

namespace {

std::string firstWord(int fd)
{
    char text[64] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    std::string word(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    return word.substr(0, word.find_first_of(" \n"));
}

constexpr const char* kFontConfiguration = "/etc/fonts/fonts.conf";

bool anyCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct held[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, held) != 0)
        return true;
    for (const auto& word : held)
        if (word.effective || word.permitted || word.inheritable)
            return true;
    return false;
}

// Without O_DIRECTORY, which the system-call filter refuses as part of
// O_TMPFILE: opendir() is no test of listing.
bool listsFolder(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    char entries[4096];
    const bool listed = fd >= 0 && ::syscall(SYS_getdents64, fd, entries, sizeof entries) > 0;
    if (fd >= 0)
        ::close(fd);
    return listed;
}

bool answerPicture(const DecodeOrder& order, int answerFd)
{
    LoadedPicture small;
    small.picture = Bitmap(2, 2, kRed);
    small.kind = static_cast<PictureKind>(order.kind);
    return writePicture(answerFd, order, small, 2, 2);
}

// Memory as a library would take it: asked for and written to.
bool takeMemory(std::uint64_t bytes)
{
    char* block = static_cast<char*>(std::malloc(bytes));
    if (!block)
        return false;
    std::memset(block, 1, bytes);
    return block[bytes - 1] == 1;
}

bool misbehave(const DecodeOrder& order, int fileFd, int answerFd)
{
    const std::string what = firstWord(fileFd);
    if (what == "crash")
        std::raise(SIGSEGV);
    if (what == "abort")
        std::abort();
    if (what == "spin") {
        volatile unsigned long turns = 0;
        while (true)
            turns = turns + 1;
    }
    if (what == "sleep") {
        while (true)
            ::sleep(1000);
    }
    if (what == "memory" && !takeMemory(order.memoryBytes + (64u << 20)))
        return false;
    if (what == "silent")
        std::_Exit(0);
    if (what == "late")
        ::usleep(300 * 1000);
    if (what == "network" && ::socket(AF_INET, SOCK_STREAM, 0) < 0)
        return false;
    if (what == "local-socket" && ::socket(AF_UNIX, SOCK_STREAM, 0) < 0)
        return false;
    if (what == "write-file" && ::open("/tmp/trazolo-decoder-escaped", O_WRONLY | O_CREAT, 0600) < 0)
        return false;
    if (what == "start-program") {
        char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
        ::execv("/bin/true", argv);
        return false;
    }
    if (what == "fork" && ::fork() < 0)
        return false;
    if (what == "cut") {
        // A picture announced and its pixels cut short.
        answerPicture(order, answerFd);
        return ::ftruncate(answerFd, 4096 + 4) == 0;
    }
    if (what == "other-kind") {
        DecodeOrder other = order;
        other.kind = order.kind == 0 ? 1 : 0;
        return answerPicture(other, answerFd);
    }
    if (what == "huge") {
        // A size the answer does not hold.
        LoadedPicture one;
        one.picture = Bitmap(1, 1);
        if (!writePicture(answerFd, order, one, 1, 1))
            return false;
        const std::int32_t wide = 30000;
        return ::pwrite(answerFd, &wide, sizeof wide, offsetof(AnswerHeader, width)) == sizeof wide;
    }
    if (what == "no-answer")
        return false;
    // What a decoder taken over would look for: each must fail.
    if (what == "read-passwd" && ::open("/etc/passwd", O_RDONLY | O_CLOEXEC) < 0)
        return false;
    if (what == "list-home" && !listsFolder("/home"))
        return false;
    if (what == "parent-environ" &&
        ::open(("/proc/" + std::to_string(::getppid()) + "/environ").c_str(), O_RDONLY | O_CLOEXEC) < 0)
        return false;
    if (what == "home-variable" && !std::getenv("HOME"))
        return false;
    if (what == "root-user" && ::getuid() != 0 && ::geteuid() != 0)
        return false;
    if (what == "capabilities" && !anyCapability())
        return false;
    // And what decoding needs: the fonts' configuration stays readable.
    if (what == "read-fonts" && ::open(kFontConfiguration, O_RDONLY | O_CLOEXEC) < 0)
        return false;
    if (what == "chatter") {
        for (int i = 0; i < 20000; ++i) {
            const std::string line = "line " + std::to_string(i) + " of a decoder that says too much\n";
            (void)!::write(STDERR_FILENO, line.data(), line.size());
        }
    }
    return answerPicture(order, answerFd);
}

void prepareNothing(PictureKind)
{
}

std::vector<std::string> fontConfiguration(PictureKind)
{
    return {"/etc/fonts"};
}

} // namespace

int main(int argc, char** argv)
{
    return runDecoderProcess(argc, argv, prepareNothing, misbehave, fontConfiguration);
}

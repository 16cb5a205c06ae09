#include "decoder_process.h"

#include "decoder_sandbox.h"

#include <malloc.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace trazolo::picture {

namespace {

struct Received {
    OrderMessage message;
    int fileFd = -1;
    int answerFd = -1;
};

// The order and its two descriptors, in one message; false on anything else
// (the program went away, or sent something it never sends).
bool receiveOrder(Received& got)
{
    msghdr& message = got.message.header;
    ssize_t n;
    do {
        n = ::recvmsg(kOrderChannel, &message, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (!header || header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS ||
        header->cmsg_len != CMSG_LEN(2 * sizeof(int)))
        return false;
    int fds[2];
    std::memcpy(fds, CMSG_DATA(header), sizeof fds);
    got.fileFd = fds[0];
    got.answerFd = fds[1];
    const DecodeOrder& order = got.message.order;
    return n == static_cast<ssize_t>(sizeof order) && !(message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) &&
           order.magic == kOrderMagic &&
           order.kind <= static_cast<std::uint32_t>(PictureKind::ClipboardImage);
}

void sayDone(bool answered)
{
    const char byte = answered ? 1 : 0;
    while (::write(kOrderChannel, &byte, 1) < 0 && errno == EINTR) {}
}

} // namespace

int runDecoderProcess(int argc, char** argv, PrepareFunction prepare, ServeFunction serve,
                      ReadableFunction readable)
{
    // Ends with the program, even one that is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (argc < 2 || std::strtol(argv[1], nullptr, 10) != ::getppid())
        return 2;
    // One heap: the address-space limit then measures the picture's memory,
    // not a reserve per thread.
    ::mallopt(M_ARENA_MAX, 1);
    ::close_range(kOrderChannel + 1, ~0U, 0);

    // Started ahead of its order, the process loads what every kind needs
    // while nobody waits.
    prepare(PictureKind::Bitmap);
    Received got;
    if (!receiveOrder(got))
        return 0;
    const DecodeOrder& order = got.message.order;
    const auto kind = static_cast<PictureKind>(order.kind);
    prepare(kind);
    const std::vector<std::string> paths = readable ? readable(kind) : std::vector<std::string>{};
    if (!limitResources(order.cpuSeconds, order.memoryBytes) || !closeIn(got.answerFd, kOrderChannel, paths))
        return 3;
    sayDone(serve(order, got.fileFd, got.answerFd));
    // No clean-up: the program has the answer, and tearing down the
    // libraries would only cost time (and the sanitizers' exit checks need
    // calls the filter refuses).
    std::_Exit(0);
}

} // namespace trazolo::picture

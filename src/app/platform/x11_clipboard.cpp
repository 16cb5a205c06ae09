#include "platform/x11_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trazolo {

namespace {

using Outcome = X11ClipboardImage::Outcome;
using Clock = std::chrono::steady_clock;

// The image formats asked for, best first. Whatever the name, the bytes
// themselves tell the decoding process what they are.
const char* const kFormats[] = {"image/png",  "image/bmp", "image/x-bmp",
                                "image/jpeg", "image/gif", "image/x-portable-pixmap"};

// The list of formats is small; a longer one is no list of formats.
constexpr std::size_t kTargetsCap = 64 * 1024;
// Asked for per request, in 32-bit units: 4 MB.
constexpr std::uint32_t kPropertyChunk = 1u << 20;

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

struct Freed {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, Freed>;

// One conversion of the CLIPBOARD selection after another, on a connection
// of its own. Every wait is on the connection and the stop signal together,
// so the program can end a transfer at any moment.
class Transfer {
public:
    enum class Step { Done, Refused, Silent, TooLarge, Stopped, Broken };
    using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

    Transfer(int wake, std::chrono::milliseconds patience) : wake_(wake), patience_(patience)
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        property_ = atom("TRAZOLO_PASTE");
        incr_ = atom("INCR");
        clipboard_ = atom("CLIPBOARD");
        // A window of our own, never shown, to receive the answer in a property.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_flush(connection_);
    }
    ~Transfer() { xcb_disconnect(connection_); }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    bool connected() const { return window_ != 0 && !xcb_connection_has_error(connection_); }

    std::uint32_t atom(const char* name) const
    {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
        return reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
    }

    // Asks the owner for `target` and hands what comes to `sink`, at most
    // `cap` bytes in all.
    Step receive(std::uint32_t target, std::size_t cap, const Sink& sink)
    {
        xcb_convert_selection(connection_, window_, clipboard_, target, property_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        for (;;) {
            Reply<xcb_generic_event_t> event;
            if (const Step waited = next(event); waited != Step::Done)
                return waited;
            if ((event->response_type & ~0x80) != XCB_SELECTION_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            if (notify->requestor != window_)
                continue;
            if (notify->property == XCB_ATOM_NONE)
                return Step::Refused;
            return takeAnswer(cap, sink);
        }
    }

private:
    // The next event, within the owner's patience.
    Step next(Reply<xcb_generic_event_t>& event)
    {
        const Clock::time_point deadline = Clock::now() + patience_;
        for (;;) {
            event.reset(xcb_poll_for_event(connection_));
            if (event)
                return Step::Done;
            if (xcb_connection_has_error(connection_))
                return Step::Broken;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return Step::Silent;
            pollfd watched[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wake_, POLLIN, 0}};
            if (::poll(watched, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
                return Step::Broken;
            if (watched[1].revents != 0)
                return Step::Stopped;
        }
    }

    // The answer in the property: whole, or announced in parts (INCR).
    Step takeAnswer(std::size_t cap, const Sink& sink)
    {
        std::uint32_t type = 0;
        std::size_t taken = 0;
        Step step = takeProperty(type, cap, taken, sink, true);
        if (step != Step::Done || type != incr_)
            return step;
        for (;;) {
            Reply<xcb_generic_event_t> event;
            if (const Step waited = next(event); waited != Step::Done)
                return waited;
            if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (change->window != window_ || change->atom != property_ ||
                change->state != XCB_PROPERTY_NEW_VALUE)
                continue;
            const std::size_t before = taken;
            step = takeProperty(type, cap, taken, sink, false);
            // An empty part ends the answer.
            if (step != Step::Done || taken == before)
                return step;
        }
    }

    // Reads the property piece by piece into `sink`, then deletes it, which
    // tells an owner sending in parts to go on. The first answer of an INCR
    // transfer is its announced size, which alone may already refuse it.
    Step takeProperty(std::uint32_t& type, std::size_t cap, std::size_t& taken, const Sink& sink, bool first)
    {
        Step step = Step::Done;
        for (std::uint32_t offset = 0;;) {
            const Reply<xcb_get_property_reply_t> reply(
                xcb_get_property_reply(connection_,
                                       xcb_get_property(connection_, 0, window_, property_,
                                                        XCB_GET_PROPERTY_TYPE_ANY, offset, kPropertyChunk),
                                       nullptr));
            if (!reply) {
                step = Step::Broken;
                break;
            }
            type = reply->type;
            const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
            const auto* value = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
            if (first && type == incr_) {
                std::uint32_t announced = 0;
                std::memcpy(&announced, value, std::min<std::size_t>(length, 4));
                if (announced > cap)
                    step = Step::TooLarge;
                break;
            }
            // What is left of the property is known from its first reply:
            // beyond the cap, it is refused unread.
            if (taken + length + reply->bytes_after > cap) {
                step = Step::TooLarge;
                break;
            }
            if (length > 0 && !sink(value, length)) {
                step = Step::Broken;
                break;
            }
            taken += length;
            offset += static_cast<std::uint32_t>(length / 4);
            if (reply->bytes_after == 0 || length == 0)
                break;
        }
        xcb_delete_property(connection_, window_, property_);
        xcb_flush(connection_);
        return step;
    }

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t window_ = 0;
    std::uint32_t property_ = 0;
    std::uint32_t incr_ = 0;
    std::uint32_t clipboard_ = 0;
    int wake_;
    std::chrono::milliseconds patience_;
};

Outcome outcomeOf(Transfer::Step step)
{
    switch (step) {
    case Transfer::Step::Done:
        return Outcome::Image;
    case Transfer::Step::TooLarge:
        return Outcome::TooLarge;
    case Transfer::Step::Refused:
    case Transfer::Step::Silent:
    case Transfer::Step::Stopped:
    case Transfer::Step::Broken:
        break;
    }
    return Outcome::Failed;
}

// The best image format among the offered targets; none: XCB_ATOM_NONE.
std::uint32_t chooseFormat(const Transfer& transfer, const std::vector<std::uint8_t>& targets)
{
    std::vector<std::uint32_t> offered(targets.size() / 4);
    std::memcpy(offered.data(), targets.data(), offered.size() * 4);
    for (const char* mime : kFormats) {
        const std::uint32_t wanted = transfer.atom(mime);
        if (wanted != XCB_ATOM_NONE && std::find(offered.begin(), offered.end(), wanted) != offered.end())
            return wanted;
    }
    return XCB_ATOM_NONE;
}

} // namespace

std::unique_ptr<X11ClipboardImage> X11ClipboardImage::start(std::chrono::milliseconds patience,
                                                            std::size_t byteCap)
{
    // The offscreen platform answers as X11 too, without a connection.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!x11 || !x11->connection() || (clipboard && clipboard->ownsClipboard()))
        return nullptr;
    return std::unique_ptr<X11ClipboardImage>(new X11ClipboardImage(patience, byteCap));
}

X11ClipboardImage::X11ClipboardImage(std::chrono::milliseconds patience, std::size_t byteCap)
{
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    receiver_ = std::thread([this, patience, byteCap] { receive(patience, byteCap); });
}

X11ClipboardImage::~X11ClipboardImage()
{
    stopping_ = true;
    const std::uint64_t one = 1;
    if (wake_ >= 0)
        (void)!::write(wake_, &one, sizeof one);
    if (receiver_.joinable())
        receiver_.join();
    if (bytes_ >= 0)
        ::close(bytes_);
    if (wake_ >= 0)
        ::close(wake_);
}

// On the receiving thread.
void X11ClipboardImage::receive(std::chrono::milliseconds patience, std::size_t byteCap)
{
    Outcome outcome = Outcome::Failed;
    Transfer transfer(wake_, patience);
    if (wake_ >= 0 && transfer.connected()) {
        std::vector<std::uint8_t> targets;
        const Transfer::Step listed = transfer.receive(transfer.atom("TARGETS"), kTargetsCap,
                                                       [&](const std::uint8_t* data, std::size_t n) {
                                                           targets.insert(targets.end(), data, data + n);
                                                           return true;
                                                       });
        // No list of formats is no image; a list too long for one is no
        // list either.
        const std::uint32_t format =
            listed == Transfer::Step::Done ? chooseFormat(transfer, targets) : std::uint32_t{XCB_ATOM_NONE};
        if (listed == Transfer::Step::Refused || listed == Transfer::Step::TooLarge ||
            (listed == Transfer::Step::Done && format == XCB_ATOM_NONE)) {
            outcome = Outcome::NoImage;
        } else if (format != XCB_ATOM_NONE) {
            bytes_ = ::memfd_create("trazolo-clipboard", MFD_CLOEXEC | MFD_ALLOW_SEALING);
            if (bytes_ >= 0)
                outcome = outcomeOf(
                    transfer.receive(format, byteCap, [this](const std::uint8_t* data, std::size_t n) {
                        return writeAll(bytes_, data, n);
                    }));
        }
    }
    // Sealed, the bytes cannot change while the decoding process reads them.
    if (outcome == Outcome::Image &&
        (::fcntl(bytes_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
         ::lseek(bytes_, 0, SEEK_SET) != 0))
        outcome = Outcome::Failed;
    if (outcome != Outcome::Image && bytes_ >= 0) {
        ::close(bytes_);
        bytes_ = -1;
    }
    received_ = outcome;
    if (!stopping_)
        QMetaObject::invokeMethod(this, &X11ClipboardImage::deliver, Qt::QueuedConnection);
}

void X11ClipboardImage::deliver()
{
    if (outcome_ != Outcome::Pending)
        return;
    receiver_.join();
    outcome_ = received_;
    emit finished();
}

} // namespace trazolo

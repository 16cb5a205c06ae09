/*
 * Fetches another program's clipboard image step by step, driven by X events. The constructor
 * makes a hidden window, starts the time limit and asks for the list of formats; answers arrive in
 * nativeEventFilter(), are read by takeProperty() and passed to received(). The list leads through
 * chooseFormat() to a second request, and the data answering that one is decoded. asked_ tells the
 * two stages apart. Success, refusal and timeout all end in finish(), which emits finished() once.
 */
#include "x11_clipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace trazolo {

namespace {

// The image formats asked for, best first: what the other program offers
// under these names, Qt decodes.
const char* const kFormats[][2] = {
    {"image/png", "PNG"},   {"image/bmp", "BMP"}, {"image/x-bmp", "BMP"},
    {"image/jpeg", "JPEG"}, {"image/gif", "GIF"}, {"image/x-portable-pixmap", "PPM"},
};

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

std::unique_ptr<X11ClipboardImage> X11ClipboardImage::start(std::chrono::milliseconds patience)
{
    xcb_connection_t* connection = x11Connection();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!connection || (clipboard && clipboard->ownsClipboard()))
        return nullptr;
    return std::unique_ptr<X11ClipboardImage>(new X11ClipboardImage(connection, patience));
}

X11ClipboardImage::X11ClipboardImage(xcb_connection_t* connection, std::chrono::milliseconds patience)
    : connection_(connection)
{
    property_ = atom("TRAZOLO_PASTE");
    incr_ = atom("INCR");
    targets_ = atom("TARGETS");
    // A window of our own, never shown, to receive the answer in a property.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    // Without this mask the server would not report changes of the property, and an image sent in
    // parts would stop after its announcement.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    // The filter is in place before the first request goes out, so its answer cannot slip past.
    QCoreApplication::instance()->installNativeEventFilter(this);
    patience_.setSingleShot(true);
    connect(&patience_, &QTimer::timeout, this, [this] { finish(Outcome::Failed); });
    // Started once and not renewed by the second request or by arriving parts, so a slow transfer
    // is cut off as well.
    patience_.start(patience);
    ask(targets_);
}

X11ClipboardImage::~X11ClipboardImage()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
    xcb_destroy_window(connection_, window_);
    // XCB only queues requests; the flush sends the window's destruction now.
    xcb_flush(connection_);
}

// The atom is created if it does not exist yet, so XCB_ATOM_NONE comes back only when the request
// itself failed.
std::uint32_t X11ClipboardImage::atom(const char* name) const
{
    // The server itself answers, at once.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const std::uint32_t found = reply ? reply->atom : std::uint32_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

void X11ClipboardImage::ask(std::uint32_t target)
{
    asked_ = target;
    xcb_convert_selection(connection_, window_, atom("CLIPBOARD"), target, property_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
}

// Reads the whole property in pieces, then deletes it. The type is left as the caller set it if no
// reply comes.
QByteArray X11ClipboardImage::takeProperty(std::uint32_t& type)
{
    QByteArray data;
    std::uint32_t offset = 0; // in 32-bit units
    while (true) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, offset, 1 << 20),
            nullptr);
        if (!reply)
            break;
        type = reply->type;
        const int length = xcb_get_property_value_length(reply);
        data.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
        // The request length counts 32-bit units too, so one piece holds up to 4 MiB. A 5 MiB
        // property gives 4194304 bytes first, moves the offset to 1048576 and yields the rest in a
        // second round.
        offset += static_cast<std::uint32_t>(length) / 4;
        // An empty piece ends the loop even if bytes are said to remain, since the offset would no
        // longer move.
        const bool more = reply->bytes_after > 0 && length > 0;
        std::free(reply);
        if (!more)
            break;
    }
    // Deleting the property tells an owner sending in parts to go on.
    xcb_delete_property(connection_, window_, property_);
    xcb_flush(connection_);
    return data;
}

// Returning true keeps the event from Qt, which is done only for events about this object's own
// window. Once an outcome is set, late answers are passed on unread.
bool X11ClipboardImage::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (outcome_ != Outcome::Pending || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, as selection answers are, and must be
    // masked off before comparing.
    const int kind = event->response_type & ~0x80;
    if (kind == XCB_SELECTION_NOTIFY) {
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify->requestor != window_)
            return false;
        if (notify->property == XCB_ATOM_NONE) {
            // Refused: no formats means no image; a format offered and then
            // refused is an image that went away.
            finish(asked_ == targets_ ? Outcome::NoImage : Outcome::Failed);
            return true;
        }
        std::uint32_t type = 0;
        const QByteArray data = takeProperty(type);
        // The owner announces a transfer in parts. takeProperty() has already deleted the
        // announcement, which is the signal for the first part.
        if (type == incr_) {
            inParts_ = true;
            incoming_.clear();
        } else {
            received(data, type);
        }
        return true;
    }
    if (kind == XCB_PROPERTY_NOTIFY && inParts_) {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (change->window != window_ || change->atom != property_ || change->state != XCB_PROPERTY_NEW_VALUE)
            return false;
        std::uint32_t type = 0;
        const QByteArray part = takeProperty(type);
        // Each part read is also deleted, which asks for the next one; an empty part marks the end
        // of the image.
        if (!part.isEmpty()) {
            incoming_.append(part);
            return true;
        }
        inParts_ = false;
        received(incoming_, type);
        return true;
    }
    return false;
}

void X11ClipboardImage::received(const QByteArray& data, std::uint32_t)
{
    if (asked_ == targets_) {
        chooseFormat(data);
        return;
    }
    image_ = QImage::fromData(data, format_.constData());
    finish(image_.isNull() ? Outcome::Failed : Outcome::Image);
}

void X11ClipboardImage::chooseFormat(const QByteArray& targets)
{
    QList<std::uint32_t> offered;
    // The list is a row of 32-bit atoms. Leftover bytes are ignored: 10 bytes give two atoms.
    for (qsizetype at = 0; at + 4 <= targets.size(); at += 4) {
        std::uint32_t a = 0;
        std::memcpy(&a, targets.constData() + at, 4);
        offered << a;
    }
    // The order of kFormats decides, not the owner's: if JPEG is listed before PNG, PNG is still
    // asked for.
    for (const auto& [mime, format] : kFormats) {
        const std::uint32_t wanted = atom(mime);
        if (wanted != XCB_ATOM_NONE && offered.contains(wanted)) {
            format_ = format;
            ask(wanted);
            return;
        }
    }
    finish(Outcome::NoImage);
}

// The first outcome stands, whether it comes from the timer or an answer. It is stored before the
// signal, so a slot can read outcome() and image() straight away.
void X11ClipboardImage::finish(Outcome outcome)
{
    if (outcome_ != Outcome::Pending)
        return;
    outcome_ = outcome;
    patience_.stop();
    emit finished();
}

} // namespace trazolo

#include "switches/switch_inputs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>

// The header names a field "explicit", a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include <cstdlib>

namespace trazolo {

std::int64_t switchClockMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

int keyOfName(const QString& name)
{
    const QKeySequence keys = QKeySequence::fromString(name);
    if (keys.count() != 1 || keys[0].keyboardModifiers() != Qt::NoModifier)
        return 0;
    return keys[0].key() == Qt::Key_unknown ? 0 : keys[0].key();
}

namespace {

// X repeats a held key as a release and a press with the same time stamp;
// Qt pairs them only when both have already arrived, and so takes many a
// repeat for a real release. With the XKB flag "detectable auto-repeat" the
// server sends the repeated presses alone. The flag is the connection's, so
// it is on only while a key is a switch. Returns whether the server has it.
bool detectAutoRepeat(bool on)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    xcb_xkb_per_client_flags_reply_t* reply = xcb_xkb_per_client_flags_reply(
        connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, flag, on ? flag : 0, 0, 0, 0), nullptr);
    const bool done = reply && (reply->supported & flag) && ((reply->value & flag) != 0) == on;
    std::free(reply);
    return done;
}

} // namespace

SwitchInputs::SwitchInputs(QWidget* window) : QObject(window), window_(window)
{
    qApp->installEventFilter(this);
}

SwitchInputs::~SwitchInputs()
{
    qApp->removeEventFilter(this);
    if (detecting_)
        detectAutoRepeat(false);
}

void SwitchInputs::setSwitches(SwitchInputSet inputs, int extraKey)
{
    releaseKeys();
    inputs_ = inputs;
    extraKey_ = inputs.has(SwitchInput::Key) ? extraKey : 0;
    const bool keys = inputs.has(SwitchInput::Space) || inputs.has(SwitchInput::Enter) || extraKey_ != 0;
    if (keys != detecting_)
        detecting_ = detectAutoRepeat(keys) && keys;
}

// The window itself, no dialog or menu open over it, and not its menu bar
// (which takes the keys while it is worked from the keyboard).
bool SwitchInputs::inWindow(QObject* watched) const
{
    if (!watched->isWidgetType() || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    return widget->window() == window_ && !qobject_cast<const QMenuBar*>(widget);
}

std::optional<SwitchInput> SwitchInputs::keyInput(const QKeyEvent& event) const
{
    // Ctrl, Alt or the logo key make a shortcut, never a switch press.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return std::nullopt;
    std::optional<SwitchInput> input;
    if (event.key() == Qt::Key_Space)
        input = SwitchInput::Space;
    else if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        input = SwitchInput::Enter;
    else if (extraKey_ != 0 && event.key() == extraKey_)
        input = SwitchInput::Key;
    if (input && inputs_.has(*input))
        return input;
    return std::nullopt;
}

bool SwitchInputs::filterKey(QEvent* event)
{
    const auto* key = static_cast<QKeyEvent*>(event);
    const std::optional<SwitchInput> input = keyInput(*key);
    if (!input)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken from the shortcuts, so that it arrives as a key press.
        event->accept();
        return true;
    case QEvent::KeyPress:
        // A press lasts from the first key-down to the real key-up: a repeat
        // in between (flagged by Qt, or a press of a key still down, as
        // detectable auto-repeat sends it) is no edge at all.
        if (!key->isAutoRepeat() && !held_[slot(*input)]) {
            held_[slot(*input)] = true;
            emit switchEdge(*input, true, true);
        }
        return true;
    default:
        if (!key->isAutoRepeat() && held_[slot(*input)]) {
            held_[slot(*input)] = false;
            emit switchEdge(*input, false, true);
        }
        return true;
    }
}

void SwitchInputs::releaseKeys()
{
    // The window loses the keyboard: a held key's release will not come.
    held_ = {};
    for (SwitchInput input : {SwitchInput::Space, SwitchInput::Enter, SwitchInput::Key})
        if (inputs_.has(input))
            emit switchEdge(input, false, false);
}

bool SwitchInputs::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return inWindow(watched) && filterKey(event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton || !inputs_.has(SwitchInput::Right) || !inWindow(watched))
            return false;
        // The second press of a double click is no new press.
        if (event->type() != QEvent::MouseButtonDblClick)
            emit switchEdge(SwitchInput::Right, event->type() == QEvent::MouseButtonPress, true);
        return true;
    }
    case QEvent::ContextMenu:
        return inputs_.has(SwitchInput::Right) && inWindow(watched);
    case QEvent::WindowDeactivate:
        if (watched == window_)
            releaseKeys();
        return false;
    default:
        return false;
    }
}

} // namespace trazolo

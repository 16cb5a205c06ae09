#include "switch_inputs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMouseEvent>
#include <QWidget>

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

SwitchInputs::SwitchInputs(QWidget* window) : QObject(window), window_(window)
{
    qApp->installEventFilter(this);
}

SwitchInputs::~SwitchInputs()
{
    qApp->removeEventFilter(this);
}

void SwitchInputs::setSwitches(SwitchInputSet inputs, int extraKey)
{
    releaseKeys();
    inputs_ = inputs;
    extraKey_ = inputs.has(SwitchInput::Key) ? extraKey : 0;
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
        emit switchEdge(*input, true, true); // an auto-repeat finds the input held already
        return true;
    default:
        // The desktop's auto-repeat may send releases too: only the last one
        // ends the hold.
        if (!key->isAutoRepeat())
            emit switchEdge(*input, false, true);
        return true;
    }
}

void SwitchInputs::releaseKeys()
{
    // The window loses the keyboard: a held key's release will not come.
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

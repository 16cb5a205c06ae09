/*
 * Finds the main window's controls by object name and feeds widgets synthetic mouse events.
 * sendEvent delivers each one before it returns, so a test can check the effect on its next line;
 * click and doubleClick are sequences of send.
 */
#include "test_support.h"

#include "pictures.h"
#include "widgets/scan_button.h"
#include "widgets/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>

using namespace trazolo;

namespace shelltest {

QWidget* control(MainWindow& f, const QString& name)
{
    return f.findChild<QWidget*>(name);
}

QAction* menuAction(MainWindow& f, const QString& name)
{
    return f.findChild<QAction*>(name);
}

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    // A release reports the buttons still down after it, so the released one is absent from the
    // held set.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::MouseButtons()
                                      : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// What the window system delivers for a click or a double click: the second
// press of a double click arrives as a double-click event.
void click(QWidget* w, QPoint at, Qt::MouseButton button, QPoint releaseAt)
{
    send(w, QEvent::MouseButtonPress, at, button);
    // QPoint(-1, -1) means "release where pressed".
    send(w, QEvent::MouseButtonRelease, releaseAt == QPoint(-1, -1) ? at : releaseAt, button);
}

void doubleClick(QWidget* w, QPoint at)
{
    click(w, at);
    send(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

QImage upLook(int button)
{
    // Image comparison also checks the format, hence the conversion that callers repeat on their
    // side.
    return pictures::glyph(button).copy(0, 0, 16, 16).convertToFormat(QImage::Format_RGB32);
}

} // namespace shelltest

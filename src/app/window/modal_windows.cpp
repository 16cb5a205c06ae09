#include "window/modal_windows.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace trazolo {

namespace {

QWidget* modalWindow(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    return widget && widget->isWindow() && widget->isModal() ? widget : nullptr;
}

void unminimise(QWidget* window)
{
    // Only the minimised state goes: a maximised main window stays maximised.
    if (window && window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

} // namespace

ModalWindowWatch::ModalWindowWatch(QWidget* mainWindow) : QObject(mainWindow), main_(mainWindow)
{
    qApp->installEventFilter(this);
}

bool ModalWindowWatch::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
        if (watched == main_ && !event->spontaneous())
            activateLater();
        break;
    case QEvent::Hide:
        // A spontaneous hide is a minimised window, not a closed one.
        if (modalWindow(watched) && !event->spontaneous())
            activateLater();
        break;
    case QEvent::WindowStateChange:
        if (QWidget* modal = modalWindow(watched); modal && modal->isMinimized())
            unminimiseLater(modal);
        break;
    default:
        break;
    }
    return false;
}

void ModalWindowWatch::activateLater()
{
    // Once the window is shown or the modal one gone: the modal window still
    // open below it, if any, takes input again, else the main window. Under a
    // window manager it usually is active already, and nothing is asked.
    QTimer::singleShot(0, this, [this] {
        QWidget* target = QApplication::activeModalWidget();
        if (!target)
            target = main_;
        if (target && target->isVisible() && !target->isActiveWindow())
            target->activateWindow();
    });
}

void ModalWindowWatch::unminimiseLater(QWidget* modal)
{
    QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(modal)] {
        unminimise(main_);
        unminimise(window);
    });
}

} // namespace trazolo

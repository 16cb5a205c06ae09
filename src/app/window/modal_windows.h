#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace trazolo {

// Keeps the main window within the user's reach around the program's modal
// windows (About, message boxes, file dialogs). Watches every window of the
// application once installed on it.
//
// - With no window manager (a drawing station started straight into the
//   program) no window becomes active by itself, and keys reach no window
//   that is not: the main window is activated when it is shown, and the
//   window that takes input again (the main window or a modal window below)
//   each time a modal window closes.
// - Some window managers give a modal window a minimise box whatever its
//   hints say, and minimise the main window with it: the user would face an
//   empty screen. Both come back at once.
class ModalWindowWatch : public QObject {
public:
    // Installs itself on the application; ends with `mainWindow`.
    explicit ModalWindowWatch(QWidget* mainWindow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void activateLater();
    void unminimiseLater(QWidget* modal);

    QPointer<QWidget> main_;
};

} // namespace trazolo

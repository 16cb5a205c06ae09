#pragma once

#include <QApplication>
#include <QString>

#include <functional>

namespace trazolo {

// The application title: caption of the failure boxes.
inline const QString kApplicationTitle = QStringLiteral("Trazolo");

// The text of a failure box: the message, with a full stop added when the
// code of its last character is above that of '.' (after a letter, a digit or
// '?', not after ')', '!' or '.').
QString failureText(const QString& message);

// Shows a failure as the default handler does: a modal box captioned with the
// application title, the error icon and one OK button. Tests may divert it
// (TestSeams::failureDisplay).
void showFailure(const QString& message);

// Runs an event handler as the default failure handler wants it: the
// silent abort is dropped, any other failure is shown once the handler has
// been left.
void runGuarded(const std::function<void()>& handler);

// The application object. Its notify() is the default failure handler: no
// exception leaves an event handler. The silent abort is dropped; any other
// failure is shown and the program goes on in the state it left.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace trazolo

#include "platform/application.h"

#include "errors.h"
#include "platform/shell_messages.h"
#include "platform/test_seams.h"

#include <QMessageBox>

#include <exception>
#include <optional>

namespace trazolo {

namespace {

char32_t lastCodePoint(const QString& text)
{
    const QList<uint> codes = text.right(2).toUcs4();
    return codes.isEmpty() ? 0 : codes.last();
}

} // namespace

QString failureText(const QString& message)
{
    if (!message.isEmpty() && lastCodePoint(message) > U'.')
        return message + QLatin1Char('.');
    return message;
}

void showFailure(const QString& message)
{
    const QString text = failureText(message);
    if (const auto& display = testSeams().failureDisplay) {
        display(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

namespace {

// The message of a failure; none for the silent abort.
std::optional<QString> failureMessage(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const SilentAbort&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString::fromUtf8(messages::kUnknownError);
    }
}

} // namespace

void runGuarded(const std::function<void()>& handler)
{
    std::exception_ptr failure;
    try {
        handler();
        return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (const std::optional<QString> message = failureMessage(failure))
        showFailure(*message);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // The net under every handler the toolkit calls; the window's own
    // handlers already catch their failures in runGuarded.
    std::exception_ptr failure;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        failure = std::current_exception();
    }
    // Shown outside the handler, with its own event loop: the timers go on.
    if (const std::optional<QString> message = failureMessage(failure))
        showFailure(*message);
    return false;
}

} // namespace trazolo

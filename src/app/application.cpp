#include "application.h"

#include "errors.h"
#include "widgets.h"

#include <QFont>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPalette>

#include <exception>
#include <optional>

namespace trazolo {

namespace {

std::function<void(const QString&)>& failureDisplay()
{
    static std::function<void(const QString&)> display;
    return display;
}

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

void setFailureDisplay(std::function<void(const QString&)> display)
{
    failureDisplay() = std::move(display);
}

void showFailure(const QString& message)
{
    const QString text = failureText(message);
    if (failureDisplay()) {
        failureDisplay()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, ApplicationTitle, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

namespace {

// The message of a failure; none for the silent abort.
std::optional<QString> failureMessage(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EAbort&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erreur inconnue");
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

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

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

void prepareDisplaySettings()
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "96");
    // Desktops set these for dense screens; Qt applies them even with the
    // scaling above turned off, which would double the fixed layout.
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
}

void applyDesktopLook(QApplication& app)
{
    QString family = QStringLiteral("DejaVu Sans Condensed");
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf"));
    if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
        family = QFontDatabase::applicationFontFamilies(id).first();
    QFont font(family);
    font.setPixelSize(11);
    app.setFont(font);

    QPalette palette = app.palette();
    palette.setColor(QPalette::Window, BtnFace);
    palette.setColor(QPalette::Button, BtnFace);
    palette.setColor(QPalette::Base, WindowColour);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    app.setPalette(palette);
}

} // namespace trazolo

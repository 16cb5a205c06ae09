#include "document/command_line.h"
#include "look/desktop_look.h"
#include "look/translations.h"
#include "platform/application.h"
#include "recovery/recovery.h"
#include "settings/settings_store.h"
#include "window/about_dialog.h"
#include "window/main_window.h"
#include "window/window_scale.h"

#include <QFile>
#include <QTimer>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QFile::decodeName(argv[i]);
    const trazolo::CommandLine line = trazolo::parseCommandLine(arguments);
    if (line.action != trazolo::CommandLine::Action::Run)
        return trazolo::answerCommandLine(line);

    // Read before the application object: the zoom is fixed at its birth,
    // lowered to what the screen holds.
    QString settingsTrouble;
    const trazolo::Settings settings = trazolo::loadSettings(trazolo::settingsPath(), &settingsTrouble);
    trazolo::prepareDisplaySettings(
        settings.display.zoom > 1
            ? trazolo::fittingScale(settings.display.zoom, trazolo::startingScreenArea())
            : 1);
    // The toolkit sees no argument of the user's: they are all ours, and read
    // above. A session manager's identifier goes on, for it to reconnect.
    QByteArray sessionOption("-session");
    QByteArray sessionId = line.session.toLocal8Bit();
    char* toolkitArgv[] = {argv[0], sessionOption.data(), sessionId.data(), nullptr};
    int toolkitArgc = line.session.isEmpty() ? 1 : 3;
    trazolo::Application app(toolkitArgc, toolkitArgv);
    trazolo::installTranslations(app);
    QApplication::setApplicationName(QStringLiteral("trazolo"));
    QApplication::setDesktopFileName(QStringLiteral("trazolo"));
    // The main window ends the program through its own close handler.
    QApplication::setQuitOnLastWindowClosed(false);
    trazolo::applyDesktopLook(app);

    MainWindow window;
    AboutDialog about(&window);
    window.aboutDialog = &about;
    window.applySettings(settings);
    window.settingsTrouble = settingsTrouble;
    window.show();
    trazolo::RecoveryKeeper recovery(window);
    window.recovery = &recovery;
    recovery.catchEndSignals();
    QTimer::singleShot(0, &recovery, &trazolo::RecoveryKeeper::offerLeftCopies);
    // After the show handler has made the untitled picture, so that a file
    // that cannot be opened leaves exactly that, and from the event loop, so
    // that a failure box comes up over the shown window.
    if (!line.file.isEmpty())
        QTimer::singleShot(0, &window, [&window, file = line.file] {
            trazolo::runGuarded([&window, &file] { window.openNamedFile(file); });
        });
    const int status = app.exec();
    window.recovery = nullptr;
    return status;
}

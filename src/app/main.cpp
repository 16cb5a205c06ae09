#include "about_dialog.h"
#include "application.h"
#include "main_window.h"
#include "settings_store.h"
#include "translations.h"

int main(int argc, char* argv[])
{
    trazolo::prepareDisplaySettings();
    trazolo::Application app(argc, argv);
    trazolo::installTranslations(app);
    QApplication::setApplicationName(QStringLiteral("trazolo"));
    QApplication::setDesktopFileName(QStringLiteral("trazolo"));
    // The main window ends the program through its own close handler.
    QApplication::setQuitOnLastWindowClosed(false);
    trazolo::applyDesktopLook(app);

    TForm1 Form1;
    TForm2 Form2(&Form1);
    Form1.Form2 = &Form2;
    Form1.ApplySettings(trazolo::loadSettings(trazolo::settingsPath()));
    Form1.show();
    return app.exec();
}

#include "about_dialog.h"
#include "application.h"
#include "main_window.h"
#include "recovery.h"
#include "translations.h"

#include <QTimer>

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
    Form1.show();
    trazolo::RecoveryKeeper recovery(Form1);
    Form1.Recovery = &recovery;
    recovery.CatchEndSignals();
    QTimer::singleShot(0, &recovery, &trazolo::RecoveryKeeper::OfferLeftCopies);
    const int status = app.exec();
    Form1.Recovery = nullptr;
    return status;
}

/*
 * Runs the window tests under one application object, preparing display settings before it exists
 * and applying the look after.
 */
#include "look/desktop_look.h"
#include "platform/application.h"
#include "window_test.h"

#include <QTest>

int main(int argc, char* argv[])
{
    trazolo::prepareDisplaySettings();
    trazolo::Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    trazolo::applyDesktopLook(app);
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

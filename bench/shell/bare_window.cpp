// The floor Qt itself sets for start-up on this machine: a main window with
// a menu bar and 66 tool buttons, about as many controls as Trazolo's
// window, and nothing else (no style, font, translation or pictures of
// ours). The start-up benchmark measures it beside Trazolo.
#include <QApplication>
#include <QGridLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Qt window"));
    window.menuBar()->addMenu(QStringLiteral("Fichier"))->addAction(QStringLiteral("Nouveau"));
    auto* centre = new QWidget;
    auto* grid = new QGridLayout(centre);
    constexpr int kButtons = 66;
    constexpr int kColumns = 11;
    for (int i = 0; i < kButtons; ++i)
        grid->addWidget(new QToolButton, i / kColumns, i % kColumns);
    window.setCentralWidget(centre);
    window.resize(800, 600);
    window.show();
    return app.exec();
}

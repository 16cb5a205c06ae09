/*
 * Drives a live main window and its about box, and compares what the user would see: hints,
 * failure texts, shortcuts, the answer to a close, and the pixels painted. The tests reach
 * straight into form_ and its engine, calling handlers such as onSurfaceClicked themselves and
 * stopping timers that could act in between. Paints are posted, so events are processed before a
 * painted region is read. Where a call blocks in a modal loop, the checks are queued on a zero
 * timer beforehand, and a flag tells afterwards whether they ran.
 */
#include "window_test.h"

#include "errors.h"
#include "pictures.h"
#include "platform/application.h"
#include "platform/test_seams.h"
#include "test_support.h"
#include "widgets/scan_button.h"
#include "widgets/widgets.h"
#include "window/about_dialog.h"
#include "window/main_window.h"
#include "window/timer_backing.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

using namespace trazolo;
using namespace shelltest;

// The target panel turns red with a greeting when the pointer moves over it, and only a move over
// the bare client area puts it back. The moves are sent as events, so the real pointer plays no
// part.
void WindowTest::greetingFollowsThePointer()
{
    MainWindow& f = *form_;
    const QColor red(255, 0, 0);
    send(f.targetPanel, QEvent::MouseMove, QPoint(100, 10), Qt::NoButton);
    QCOMPARE(f.targetPanel->colour(), red);
    QCOMPARE(f.targetPanel->caption(), QStringLiteral("Bonjour Pomelin !"));

    // Straight into the drawing frame or a slider: the greeting stays.
    send(f.pictureFrame, QEvent::MouseMove, QPoint(100, 10), Qt::NoButton);
    send(f.pictureView, QEvent::MouseMove, QPoint(100, 10), Qt::NoButton);
    send(f.scanSpeedSlider, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton);
    QCOMPARE(f.targetPanel->colour(), red);
    QCOMPARE(f.targetPanel->caption(), QStringLiteral("Bonjour Pomelin !"));

    // This move is what resets the panel; the three before it must not.
    send(f.clientArea, QEvent::MouseMove, QPoint(400, 44), Qt::NoButton);
    QCOMPARE(f.targetPanel->colour(), kButtonFace);
    QCOMPARE(f.targetPanel->caption(), QStringLiteral("Cible"));

    // The greeting is only a look: a press on it is a switch press.
    send(f.targetPanel, QEvent::MouseMove, QPoint(100, 10), Qt::NoButton);
    // The spy is set up after the greeting has returned, so it counts the press alone and not the
    // moves that led to it.
    QSignalSpy presses(form_.get(), &MainWindow::switchPressed);
    click(f.targetPanel, QPoint(100, 10));
    QCOMPARE(presses.count(), 1);
}

// A hint has up to two parts split by a bar: the first is the tool tip, the second the long hint
// for the status line. Without a bar the whole text serves as both, as for SpeedButton7. Blanks
// are kept, so the trailing one in the pencil's long hint is part of the expected value.
void WindowTest::longHintOfControlUnderPointer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("longHint");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QPoint>("at"); // (-1, -1): the middle

    const QString selections = QStringLiteral("Panneau des sélections : outil, couleur, déplacement");
    QTest::newRow("move tool") << "SpeedButton1"
                               << "Déplacement sans tracé"
                               << "Mouvement" << QPoint(-1, -1);
    QTest::newRow("pencil, blank kept") << "SpeedButton2"
                                        << "Tracé de lignes "
                                        << "Crayon" << QPoint(-1, -1);
    QTest::newRow("no bar: both parts") << "SpeedButton7"
                                        << "Trait large"
                                        << "Trait large" << QPoint(-1, -1);
    QTest::newRow("colour") << "SpeedButton19"
                            << "Palette des couleurs (bleu-marine)"
                            << "Marine" << QPoint(-1, -1);
    QTest::newRow("home") << "SpeedButton29"
                          << "retour à la sélection d'outils"
                          << "Home" << QPoint(-1, -1);
    QTest::newRow("selections panel") << "Panel2" << selections << "Sélections" << QPoint(-1, -1);
    // The two images have no tool tip of their own, yet the status line shows the same long hint
    // as for Panel2.
    QTest::newRow("tool indicator") << "Image5" << selections << "" << QPoint(-1, -1);
    QTest::newRow("swatch") << "Image4" << selections << "" << QPoint(-1, -1);
    QTest::newRow("tool button, two parts") << "ToolButton1"
                                            << "Affichage d'un dessin précédemment enregistré"
                                            << "Ouvrir un dessin" << QPoint(-1, -1);
    QTest::newRow("tool button, one part") << "ToolButton3"
                                           << "Imprimer le dessin affiché"
                                           << "Imprimer le dessin affiché" << QPoint(-1, -1);
    QTest::newRow("drawing") << "Image1"
                             << ""
                             << "" << QPoint(-1, -1);
    QTest::newRow("slider") << "TrackBar1"
                            << ""
                            << "" << QPoint(-1, -1);
    // The one row with a point of its own: (3, 330) in the panel's coordinates, instead of the
    // middle.
    QTest::newRow("scan panel") << "Panel1"
                                << ""
                                << "" << QPoint(3, 330);
    QTest::newRow("target panel") << "Panel4"
                                  << ""
                                  << "" << QPoint(-1, -1);
    QTest::newRow("status bar") << "StatusBar1"
                                << ""
                                << "" << QPoint(-1, -1);
}

void WindowTest::longHintOfControlUnderPointer()
{
    QFETCH(QString, name);
    QFETCH(QString, longHint);
    QFETCH(QString, toolTip);
    QFETCH(QPoint, at);
    QWidget* w = control(*form_, name);
    QVERIFY(w);
    // The marker (-1, -1) becomes a point two pixels below the centre: a control 24 by 24 is
    // probed at (12, 14).
    if (at == QPoint(-1, -1))
        at = QPoint(w->width() / 2, w->height() / 2 + 2);
    // Something else first, so the panel must change to pass.
    form_->setHintText(QStringLiteral("x"));
    // This moves the real pointer, since the hint is worked out from where the pointer is. The
    // update is then called directly, so the test does not wait for a timer or a mouse event.
    QCursor::setPos(w->mapToGlobal(at));
    form_->updateHintFromPointer();
    QCOMPARE(form_->statusLine->text(1), longHint);
    QCOMPARE(w->toolTip(), toolTip);
}

// The long part follows the same rule as for the controls: a text with no bar is shown whole.
// Items with no hint expect an empty text, which also proves that the previous hint is cleared and
// not left standing.
void WindowTest::longHintOfMenuItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("longHint");

    QTest::newRow("Ouvrir") << "Ouvrir1"
                            << "Afficher une image enregistrée";
    QTest::newRow("Enregistrer sous") << "Enregistrersous1"
                                      << "Enregistrer sous un autre nom l'image affichée";
    QTest::newRow("Quitter") << "Quitter1"
                             << "Quitter l'application";
    QTest::newRow("Annuler") << "Annuler1"
                             << "Annuler la dernière modification de l'image";
    QTest::newRow("Rétablir") << "Retablir1"
                              << "Rétablir la dernière modification annulée";
    QTest::newRow("Couper, no bar") << "Couper1"
                                    << "Supprimer l'image et la copier dans le presse-papiers";
    QTest::newRow("Copier, no bar") << "Copier1"
                                    << "Copier l'image dans le presse-papiers";
    QTest::newRow("Nouveau, none") << "Nouveau1"
                                   << "";
    QTest::newRow("Sommaire, none") << "Sommaire1"
                                    << "";
    QTest::newRow("A propos, none") << "Apropos1"
                                    << "";
}

void WindowTest::longHintOfMenuItems()
{
    QFETCH(QString, item);
    QFETCH(QString, longHint);
    QAction* action = menuAction(*form_, item);
    QVERIFY(action);
    form_->setHintText(QStringLiteral("x"));
    // The menu is found as the action's parent, so an item created with another owner fails here
    // even if it appears in the right menu.
    QMenu* menu = qobject_cast<QMenu*>(action->parent());
    QVERIFY(menu);
    // The signal is emitted by hand, which runs the window's hover handling without opening the
    // menu.
    emit menu->hovered(action);
    QCOMPARE(form_->statusLine->text(1), longHint);
    // QAction makes a tool tip out of its text when none is set, so the first half is rarely true.
    // What matters is that the menu keeps tool tips switched off.
    QVERIFY(action->toolTip().isEmpty() || !menu->toolTipsVisible());
}

// A full stop is added when the last UTF-16 unit is greater than '.', which is 0x2E. So '/'
// (0x2F), digits, letters and '?' get one, even where it reads oddly, while ')', '!', '-' and the
// blank lie below and do not. A text already ending in '.' is equal, not greater, and stays as it
// is.
void WindowTest::failureText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "Image bitmap incorrecte"
                            << "Image bitmap incorrecte.";
    QTest::newRow("digit") << "Erreur 3"
                           << "Erreur 3.";
    QTest::newRow("question mark") << "Ecraser ?"
                                   << "Ecraser ?.";
    QTest::newRow("slash, above '.'") << "C:/"
                                      << "C:/.";
    QTest::newRow("accented letter") << "Opération refusée"
                                     << "Opération refusée.";
    QTest::newRow("non-Latin, above '.'") << "Fichier \u20AC"
                                          << "Fichier \u20AC.";
    // The last unit is the low surrogate 0xDE00, well above 0x2E, so the stop goes after the whole
    // pair and does not split it.
    QTest::newRow("astral character") << "Fin \U0001F600"
                                      << "Fin \U0001F600.";
    QTest::newRow("full stop") << "Erreur d'écriture."
                               << "Erreur d'écriture.";
    QTest::newRow("closing parenthesis") << "Extension de fichier graphique inconnue (.xyz)"
                                         << "Extension de fichier graphique inconnue (.xyz)";
    QTest::newRow("exclamation mark") << "Attention !"
                                      << "Attention !";
    QTest::newRow("hyphen, below '.'") << "Erreur -"
                                       << "Erreur -";
    QTest::newRow("blank") << "Erreur "
                           << "Erreur ";
    // With no last character to compare, the text must come back empty and not as a lone stop.
    QTest::newRow("empty") << ""
                           << "";
}

void WindowTest::failureText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The namespace is spelled out because the test method of the same name hides the function
    // inside this class.
    QCOMPARE(trazolo::failureText(message), shown);
}

// Failures end in one display whether they come through runGuarded or escape a slot run by the
// event loop. Each text gets its closing stop on the way, and SilentAbort shows nothing at all.
void WindowTest::failuresReachTheDefaultHandler()
{
    QStringList shown;
    // Takes the place of the message display, so the texts are collected and no box blocks the
    // test.
    testSeams().failureDisplay = [&shown](const QString& text) { shown << text; };

    // From the window's own handlers.
    runGuarded([] { throw Exception("Ne peut créer le fichier /x/y.bmp"); });
    runGuarded([] { throw SilentAbort(); });
    runGuarded([] { throw std::runtime_error("Pas assez de timers disponibles"); });
    QCOMPARE(shown, QStringList({QStringLiteral("Ne peut créer le fichier /x/y.bmp."),
                                 QStringLiteral("Pas assez de timers disponibles.")}));

    // From anything else the event loop runs.
    shown.clear();
    QTimer::singleShot(0, [] { throw Exception("Image icône incorrecte"); });
    QTimer::singleShot(0, [] { throw SilentAbort(); });
    // The timers fire only once the event loop runs; QTRY_COMPARE keeps it running until the list
    // matches or the time is up.
    QTRY_COMPARE(shown, QStringList({QStringLiteral("Image icône incorrecte.")}));
}

void WindowTest::menuShortcuts_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("menuText");

    QTest::newRow("Nouveau") << "Nouveau1" << QKeySequence(Qt::CTRL | Qt::Key_N) << "Nouveau";
    QTest::newRow("Ouvrir") << "Ouvrir1" << QKeySequence(Qt::CTRL | Qt::Key_O) << "Ouvrir";
    QTest::newRow("Enregistrer") << "Enregistrer1" << QKeySequence(Qt::CTRL | Qt::Key_S) << "Enregistrer";
    QTest::newRow("Imprimer") << "Imprimer1" << QKeySequence(Qt::CTRL | Qt::Key_P) << "Imprimer";
    QTest::newRow("Quitter") << "Quitter1" << QKeySequence(Qt::CTRL | Qt::Key_Q) << "Quitter";
    QTest::newRow("Couper") << "Couper1" << QKeySequence(Qt::CTRL | Qt::Key_X) << "Couper";
    QTest::newRow("Copier") << "Copier1" << QKeySequence(Qt::CTRL | Qt::Key_C) << "Copier";
    QTest::newRow("Coller") << "Coller1" << QKeySequence(Qt::CTRL | Qt::Key_V) << "Coller";
    QTest::newRow("Sommaire") << "Sommaire1" << QKeySequence(Qt::Key_F1) << "Sommaire";
}

// Each shortcut must work from either slider, as a focused widget sees the keys too and could keep
// them for itself. One trigger per slider makes the expected count of two.
void WindowTest::menuShortcuts()
{
    QFETCH(QString, item);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, menuText);
    QAction* action = menuAction(*form_, item);
    QVERIFY(action);
    QCOMPARE(action->text(), menuText);
    QCOMPARE(action->shortcut(), keys);
    // Only the shortcut is under test here, not the command it runs.
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    QSignalSpy triggered(action, &QAction::triggered);
    // Shortcuts of a window answer only while it is active, so keys sent earlier would be lost.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    for (QWidget* focus :
         {static_cast<QWidget*>(form_->scanSpeedSlider), static_cast<QWidget*>(form_->drawSpeedSlider)}) {
        focus->setFocus();
        QTest::keySequence(focus, keys);
    }
    QCOMPARE(triggered.count(), 2);
}

void WindowTest::quitGoesThroughTheCloseQuery()
{
    // Counts the close events that reach the window and lets them through by returning false, so
    // the window still handles them itself.
    struct CloseCounter : QObject {
        int closes = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            closes += e->type() == QEvent::Close;
            return false;
        }
    } counter;
    form_->installEventFilter(&counter);
    form_->engine.canvas.lineTo(10, 10);
    QVERIFY(form_->engine.picture.modified);
    // Answer whatever question the close asks with "Annuler".
    bool asked = false;
    // Queued before the trigger, because a question would block inside trigger() and only its own
    // event loop could run this. If no question comes, the timer is still pending when trigger()
    // returns, asked stays false, and the window is expected to be closed.
    QTimer::singleShot(0, [&asked] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            asked = true;
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    form_->quitAction->trigger();
    QCOMPARE(counter.closes, 1);
    // Refused by the question: the program and the drawing stay.
    QCOMPARE(form_->isVisible(), asked);
    if (asked) {
        QVERIFY(form_->engine.picture.modified);
        QCOMPARE(form_->engine.picture.pixel(5, 5), kBlack);
    }
    form_->removeEventFilter(&counter);
    // A close that went through leaves the event loops asked to end; a full
    // exec() clears that for the tests that follow.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void WindowTest::drawingThenRepaintKeepsModifiedMark()
{
    MainWindow& f = *form_;
    // Starting from an unmodified picture shows that the mark checked at the end comes from the
    // line drawn here.
    QVERIFY(!f.engine.picture.modified);
    f.engine.canvas.moveTo(5, 5);
    f.engine.canvas.lineTo(50, 5);
    f.pictureChanged();
    f.repaint();
    f.hide();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    f.repaint();
    QVERIFY(f.engine.picture.modified);
    // The show handler ran once: the drawing is still there.
    QCOMPARE(f.engine.picture.pixel(20, 5), kBlack);
}

namespace {

// The parts of a widget its paint events covered.
class PaintedRegion : public QObject {
public:
    QRegion region;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// The action a data row asks for; the test's switch carries it out once the filter is in place.
enum class Change { FillInABox, PencilStep, SmallerPicture };

} // namespace

// Each row gives a lower and an upper bound for the painted area. For the fill both are the same:
// a box drawn from 100 to 140 has its border on pixels 100 and 139, which leaves 101 to 138, or 38
// pixels each way.
void WindowTest::pictureRepaintsWhatChanged_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QRect>("changed"); // must be repainted
    QTest::addColumn<QRect>("most");    // nothing outside it is
    // The fill changes the box's inside only.
    QTest::newRow("fill in a box") << Change::FillInABox << QRect(101, 101, 38, 38)
                                   << QRect(101, 101, 38, 38);
    // A one-pixel step from (10, 10) to (11, 11); the cursor marker comes
    // from its first place at the picture's corner and uncovers it.
    QTest::newRow("pencil step") << Change::PencilStep << QRect(10, 10, 2, 2) << QRect(0, 0, 17, 17);
    // Where a smaller picture ends, the frame's colour must show.
    QTest::newRow("smaller picture") << Change::SmallerPicture << QRect(0, 0, 561, 417)
                                     << QRect(0, 0, 561, 417);
}

void WindowTest::pictureRepaintsWhatChanged()
{
    QFETCH(Change, change);
    QFETCH(QRect, changed);
    QFETCH(QRect, most);
    MainWindow& f = *form_;
    // A running scan could move scanPosition between the presses below and cause repaints of its
    // own.
    f.engine.scanTimer.setEnabled(false);
    // With a clear brush the rectangle is only an outline, which leaves its inside for the bucket
    // to fill.
    f.engine.canvas.brush.setStyle(BrushStyle::Clear);
    f.engine.canvas.rectangle(100, 100, 140, 140);
    // The bucket fills from the cursor, so for that row it stands inside the box at (120, 120);
    // for the others it is at (10, 10), outside it.
    f.engine.cursorX = f.engine.cursorY = change == Change::FillInABox ? 120 : 10;
    f.pictureChanged();
    // Paints still pending from the setup are used up here, before the filter starts to collect.
    QCoreApplication::processEvents();
    PaintedRegion painted;
    f.pictureView->installEventFilter(&painted);
    switch (change) {
    case Change::FillInABox:
        f.engine.scanPosition = 3; // the bucket
        f.onSurfaceClicked();
        break;
    case Change::PencilStep:
        f.engine.scanPosition = 2; // the pencil, then black, then down-right
        f.onSurfaceClicked();
        f.engine.scanPosition = 10;
        f.onSurfaceClicked();
        f.engine.scanPosition = 35;
        f.onSurfaceClicked();
        // Stopped after the last press and before the direct call to onDrawTick, so that exactly
        // one step is drawn and the line ends at (11, 11).
        f.engine.drawTimer.setEnabled(false);
        f.onDrawTick();
        break;
    case Change::SmallerPicture:
        f.engine.picture = Bitmap(100, 50);
        f.pictureChanged();
        break;
    }
    QCoreApplication::processEvents();
    f.pictureView->removeEventFilter(&painted);
    QVERIFY2(painted.region.contains(changed), "the change is repainted");
    // The union with the allowed area equals that area only if nothing was painted outside it. A
    // single pixel painted at (20, 20) in the pencil row would enlarge the union and fail.
    QCOMPARE(painted.region.boundingRect() | most, most);
}

// The sizes lie below, at and above the view's 561 by 417, and the partial areas check that a
// paint starting away from the corner reads the matching pixels. The last row, y = 416, would show
// an error of one at the bottom edge.
void WindowTest::pictureShownPixelForPixel_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("repainted");
    const QRect view(0, 0, 561, 417);
    QTest::newRow("whole picture") << QSize(561, 417) << view;
    QTest::newRow("part away from the corner") << QSize(561, 417) << QRect(37, 51, 100, 80);
    QTest::newRow("last row only") << QSize(561, 417) << QRect(0, 416, 561, 1);
    QTest::newRow("one column") << QSize(1, 417) << view;
    QTest::newRow("smaller picture") << QSize(100, 50) << view;
    QTest::newRow("larger than the view") << QSize(700, 500) << view;
}

// Each channel of each pixel reaches the screen in its place, whatever part
// of the view a paint covers and whatever the picture's size.
void WindowTest::pictureShownPixelForPixel()
{
    QFETCH(QSize, size);
    QFETCH(QRect, repainted);
    MainWindow& f = *form_;
    f.engine.scanTimer.setEnabled(false);
    Bitmap picture(size.width(), size.height());
    // Each channel varies differently with x and y, so swapped channels or a shifted row give a
    // wrong colour. At (37, 51) red is 259 & 255 = 3, green 255 and blue 37 + 153 = 190.
    const auto colourAt = [](int x, int y) {
        return QColor((x * 7) & 0xff, (y * 5) & 0xff, (x + y * 3) & 0xff);
    };
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QColor c = colourAt(x, y);
            // Pixels are stored row after row with no padding, red in the lowest byte: the colour
            // (3, 255, 190) becomes 0x00BEFF03.
            picture.data()[y * size.width() + x] = std::uint32_t(c.red() | c.green() << 8 | c.blue() << 16);
        }
    f.engine.picture = std::move(picture);
    f.pictureChanged();
    QImage shown(f.pictureView->size(), QImage::Format_RGB32);
    shown.fill(Qt::magenta);
    // The region's own corner lands on the given offset, so passing that same corner keeps every
    // pixel at its place in the view. With a zero offset, the part at (37, 51) would be drawn at
    // (0, 0).
    f.pictureView->render(&shown, repainted.topLeft(), QRegion(repainted));
    const QRect inPicture = QRect(QPoint(), size) & f.pictureView->rect();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            // Three zones: magenta where nothing was to be painted, the picture where it covers
            // the view, and the window colour beyond its edge. For a 100 by 50 picture, (99, 49)
            // is still picture and (100, 49) is window colour.
            const QColor expected = !repainted.contains(x, y)  ? QColor(Qt::magenta)
                                    : inPicture.contains(x, y) ? colourAt(x, y)
                                                               : QColor(kWindowColour);
            if (shown.pixelColor(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(shown.pixelColor(x, y).name(), expected.name())));
        }
}

// Opens the about box twice, from the menu action and then by a direct call, and closes it with
// its button by mouse and by keyboard. Escape must leave it open.
void WindowTest::aboutDialog()
{
    AboutDialog* about = about_.get();
    bool checked = false;
    // Whatever the checks find, the dialog is closed so the test goes on.
    QTimer closer;
    closer.setInterval(3000);
    connect(&closer, &QTimer::timeout, about, &QDialog::reject);
    closer.start();
    // A check that fails in here leaves only this lambda, so checked stays false, the closer ends
    // the box after at most a few seconds, and the test fails outside.
    QTimer::singleShot(0, [&] {
        QVERIFY(about->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(about));
        QCOMPARE(about->windowTitle(), QStringLiteral("A propos de ..."));
        QCOMPARE(about->size(), QSize(216, 160));
        QCOMPARE(about->pos(), QPoint(200, 116));
        QCOMPARE(about->versionLabel->text(), QStringLiteral("Version 1.02"));
        QCOMPARE(about->okButton->geometry(), QRect(72, 128, 75, 25));
        QCOMPARE(about->okButton->text(), QStringLiteral("O.K."));
        QCOMPARE(about->focusWidget(), static_cast<QWidget*>(about->okButton));
        QTest::keyClick(about, Qt::Key_Escape);
        QVERIFY(about->isVisible());
        // Behind the modal box the timers tick and the window takes no press.
        QVERIFY(form_->scanTimerBacking->timer().isActive());
        QTest::mouseClick(about->okButton, Qt::LeftButton);
        checked = true;
    });
    form_->aboutAction->trigger();
    QVERIFY(checked);
    QVERIFY(!about->isVisible());
    // The O.K. button ends the box with Rejected, the same result the closer would give, so it is
    // the checked flag that shows the button was pressed.
    QCOMPARE(about->result(), int(QDialog::Rejected));
    // Hidden, not destroyed: it opens again the same way.
    checked = false;
    // Queued before showAbout, which blocks until the box closes. The closer is still running and
    // covers this second opening too.
    QTimer::singleShot(0, [&] {
        QCOMPARE(about->pos(), QPoint(200, 116));
        QTest::keyClick(about->okButton, Qt::Key_Space);
        checked = true;
    });
    form_->showAbout();
    QVERIFY(checked);
    QVERIFY(!about->isVisible());
}

/*
 * Exercises the undo history of the main window from the outside, by triggering actions, sending
 * shortcuts and pressing the drawing surface. A test draws with drawLine or drawStroke, where each
 * press selects the entry held in scanPosition and each onDrawTick call moves the pen. It then
 * undoes or redoes and compares the result with copies taken earlier, either of the bitmap alone
 * or of everything in Shown. init and cleanup give each run, data rows included, a window of its
 * own and set and clear the confirmation function that fills asked_.
 */
#include "bitmap_image.h"
#include "document/message_boxes.h"
#include "engine.h"
#include "look/desktop_look.h"
#include "platform/application.h"
#include "platform/test_seams.h"
#include "widgets/widgets.h"
#include "window/main_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace trazolo;

namespace {

// Pictures of different sizes are unequal even when their first pixels agree, and the size check
// also keeps std::equal from reading beyond b. It takes the pixels as one unbroken run of width
// times height.
bool samePixels(const Bitmap& a, const Bitmap& b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + static_cast<std::ptrdiff_t>(a.width()) * a.height(), b.data());
}

using Command = std::function<void(MainWindow&)>;

// The initialisers in the data rows rely on this field order: {2, 10, 32, 30} is tool 2, colour
// 10, direction 32 and 30 ticks.
struct Stroke {
    int tool;
    int colour;
    int direction;
    int steps;
};

// The drawing and the pen as the window shows them.
struct Shown {
    Bitmap picture;
    QPoint marker;
    int cross;
    QPoint cursor;

    // Reads the marker from its widget and the coordinates from the engine, so a comparison can
    // show one of them lagging behind the other after an undo.
    explicit Shown(const MainWindow& form)
        : picture(form.engine.picture), marker(form.cursorMarker->pos()), cross(form.cursorMarker->cross()),
          cursor(form.engine.cursorX, form.engine.cursorY)
    {
    }
};

} // namespace

Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(QList<Stroke>)

class UndoTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A new window starts with a blank, unmodified picture and an empty history, which the
        // tests take for granted.
        form_ = std::make_unique<MainWindow>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        asked_.clear();
        // Stands in for the user's answer, so a run does not wait for a click. The text is kept
        // for tests that must know whether a question came.
        testSeams().confirmation = [this](const QString& text) {
            asked_ << text;
            return Answer::Non;
        };
    }

    void cleanup()
    {
        // Cleared before the window goes, so that the function capturing this object does not stay
        // behind in testSeams.
        testSeams().confirmation = nullptr;
        form_.reset();
    }

    void itemsOpenTheEditMenuGreyedUntilUsed()
    {
        const QList<QAction*> items = form_->editMenu->actions();
        QVERIFY(items.size() > 3);
        QCOMPARE(items[0], form_->undoAction);
        QCOMPARE(items[1], form_->redoAction);
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[3], form_->cutAction);
        QCOMPARE(form_->undoAction->text(), QStringLiteral("Annuler"));
        QCOMPARE(form_->redoAction->text(), QStringLiteral("Rétablir"));
        QVERIFY(!form_->undoAction->isEnabled());
        QVERIFY(!form_->redoAction->isEnabled());
        drawLine();
        QVERIFY(form_->undoAction->isEnabled());
        // Drawing alone gives nothing to redo; only the undo below enables that item.
        QVERIFY(!form_->redoAction->isEnabled());
        form_->undoAction->trigger();
        QVERIFY(!form_->undoAction->isEnabled());
        QVERIFY(form_->redoAction->isEnabled());
    }

    void keysUndoAndRedo_data()
    {
        QTest::addColumn<QKeySequence>("redoKeys");
        // Both key sequences must lead to the same redo, each tried in a new window.
        QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
        QTest::newRow("Ctrl+Maj+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    }

    void keysUndoAndRedo()
    {
        QFETCH(QKeySequence, redoKeys);
        // A copy and not a reference, which would follow the engine's picture and make the
        // comparison after the undo meaningless.
        const Bitmap blank = form_->engine.picture;
        drawLine();
        const Bitmap drawn = form_->engine.picture;
        form_->scanSpeedSlider->setFocus();
        QTest::keySequence(form_->scanSpeedSlider, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QVERIFY(samePixels(form_->engine.picture, blank));
        QTest::keySequence(form_->scanSpeedSlider, redoKeys);
        QVERIFY(samePixels(form_->engine.picture, drawn));
    }

    // Each command is one step; undo gives the picture back and the save
    // question, the name and the size stay as the command left them.
    void commandsAreSteps_data()
    {
        QTest::addColumn<Command>("command");
        // New makes the blank picture it leaves the saved one.
        QTest::addColumn<bool>("modifiedAtTheStart");
        QTest::newRow("Couper") << Command([](MainWindow& f) { f.cutAction->trigger(); }) << false;
        QTest::newRow("Coller, larger than the picture") << Command([](MainWindow& f) {
            // The 900 by 700 image exceeds the picture, and undoing the paste has to end at
            // kPictureWidth again.
            QImage red(900, 700, QImage::Format_RGB32);
            red.fill(Qt::red);
            QGuiApplication::clipboard()->setImage(red);
            f.pasteAction->trigger();
        }) << false;
        QTest::newRow("Coller, smaller") << Command([](MainWindow& f) {
            QImage blue(100, 50, QImage::Format_RGB32);
            blue.fill(Qt::blue);
            QGuiApplication::clipboard()->setImage(blue);
            f.pasteAction->trigger();
        }) << false;
        QTest::newRow("Nouveau") << Command([](MainWindow& f) { f.newAction->trigger(); }) << true;
    }

    void commandsAreSteps()
    {
        QFETCH(Command, command);
        QFETCH(bool, modifiedAtTheStart);
        drawLine();
        const Bitmap drawn = form_->engine.picture;
        command(*form_);
        // Makes sure the command changed something, as otherwise the comparison after the undo
        // would prove nothing.
        QVERIFY(!samePixels(form_->engine.picture, drawn));
        QVERIFY(form_->undoAction->isEnabled());
        form_->undoAction->trigger();
        QVERIFY(samePixels(form_->engine.picture, drawn));
        QCOMPARE(form_->engine.picture.width(), kPictureWidth);
        QVERIFY(form_->engine.picture.modified);
        // The history must hold exactly two steps, the line and the command: this undo takes the
        // line away and leaves the item disabled.
        form_->undoAction->trigger();
        QCOMPARE(form_->engine.picture.modified, modifiedAtTheStart);
        QVERIFY(!form_->undoAction->isEnabled());
    }

    // Back at the picture as it was saved, closing asks nothing.
    void undoneBackToTheStartAsksNothing()
    {
        drawLine();
        form_->undo();
        // The flag has to follow the history back: undoing the only step since the start clears
        // it, without a save.
        QVERIFY(!form_->engine.picture.modified);
        QVERIFY(form_->close());
        QVERIFY(asked_.isEmpty());
    }

    // What the window shows after each undo and redo: the picture, the
    // marker's place and cross, and the coordinates in the status bar, as they
    // were shown after the stroke it goes back to. Strokes of several tools,
    // the rectangle's and the ellipse's tools chosen between them.
    void showsThePenWhereTheStepLeftIt_data()
    {
        QTest::addColumn<QList<Stroke>>("strokes");
        QTest::addColumn<QString>("moves"); // u Ctrl+Z, r Ctrl+Y
        QTest::addColumn<QString>("stoppedAt");
        const Stroke pencil{2, 10, 32, 30}, wide{7, 16, 34, 25}, diagonal{2, 20, 35, 15},
            rectangle{6, 22, 35, 20}, ellipse{5, 16, 33, 12};
        // at goes from 4 to 2, the state after wide: 30 ticks right and 25 down from 100,100 give
        // 130,125.
        QTest::newRow("two undos after a rectangle")
            << QList<Stroke>{pencil, wide, diagonal, rectangle} << "uu"
            << "130 , 125";
        // Passes through each snapshot down to the untouched start and returns to the last. The
        // strokes move the pen by (30, 0), (-12, 12), (0, 25) and (20, 20), which adds up to
        // 138,157.
        QTest::newRow("all back and forth") << QList<Stroke>{pencil, ellipse, wide, rectangle} << "uuuurrrr"
                                            << "138 , 157";
        // Changes direction in mid-history and stops after the second stroke: (20, 20) and (30, 0)
        // from 100,100 give 150,120.
        QTest::newRow("to and fro") << QList<Stroke>{rectangle, pencil, ellipse} << "uurur"
                                    << "150 , 120";
    }

    void showsThePenWhereTheStepLeftIt()
    {
        QFETCH(QList<Stroke>, strokes);
        QFETCH(QString, moves);
        QFETCH(QString, stoppedAt);
        form_->engine.cursorX = 100;
        form_->engine.cursorY = 100;
        // With the pen at 100, the marker starts 96 pixels from the picture's edge, since its
        // corner lies 4 pixels before the pen.
        form_->engine.markerLeft = kPictureLeft + 100 - 4;
        form_->engine.markerTop = kPictureTop + 100 - 4;
        form_->pictureChanged();
        // Taken before any stroke, so undoing all of them has a state to be compared with.
        QList<Shown> shown{Shown(*form_)};
        for (const Stroke& k : strokes) {
            drawStroke(k);
            shown << Shown(*form_);
        }
        qsizetype at = strokes.size();
        for (qsizetype i = 0; i < moves.size(); ++i) {
            const bool undo = moves[i] == QLatin1Char('u');
            form_->scanSpeedSlider->setFocus();
            QTest::keySequence(form_->scanSpeedSlider, undo ? QKeySequence(Qt::CTRL | Qt::Key_Z)
                                                            : QKeySequence(Qt::CTRL | Qt::Key_Y));
            // Kept in step with the window's history by hand; a row with more undos than strokes
            // would index below zero.
            at += undo ? -1 : 1;
            const Shown& want = shown[at];
            const QByteArray step = moves.left(i + 1).toUtf8();
            QVERIFY2(samePixels(form_->engine.picture, want.picture), step.constData());
            // Checks what is painted and not just what the engine holds. QImage's comparison needs
            // equal formats and sizes, hence the conversions, and the grab must yield one pixel
            // for each picture pixel.
            QVERIFY2(form_->pictureView->grab().toImage().convertToFormat(QImage::Format_RGB32) ==
                         copyOf(want.picture).convertToFormat(QImage::Format_RGB32),
                     step.constData());
            QCOMPARE(form_->cursorMarker->pos(), want.marker);
            QCOMPARE(form_->cursorMarker->cross(), want.cross);
            QCOMPARE(form_->statusLine->text(0),
                     QStringLiteral("%1 , %2").arg(want.cursor.x()).arg(want.cursor.y()));
        }
        QCOMPARE(form_->statusLine->text(0), stoppedAt);
    }

private:
    // A black line of 20 pixels, drawn by switch presses and ticks.
    void drawLine()
    {
        Engine& e = form_->engine;
        e.cursorX = 100;
        e.cursorY = 100;
        e.scanPosition = 2;
        form_->onSurfaceClicked();
        e.scanPosition = 10;
        form_->onSurfaceClicked();
        e.scanPosition = 32;
        form_->onSurfaceClicked();
        // Twenty ticks carry the pen right from x = 100, so the pixel checked below at x = 110
        // lies inside the line.
        for (int i = 0; i < 20; ++i)
            form_->onDrawTick();
        form_->onSurfaceClicked();
        // On failure this returns from drawLine only; the calling test goes on, with the failure
        // recorded.
        QCOMPARE(e.picture.pixel(110, 100), kBlack);
    }

    // A colour, a tool, a direction, n drawing ticks and the stopping press.
    void drawStroke(const Stroke& k)
    {
        Engine& e = form_->engine;
        // Colour and tool are chosen before the direction, after which the ticks start drawing.
        for (const int entry : {k.colour, k.tool, k.direction}) {
            e.scanPosition = entry;
            form_->onSurfaceClicked();
        }
        for (int i = 0; i < k.steps; ++i)
            form_->onDrawTick();
        form_->onSurfaceClicked();
    }

    std::unique_ptr<MainWindow> form_;
    QStringList asked_;
};

int main(int argc, char* argv[])
{
    prepareDisplaySettings();
    Application app(argc, argv);
    // Tests close and destroy their windows one after another, and by default Qt would quit the
    // application once the last one closes.
    QApplication::setQuitOnLastWindowClosed(false);
    UndoTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "undo_window_test.moc"

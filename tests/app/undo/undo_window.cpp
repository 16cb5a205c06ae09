/*
 * Checks undo and redo through a real main window, driven by menu actions, key sequences and
 * switch presses. Each run gets its own TForm1 from init and draws with drawLine or drawStroke,
 * which put an entry in ItemIndex, press it with FormClick and move the pen with Timer1Timer. The
 * tests copy the picture, or take a whole Shown snapshot, before a change and compare it with the
 * window after undoing or redoing. Questions from the window go to a function set in testSeams,
 * which collects them in asked_ and answers Non.
 */
#include "application.h"
#include "bitmap_image.h"
#include "desktop_look.h"
#include "engine.h"
#include "main_window.h"
#include "message_boxes.h"
#include "test_seams.h"
#include "widgets.h"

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

bool samePixels(const Bitmap& a, const Bitmap& b)
{
    // The sizes come first because std::equal reads as many pixels from b as a holds, and would
    // run past the end of a smaller b.
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + static_cast<std::ptrdiff_t>(a.width()) * a.height(), b.data());
}

using Command = std::function<void(TForm1&)>;

// Written as {tool, colour, direction, steps}: three ItemIndex values, then a number of timer
// ticks. drawStroke presses the colour before the tool, so this is not the order of the presses.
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

    // The picture is copied, so the snapshot stays as it was while the form draws on. Marker and
    // cross are read from the widget, the cursor from the engine.
    explicit Shown(const TForm1& form)
        : picture(form.Engine.Picture), marker(form.Image3->pos()), cross(form.Image3->cross()),
          cursor(form.Engine.CursorX, form.Engine.CursorY)
    {
    }
};

} // namespace

// QTest::addColumn and QFETCH pass values through Qt's meta-type system, so both column types are
// declared to it, outside any namespace as the macro requires.
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(QList<Stroke>)

class UndoTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        form_ = std::make_unique<TForm1>();
        form_->show();
        // Key shortcuts only work in an active window, so no test starts before that.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        asked_.clear();
        testSeams().Confirmation = [this](const QString& text) {
            asked_ << text;
            return Answer::Non;
        };
    }

    void cleanup()
    {
        // The function captures this object and is reached through testSeams, so it is taken out
        // after each run, failed ones included.
        testSeams().Confirmation = nullptr;
        form_.reset();
    }

    void itemsOpenTheEditMenuGreyedUntilUsed()
    {
        const QList<QAction*> items = form_->Edition1->actions();
        // Guards the indexing below, which goes up to items[3].
        QVERIFY(items.size() > 3);
        QCOMPARE(items[0], form_->Annuler1);
        QCOMPARE(items[1], form_->Retablir1);
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[3], form_->Couper1);
        QCOMPARE(form_->Annuler1->text(), QStringLiteral("Annuler"));
        QCOMPARE(form_->Retablir1->text(), QStringLiteral("Rétablir"));
        QVERIFY(!form_->Annuler1->isEnabled());
        QVERIFY(!form_->Retablir1->isEnabled());
        drawLine();
        QVERIFY(form_->Annuler1->isEnabled());
        QVERIFY(!form_->Retablir1->isEnabled());
        // One undo has to grey the item again: the presses and the 20 ticks of drawLine together
        // count as a single step.
        form_->Annuler1->trigger();
        QVERIFY(!form_->Annuler1->isEnabled());
        QVERIFY(form_->Retablir1->isEnabled());
    }

    void keysUndoAndRedo_data()
    {
        QTest::addColumn<QKeySequence>("redoKeys");
        QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
        QTest::newRow("Ctrl+Maj+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    }

    void keysUndoAndRedo()
    {
        QFETCH(QKeySequence, redoKeys);
        const Bitmap blank = form_->Engine.Picture;
        drawLine();
        const Bitmap drawn = form_->Engine.Picture;
        // The keys are sent to the track bar while it has the focus, so the shortcuts must work
        // from a child control too.
        form_->TrackBar1->setFocus();
        QTest::keySequence(form_->TrackBar1, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QVERIFY(samePixels(form_->Engine.Picture, blank));
        QTest::keySequence(form_->TrackBar1, redoKeys);
        QVERIFY(samePixels(form_->Engine.Picture, drawn));
    }

    // Each command is one step; undo gives the picture back and the save
    // question, the name and the size stay as the command left them.
    void commandsAreSteps_data()
    {
        QTest::addColumn<Command>("command");
        // New makes the blank picture it leaves the saved one.
        QTest::addColumn<bool>("modifiedAtTheStart");
        QTest::newRow("Couper") << Command([](TForm1& f) { f.Couper1->trigger(); }) << false;
        QTest::newRow("Coller, larger than the picture") << Command([](TForm1& f) {
            QImage red(900, 700, QImage::Format_RGB32);
            red.fill(Qt::red);
            QGuiApplication::clipboard()->setImage(red);
            f.Coller1->trigger();
        }) << false;
        QTest::newRow("Coller, smaller") << Command([](TForm1& f) {
            QImage blue(100, 50, QImage::Format_RGB32);
            blue.fill(Qt::blue);
            QGuiApplication::clipboard()->setImage(blue);
            f.Coller1->trigger();
        }) << false;
        QTest::newRow("Nouveau") << Command([](TForm1& f) { f.Nouveau1->trigger(); }) << true;
    }

    void commandsAreSteps()
    {
        QFETCH(Command, command);
        QFETCH(bool, modifiedAtTheStart);
        drawLine();
        const Bitmap drawn = form_->Engine.Picture;
        command(*form_);
        QVERIFY(!samePixels(form_->Engine.Picture, drawn));
        QVERIFY(form_->Annuler1->isEnabled());
        form_->Annuler1->trigger();
        QVERIFY(samePixels(form_->Engine.Picture, drawn));
        QCOMPARE(form_->Engine.Picture.width(), PictureWidth);
        // Still modified, because the line drawn before the command was never saved.
        QVERIFY(form_->Engine.Picture.Modified);
        form_->Annuler1->trigger();
        // The second undo removes the line. The blank start counts as unmodified unless Nouveau
        // has since made another picture the saved one.
        QCOMPARE(form_->Engine.Picture.Modified, modifiedAtTheStart);
        QVERIFY(!form_->Annuler1->isEnabled());
    }

    // Back at the picture as it was saved, closing asks nothing.
    void undoneBackToTheStartAsksNothing()
    {
        drawLine();
        form_->Undo();
        QVERIFY(!form_->Engine.Picture.Modified);
        QVERIFY(form_->close());
        // The answer Non might let the window close as well, so only the empty list proves that
        // nothing was asked.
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
        // Two undos leave pencil and wide: from 100,100 the pen goes 30 right, then 25 down, to
        // 130,125.
        QTest::newRow("two undos after a rectangle")
            << QList<Stroke>{pencil, wide, diagonal, rectangle} << "uu"
            << "130 , 125";
        // Four undos reach the state before the first stroke and four redos the last one again: x
        // is 100 + 30 - 12 + 20 = 138, y is 100 + 12 + 25 + 20 = 157.
        QTest::newRow("all back and forth") << QList<Stroke>{pencil, ellipse, wide, rectangle} << "uuuurrrr"
                                            << "138 , 157";
        // The position runs 3, 2, 1, 2, 1, 2, so rectangle and pencil remain: x is 100 + 20 + 30 =
        // 150, y is 100 + 20 = 120.
        QTest::newRow("to and fro") << QList<Stroke>{rectangle, pencil, ellipse} << "uurur"
                                    << "150 , 120";
    }

    void showsThePenWhereTheStepLeftIt()
    {
        QFETCH(QList<Stroke>, strokes);
        QFETCH(QString, moves);
        QFETCH(QString, stoppedAt);
        form_->Engine.CursorX = 100;
        form_->Engine.CursorY = 100;
        // The marker's corner lies 4 pixels left of and above the pen, so both are set together
        // before the first snapshot.
        form_->Engine.MarkerLeft = Image1Left + 100 - 4;
        form_->Engine.MarkerTop = Image1Top + 100 - 4;
        form_->PictureChanged();
        QList<Shown> shown{Shown(*form_)};
        for (const Stroke& k : strokes) {
            drawStroke(k);
            shown << Shown(*form_);
        }
        // shown[0] is the state before any stroke and shown[n] the one after stroke n, so the last
        // index equals the number of strokes. The moves must keep it between 0 and that.
        qsizetype at = strokes.size();
        for (qsizetype i = 0; i < moves.size(); ++i) {
            const bool undo = moves[i] == QLatin1Char('u');
            form_->TrackBar1->setFocus();
            QTest::keySequence(form_->TrackBar1, undo ? QKeySequence(Qt::CTRL | Qt::Key_Z)
                                                      : QKeySequence(Qt::CTRL | Qt::Key_Y));
            at += undo ? -1 : 1;
            const Shown& want = shown[at];
            // Names the failing move by the keys pressed so far, such as "uur" for the third.
            const QByteArray step = moves.left(i + 1).toUtf8();
            QVERIFY2(samePixels(form_->Engine.Picture, want.picture), step.constData());
            QVERIFY2(form_->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32) ==
                         copyOf(want.picture).convertToFormat(QImage::Format_RGB32),
                     step.constData());
            QCOMPARE(form_->Image3->pos(), want.marker);
            QCOMPARE(form_->Image3->cross(), want.cross);
            QCOMPARE(form_->StatusBar1->text(0),
                     QStringLiteral("%1 , %2").arg(want.cursor.x()).arg(want.cursor.y()));
        }
        // A literal from the data row, independent of the snapshots, which come from the same
        // window.
        QCOMPARE(form_->StatusBar1->text(0), stoppedAt);
    }

private:
    // A black line of 20 pixels, drawn by switch presses and ticks.
    void drawLine()
    {
        Engine& e = form_->Engine;
        e.CursorX = 100;
        e.CursorY = 100;
        e.ItemIndex = 2;
        form_->FormClick();
        e.ItemIndex = 10;
        form_->FormClick();
        e.ItemIndex = 32;
        form_->FormClick();
        // Ticks are called by hand, so the length follows from their number and not from a clock.
        for (int i = 0; i < 20; ++i)
            form_->Timer1Timer();
        form_->FormClick();
        QCOMPARE(e.Picture.pixel(110, 100), clBlack);
    }

    // A colour, a tool, a direction, n drawing ticks and the stopping press.
    void drawStroke(const Stroke& k)
    {
        Engine& e = form_->Engine;
        // The direction comes last, since the ticks that draw follow it directly.
        for (const int entry : {k.colour, k.tool, k.direction}) {
            e.ItemIndex = entry;
            form_->FormClick();
        }
        for (int i = 0; i < k.steps; ++i)
            form_->Timer1Timer();
        form_->FormClick();
    }

    std::unique_ptr<TForm1> form_;
    QStringList asked_;
};

int main(int argc, char* argv[])
{
    prepareDisplaySettings();
    Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // Declared after app, so it is destroyed first, along with any window it still holds.
    UndoTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "undo_window.moc"

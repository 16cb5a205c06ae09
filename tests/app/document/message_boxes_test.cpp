/*
 * Checks the confirmation box both as a widget and as a blocking question. Tests of wording,
 * placement and width build it with makeConfirmationBox, show it without blocking and wait until
 * it is exposed before measuring. Tests of the reply go through askConfirmation, which holds the
 * caller until the box is answered, so the action is queued beforehand and runs while the box is
 * up. The confirmation hook in testSeams is shared state and must be empty whenever a real box is
 * wanted.
 */
#include "document/message_boxes.h"

#include "look/desktop_look.h"
#include "platform/test_seams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using trazolo::Answer;
// QFETCH and the data table carry values through QVariant, which needs Answer registered as a
// metatype.
Q_DECLARE_METATYPE(trazolo::Answer)

class MessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void looks();
    void answers_data();
    void answers();
    void centredOnTheScreen();
    void hookAnswersInsteadOfTheBox();
    void fitsItsTextInTheProgramsFont();
};

namespace {

// The label must match exactly, accelerator ampersand included: "&Oui" finds the button, "Oui"
// gives null. Callers that click the result must pass a label the box has.
QPushButton* buttonLabelled(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

// Runs the real modal box and acts on it once it is up.
Answer askAndAct(const std::function<void(QMessageBox*)>& act)
{
    // Queued before the blocking call below: a zero timer fires only when an event loop runs, here
    // the box's own, so the box is already the active modal widget.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        // A failed action must not leave the test waiting on the box for ever.
        QTimer::singleShot(2000, box, [box] { box->done(0); });
        act(box);
    });
    return trazolo::askConfirmation(nullptr,
                                    QStringLiteral("Enregistrer les modifications dans Sans titre?"));
}

} // namespace

void MessageBoxesTest::looks()
{
    const QString text = QStringLiteral("x existe déjà. Ecraser ?");
    std::unique_ptr<QMessageBox> box(trazolo::makeConfirmationBox(nullptr, text));
    QCOMPARE(box->windowTitle(), QStringLiteral("Confirmation"));
    QCOMPARE(box->icon(), QMessageBox::Question);
    QCOMPARE(box->text(), text);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));

    // Left to right on the screen as laid out, whatever the desktop's habit.
    QList<QAbstractButton*> buttons = box->buttons();
    // buttons() promises no screen order, so the global x of each button decides, which is valid
    // only after the box has been laid out.
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton* a, QAbstractButton* b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList texts;
    for (QAbstractButton* b : buttons)
        texts << b->text();
    QCOMPARE(texts, (QStringList{"&Oui", "&Non", "Annuler"}));
    QCOMPARE(box->defaultButton(), buttonLabelled(box.get(), "&Oui"));
    QCOMPARE(box->escapeButton(), buttonLabelled(box.get(), "Annuler"));
}

void MessageBoxesTest::answers_data()
{
    QTest::addColumn<std::function<void(QMessageBox*)>>("act");
    QTest::addColumn<Answer>("expected");
    auto click = [](const char* text) {
        return std::function<void(QMessageBox*)>(
            [text](QMessageBox* box) { buttonLabelled(box, text)->click(); });
    };
    // The key goes to the box itself rather than to a button, so the box's own key handling picks
    // the answer.
    auto key = [](Qt::Key k) {
        return std::function<void(QMessageBox*)>([k](QMessageBox* box) { QTest::keyClick(box, k); });
    };
    QTest::newRow("Oui") << click("&Oui") << Answer::Oui;
    QTest::newRow("Non") << click("&Non") << Answer::Non;
    QTest::newRow("Annuler") << click("Annuler") << Answer::Annuler;
    QTest::newRow("Enter takes the default") << key(Qt::Key_Return) << Answer::Oui;
    // Shortcuts are matched only in the active window, hence the activation and the wait before
    // Alt+N.
    QTest::newRow("Alt+N accelerator") << std::function<void(QMessageBox*)>([](QMessageBox* box) {
        box->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(box));
        QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
    }) << Answer::Non;
    QTest::newRow("O alone") << key(Qt::Key_O) << Answer::Oui;
    QTest::newRow("Escape") << key(Qt::Key_Escape) << Answer::Annuler;
    QTest::newRow("close box") << std::function<void(QMessageBox*)>([](QMessageBox* box) { box->close(); })
                               << Answer::Annuler;
}

void MessageBoxesTest::answers()
{
    QFETCH(std::function<void(QMessageBox*)>, act);
    QFETCH(Answer, expected);
    QCOMPARE(askAndAct(act), expected);
}

void MessageBoxesTest::centredOnTheScreen()
{
    QWidget parent;
    // The parent's centre is near (109, 59), so a box centred on its parent instead of the screen
    // would miss the two-pixel tolerance on an ordinary screen.
    parent.setGeometry(10, 10, 200, 100);
    parent.show();
    std::unique_ptr<QMessageBox> box(trazolo::makeConfirmationBox(&parent, QStringLiteral("question")));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    const QPoint screenCentre = parent.screen()->availableGeometry().center();
    const QPoint centre = box->frameGeometry().center();
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("box centre %1,%2").arg(centre.x()).arg(centre.y())));
}

void MessageBoxesTest::hookAnswersInsteadOfTheBox()
{
    QString asked;
    trazolo::testSeams().confirmation = [&asked](const QString& text) {
        asked = text;
        return Answer::Non;
    };
    QCOMPARE(trazolo::askConfirmation(nullptr, QStringLiteral("texte")), Answer::Non);
    QCOMPARE(asked, QStringLiteral("texte"));
    // The hook refers to the local variable asked, and while it is set no box comes up for
    // askAndAct to act on.
    trazolo::testSeams().confirmation = nullptr;
    QCOMPARE(askAndAct([](QMessageBox* box) { buttonLabelled(box, "Annuler")->click(); }), Answer::Annuler);
}

// The program's font gives empty labels a width of hundreds of pixels: the
// box must still be about as wide as its text and buttons.
void MessageBoxesTest::fitsItsTextInTheProgramsFont()
{
    const QFont before = QApplication::font();
    trazolo::applyDesktopLook(*qApp);
    const QString text = QStringLiteral("Enregistrer les modifications dans Sans titre?");
    std::unique_ptr<QMessageBox> box(trazolo::makeConfirmationBox(nullptr, text));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // The font is application-wide; it is put back ahead of the width check because a failing
    // QVERIFY2 returns at once.
    QApplication::setFont(before);
    QVERIFY2(box->width() < 450, qPrintable(QString::number(box->width())));
}

QTEST_MAIN(MessageBoxesTest)
#include "message_boxes_test.moc"

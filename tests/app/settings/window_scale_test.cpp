// The enlarged window on screens of every common size: the largest scale
// that fits, what the settings dialog says of it, and the dialog itself
// kept inside the screen.
#include "look/desktop_look.h"
#include "platform/application.h"
#include "settings/cues_page.h"
#include "settings/settings_dialog.h"
#include "widgets/fitting_scroll.h"
#include "window/window_scale.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

using namespace trazolo;

class WindowScaleTest : public QObject {
    Q_OBJECT

private slots:
    void largestScaleThatFits_data();
    void largestScaleThatFits();
    void dialogSaysWhatTheScreenAllows_data();
    void dialogSaysWhatTheScreenAllows();
    void dialogFitsTheScreenAndScrolls_data();
    void dialogFitsTheScreenAndScrolls();
};

// The expected scales go down in quarters from the zoom asked for, and the frame counts too. At ×2
// the window is 1584 by 1132, and the row that just fits leaves 10 by 40 around it. On 1366x768,
// 1.25 gives 707.5 + 40 = 747.5 in height, while 1.5 gives 849 and is too tall.
void WindowScaleTest::largestScaleThatFits_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QSize>("available");
    QTest::addColumn<double>("scale");
    // 566 * 2 + a title bar is more than 1080.
    QTest::newRow("full HD, ×2") << 2 << QSize(1920, 1080) << 1.75;
    QTest::newRow("full HD, ×3") << 3 << QSize(1920, 1080) << 1.75;
    QTest::newRow("full HD under a 30-pixel panel") << 2 << QSize(1920, 1050) << 1.75;
    QTest::newRow("laptop, ×2") << 2 << QSize(1366, 768) << 1.25;
    QTest::newRow("laptop, ×3") << 3 << QSize(1366, 768) << 1.25;
    // Here the width decides: 1.75 * 792 = 1386.
    QTest::newRow("5:4, ×3") << 3 << QSize(1280, 1024) << 1.5;
    QTest::newRow("1440p, ×2 fits") << 2 << QSize(2560, 1440) << 2.0;
    QTest::newRow("1440p, ×3") << 3 << QSize(2560, 1440) << 2.25;
    QTest::newRow("room for ×3") << 3 << QSize(2500, 1800) << 3.0;
    QTest::newRow("exactly ×2 with its frame") << 2 << QSize(1594, 1172) << 2.0;
    // One row of pixels decides: 1132 + 40 = 1172 is one more than 1171, so the answer falls a
    // whole quarter.
    QTest::newRow("a pixel short of ×2") << 2 << QSize(1594, 1171) << 1.75;
    // The original size is never cut down.
    QTest::newRow("smaller than the window") << 2 << QSize(800, 600) << 1.0;
    QTest::newRow("×1 on a small screen") << 1 << QSize(640, 480) << 1.0;
    QTest::newRow("×1 on a large screen") << 1 << QSize(2560, 1440) << 1.0;
    // No X server to ask: the helper's choice stands.
    QTest::newRow("unknown screen") << 3 << QSize() << 3.0;
}

void WindowScaleTest::largestScaleThatFits()
{
    QFETCH(int, zoom);
    QFETCH(QSize, available);
    QFETCH(double, scale);
    QCOMPARE(fittingScale(zoom, available), scale);
}

void WindowScaleTest::dialogSaysWhatTheScreenAllows_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QString>("note"); // empty: no note shown
    QTest::newRow("×1") << 1 << QSize(800, 600) << QString();
    QTest::newRow("×2 fits") << 2 << QSize(2560, 1440) << QString();
    QTest::newRow("×2 on full HD") << 2 << QSize(1920, 1080)
                                   << QStringLiteral(
                                          "Sur cet écran, la fenêtre ne peut être agrandie qu'à × 1,75 : "
                                          "c'est la taille qu'elle prendra.");
    QTest::newRow("×3 on 5:4") << 3 << QSize(1280, 1024)
                               << QStringLiteral(
                                      "Sur cet écran, la fenêtre ne peut être agrandie qu'à × 1,5 : "
                                      "c'est la taille qu'elle prendra.");
    QTest::newRow("×3 on 1440p") << 3 << QSize(2560, 1440)
                                 << QStringLiteral(
                                        "Sur cet écran, la fenêtre ne peut être agrandie qu'à × 2,25 : "
                                        "c'est la taille qu'elle prendra.");
    // The next step up, 1.25, needs 707.5 pixels of height before any frame, more than the 600
    // here. The scale stays at 1, and the wording changes from a limit to a refusal.
    QTest::newRow("×2, no room") << 2 << QSize(1024, 600)
                                 << QStringLiteral("Sur cet écran, la fenêtre ne peut pas être agrandie : "
                                                   "elle gardera sa taille.");
}

void WindowScaleTest::dialogSaysWhatTheScreenAllows()
{
    QFETCH(int, zoom);
    QFETCH(QSize, area);
    QFETCH(QString, note);
    SettingsDialog dialog(nullptr);
    // The cast is unchecked: the cues page must stay at index 1, or the call through this pointer
    // is undefined.
    auto* cues = static_cast<CuesPage*>(dialog.page(1));
    cues->setScreenArea(area);
    dialog.setSettings(Settings{});
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("zoomNote"));
    QVERIFY(label);
    QVERIFY(label->isHidden());
    // The note follows the choice, before anything is kept.
    auto* choice = dialog.findChild<QAbstractButton*>(QStringLiteral("zoom%1").arg(zoom - 1));
    QVERIFY(choice);
    choice->click();
    // The dialog is never shown here, so isVisible would be false whatever the note does; isHidden
    // tells whether the label itself was hidden. A hidden label counts as the empty text of the
    // data rows.
    QCOMPARE(label->isHidden() ? QString() : label->text(), note);
    // Back to ×1: nothing to say.
    dialog.findChild<QAbstractButton*>(QStringLiteral("zoom0"))->click();
    QVERIFY(label->isHidden());
    // A file that already asks for the size says it on opening.
    Settings settings;
    settings.display.zoom = zoom;
    dialog.setSettings(settings);
    QCOMPARE(label->isHidden() ? QString() : label->text(), note);
}

void WindowScaleTest::dialogFitsTheScreenAndScrolls_data()
{
    QTest::addColumn<QSize>("room");
    // The room is counted before enlargement: 1366x768 divided by 3 gives 455x256.
    QTest::newRow("laptop at ×3") << QSize(455, 256);
    QTest::newRow("too short") << QSize(1000, 300);
    QTest::newRow("too narrow") << QSize(250, 1000);
    QTest::newRow("ample") << QSize(3000, 3000);
}

void WindowScaleTest::dialogFitsTheScreenAndScrolls()
{
    QFETCH(QSize, room);
    SettingsDialog dialog(nullptr);
    dialog.setSettings(Settings{});
    // What the pages ask for, all in view.
    dialog.fitInto(QSize(3000, 3000));
    // The room given above must exceed what the pages want, or this size would already be cut and
    // the choice of branch below would be wrong.
    const QSize natural = dialog.sizeHint();
    dialog.fitInto(room);
    const QSize frame = kFrameAllowance;
    const QSize fitted = dialog.sizeHint();
    const bool fits =
        natural.width() + frame.width() <= room.width() && natural.height() + frame.height() <= room.height();
    if (fits) {
        // Nothing changes where the dialog fits: no scroll bar, the pages
        // at their own size.
        QCOMPARE(fitted, natural);
    } else {
        QVERIFY2(fitted.width() + frame.width() <= room.width() &&
                     fitted.height() + frame.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(fitted.width()).arg(fitted.height())));
    }
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.fitInto(room);
    QCOMPARE(dialog.size(), fitted);
    // OK and Annuler stay inside the dialog.
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    for (QAbstractButton* button : buttons->buttons())
        QVERIFY(dialog.rect().contains(QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size())));
    // Every page can still be read whole: it scrolls where it is cut.
    for (auto* scroll : dialog.findChildren<FittingScroll*>()) {
        auto* tabs = dialog.findChild<QTabWidget*>();
        // A page that is not the current tab is hidden, and so is its scroll bar. Each one is
        // brought forward and the pending layout events are run before anything is measured.
        tabs->setCurrentWidget(scroll);
        QCoreApplication::processEvents();
        const QSize page = scroll->widget()->sizeHint();
        const QSize view = scroll->viewport()->size();
        QCOMPARE(scroll->verticalScrollBar()->isVisible(), view.height() < page.height());
        // The bar must reach the last row: for a page 400 high in a view of 250, its maximum has
        // to be at least 150.
        if (view.height() < page.height())
            QVERIFY(scroll->verticalScrollBar()->maximum() >= page.height() - view.height());
        if (fits)
            QCOMPARE(view.expandedTo(page), view);
    }
}

// The look is applied before any dialog is built, so sizes are measured with it. Quitting on the
// last closed window is off because dialogs come and go between rows while later ones still need
// the event loop.
int main(int argc, char* argv[])
{
    prepareDisplaySettings();
    Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    applyDesktopLook(app);
    WindowScaleTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_scale_test.moc"

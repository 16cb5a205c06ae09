/*
 * Drives a real main window through synthetic mouse and key events and checks its widgets, its
 * engine and its Qt timers against each other. Each row starts from a new window built by init and
 * ends with cleanup, so no scan position, slider value or highlight passes from one row to the
 * next. Expected values come from the _data functions where a test has several cases. The engine
 * holds the model of the two timers, and the backings carry it over to Qt timers, which is why
 * several tests check both sides.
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
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

using namespace trazolo;
using namespace shelltest;

void WindowTest::init()
{
    // Cleared here and again in cleanup, so that a display set by one test cannot receive the
    // failures of another.
    testSeams().failureDisplay = nullptr;
    form_ = std::make_unique<MainWindow>();
    about_ = std::make_unique<AboutDialog>(form_.get());
    // The window gets a plain pointer; about_ keeps the ownership.
    form_->aboutDialog = about_.get();
    form_->show();
    // A failure here makes QTest skip the test function for this row, so the tests can count on a
    // window that is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void WindowTest::cleanup()
{
    // The dialog goes before the window it was built on. Were the window deleted first, it would
    // take a child dialog with it and about_ would delete the same object again.
    about_.reset();
    form_.reset();
    testSeams().failureDisplay = nullptr;
}

void WindowTest::startUpState()
{
    MainWindow& f = *form_;
    QCOMPARE(f.windowTitle(), QStringLiteral("Trazolo : Sans titre"));
    QCOMPARE(f.currentFile, QStringLiteral("Sans titre"));
    // Converted to RGB32 because upLook returns that format, and images of different formats never
    // compare equal.
    QCOMPARE(f.toolIndicator->image().convertToFormat(QImage::Format_RGB32), upLook(2));
    QCOMPARE(f.directionIndicator->image().convertToFormat(QImage::Format_RGB32), upLook(29));
    const QImage swatch = f.swatch->image();
    QCOMPARE(swatch.size(), QSize(33, 33));
    for (QPoint p : {QPoint(0, 0), QPoint(16, 16), QPoint(32, 32)})
        QCOMPARE(swatch.pixelColor(p), QColor(Qt::black));

    // The new picture is white inside a black border one pixel wide: (0, 0) and (560, 416) are
    // black, (1, 1) and (559, 415) already white.
    const Bitmap& picture = f.engine.picture;
    QCOMPARE(picture.width(), 561);
    QCOMPARE(picture.height(), 417);
    for (QPoint p : {QPoint(0, 0), QPoint(560, 0), QPoint(0, 416), QPoint(560, 416), QPoint(280, 0)})
        QCOMPARE(picture.pixel(p.x(), p.y()), kBlack);
    for (QPoint p : {QPoint(1, 1), QPoint(559, 415), QPoint(280, 208)})
        QCOMPARE(picture.pixel(p.x(), p.y()), kWhite);
    QVERIFY(!picture.modified);

    // What the screen shows: the framed white picture, no cross yet.
    const QImage shown = f.pictureFrame->grab().toImage();
    // By the places in controlPlaces_data the picture starts at (8, 8) in the frame and the 9 by 9
    // marker covers 4 to 12. The samples at offsets 1 and 4 therefore fall at 9 and 12, under the
    // marker, and would show a cross drawn over them.
    QCOMPARE(shown.pixelColor(kPictureLeft, kPictureTop), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(kPictureLeft + 4, kPictureTop + 4), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(kPictureLeft + 1, kPictureTop + 1), QColor(Qt::white));
    QCOMPARE(f.cursorMarker->cross(), -1);

    QCOMPARE(f.statusLine->text(0), QString());
    QCOMPARE(f.targetPanel->caption(), QStringLiteral("Cible"));
    QCOMPARE(f.targetPanel->colour(), kButtonFace);
    QVERIFY(!f.scanButtonGroup->checkedButton());
    // -1 means that the scan has not offered anything yet; the first step takes it to 0.
    QCOMPARE(f.engine.scanPosition, -1);
    QVERIFY(f.scanTimerBacking->timer().isActive());
    // The starting interval does not follow from the slider: position 5, once worked by the user,
    // gives 1000. The slider tests rely on this difference.
    QCOMPARE(f.scanTimerBacking->timer().interval(), 2500);
    QCOMPARE(f.scanTimerBacking->timer().timerType(), Qt::PreciseTimer);
    QVERIFY(!f.drawTimerBacking->timer().isActive());
    QCOMPARE(f.scanSpeedSlider->value(), 5);
    QCOMPARE(f.drawSpeedSlider->value(), 10);

    // focusWidget returns null while the application has no active window, so the focus can be
    // checked only after this wait.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.scanSpeedSlider));
}

// QTest calls a _data function before init, when form_ is still empty. The rows therefore carry
// object names, and the test looks the widgets up later.
void WindowTest::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::newRow("client area") << "Client" << QRect(0, 0, 792, 546);
    // Places are relative to the parent widget, so a control in a panel counts from that panel's
    // corner. The colour buttons are 25 wide but 24 apart: SpeedButton9 is at x 16 and the fourth
    // column, with SpeedButton16, at 16 + 3 * 24 = 88.
    const std::pair<const char*, QRect> rows[] = {
        {"ToolBar1", {0, 0, 792, 41}},
        {"Panel4", {208, 48, 577, 33}},
        {"Label1", {16, 56, 132, 13}},
        {"TrackBar1", {8, 72, 193, 33}},
        {"Panel3", {208, 88, 577, 433}},
        {"Image1", {8, 8, 561, 417}},
        {"Image3", {4, 4, 9, 9}},
        {"Label2", {16, 112, 109, 13}},
        {"TrackBar2", {8, 136, 193, 29}},
        {"Panel1", {8, 176, 193, 345}},
        {"Bevel2", {8, 80, 121, 9}},
        {"Bevel1", {8, 216, 121, 9}},
        {"Panel2", {136, 8, 49, 313}},
        {"Image5", {16, 16, 16, 16}},
        {"Image4", {8, 112, 33, 33}},
        {"Image6", {17, 264, 16, 16}},
        {"StatusBar1", {0, 527, 792, 19}},
        {"SpeedButton1", {8, 8, 25, 25}},
        {"SpeedButton8", {104, 40, 25, 25}},
        {"SpeedButton9", {16, 96, 25, 25}},
        {"SpeedButton16", {88, 120, 25, 25}},
        {"SpeedButton17", {16, 152, 25, 25}},
        {"SpeedButton24", {88, 176, 25, 25}},
        {"SpeedButton25", {24, 232, 25, 25}},
        {"SpeedButton29", {56, 264, 25, 25}},
        {"SpeedButton33", {88, 296, 25, 25}},
        {"ToolButton1", {0, 2, 57, 36}},
        {"ToolButton2", {57, 2, 57, 36}},
        {"ToolButton3", {114, 2, 57, 36}},
        {"ToolButton5", {179, 2, 57, 36}},
        {"ToolButton7", {293, 2, 57, 36}},
        {"ToolButton9", {358, 2, 57, 36}},
    };
    for (const auto& [name, place] : rows)
        QTest::newRow(name) << QString::fromLatin1(name) << place;
}

void WindowTest::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    QWidget* w = control(*form_, name);
    QVERIFY(w);
    // The client area starts below the menu bar, whose height depends on the platform style, so
    // only its size is fixed.
    if (name == QLatin1String("Client"))
        QCOMPARE(w->size(), place.size());
    else
        QCOMPARE(w->geometry(), place);
    QVERIFY(w->isVisible());
}

void WindowTest::toolBarAndStatusBarFollowTheWidth()
{
    MainWindow& f = *form_;
    // The client area's top equals the height taken by the menu bar. The expected heights below
    // subtract it from the window's 700.
    const int menu = f.clientArea->y();
    f.resize(1000, 700);
    // The layout may follow the resize through later events, hence the retries. Once this size is
    // right, the other places can be compared directly.
    QTRY_COMPARE(f.clientArea->size(), QSize(1000, 700 - menu));
    QCOMPARE(f.toolBar->geometry(), QRect(0, 0, 1000, 41));
    QCOMPARE(f.statusLine->geometry(), QRect(0, 700 - menu - 19, 1000, 19));
    QCOMPARE(f.pictureFrame->geometry(), QRect(208, 88, 577, 433));
    QCOMPARE(f.targetPanel->geometry(), QRect(208, 48, 577, 33));

    // The new area is background: a switch surface.
    QSignalSpy presses(form_.get(), &MainWindow::switchPressed);
    // x 900 lies beyond the old client width of 792, so this point exists only since the resize.
    click(f.clientArea, QPoint(900, 300));
    QCOMPARE(presses.count(), 1);
}

// Each row names a surface, a point in its own coordinates, a gesture and the number of switch
// presses it must cause. Background and target panel count the left button only, and a double
// click counts once.
void WindowTest::switchPresses_data()
{
    QTest::addColumn<QString>("surface");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("presses");

    QTest::newRow("background, left margin") << "Client" << QPoint(3, 300) << "click" << 1;
    QTest::newRow("background, band above the target panel") << "Client" << QPoint(400, 44) << "click" << 1;
    QTest::newRow("background, between the target panel and the frame")
        << "Client" << QPoint(400, 84) << "click" << 1;
    QTest::newRow("background, right of the frame") << "Client" << QPoint(788, 300) << "click" << 1;
    QTest::newRow("background, above status bar") << "Client" << QPoint(400, 524) << "click" << 1;
    QTest::newRow("background, between the sliders") << "Client" << QPoint(180, 120) << "click" << 1;
    // The background counts a press even when the button comes up over the frame, whose left edge
    // is at 208. The target panel differs: released outside it, the press does not count.
    QTest::newRow("background, released over the frame")
        << "Client" << QPoint(204, 300) << "release over the frame" << 1;
    QTest::newRow("background, double click") << "Client" << QPoint(3, 300) << "double" << 1;
    QTest::newRow("background, right button") << "Client" << QPoint(3, 300) << "right" << 0;
    QTest::newRow("target panel") << "Panel4" << QPoint(288, 16) << "click" << 1;
    QTest::newRow("target panel, edge") << "Panel4" << QPoint(0, 0) << "click" << 1;
    QTest::newRow("target panel, double click") << "Panel4" << QPoint(288, 16) << "double" << 1;
    QTest::newRow("target panel, released outside") << "Panel4" << QPoint(288, 16) << "release outside" << 0;
    QTest::newRow("target panel, middle button") << "Panel4" << QPoint(288, 16) << "middle" << 0;
    QTest::newRow("label") << "Label1" << QPoint(10, 6) << "click" << 0;
    QTest::newRow("label 2") << "Label2" << QPoint(10, 6) << "click" << 0;
    QTest::newRow("slider") << "TrackBar1" << QPoint(96, 16) << "click" << 0;
    QTest::newRow("slider, double click") << "TrackBar2" << QPoint(96, 16) << "double" << 0;
    QTest::newRow("scan panel") << "Panel1" << QPoint(3, 330) << "click" << 0;
    // Controls with a use of their own must not act as the switch, or working them would also
    // select the entry on offer.
    QTest::newRow("scan button") << "SpeedButton5" << QPoint(12, 12) << "click" << 0;
    QTest::newRow("selections panel") << "Panel2" << QPoint(20, 200) << "click" << 0;
    QTest::newRow("indicator") << "Image4" << QPoint(16, 16) << "click" << 0;
    QTest::newRow("drawing frame") << "Panel3" << QPoint(3, 3) << "click" << 0;
    QTest::newRow("drawing") << "Image1" << QPoint(200, 200) << "click" << 0;
    QTest::newRow("marker") << "Image3" << QPoint(4, 4) << "click" << 0;
    QTest::newRow("tool bar ground") << "ToolBar1" << QPoint(600, 20) << "click" << 0;
    QTest::newRow("status bar") << "StatusBar1" << QPoint(300, 10) << "click" << 0;
    QTest::newRow("menu bar") << "MenuBar" << QPoint(700, 5) << "click" << 0;
}

void WindowTest::switchPresses()
{
    QFETCH(QString, surface);
    QFETCH(QPoint, at);
    QFETCH(QString, gesture);
    QFETCH(int, presses);
    QWidget* w = control(*form_, surface);
    QVERIFY(w);
    QSignalSpy spy(form_.get(), &MainWindow::switchPressed);
    // "Haut" on offer: a press starts the drawing timer, a second one stops it.
    form_->engine.scanPosition = 28;

    // The release always goes to the widget that was pressed, as it does under the mouse grab,
    // even when its point lies outside. For the 33 high target panel "release outside" means y 38.
    if (gesture == QLatin1String("click"))
        click(w, at);
    else if (gesture == QLatin1String("double"))
        doubleClick(w, at);
    else if (gesture == QLatin1String("right"))
        click(w, at, Qt::RightButton);
    else if (gesture == QLatin1String("middle"))
        click(w, at, Qt::MiddleButton);
    else if (gesture == QLatin1String("release outside"))
        click(w, at, Qt::LeftButton, QPoint(at.x(), w->height() + 5));
    else if (gesture == QLatin1String("release over the frame"))
        click(w, at, Qt::LeftButton, form_->pictureFrame->geometry().center());
    QCOMPARE(spy.count(), presses);
    // An odd count leaves the drawing timer running and the scan stopped, an even one the reverse.
    // A double click wrongly taken as two presses would thus fail here as well as in the count.
    QCOMPARE(form_->engine.drawTimer.enabled(), presses % 2 == 1);
    QCOMPARE(form_->drawTimerBacking->timer().isActive(), presses % 2 == 1);
    QCOMPARE(form_->scanTimerBacking->timer().isActive(), presses % 2 == 0);
}

void WindowTest::scanButtonClickOnlyMovesTheHighlight()
{
    MainWindow& f = *form_;
    // From the starting position -1, two engine steps and one tick lead to 0, 1 and 2. The last
    // goes through the window's handler, after which the button is checked too.
    f.engine.scanStep();
    f.engine.scanStep();
    f.onScanTick(); // "Trait" on offer
    QVERIFY(f.scanButtons[2]->isChecked());
    QSignalSpy presses(form_.get(), &MainWindow::switchPressed);
    QTest::mouseClick(f.scanButtons[7], Qt::LeftButton);
    QVERIFY(f.scanButtons[7]->isChecked());
    QVERIFY(!f.scanButtons[2]->isChecked());
    // Highlight and scan position are separate: the click moves the first to 7 and leaves the
    // second at 2, so the next tick goes on to 3 and not to 8.
    QCOMPARE(f.engine.highlightedButton, 7);
    QCOMPARE(f.engine.scanPosition, 2);
    QCOMPARE(presses.count(), 0);
    // The next tick highlights by the scan position again.
    f.onScanTick();
    QCOMPARE(f.engine.scanPosition, 3);
    QVERIFY(f.scanButtons[3]->isChecked());
    QCOMPARE(f.scanButtonGroup->checkedId(), 3);
}

namespace {

// Pairs a slider with the engine timer it governs. The timer is a reference, so each read sees the
// current interval, and it is valid only as long as the window.
struct SliderAndTimer {
    TrackBar* bar;
    const TimerState& timer;
};

// Slider 1 sets the scan interval, slider 2 the drawing one.
SliderAndTimer sliderAndTimer(MainWindow& f, int slider)
{
    if (slider == 1)
        return {f.scanSpeedSlider, f.engine.scanTimer};
    return {f.drawSpeedSlider, f.engine.drawTimer};
}

} // namespace

// The expected intervals are 5000 / position for the scan and 1000 / position for drawing, rounded
// to the nearest: 5000 / 6 gives 833, 5000 / 3 gives 1667, 1000 / 11 gives 91. Arrows move by 1
// and page keys by 2, from starting positions 5 and 10. Up and Page Up lower the value.
void WindowTest::sliderChangesOnlyOnUserAction_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("interval");

    QTest::newRow("scan, End") << 1 << int(Qt::Key_End) << 10 << 500;
    QTest::newRow("scan, Home") << 1 << int(Qt::Key_Home) << 1 << 5000;
    QTest::newRow("scan, Right") << 1 << int(Qt::Key_Right) << 6 << 833;
    QTest::newRow("scan, Left") << 1 << int(Qt::Key_Left) << 4 << 1250;
    QTest::newRow("scan, Up goes down") << 1 << int(Qt::Key_Up) << 4 << 1250;
    QTest::newRow("scan, Page Down") << 1 << int(Qt::Key_PageDown) << 7 << 714;
    QTest::newRow("scan, Page Up") << 1 << int(Qt::Key_PageUp) << 3 << 1667;
    QTest::newRow("drawing, Right") << 2 << int(Qt::Key_Right) << 11 << 91;
    QTest::newRow("drawing, End") << 2 << int(Qt::Key_End) << 25 << 40;
    QTest::newRow("drawing, Page Up") << 2 << int(Qt::Key_PageUp) << 8 << 125;
}

void WindowTest::sliderChangesOnlyOnUserAction()
{
    QFETCH(int, slider);
    QFETCH(int, key);
    QFETCH(int, position);
    QFETCH(int, interval);
    MainWindow& f = *form_;
    const auto [bar, timer] = sliderAndTimer(f, slider);
    const int designed = timer.interval();

    // Positions set by the program run no handler.
    const int start = bar->value();
    // The detour must differ from the start, since setting a slider to the value it has changes
    // nothing. It goes from 5 to 2 or from 10 to 3, then back.
    bar->setValue(start == 5 ? 2 : 3);
    bar->setValue(start);
    // Gives a handler that was queued, not called directly, the chance to run before the interval
    // is compared.
    QCoreApplication::processEvents();
    QCOMPARE(timer.interval(), designed);

    QTest::keyClick(bar, Qt::Key(key));
    QCOMPARE(bar->value(), position);
    // Retried because the handler may run only once events are processed.
    QTRY_COMPARE(timer.interval(), interval);
    // The scan timer is running at this point, so its Qt timer must have taken the new interval
    // and still be active. The drawing timer is stopped, and only its model is compared.
    if (slider == 1) {
        QCOMPARE(f.scanTimerBacking->timer().interval(), interval);
        QVERIFY(f.scanTimerBacking->timer().isActive());
    }
}

namespace {

// Finds the slider's handle by asking the style. QSlider's own initStyleOption is protected, so
// the option is filled in here from the public properties; one left out could put the handle
// elsewhere than it is painted.
QPoint thumbCentre(const QSlider& slider)
{
    QStyleOptionSlider opt;
    opt.initFrom(&slider);
    opt.subControls = QStyle::SC_All;
    opt.orientation = slider.orientation();
    opt.minimum = slider.minimum();
    opt.maximum = slider.maximum();
    // Outside a drag the handle's position and the value are the same.
    opt.sliderPosition = opt.sliderValue = slider.value();
    opt.singleStep = slider.singleStep();
    opt.pageStep = slider.pageStep();
    opt.tickPosition = slider.tickPosition();
    opt.tickInterval = slider.tickInterval();
    return slider.style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, &slider).center();
}

} // namespace

// Each start position gives an interval other than the one the timer begins with. For the scan, 5
// gives 5000 / 5 = 1000 against the initial 2500; for drawing, 12 gives 1000 / 12, rounded to 83.
void WindowTest::sliderWorkedWithoutMoving_data()
{
    QTest::addColumn<int>("slider");
    QTest::addColumn<int>("start"); // set by the program first, which runs no handler
    QTest::addColumn<int>("drag");  // pixels to the right and back; 0 for a plain click
    QTest::addColumn<int>("interval");

    QTest::newRow("scan, click on the thumb") << 1 << 5 << 0 << 1000;
    QTest::newRow("scan, drag within the thumb") << 1 << 3 << 2 << 1667;
    QTest::newRow("scan, drag away and back") << 1 << 5 << 60 << 1000;
    QTest::newRow("drawing, click on the thumb") << 2 << 12 << 0 << 83;
}

// The user worked the slider even when it stands where it stood: the
// interval follows its position from then on.
void WindowTest::sliderWorkedWithoutMoving()
{
    QFETCH(int, slider);
    QFETCH(int, start);
    QFETCH(int, drag);
    QFETCH(int, interval);
    const auto [bar, timer] = sliderAndTimer(*form_, slider);
    bar->setValue(start);
    QCoreApplication::processEvents();
    // Guards the test itself: if the interval already matched, the last comparison would pass
    // without any handler having run.
    QVERIFY(timer.interval() != interval);

    const QPoint thumb = thumbCentre(*bar);
    send(bar, QEvent::MouseButtonPress, thumb, Qt::LeftButton);
    if (drag) {
        // The second move returns to the pressed point, so the slider ends where it began, whether
        // or not the first move was long enough to change its value.
        send(bar, QEvent::MouseMove, thumb + QPoint(drag, 0), Qt::LeftButton);
        send(bar, QEvent::MouseMove, thumb, Qt::LeftButton);
    }
    send(bar, QEvent::MouseButtonRelease, thumb, Qt::LeftButton);
    // With a plain click the value never changes, so the new interval can only come from the
    // user's action on the slider.
    QCOMPARE(bar->value(), start);
    QTRY_COMPARE(timer.interval(), interval);
}

void WindowTest::scanHighlightShowsWhole_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("down");        // else hot: the pointer over it
    QTest::addColumn<int>("hotNeighbour"); // 0 for none

    // The colour buttons overlap by one pixel; the right and lower
    // neighbours are made later, so drawn above unless the look is raised.
    QTest::newRow("down, column 1 row 1") << 9 << true << 0;
    QTest::newRow("down, column 3 row 3") << 19 << true << 0;
    QTest::newRow("hot, column 2 row 1") << 10 << false << 0;
    QTest::newRow("down beside a hot right neighbour") << 9 << true << 10;
    QTest::newRow("down beside a hot lower neighbour") << 9 << true << 13;
}

void WindowTest::scanHighlightShowsWhole()
{
    QFETCH(int, button);
    QFETCH(bool, down);
    QFETCH(int, hotNeighbour);
    MainWindow& f = *form_;
    // Makes a button hot without moving the real pointer. Two buttons can be hot or down together
    // this way, which the neighbour rows need.
    const auto enter = [](QWidget* w) {
        QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))));
        QApplication::sendEvent(w, &event);
    };
    ScanButton* b = f.scanButtons[static_cast<std::size_t>(button)];
    if (down)
        b->setChecked(true);
    else
        enter(b);
    // The neighbour is entered last, so a look that simply raised the latest button would cover
    // the edge under test.
    if (hotNeighbour)
        enter(f.scanButtons[static_cast<std::size_t>(hotNeighbour)]);

    // Sunken: light right and bottom edges; raised: dark ones.
    const QColor edge = down ? kButtonHighlight : kButtonShadow;
    // Grabbing the whole panel paints its children in stacking order; grabbing the button alone
    // would hide any overlap.
    const QImage shown = f.scanPanel->grab().toImage();
    const QRect r = b->geometry();
    // The right column and bottom row are the pixels shared with the neighbours: button 9 spans x
    // 16 to 40 and the next one starts at 40. The loops leave out the top and left ends, where
    // these edges meet the other two.
    for (int y = r.top() + 1; y <= r.bottom(); ++y)
        QCOMPARE(shown.pixelColor(r.right(), y), edge);
    for (int x = r.left() + 1; x <= r.right(); ++x)
        QCOMPARE(shown.pixelColor(x, r.bottom()), edge);
}

// A countdown is a start or restart of the Qt timer. In "E I40 I40 F" enabling starts the first
// and the new interval the second; the repeated interval and the plain follow add none, so 2 are
// expected. A needless restart would postpone the next tick.
void WindowTest::timerBackingRestartsOnlyWhenNeeded_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("countdowns");

    // E enable, D disable, I<n> interval, each followed by the backing as a
    // handler does; F follow the model again with nothing changed.
    QTest::newRow("stopped") << "" << false << 100 << 0;
    QTest::newRow("enabled") << "E" << true << 100 << 1;
    QTest::newRow("enabled twice") << "E E" << true << 100 << 1;
    QTest::newRow("followed again") << "E F F" << true << 100 << 1;
    QTest::newRow("same interval") << "E I100" << true << 100 << 1;
    QTest::newRow("new interval") << "E I40" << true << 40 << 2;
    QTest::newRow("new interval then same") << "E I40 I40 F" << true << 40 << 2;
    // While stopped, the interval reaches the Qt timer without starting a countdown; enabling then
    // starts the first one with 500.
    QTest::newRow("interval while stopped") << "I500" << false << 500 << 0;
    QTest::newRow("interval while stopped, then enabled") << "I500 E" << true << 500 << 1;
    QTest::newRow("stopped and started again") << "E D E" << true << 100 << 2;
    QTest::newRow("disabled") << "E D" << false << 100 << 1;
}

void WindowTest::timerBackingRestartsOnlyWhenNeeded()
{
    QFETCH(QString, steps);
    QFETCH(bool, active);
    QFETCH(int, interval);
    QFETCH(int, countdowns);
    // Starts stopped at 100, which makes I100 a change to the same value. The model is declared
    // before the backing and so outlives it.
    TimerState model(false, 100);
    TimerBacking backing(model, nullptr);
    // An empty text yields no steps, so follow is never called in the "stopped" row: constructing
    // the backing must already give the timer its interval of 100.
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("E"))
            model.setEnabled(true);
        else if (step == QLatin1String("D"))
            model.setEnabled(false);
        else if (step != QLatin1String("F"))
            model.setInterval(step.mid(1).toInt());
        backing.follow();
    }
    QCOMPARE(backing.timer().isActive(), active);
    QCOMPARE(backing.timer().interval(), interval);
    QCOMPARE(backing.countdowns(), countdowns);
    QCOMPARE(backing.timer().timerType(), Qt::PreciseTimer);
}

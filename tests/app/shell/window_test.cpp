#include "window_test.h"

#include "about_dialog.h"
#include "application.h"
#include "errors.h"
#include "main_window.h"
#include "pictures.h"
#include "scan_button.h"
#include "timer_backing.h"
#include "widgets.h"

#include <QAction>
#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>

using namespace trazolo;

namespace {

QWidget* control(TForm1& f, const QString& name)
{
    if (name.startsWith(QLatin1String("SpeedButton")))
        return f.SpeedButtons[name.mid(11).toUInt()];
    if (name.startsWith(QLatin1String("ToolButton")))
        return f.ToolButtons[name.mid(10).toUInt()];
    const std::pair<const char*, QWidget*> named[] = {
        {"Client", f.Client},       {"ToolBar1", f.ToolBar1},     {"Panel4", f.Panel4},
        {"Label1", f.Label1},       {"TrackBar1", f.TrackBar1},   {"Panel3", f.Panel3},
        {"Image1", f.Image1},       {"Image3", f.Image3},         {"Label2", f.Label2},
        {"TrackBar2", f.TrackBar2}, {"Panel1", f.Panel1},         {"Bevel1", f.Bevel1},
        {"Bevel2", f.Bevel2},       {"Panel2", f.Panel2},         {"Image5", f.Image5},
        {"Image4", f.Image4},       {"Image6", f.Image6},         {"StatusBar1", f.StatusBar1},
        {"MenuBar", f.menuBar()},
    };
    for (const auto& [n, w] : named)
        if (name == QLatin1String(n))
            return w;
    return nullptr;
}

QAction* menuAction(TForm1& f, const QString& name)
{
    const std::pair<const char*, QAction*> named[] = {
        {"Nouveau1", f.Nouveau1},   {"Ouvrir1", f.Ouvrir1},     {"Enregistrer1", f.Enregistrer1},
        {"Enregistrersous1", f.Enregistrersous1}, {"Imprimer1", f.Imprimer1}, {"Quitter1", f.Quitter1},
        {"Couper1", f.Couper1},     {"Copier1", f.Copier1},     {"Coller1", f.Coller1},
        {"Sommaire1", f.Sommaire1}, {"Apropos1", f.Apropos1},
    };
    for (const auto& [n, a] : named)
        if (name == QLatin1String(n))
            return a;
    return nullptr;
}

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
        ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// What the window system delivers for a click or a double click: the second
// press of a double click arrives as a double-click event.
void click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton, QPoint releaseAt = QPoint(-1, -1))
{
    send(w, QEvent::MouseButtonPress, at, button);
    send(w, QEvent::MouseButtonRelease, releaseAt == QPoint(-1, -1) ? at : releaseAt, button);
}

void doubleClick(QWidget* w, QPoint at)
{
    click(w, at);
    send(w, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, at, Qt::LeftButton);
}

QImage upLook(int button)
{
    return pictures::glyph(button).copy(0, 0, 16, 16).convertToFormat(QImage::Format_RGB32);
}

} // namespace

void WindowTest::init()
{
    setFailureDisplay(nullptr);
    form_ = std::make_unique<TForm1>();
    about_ = std::make_unique<TForm2>(form_.get());
    form_->Form2 = about_.get();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void WindowTest::cleanup()
{
    about_.reset();
    form_.reset();
    setFailureDisplay(nullptr);
}

void WindowTest::startUpState()
{
    TForm1& f = *form_;
    QCOMPARE(f.windowTitle(), QStringLiteral("Trazolo : Sans titre"));
    QCOMPARE(f.CurrentFile, QStringLiteral("Sans titre"));
    QCOMPARE(f.Image5->image().convertToFormat(QImage::Format_RGB32), upLook(2));
    QCOMPARE(f.Image6->image().convertToFormat(QImage::Format_RGB32), upLook(29));
    const QImage swatch = f.Image4->image();
    QCOMPARE(swatch.size(), QSize(33, 33));
    for (QPoint p : {QPoint(0, 0), QPoint(16, 16), QPoint(32, 32)})
        QCOMPARE(swatch.pixelColor(p), QColor(Qt::black));

    const Bitmap& picture = f.Engine.Picture;
    QCOMPARE(picture.width(), 561);
    QCOMPARE(picture.height(), 417);
    for (QPoint p : {QPoint(0, 0), QPoint(560, 0), QPoint(0, 416), QPoint(560, 416), QPoint(280, 0)})
        QCOMPARE(picture.pixel(p.x(), p.y()), clBlack);
    for (QPoint p : {QPoint(1, 1), QPoint(559, 415), QPoint(280, 208)})
        QCOMPARE(picture.pixel(p.x(), p.y()), clWhite);
    QVERIFY(!picture.Modified);

    // What the screen shows: the framed white picture, no cross yet.
    const QImage shown = f.Panel3->grab().toImage();
    QCOMPARE(shown.pixelColor(Image1Left, Image1Top), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(Image1Left + 4, Image1Top + 4), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(Image1Left + 1, Image1Top + 1), QColor(Qt::white));
    QCOMPARE(f.Image3->cross(), -1);

    QCOMPARE(f.StatusBar1->text(0), QString());
    QCOMPARE(f.Panel4->caption(), QStringLiteral("Cible"));
    QCOMPARE(f.Panel4->color(), BtnFace);
    QVERIFY(!f.ScanGroup->checkedButton());
    QCOMPARE(f.Engine.ItemIndex, -1);
    QVERIFY(f.Timer2->timer().isActive());
    QCOMPARE(f.Timer2->timer().interval(), 2500);
    QCOMPARE(f.Timer2->timer().timerType(), Qt::PreciseTimer);
    QVERIFY(!f.Timer1->timer().isActive());
    QCOMPARE(f.TrackBar1->value(), 5);
    QCOMPARE(f.TrackBar2->value(), 10);

    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.TrackBar1));
}

void WindowTest::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::newRow("client area") << "Client" << QRect(0, 0, 792, 546);
    const std::pair<const char*, QRect> rows[] = {
        {"ToolBar1", {0, 0, 792, 41}},      {"Panel4", {208, 48, 577, 33}},    {"Label1", {16, 56, 132, 13}},
        {"TrackBar1", {8, 72, 193, 33}},    {"Panel3", {208, 88, 577, 433}},   {"Image1", {8, 8, 561, 417}},
        {"Image3", {4, 4, 9, 9}},           {"Label2", {16, 112, 109, 13}},    {"TrackBar2", {8, 136, 193, 29}},
        {"Panel1", {8, 176, 193, 345}},     {"Bevel2", {8, 80, 121, 9}},       {"Bevel1", {8, 216, 121, 9}},
        {"Panel2", {136, 8, 49, 313}},      {"Image5", {16, 16, 16, 16}},      {"Image4", {8, 112, 33, 33}},
        {"Image6", {17, 264, 16, 16}},      {"StatusBar1", {0, 527, 792, 19}}, {"SpeedButton1", {8, 8, 25, 25}},
        {"SpeedButton8", {104, 40, 25, 25}}, {"SpeedButton9", {16, 96, 25, 25}}, {"SpeedButton16", {88, 120, 25, 25}},
        {"SpeedButton17", {16, 152, 25, 25}}, {"SpeedButton24", {88, 176, 25, 25}},
        {"SpeedButton25", {24, 232, 25, 25}}, {"SpeedButton29", {56, 264, 25, 25}},
        {"SpeedButton33", {88, 296, 25, 25}}, {"ToolButton1", {0, 2, 57, 36}}, {"ToolButton2", {57, 2, 57, 36}},
        {"ToolButton3", {114, 2, 57, 36}},  {"ToolButton5", {179, 2, 57, 36}}, {"ToolButton7", {293, 2, 57, 36}},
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
    if (name == QLatin1String("Client"))
        QCOMPARE(w->size(), place.size());
    else
        QCOMPARE(w->geometry(), place);
    QVERIFY(w->isVisible());
}

void WindowTest::toolBarAndStatusBarFollowTheWidth()
{
    TForm1& f = *form_;
    const int menu = f.Client->y();
    f.resize(1000, 700);
    QTRY_COMPARE(f.Client->size(), QSize(1000, 700 - menu));
    QCOMPARE(f.ToolBar1->geometry(), QRect(0, 0, 1000, 41));
    QCOMPARE(f.StatusBar1->geometry(), QRect(0, 700 - menu - 19, 1000, 19));
    QCOMPARE(f.Panel3->geometry(), QRect(208, 88, 577, 433));
    QCOMPARE(f.Panel4->geometry(), QRect(208, 48, 577, 33));

    // The new area is background: a switch surface.
    QSignalSpy presses(form_.get(), &TForm1::SwitchPressed);
    click(f.Client, QPoint(900, 300));
    QCOMPARE(presses.count(), 1);
}

void WindowTest::switchPresses_data()
{
    QTest::addColumn<QString>("surface");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<int>("presses");

    QTest::newRow("background, left margin") << "Client" << QPoint(3, 300) << "click" << 1;
    QTest::newRow("background, band above Panel4") << "Client" << QPoint(400, 44) << "click" << 1;
    QTest::newRow("background, between Panel4 and Panel3") << "Client" << QPoint(400, 84) << "click" << 1;
    QTest::newRow("background, right of Panel3") << "Client" << QPoint(788, 300) << "click" << 1;
    QTest::newRow("background, above status bar") << "Client" << QPoint(400, 524) << "click" << 1;
    QTest::newRow("background, between the sliders") << "Client" << QPoint(180, 120) << "click" << 1;
    QTest::newRow("background, released over Panel3") << "Client" << QPoint(204, 300) << "release over Panel3" << 1;
    QTest::newRow("background, double click") << "Client" << QPoint(3, 300) << "double" << 1;
    QTest::newRow("background, right button") << "Client" << QPoint(3, 300) << "right" << 0;
    QTest::newRow("Panel4") << "Panel4" << QPoint(288, 16) << "click" << 1;
    QTest::newRow("Panel4, edge") << "Panel4" << QPoint(0, 0) << "click" << 1;
    QTest::newRow("Panel4, double click") << "Panel4" << QPoint(288, 16) << "double" << 1;
    QTest::newRow("Panel4, released outside") << "Panel4" << QPoint(288, 16) << "release outside" << 0;
    QTest::newRow("Panel4, middle button") << "Panel4" << QPoint(288, 16) << "middle" << 0;
    QTest::newRow("label") << "Label1" << QPoint(10, 6) << "click" << 0;
    QTest::newRow("label 2") << "Label2" << QPoint(10, 6) << "click" << 0;
    QTest::newRow("slider") << "TrackBar1" << QPoint(96, 16) << "click" << 0;
    QTest::newRow("slider, double click") << "TrackBar2" << QPoint(96, 16) << "double" << 0;
    QTest::newRow("scan panel") << "Panel1" << QPoint(3, 330) << "click" << 0;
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
    QSignalSpy spy(form_.get(), &TForm1::SwitchPressed);
    // "Haut" on offer: a press starts the drawing timer, a second one stops it.
    form_->Engine.ItemIndex = 28;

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
    else if (gesture == QLatin1String("release over Panel3"))
        click(w, at, Qt::LeftButton, form_->Panel3->geometry().center());
    QCOMPARE(spy.count(), presses);
    QCOMPARE(form_->Engine.Timer1.Enabled(), presses % 2 == 1);
    QCOMPARE(form_->Timer1->timer().isActive(), presses % 2 == 1);
    QCOMPARE(form_->Timer2->timer().isActive(), presses % 2 == 0);
}

void WindowTest::scanButtonClickOnlyMovesTheHighlight()
{
    TForm1& f = *form_;
    f.Engine.Timer2Timer();
    f.Engine.Timer2Timer();
    f.Timer2Timer(); // "Trait" on offer
    QVERIFY(f.SpeedButtons[2]->isChecked());
    QSignalSpy presses(form_.get(), &TForm1::SwitchPressed);
    QTest::mouseClick(f.SpeedButtons[7], Qt::LeftButton);
    QVERIFY(f.SpeedButtons[7]->isChecked());
    QVERIFY(!f.SpeedButtons[2]->isChecked());
    QCOMPARE(f.Engine.DownButton, 7);
    QCOMPARE(f.Engine.ItemIndex, 2);
    QCOMPARE(presses.count(), 0);
    // The next tick highlights by the scan position again.
    f.Timer2Timer();
    QCOMPARE(f.Engine.ItemIndex, 3);
    QVERIFY(f.SpeedButtons[3]->isChecked());
    QCOMPARE(f.ScanGroup->checkedId(), 3);
}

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
    TForm1& f = *form_;
    TrackBar* bar = slider == 1 ? f.TrackBar1 : f.TrackBar2;
    const TTimer& timer = slider == 1 ? f.Engine.Timer2 : f.Engine.Timer1;
    const int designed = timer.Interval();

    // Positions set by the program run no handler.
    const int start = bar->value();
    bar->setValue(start == 5 ? 2 : 3);
    bar->setValue(start);
    QCoreApplication::processEvents();
    QCOMPARE(timer.Interval(), designed);

    QTest::keyClick(bar, Qt::Key(key));
    QCOMPARE(bar->value(), position);
    QTRY_COMPARE(timer.Interval(), interval);
    if (slider == 1) {
        QCOMPARE(f.Timer2->timer().interval(), interval);
        QVERIFY(f.Timer2->timer().isActive());
    }
}

void WindowTest::timerBackingRestartsOnlyWhenNeeded_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("countdowns");

    // E enable, D disable, I<n> interval, F follow the model again.
    QTest::newRow("stopped") << "" << false << 100 << 0;
    QTest::newRow("enabled") << "E" << true << 100 << 1;
    QTest::newRow("enabled twice") << "E E" << true << 100 << 1;
    QTest::newRow("followed again") << "E F F" << true << 100 << 1;
    QTest::newRow("same interval") << "E I100" << true << 100 << 1;
    QTest::newRow("new interval") << "E I40" << true << 40 << 2;
    QTest::newRow("new interval then same") << "E I40 I40 F" << true << 40 << 2;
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
    TTimer model(false, 100);
    TimerBacking backing(model, [] {}, nullptr);
    for (const QString& step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("E"))
            model.setEnabled(true);
        else if (step == QLatin1String("D"))
            model.setEnabled(false);
        else if (step == QLatin1String("F"))
            backing.follow();
        else
            model.setInterval(step.mid(1).toInt());
    }
    QCOMPARE(backing.timer().isActive(), active);
    QCOMPARE(backing.timer().interval(), interval);
    QCOMPARE(backing.countdowns(), countdowns);
    QCOMPARE(backing.timer().timerType(), Qt::PreciseTimer);
}

void WindowTest::greetingFollowsThePointer()
{
    TForm1& f = *form_;
    const QColor red(255, 0, 0);
    send(f.Panel4, QEvent::MouseMove, QPoint(100, 10), Qt::NoButton);
    QCOMPARE(f.Panel4->color(), red);
    QCOMPARE(f.Panel4->caption(), QStringLiteral("Bonjour Pomelin !"));

    // Straight into the drawing frame or a slider: the greeting stays.
    send(f.Panel3, QEvent::MouseMove, QPoint(100, 10), Qt::NoButton);
    send(f.Image1, QEvent::MouseMove, QPoint(100, 10), Qt::NoButton);
    send(f.TrackBar1, QEvent::MouseMove, QPoint(10, 10), Qt::NoButton);
    QCOMPARE(f.Panel4->color(), red);
    QCOMPARE(f.Panel4->caption(), QStringLiteral("Bonjour Pomelin !"));

    send(f.Client, QEvent::MouseMove, QPoint(400, 44), Qt::NoButton);
    QCOMPARE(f.Panel4->color(), BtnFace);
    QCOMPARE(f.Panel4->caption(), QStringLiteral("Cible"));

    // The greeting is only a look: a press on it is a switch press.
    send(f.Panel4, QEvent::MouseMove, QPoint(100, 10), Qt::NoButton);
    QSignalSpy presses(form_.get(), &TForm1::SwitchPressed);
    click(f.Panel4, QPoint(100, 10));
    QCOMPARE(presses.count(), 1);
}

void WindowTest::longHintOfControlUnderPointer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("longHint");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QPoint>("at"); // (-1, -1): the middle

    const QString selections = QStringLiteral("Panneau des sélections : outil, couleur, déplacement");
    QTest::newRow("move tool") << "SpeedButton1" << "Déplacement sans tracé" << "Mouvement" << QPoint(-1, -1);
    QTest::newRow("pencil, blank kept") << "SpeedButton2" << "Tracé de lignes " << "Crayon" << QPoint(-1, -1);
    QTest::newRow("no bar: both parts") << "SpeedButton7" << "Trait large" << "Trait large" << QPoint(-1, -1);
    QTest::newRow("colour") << "SpeedButton19" << "Palette des couleurs (bleu-marine)" << "Marine" << QPoint(-1, -1);
    QTest::newRow("home") << "SpeedButton29" << "retour à la sélection d'outils" << "Home" << QPoint(-1, -1);
    QTest::newRow("selections panel") << "Panel2" << selections << "Sélections" << QPoint(-1, -1);
    QTest::newRow("tool indicator") << "Image5" << selections << "" << QPoint(-1, -1);
    QTest::newRow("swatch") << "Image4" << selections << "" << QPoint(-1, -1);
    QTest::newRow("tool button, two parts")
        << "ToolButton1" << "Affichage d'un dessin précédemment enregistré" << "Ouvrir un dessin" << QPoint(-1, -1);
    QTest::newRow("tool button, one part") << "ToolButton3" << "Imprimer le dessin affiché"
                                           << "Imprimer le dessin affiché" << QPoint(-1, -1);
    QTest::newRow("drawing") << "Image1" << "" << "" << QPoint(-1, -1);
    QTest::newRow("slider") << "TrackBar1" << "" << "" << QPoint(-1, -1);
    QTest::newRow("scan panel") << "Panel1" << "" << "" << QPoint(3, 330);
    QTest::newRow("target panel") << "Panel4" << "" << "" << QPoint(-1, -1);
    QTest::newRow("status bar") << "StatusBar1" << "" << "" << QPoint(-1, -1);
}

void WindowTest::longHintOfControlUnderPointer()
{
    QFETCH(QString, name);
    QFETCH(QString, longHint);
    QFETCH(QString, toolTip);
    QFETCH(QPoint, at);
    QWidget* w = control(*form_, name);
    QVERIFY(w);
    if (at == QPoint(-1, -1))
        at = QPoint(w->width() / 2, w->height() / 2 + 2);
    // Something else first, so the panel must change to pass.
    form_->SetHintText(QStringLiteral("x"));
    QCursor::setPos(w->mapToGlobal(at));
    form_->UpdateHintFromPointer();
    QCOMPARE(form_->StatusBar1->text(1), longHint);
    QCOMPARE(w->toolTip(), toolTip);
}

void WindowTest::longHintOfMenuItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("longHint");

    QTest::newRow("Ouvrir") << "Ouvrir1" << "Afficher une image enregistrée";
    QTest::newRow("Enregistrer sous") << "Enregistrersous1" << "Enregistrer sous un autre nom l'image affichée";
    QTest::newRow("Quitter") << "Quitter1" << "Quitter l'application";
    QTest::newRow("Couper, no bar") << "Couper1" << "Supprimer l'image et la copier dans le presse-papiers";
    QTest::newRow("Copier, no bar") << "Copier1" << "Copier l'image dans le presse-papiers";
    QTest::newRow("Nouveau, none") << "Nouveau1" << "";
    QTest::newRow("Sommaire, none") << "Sommaire1" << "";
    QTest::newRow("A propos, none") << "Apropos1" << "";
}

void WindowTest::longHintOfMenuItems()
{
    QFETCH(QString, item);
    QFETCH(QString, longHint);
    QAction* action = menuAction(*form_, item);
    QVERIFY(action);
    form_->SetHintText(QStringLiteral("x"));
    QMenu* menu = qobject_cast<QMenu*>(action->parent());
    QVERIFY(menu);
    emit menu->hovered(action);
    QCOMPARE(form_->StatusBar1->text(1), longHint);
    QVERIFY(action->toolTip().isEmpty() || !menu->toolTipsVisible());
}

void WindowTest::failureText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "Image bitmap incorrecte" << "Image bitmap incorrecte.";
    QTest::newRow("digit") << "Erreur 3" << "Erreur 3.";
    QTest::newRow("question mark") << "Ecraser ?" << "Ecraser ?.";
    QTest::newRow("slash, above '.'") << "C:/" << "C:/.";
    QTest::newRow("accented letter") << "Opération refusée" << "Opération refusée.";
    QTest::newRow("non-Latin, above '.'") << "Fichier \u20AC" << "Fichier \u20AC.";
    QTest::newRow("astral character") << "Fin \U0001F600" << "Fin \U0001F600.";
    QTest::newRow("full stop") << "Erreur d'écriture." << "Erreur d'écriture.";
    QTest::newRow("closing parenthesis") << "Extension de fichier graphique inconnue (.xyz)"
                                         << "Extension de fichier graphique inconnue (.xyz)";
    QTest::newRow("exclamation mark") << "Attention !" << "Attention !";
    QTest::newRow("hyphen, below '.'") << "Erreur -" << "Erreur -";
    QTest::newRow("blank") << "Erreur " << "Erreur ";
    QTest::newRow("empty") << "" << "";
}

void WindowTest::failureText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(trazolo::failureText(message), shown);
}

void WindowTest::failuresReachTheDefaultHandler()
{
    QStringList shown;
    setFailureDisplay([&shown](const QString& text) { shown << text; });

    // From the window's own handlers.
    runGuarded([] { throw Exception("Ne peut créer le fichier /x/y.bmp"); });
    runGuarded([] { throw EAbort(); });
    runGuarded([] { throw std::runtime_error("Pas assez de timers disponibles"); });
    QCOMPARE(shown, QStringList({QStringLiteral("Ne peut créer le fichier /x/y.bmp."),
                                 QStringLiteral("Pas assez de timers disponibles.")}));

    // From anything else the event loop runs.
    shown.clear();
    QTimer::singleShot(0, [] { throw Exception("Image icône incorrecte"); });
    QTimer::singleShot(0, [] { throw EAbort(); });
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
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    for (QWidget* focus : {static_cast<QWidget*>(form_->TrackBar1), static_cast<QWidget*>(form_->TrackBar2)}) {
        focus->setFocus();
        QTest::keySequence(focus, keys);
    }
    QCOMPARE(triggered.count(), 2);
}

void WindowTest::quitGoesThroughTheCloseQuery()
{
    struct CloseCounter : QObject {
        int closes = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            closes += e->type() == QEvent::Close;
            return false;
        }
    } counter;
    form_->installEventFilter(&counter);
    form_->Engine.Canvas.LineTo(10, 10);
    QVERIFY(form_->Engine.Picture.Modified);
    // Answer whatever question the close asks with "Annuler".
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            asked = true;
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    form_->Quitter1->trigger();
    QCOMPARE(counter.closes, 1);
    // Refused by the question: the program and the drawing stay.
    QCOMPARE(form_->isVisible(), asked);
    if (asked) {
        QVERIFY(form_->Engine.Picture.Modified);
        QCOMPARE(form_->Engine.Picture.pixel(5, 5), clBlack);
    }
    form_->removeEventFilter(&counter);
    // A close that went through leaves the event loops asked to end; a full
    // exec() clears that for the tests that follow.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

void WindowTest::drawingThenRepaintKeepsModifiedMark()
{
    TForm1& f = *form_;
    QVERIFY(!f.Engine.Picture.Modified);
    f.Engine.Canvas.MoveTo(5, 5);
    f.Engine.Canvas.LineTo(50, 5);
    f.PictureChanged();
    f.repaint();
    f.hide();
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    f.repaint();
    QVERIFY(f.Engine.Picture.Modified);
    // The show handler ran once: the drawing is still there.
    QCOMPARE(f.Engine.Picture.pixel(20, 5), clBlack);
}

void WindowTest::aboutDialog()
{
    TForm2* about = about_.get();
    bool checked = false;
    // Whatever the checks find, the dialog is closed so the test goes on.
    QTimer closer;
    closer.setInterval(3000);
    connect(&closer, &QTimer::timeout, about, &QDialog::reject);
    closer.start();
    QTimer::singleShot(0, [&] {
        QVERIFY(about->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(about));
        QCOMPARE(about->windowTitle(), QStringLiteral("A propos de ..."));
        QCOMPARE(about->size(), QSize(216, 160));
        QCOMPARE(about->pos(), QPoint(200, 116));
        QCOMPARE(about->Label1->text(), QStringLiteral("Version 1.02"));
        QCOMPARE(about->Button1->geometry(), QRect(72, 128, 75, 25));
        QCOMPARE(about->Button1->text(), QStringLiteral("O.K."));
        QCOMPARE(about->focusWidget(), static_cast<QWidget*>(about->Button1));
        QTest::keyClick(about, Qt::Key_Escape);
        QVERIFY(about->isVisible());
        // Behind the modal box the timers tick and the window takes no press.
        QVERIFY(form_->Timer2->timer().isActive());
        QTest::mouseClick(about->Button1, Qt::LeftButton);
        checked = true;
    });
    form_->Apropos1->trigger();
    QVERIFY(checked);
    QVERIFY(!about->isVisible());
    QCOMPARE(about->result(), int(QDialog::Rejected));
    // Hidden, not destroyed: it opens again the same way.
    checked = false;
    QTimer::singleShot(0, [&] {
        QCOMPARE(about->pos(), QPoint(200, 116));
        QTest::keyClick(about->Button1, Qt::Key_Space);
        checked = true;
    });
    form_->Apropos1Click();
    QVERIFY(checked);
    QVERIFY(!about->isVisible());
}

#include "main_window.h"

#include "about_dialog.h"
#include "app_paths.h"
#include "application.h"
#include "bitmap_image.h"
#include "controller_input.h"
#include "event_log.h"
#include "help_launcher.h"
#include "hints.h"
#include "modal_windows.h"
#include "picture_reading.h"
#include "pictures.h"
#include "recovery.h"
#include "scan_button.h"
#include "scan_cues.h"
#include "scan_list.h"
#include "switch_inputs.h"
#include "timer_backing.h"
#include "widgets.h"
#include "x11_clipboard.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

using namespace trazolo;

namespace {

// Runs a handler's work, then `show`, also when the work fails half-way:
// whatever it left is shown, and the failure goes on to runGuarded.
template <typename Work, typename Show>
void workThenShow(const Work& work, const Show& show)
{
    try {
        work();
    } catch (...) {
        show();
        throw;
    }
    show();
}

QImage upLookOf(int button)
{
    if (button <= 0)
        return {};
    return pictures::glyph(button).copy(0, 0, 16, 16);
}

} // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(ApplicationTitle);
    setWindowIcon(pictures::programIcon());
    buildMenu();
    buildSettingsItem();
    buildControls();
    Client->installEventFilter(this);
    // The window's layout gives the menu bar its height for the width, which
    // in the Windows style is a pixel more than its size hint.
    const int menu = menuBar()->heightForWidth(792);
    resize(792, 546 + (menu > 0 ? menu : menuBar()->sizeHint().height()));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Outer size 800 x 600 on the desktop the layout comes from. On a
        // screen barely taller than an enlarged window, centring that size
        // would put the menu bar above the screen's top edge.
        const QRect s = screen->geometry();
        const QRect room = screen->availableGeometry();
        move(std::max(s.x() + (s.width() - 800) / 2, room.x()),
             std::max(s.y() + (s.height() - 600) / 2, room.y()));
    }
    Timer1 = new TimerBacking(Engine.Timer1, this);
    Timer2 = new TimerBacking(Engine.Timer2, this);
    wireEvents();
    new ModalWindowWatch(this);
    wireSwitches();
    FormCreate();
}

TForm1::~TForm1()
{
    CancelOpen();
    qApp->removeEventFilter(this);
    // The switch inputs call back into the window: gone before it is, or the
    // deactivation that closing the window sends would reach a half-destroyed one.
    delete switchInputs_;
    delete controller_;
    cues_.reset();
}

std::function<void()> TForm1::guarded(void (TForm1::*handler)())
{
    return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
}

void TForm1::wireEvents()
{
    connect(Timer1, &TimerBacking::timeout, this, guarded(&TForm1::Timer1Timer));
    connect(Timer2, &TimerBacking::timeout, this, guarded(&TForm1::Timer2Timer));
    connect(Client, &ClientArea::mouseMoved, this, guarded(&TForm1::FormMouseMove));
    connect(Panel4, &Panel::mouseMoved, this, guarded(&TForm1::Panel4MouseMove));
    connect(TrackBar1, &TrackBar::changedByUser, this, guarded(&TForm1::TrackBar1Change));
    connect(TrackBar2, &TrackBar::changedByUser, this, guarded(&TForm1::TrackBar2Change));
    connect(ScanGroup, &QButtonGroup::idClicked, this, [this](int n) {
        runGuarded([this, n] {
            Engine.moveHighlight(n);
            ShowScanButtons();
        });
    });

    const std::pair<QAction*, void (TForm1::*)()> items[] = {
        {Nouveau1, &TForm1::Nouveau1Click},         {Ouvrir1, &TForm1::Ouvrir1Click},
        {Enregistrer1, &TForm1::Enregistrer1Click}, {Enregistrersous1, &TForm1::Enregistrersous1Click},
        {Imprimer1, &TForm1::Imprimer1Click},       {Quitter1, &TForm1::Quitter1Click},
        {Annuler1, &TForm1::Annuler1Click},         {Retablir1, &TForm1::Retablir1Click},
        {Couper1, &TForm1::Couper1Click},           {Copier1, &TForm1::Copier1Click},
        {Coller1, &TForm1::Coller1Click},           {Sommaire1, &TForm1::Sommaire1Click},
        {Apropos1, &TForm1::Apropos1Click},         {Reglages1, &TForm1::Reglages1Click},
    };
    for (const auto& [action, handler] : items)
        connect(action, &QAction::triggered, this, guarded(handler));

    const std::pair<int, void (TForm1::*)()> buttons[] = {
        {1, &TForm1::Ouvrir1Click},   {2, &TForm1::Enregistrer1Click}, {3, &TForm1::Imprimer1Click},
        {5, &TForm1::Couper1Click},   {6, &TForm1::Copier1Click},      {7, &TForm1::Coller1Click},
        {9, &TForm1::Sommaire1Click},
    };
    for (const auto& [index, handler] : buttons)
        connect(ToolButtons[static_cast<std::size_t>(index)], &QToolButton::clicked, this, guarded(handler));
}

void TForm1::FormCreate()
{
    idleHint_ = new QTimer(this);
    idleHint_->setSingleShot(true);
    idleHint_->setInterval(0);
    connect(idleHint_, &QTimer::timeout, this, &TForm1::UpdateHintFromPointer);
    qApp->installEventFilter(this);
    // Logging off or shutting down asks the same question as closing.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        if (Recovery)
            Recovery->WriteNow();
        if (!manager.allowsInteraction())
            return;
        bool canClose = true;
        runGuarded([this, &canClose] { FormCloseQuery(canClose); });
        manager.release();
        if (!canClose)
            manager.cancel();
    });
    for (QMenu* menu : {Fichier1, Edition1, Aide1}) {
        connect(menu, &QMenu::hovered, this,
                [this](QAction* action) { SetHintText(longHint(hintOf(action))); });
        connect(menu, &QMenu::aboutToShow, this, [this] { menuOpen_ = true; });
        connect(menu, &QMenu::aboutToHide, this, [this] {
            menuOpen_ = false;
            idleHint_->start();
        });
    }
}

void TForm1::showEvent(QShowEvent* event)
{
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QMainWindow::showEvent(event);
}

void TForm1::FormShow()
{
    workThenShow(
        [this] {
            SetDocumentName(QStringLiteral("Sans titre"));
            Engine.start();
            // The start-up painting is no change of the user's: a fresh start
            // asks nothing. Later repaints keep the mark, or a drawing would be lost.
            Engine.PictureSaved();
            TrackBar1->setFocus();
        },
        [this] { ShowEngineState(); });
}

void TForm1::FormClick()
{
    // A click whose button press was never seen (the handler called as a
    // whole) is a whole click.
    if (!Switch.isHeld(SwitchInput::Left))
        SwitchEdge(SwitchInput::Left, true);
    SwitchEdge(SwitchInput::Left, false);
}

void TForm1::SwitchEdge(SwitchInput input, bool down, bool completes)
{
    switchActed_ = false;
    const std::int64_t now = switchClockMs();
    const int downBefore = Engine.DownButton;
    workThenShow(
        [&] {
            if (down)
                Switch.down(input, now);
            else
                Switch.up(input, now, completes);
            CueSwitch(downBefore);
        },
        [this] { ShowSwitchOutcome(); });
}

void TForm1::ShowSwitchOutcome()
{
    // A press hands over between the scan and the drawing timers.
    FollowTimers();
    // Only an edge that acted changes what the window shows.
    if (switchActed_)
        ShowEngineState();
}

void TForm1::FollowTimers()
{
    Timer1->follow();
    Timer2->follow();
}

void TForm1::Timer1Timer()
{
    logEvent("timer1", Engine.ItemIndex);
    workThenShow([this] { Engine.drawStep(); }, [this] { ShowEngineState(); });
}

void TForm1::Timer2Timer()
{
    logEvent("timer2", Engine.ItemIndex);
    const int downBefore = Engine.DownButton;
    workThenShow(
        [&] {
            Engine.scanStep();
            CueStep(downBefore);
        },
        [this] { ShowScanButtons(); });
}

void TForm1::TrackBar1Change()
{
    Engine.setScanSpeed(TrackBar1->value());
    Timer2->follow();
}

void TForm1::TrackBar2Change()
{
    Engine.setDrawingSpeed(TrackBar2->value());
    Timer1->follow();
}

void TForm1::FormMouseMove()
{
    Panel4->setColor(BtnFace);
    Panel4->setCaption(QStringLiteral("Cible"));
}

void TForm1::Panel4MouseMove()
{
    Panel4->setColor(QColor(255, 0, 0));
    Panel4->setCaption(QStringLiteral("Bonjour Pomelin !"));
}

void TForm1::Sommaire1Click()
{
    LaunchFile(QDir(helpFolder()).filePath(QStringLiteral("Index.htm")));
}

void TForm1::Apropos1Click()
{
    if (Form2)
        Form2->exec();
}

void TForm1::Quitter1Click()
{
    // Through the close query, so that an unsaved drawing is offered for saving.
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    FormClose();
}

void TForm1::FormClose()
{
    // Saved, unchanged, or the user said the changes could go.
    if (Recovery)
        Recovery->Discard();
    QCoreApplication::exit(0);
}

void TForm1::PictureChanged()
{
    Image1->update();
    ShowEngineState();
}

void TForm1::ShowScanButtons()
{
    const int down = Engine.DownButton;
    if (down >= 1 && down <= ScanButtonCount) {
        SpeedButtons[static_cast<std::size_t>(down)]->setChecked(true);
        return;
    }
    if (QAbstractButton* checked = ScanGroup->checkedButton()) {
        ScanGroup->setExclusive(false);
        checked->setChecked(false);
        ScanGroup->setExclusive(true);
    }
}

void TForm1::ShowEngineState()
{
    ShowScanButtons();
    if (shownTool_ != Engine.ToolIndicator) {
        shownTool_ = Engine.ToolIndicator;
        Image5->setImage(upLookOf(shownTool_));
    }
    if (shownDirection_ != Engine.DirectionIndicator) {
        shownDirection_ = Engine.DirectionIndicator;
        Image6->setImage(upLookOf(shownDirection_));
    }
    // A copy: the swatch is 33 x 33 and changes only on a colour press.
    const QImage swatch = viewOf(Engine.Swatch);
    if (swatch != Image4->image())
        Image4->setImage(copyOf(Engine.Swatch));
    Image1->showPainted();
    if (Image3->pos() != QPoint(Engine.MarkerLeft, Engine.MarkerTop))
        Image3->move(Engine.MarkerLeft, Engine.MarkerTop);
    Image3->setCross(Engine.MarkerCross);
    StatusBar1->setText(0, QString::fromStdString(Engine.CoordinatesText));
    Annuler1->setEnabled(Engine.CanUndo());
    Retablir1->setEnabled(Engine.CanRedo());
    if (Recovery)
        Recovery->PictureMayHaveChanged();
}

void TForm1::SetHintText(const QString& text)
{
    if (text == hintText_)
        return;
    hintText_ = text;
    ShowLongHint();
}

void TForm1::ShowLongHint()
{
    StatusBar1->setText(1, hintText_);
}

void TForm1::UpdateHintFromPointer()
{
    if (menuOpen_ || QApplication::activePopupWidget())
        return;
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (under && under->window()->windowType() == Qt::ToolTip)
        return;
    SetHintText(longHint(effectiveHint(under)));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::MouseButtonRelease:
        if (idleHint_ && !idleHint_->isActive())
            idleHint_->start();
        break;
    case QEvent::Resize:
        if (watched == Client) {
            ToolBar1->resize(Client->width(), ToolBar1->height());
            StatusBar1->setGeometry(0, Client->height() - StatusBar1->height(), Client->width(),
                                    StatusBar1->height());
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

/*
 * Turns user events, timer ticks and switch edges into calls on the engine, then copies the
 * engine's new state into the controls. Most signals arrive through guarded(), so a failing
 * handler ends in runGuarded, and workThenShow still shows what a half-finished step left behind.
 * The controls hold no drawing state: showEngineState compares what they show with the engine and
 * updates the differences. Engine timers run through backings that have to be told to follow after
 * a change of speed or a switch edge. Construction order matters, because the wiring dereferences
 * controls and backings made earlier. The status hint takes a separate path, from the event filter
 * through a zero-delay timer.
 */
#include "window/main_window.h"

#include "bitmap_image.h"
#include "document/picture_reading.h"
#include "pictures.h"
#include "platform/app_paths.h"
#include "platform/application.h"
#include "platform/help_launcher.h"
#include "platform/x11_clipboard.h"
#include "recovery/recovery.h"
#include "scan_list.h"
#include "switches/controller_input.h"
#include "switches/event_log.h"
#include "switches/scan_cues.h"
#include "switches/switch_inputs.h"
#include "widgets/hints.h"
#include "widgets/scan_button.h"
#include "widgets/widgets.h"
#include "window/about_dialog.h"
#include "window/modal_windows.h"
#include "window/timer_backing.h"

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
        // The bare throw passes on the original exception with its type intact. If show itself
        // throws here, its exception replaces the original one, so show should do no more than
        // display state.
        throw;
    }
    show();
}

// Cuts the top-left 16 x 16 pixels out of a scan button's glyph for the indicators. For 0 or less
// the result is a null image, which Indicator paints as nothing.
QImage upLookOf(int button)
{
    if (button <= 0)
        return {};
    return pictures::glyph(button).copy(0, 0, 16, 16);
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(kApplicationTitle);
    setWindowIcon(pictures::programIcon());
    buildMenu();
    buildSettingsItem();
    buildControls();
    // Installed before the application-wide filter, so eventFilter can run while idleHint_ is
    // still null; it checks for that.
    clientArea->installEventFilter(this);
    // The window's layout gives the menu bar its height for the width, which
    // in the Windows style is a pixel more than its size hint.
    const int menu = menuBar()->heightForWidth(792);
    // A heightForWidth of zero or less means no usable answer, and the size hint stands in. With a
    // menu bar 21 pixels high the window becomes 792 x 567, which leaves the client area its 546.
    resize(792, 546 + (menu > 0 ? menu : menuBar()->sizeHint().height()));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Outer size 800 x 600 on the desktop the layout comes from. On a
        // screen barely taller than an enlarged window, centring that size
        // would put the menu bar above the screen's top edge.
        const QRect s = screen->geometry();
        const QRect room = screen->availableGeometry();
        // On a 1920 x 1080 screen at the origin this gives 560, 240. On one 600 pixels high whose
        // top 27 are reserved, centring gives y = 0 and the available area raises it to 27.
        move(std::max(s.x() + (s.width() - 800) / 2, room.x()),
             std::max(s.y() + (s.height() - 600) / 2, room.y()));
    }
    // Both backings must exist before wireEvents, which connects their timeout signals.
    drawTimerBacking = new TimerBacking(engine.drawTimer, this);
    scanTimerBacking = new TimerBacking(engine.scanTimer, this);
    wireEvents();
    new ModalWindowWatch(this);
    wireSwitches();
    watchApplication();
}

MainWindow::~MainWindow()
{
    // A pending Open and the application's event filter are dropped first, while the members they
    // use are still intact.
    cancelOpen();
    qApp->removeEventFilter(this);
    // The switch inputs call back into the window: gone before it is, or the
    // deactivation that closing the window sends would reach a half-destroyed one.
    delete switchInputs_;
    delete controller_;
    cues_.reset();
}

std::function<void()> MainWindow::guarded(void (MainWindow::*handler)())
{
    return [this, handler] { runGuarded([this, handler] { (this->*handler)(); }); };
}

void MainWindow::wireEvents()
{
    connect(drawTimerBacking, &TimerBacking::timeout, this, guarded(&MainWindow::onDrawTick));
    connect(scanTimerBacking, &TimerBacking::timeout, this, guarded(&MainWindow::onScanTick));
    connect(clientArea, &ClientArea::mouseMoved, this, guarded(&MainWindow::onBackgroundHovered));
    connect(targetPanel, &Panel::mouseMoved, this, guarded(&MainWindow::onTargetHovered));
    connect(scanSpeedSlider, &TrackBar::changedByUser, this, guarded(&MainWindow::onScanSpeedChanged));
    connect(drawSpeedSlider, &TrackBar::changedByUser, this, guarded(&MainWindow::onDrawSpeedChanged));
    // idClicked comes from a click, not from setChecked, so showScanButtons can check a button
    // here without calling this handler again.
    connect(scanButtonGroup, &QButtonGroup::idClicked, this, [this](int n) {
        runGuarded([this, n] {
            engine.moveHighlight(n);
            showScanButtons();
        });
    });

    const std::pair<QAction*, void (MainWindow::*)()> items[] = {
        {newAction, &MainWindow::newPicture},  {openAction, &MainWindow::open},
        {saveAction, &MainWindow::save},       {saveAsAction, &MainWindow::saveAs},
        {printAction, &MainWindow::print},     {quitAction, &MainWindow::quit},
        {undoAction, &MainWindow::undo},       {redoAction, &MainWindow::redo},
        {cutAction, &MainWindow::cut},         {copyAction, &MainWindow::copy},
        {pasteAction, &MainWindow::paste},     {helpAction, &MainWindow::showHelp},
        {aboutAction, &MainWindow::showAbout}, {settingsAction, &MainWindow::editSettings},
    };
    for (const auto& [action, handler] : items)
        connect(action, &QAction::triggered, this, guarded(handler));

    const std::pair<int, void (MainWindow::*)()> buttons[] = {
        {1, &MainWindow::open}, {2, &MainWindow::save},  {3, &MainWindow::print},    {5, &MainWindow::cut},
        {6, &MainWindow::copy}, {7, &MainWindow::paste}, {9, &MainWindow::showHelp},
    };
    for (const auto& [index, handler] : buttons)
        connect(toolButtons[static_cast<std::size_t>(index)], &QToolButton::clicked, this, guarded(handler));
}

void MainWindow::watchApplication()
{
    idleHint_ = new QTimer(this);
    idleHint_->setSingleShot(true);
    // Zero delay lets the events already waiting go first. A burst of mouse moves then costs one
    // hint lookup, made when the pointer has settled.
    idleHint_->setInterval(0);
    connect(idleHint_, &QTimer::timeout, this, &MainWindow::updateHintFromPointer);
    qApp->installEventFilter(this);
    // Logging off or shutting down asks the same question as closing.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        // Written before any question is asked: if the session manager allows no interaction, this
        // copy is all that keeps an unsaved drawing.
        if (recovery)
            recovery->writeNow();
        if (!manager.allowsInteraction())
            return;
        bool canClose = true;
        runGuarded([this, &canClose] { askToClose(canClose); });
        // allowsInteraction took the session's turn to talk to the user; release hands it on to
        // other programs. It comes after the question, and cancel then stops the logout if the
        // user chose to stay.
        manager.release();
        if (!canClose)
            manager.cancel();
    });
    for (QMenu* menu : {fileMenu, editMenu, helpMenu}) {
        connect(menu, &QMenu::hovered, this,
                [this](QAction* action) { setHintText(longHint(hintOf(action))); });
        // While this is set, updateHintFromPointer leaves the hovered item's hint alone. Hiding
        // the menu restarts the timer, so the hint returns to whatever lies under the pointer.
        connect(menu, &QMenu::aboutToShow, this, [this] { menuOpen_ = true; });
        connect(menu, &QMenu::aboutToHide, this, [this] {
            menuOpen_ = false;
            idleHint_->start();
        });
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    if (!shown_) {
        // Set before the call, so a first showing that throws is not repeated at the next one.
        shown_ = true;
        onFirstShow();
    }
    QMainWindow::showEvent(event);
}

void MainWindow::onFirstShow()
{
    workThenShow(
        [this] {
            setDocumentName(QStringLiteral("Sans titre"));
            engine.start();
            // The start-up painting is no change of the user's: a fresh start
            // asks nothing. Later repaints keep the mark, or a drawing would be lost.
            engine.pictureSaved();
            scanSpeedSlider->setFocus();
        },
        [this] { showEngineState(); });
}

void MainWindow::onSurfaceClicked()
{
    // A click whose button press was never seen (the handler called as a
    // whole) is a whole click.
    if (!switchControl.isHeld(SwitchInput::Left))
        switchEdge(SwitchInput::Left, true);
    switchEdge(SwitchInput::Left, false);
}

void MainWindow::switchEdge(SwitchInput input, bool down, bool completes)
{
    // Cleared for each edge, because showSwitchOutcome reads it afterwards: a mark left by an
    // earlier edge would cause a needless refresh.
    switchActed_ = false;
    const std::int64_t now = switchClockMs();
    // Read before the edge is handled, since handling it may move the highlight and cueSwitch
    // needs the old place.
    const int downBefore = engine.highlightedButton;
    workThenShow(
        [&] {
            if (down)
                switchControl.down(input, now);
            else
                switchControl.up(input, now, completes);
            cueSwitch(downBefore);
        },
        [this] { showSwitchOutcome(); });
}

void MainWindow::showSwitchOutcome()
{
    // A press hands over between the scan and the drawing timers.
    followTimers();
    // Only an edge that acted changes what the window shows.
    if (switchActed_)
        showEngineState();
}

void MainWindow::followTimers()
{
    drawTimerBacking->follow();
    scanTimerBacking->follow();
}

void MainWindow::onDrawTick()
{
    logEvent("timer1", engine.scanPosition);
    workThenShow([this] { engine.drawStep(); }, [this] { showEngineState(); });
}

void MainWindow::onScanTick()
{
    logEvent("timer2", engine.scanPosition);
    const int downBefore = engine.highlightedButton;
    workThenShow(
        [&] {
            engine.scanStep();
            cueStep(downBefore);
        },
        [this] { showScanButtons(); });
}

void MainWindow::onScanSpeedChanged()
{
    // The engine takes the new speed first and the backing follows it. The other way round, the
    // QTimer would keep the old interval until something else made it follow.
    engine.setScanSpeed(scanSpeedSlider->value());
    scanTimerBacking->follow();
}

void MainWindow::onDrawSpeedChanged()
{
    engine.setDrawingSpeed(drawSpeedSlider->value());
    drawTimerBacking->follow();
}

void MainWindow::onBackgroundHovered()
{
    // Runs on each mouse move over the background; Panel's setters ignore unchanged values, so
    // only the first move after leaving the target repaints.
    targetPanel->setColour(kButtonFace);
    targetPanel->setCaption(QStringLiteral("Cible"));
}

void MainWindow::onTargetHovered()
{
    targetPanel->setColour(QColor(255, 0, 0));
    targetPanel->setCaption(QStringLiteral("Bonjour Pomelin !"));
}

void MainWindow::showHelp()
{
    launchFile(QDir(helpFolder()).filePath(QStringLiteral("Index.htm")));
}

void MainWindow::showAbout()
{
    if (aboutDialog)
        aboutDialog->exec();
}

void MainWindow::quit()
{
    // Through the close query, so that an unsaved drawing is offered for saving.
    close();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // askToClose reports through the reference and the answer starts as yes, so only an explicit
    // refusal keeps the window open.
    bool canClose = true;
    askToClose(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    onClosed();
}

void MainWindow::onClosed()
{
    // Saved, unchanged, or the user said the changes could go.
    if (recovery)
        recovery->discard();
    QCoreApplication::exit(0);
}

void MainWindow::pictureChanged()
{
    // Repaints the whole view. showPainted, called through showEngineState, schedules just the box
    // the canvas reports as painted unless the picture's size changed.
    pictureView->update();
    showEngineState();
}

void MainWindow::showScanButtons()
{
    const int down = engine.highlightedButton;
    // Checking one button makes the exclusive group release the previous one, so a move from 5 to
    // 6 needs no uncheck. A highlight outside 1 to kScanButtonCount means no button is down.
    if (down >= 1 && down <= kScanButtonCount) {
        scanButtons[static_cast<std::size_t>(down)]->setChecked(true);
        return;
    }
    if (QAbstractButton* checked = scanButtonGroup->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // that one call and restored at once.
        scanButtonGroup->setExclusive(false);
        checked->setChecked(false);
        scanButtonGroup->setExclusive(true);
    }
}

void MainWindow::showEngineState()
{
    showScanButtons();
    // Indicator::setImage repaints even for an equal image, so the number last shown is compared
    // first; otherwise each drawing tick would redraw the glyph.
    if (shownTool_ != engine.toolIndicator) {
        shownTool_ = engine.toolIndicator;
        toolIndicator->setImage(upLookOf(shownTool_));
    }
    if (shownDirection_ != engine.directionIndicator) {
        shownDirection_ = engine.directionIndicator;
        directionIndicator->setImage(upLookOf(shownDirection_));
    }
    // A copy: the swatch is 33 x 33 and changes only on a colour press.
    if (viewOf(engine.swatch) != swatch->image())
        swatch->setImage(copyOf(engine.swatch));
    pictureView->showPainted();
    if (cursorMarker->pos() != QPoint(engine.markerLeft, engine.markerTop))
        cursorMarker->move(engine.markerLeft, engine.markerTop);
    cursorMarker->setCross(engine.markerCross);
    statusLine->setText(0, QString::fromStdString(engine.coordinates));
    undoAction->setEnabled(engine.canUndo());
    redoAction->setEnabled(engine.canRedo());
    // Told on each refresh, also when no pixel changed, so a call is no proof of a new picture.
    if (recovery)
        recovery->pictureMayHaveChanged();
}

void MainWindow::setHintText(const QString& text)
{
    if (text == hintText_)
        return;
    hintText_ = text;
    showLongHint();
}

void MainWindow::showLongHint()
{
    statusLine->setText(1, hintText_);
}

void MainWindow::updateHintFromPointer()
{
    if (menuOpen_ || QApplication::activePopupWidget())
        return;
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    // A tooltip is a window of its own and may lie under the pointer; without this test it would
    // replace the hint of the control it describes.
    if (under && under->window()->windowType() == Qt::ToolTip)
        return;
    setHintText(longHint(effectiveHint(under)));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::MouseButtonRelease:
        // A timer already waiting is left alone, since its single lookup will read the latest
        // pointer position anyway.
        if (idleHint_ && !idleHint_->isActive())
            idleHint_->start();
        break;
    case QEvent::Resize:
        // The application filter sees this resize as well as clientArea's own filter. Running
        // twice does no harm, as the same size gives the same geometry: with a 20 pixel status bar
        // and a height of 546, its top is at 526.
        if (watched == clientArea) {
            toolBar->resize(clientArea->width(), toolBar->height());
            statusLine->setGeometry(0, clientArea->height() - statusLine->height(), clientArea->width(),
                                    statusLine->height());
        }
        break;
    default:
        break;
    }
    // The base implementation returns false, so watched events are only observed here and still
    // reach their widgets.
    return QMainWindow::eventFilter(watched, event);
}

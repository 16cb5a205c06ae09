// The helper's settings in the main window: the switch inputs, the rules
// between them and the engine, and the "Réglages..." item.
#include "window/main_window.h"

#include "platform/application.h"
#include "settings/settings_dialog.h"
#include "settings/settings_store.h"
#include "switches/controller_input.h"
#include "switches/event_log.h"
#include "switches/scan_cues.h"
#include "switches/switch_inputs.h"
#include "widgets/highlight_frame.h"
#include "widgets/hints.h"
#include "widgets/scan_button.h"
#include "widgets/widgets.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <utility>

using namespace trazolo;

namespace {

// The word of each told verdict in the event log.
const char* logWord(SwitchVerdict verdict)
{
    // The four action and filter words are spelled out here; a verdict without a case of its own
    // is still logged, under the plain word "switch".
    switch (verdict) {
    case SwitchVerdict::Pressed:
        return "press";
    case SwitchVerdict::Advanced:
        return "advance";
    case SwitchVerdict::LongPressed:
        return "long-press";
    case SwitchVerdict::IgnoredRepeat:
        return "ignored-repeat";
    case SwitchVerdict::IgnoredShort:
        return "ignored-short";
    default:
        return "switch";
    }
}

} // namespace

void MainWindow::buildSettingsItem()
{
    editMenu->addSeparator();
    settingsAction = editMenu->addAction(QStringLiteral("Réglages..."));
    setHint(settingsAction,
            QStringLiteral("|Choisir les contacteurs, les filtres de temps et le mode de défilement"));
}

// Has to run before applySettings(), which uses switchInputs_ and controller_ without a null
// check. A second run would connect the surfaces twice, so each click would be handled twice.
void MainWindow::wireSwitches()
{
    // A press on either surface enters the rules as a left switch going down. If the click is
    // lost, an up edge with completes set to false follows, so the switch does not stay held.
    for (ClickSurface* surface : std::initializer_list<ClickSurface*>{clientArea, targetPanel}) {
        connect(surface, &ClickSurface::pressed, this,
                [this] { guardedSwitchEdge(SwitchInput::Left, true, true); });
        connect(surface, &ClickSurface::clicked, this, guarded(&MainWindow::onSurfaceClicked));
        connect(surface, &ClickSurface::clickLost, this,
                [this] { guardedSwitchEdge(SwitchInput::Left, false, false); });
    }
    // Both input sources have this window as parent, which deletes them with itself.
    switchInputs_ = new SwitchInputs(this);
    connect(switchInputs_, &SwitchInputs::switchEdge, this, &MainWindow::guardedSwitchEdge);
    controller_ = new ControllerInput(this);
    connect(controller_, &ControllerInput::switchEdge, this, &MainWindow::controllerEdge);
    // The switch rules are core code, free of Qt: they call back through hooks.
    switchControl.onEvent = [this](const SwitchEvent& event) { switchRuled(event); };
    switchControl.onLongPress = [this](std::string_view action) { return longPress(action); };
}

// Edges from the surfaces, SwitchInputs and the controller meet here, so that switchEdge() runs
// inside runGuarded() whichever device they came from. The lambda copies its arguments.
void MainWindow::guardedSwitchEdge(SwitchInput input, bool down, bool completes)
{
    runGuarded([=, this] { switchEdge(input, down, completes); });
}

// For example, a button pressed on the main window may open a dialog and be released while that
// dialog is up: down is false then, so the release still gets through.
void MainWindow::controllerEdge(bool down, bool completes)
{
    // Like a click, a controller button acts only on the main window itself,
    // never behind a dialog or a menu; its release always counts.
    if (!down || (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()))
        guardedSwitchEdge(SwitchInput::Controller, down, completes);
}

// Called back by the switch rules through onEvent. It only notes what happened in flags; the
// sounds come later, when cueSwitch() reads cueAdvanced_ and cuePressed_ and clears them.
void MainWindow::switchRuled(const SwitchEvent& event)
{
    logEvent(logWord(event.verdict), event.position, switchInputName(event.input));
    if (event.verdict == SwitchVerdict::Pressed || event.verdict == SwitchVerdict::Advanced ||
        event.verdict == SwitchVerdict::LongPressed)
        switchActed_ = true;
    // The flags are combined with their old value, so an event that follows an advance or a press
    // does not wipe it out before cueSwitch() has run.
    cueAdvanced_ = cueAdvanced_ || event.verdict == SwitchVerdict::Advanced;
    cuePressed_ =
        cuePressed_ || event.verdict == SwitchVerdict::Pressed || event.verdict == SwitchVerdict::LongPressed;
    if (event.verdict == SwitchVerdict::Pressed)
        emit switchPressed();
}

// The result tells the switch rules whether the action was carried out: "undo" is the one name
// known here, and another name changes nothing and gives false.
bool MainWindow::longPress(std::string_view action)
{
    if (action != "undo")
        return false;
    undo();
    return true;
}

void MainWindow::applySettings(const Settings& chosen)
{
    // Stored first, because s below refers to this member and not to the caller's object.
    settings = chosen;
    const SwitchSettings& s = settings.switches;
    switchControl.apply(s);
    followTimers(); // step mode stops the scan timer, automatic mode starts it
    switchInputs_->setSwitches(s.inputs, keyOfName(QString::fromStdString(s.keyName)));
    controller_->setEnabled(s.inputs.has(SwitchInput::Controller));
    applyHighlight(settings.display);
    applyCues(settings.cues);
    if (shown_)
        showEngineState(); // step mode may have stopped the scan
}

// The frame exists only while the large highlight is chosen. The colour is set on each such call,
// so a change of colour alone reaches the frame already there.
void MainWindow::applyHighlight(const DisplaySettings& display)
{
    if (display.highlight != HighlightLook::Large) {
        delete highlightFrame_;
        highlightFrame_ = nullptr;
        return;
    }
    if (!highlightFrame_)
        highlightFrame_ = new HighlightFrame(scanPanel, scanButtonGroup);
    highlightFrame_->setColour(display.colour);
}

// Builds the cue player again only when the kind of sound changes, so other settings can be
// applied without loading the voice anew. With no sound chosen, cues_ stays null and the cue
// methods below play nothing.
void MainWindow::applyCues(const CueSettings& cues)
{
    if (cues_ && cues_->sound() == cues.sound)
        return;
    // The old player goes and both flags are cleared before the new choice is tried, so a failure
    // of the previous sound is not reported against the new one.
    cues_.reset();
    speechUnavailable_ = false;
    noSoundOutput_ = false;
    if (cues.sound == CueSound::None)
        return;
    const bool speech = cues.sound == CueSound::Speech;
    // A maker set in cueVoices takes precedence over loadCueVoice(). The lambda holds speech by
    // value because the maker is handed on and may be called after this method has returned.
    CueVoiceMaker make = cueVoices ? cueVoices : [speech] { return loadCueVoice(speech); };
    cues_ = std::make_unique<ScanCues>(
        cues.sound, [this](int button) { return scanButtons[static_cast<std::size_t>(button)]->toolTip(); },
        std::move(make));
    // Remembers the failure for the settings dialog, which editSettings() tells of both flags. The
    // second flag separates a missing sound output from missing speech synthesis.
    cues_->onSilent = [this](bool noOutput) {
        speechUnavailable_ = true;
        noSoundOutput_ = noOutput;
        std::fputs(noOutput
                       ? "trazolo: aucune sortie son n'est disponible : le programme reste silencieux\n"
                       : "trazolo: la synthèse vocale n'est pas disponible : le programme reste silencieux\n",
                   stderr);
    };
}

// The highlight and scan position are read at the time of the call, so the engine must have made
// its step already; downBefore comes from the caller.
void MainWindow::cueStep(int downBefore)
{
    if (cues_)
        cues_->stepped(downBefore, engine.highlightedButton, engine.scanPosition);
}

// Turns the flags left by switchRuled() into sounds, the press before the step. Both are cleared
// even without a cue player, or an old press would sound once cues are switched on.
void MainWindow::cueSwitch(int downBefore)
{
    if (cues_ && cuePressed_)
        cues_->pressed(engine.scanPosition);
    if (cueAdvanced_)
        cueStep(downBefore);
    cueAdvanced_ = false;
    cuePressed_ = false;
}

// Cancelling leaves the settings and the file alone. Accepted settings take effect before they are
// saved, so a failed save costs only their permanence and is reported to the user.
void MainWindow::editSettings()
{
    SettingsDialog dialog(this);
    dialog.setSettings(settings);
    dialog.setSpeechUnavailable(speechUnavailable_, noSoundOutput_);
    // Taking the text out with an exchange shows a settings file problem in one dialog only, even
    // when that dialog is cancelled.
    dialog.setFileTrouble(std::exchange(settingsTrouble, QString()), settingsPath());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Settings chosen = dialog.settings();
    applySettings(chosen);
    const QString failure = saveSettings(chosen, settingsPath());
    if (!failure.isEmpty())
        showFailure(
            QStringLiteral("Les réglages valent pour cette séance mais ne peuvent être enregistrés : %1")
                .arg(failure));
}

// The helper's settings in the main window: the switch inputs, the rules
// between them and the engine, and the "Réglages..." item.
#include "main_window.h"

#include "application.h"
#include "controller_input.h"
#include "event_log.h"
#include "highlight_frame.h"
#include "hints.h"
#include "scan_button.h"
#include "scan_cues.h"
#include "settings_dialog.h"
#include "settings_store.h"
#include "switch_inputs.h"
#include "widgets.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <utility>

using namespace trazolo;

namespace {

// The word of each told verdict in the event log.
const char* logWord(SwitchVerdict verdict)
{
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
    // A verdict without a word of its own is still logged, under this general one.
    default:
        return "switch";
    }
}

} // namespace

// Runs after buildMenu, which creates Edition1; the item ends up last in that menu, below
// "Coller".
void TForm1::buildSettingsItem()
{
    Edition1->addSeparator();
    Reglages1 = Edition1->addAction(QStringLiteral("Réglages..."));
    setHint(Reglages1,
            QStringLiteral("|Choisir les contacteurs, les filtres de temps et le mode de défilement"));
}

// Mouse, other inputs and controller all end in GuardedSwitchEdge, and the rules answer through
// SwitchRuled and LongPress. Call it after buildControls, which makes Client and Panel4, and
// before ApplySettings, which uses switchInputs_ and controller_ unchecked.
void TForm1::wireSwitches()
{
    for (ClickSurface* surface : std::initializer_list<ClickSurface*>{Client, Panel4}) {
        connect(surface, &ClickSurface::pressed, this,
                [this] { GuardedSwitchEdge(SwitchInput::Left, true, true); });
        connect(surface, &ClickSurface::clicked, this, guarded(&TForm1::FormClick));
        // A press whose click never comes still has to be let go: the up edge is sent with
        // completes false, and FormClick does not run.
        connect(surface, &ClickSurface::clickLost, this,
                [this] { GuardedSwitchEdge(SwitchInput::Left, false, false); });
    }
    switchInputs_ = new SwitchInputs(this);
    connect(switchInputs_, &SwitchInputs::switchEdge, this, &TForm1::GuardedSwitchEdge);
    controller_ = new ControllerInput(this);
    connect(controller_, &ControllerInput::switchEdge, this, &TForm1::ControllerEdge);
    // The switch rules are core code, free of Qt: they call back through hooks.
    Switch.OnEvent = [this](const SwitchEvent& event) { SwitchRuled(event); };
    Switch.OnLongPress = [this](std::string_view action) { return LongPress(action); };
}

// Qt does not support exceptions that leave a slot, so the edge is handled inside runGuarded.
void TForm1::GuardedSwitchEdge(SwitchInput input, bool down, bool completes)
{
    runGuarded([=, this] { SwitchEdge(input, down, completes); });
}

// A press can open a dialog and be released while that dialog is up. Dropping the release as well
// would leave the press without its end.
void TForm1::ControllerEdge(bool down, bool completes)
{
    // Like a click, a controller button acts only on the main window itself,
    // never behind a dialog or a menu; its release always counts.
    if (!down || (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()))
        GuardedSwitchEdge(SwitchInput::Controller, down, completes);
}

// The cue flags are only ever raised here, so several verdicts before the next CueSwitch add up
// instead of overwriting one another.
void TForm1::SwitchRuled(const SwitchEvent& event)
{
    logEvent(logWord(event.Verdict), event.Position, switchInputName(event.Input));
    if (event.Verdict == SwitchVerdict::Pressed || event.Verdict == SwitchVerdict::Advanced ||
        event.Verdict == SwitchVerdict::LongPressed)
        switchActed_ = true;
    cueAdvanced_ = cueAdvanced_ || event.Verdict == SwitchVerdict::Advanced;
    cuePressed_ =
        cuePressed_ || event.Verdict == SwitchVerdict::Pressed || event.Verdict == SwitchVerdict::LongPressed;
    // An advance or a long press does not emit the signal, though both count as having acted.
    if (event.Verdict == SwitchVerdict::Pressed)
        emit SwitchPressed();
}

// Answers whether the action is known, not whether the picture changed: "undo" gives true even
// when there is nothing to undo.
bool TForm1::LongPress(std::string_view action)
{
    if (action != "undo")
        return false;
    Undo();
    return true;
}

// Used both for new choices from the dialog and for settings as a whole. The switch rules are
// updated before FollowTimers, so the timers follow the new mode and not the old one.
void TForm1::ApplySettings(const Settings& settings)
{
    CurrentSettings = settings;
    const SwitchSettings& s = settings.Switch;
    Switch.apply(s);
    FollowTimers(); // step mode stops the scan timer, automatic mode starts it
    switchInputs_->setSwitches(s.Inputs, keyOfName(QString::fromStdString(s.KeyName)));
    controller_->setEnabled(s.Inputs.has(SwitchInput::Controller));
    ApplyHighlight(settings.Display);
    ApplyCues(settings.Cues);
    if (shown_)
        ShowEngineState(); // step mode may have stopped the scan
}

// The frame exists only while the large look is chosen. The pointer is cleared after the delete,
// so choosing that look again builds a new frame; an existing one just takes the new colour.
void TForm1::ApplyHighlight(const DisplaySettings& display)
{
    if (display.Highlight != HighlightLook::Large) {
        delete highlightFrame_;
        highlightFrame_ = nullptr;
        return;
    }
    if (!highlightFrame_)
        highlightFrame_ = new HighlightFrame(Panel1, ScanGroup);
    highlightFrame_->setColour(display.Colour);
}

void TForm1::ApplyCues(const CueSettings& cues)
{
    // An unchanged sound keeps the current cues and what is known of their silence. Going from
    // speech to none and back to speech clears both flags and tries the voice again.
    if (cues_ && cues_->sound() == cues.Sound)
        return;
    cues_.reset();
    speechUnavailable_ = false;
    noSoundOutput_ = false;
    if (cues.Sound == CueSound::None)
        return;
    const bool speech = cues.Sound == CueSound::Speech;
    // CueVoices, when set, takes the place of the usual loader. The lambda copies speech because
    // it may run after this function has returned.
    CueVoiceMaker make = CueVoices ? CueVoices : [speech] { return loadCueVoice(speech); };
    cues_ = std::make_unique<ScanCues>(
        cues.Sound, [this](int button) { return SpeedButtons[static_cast<std::size_t>(button)]->toolTip(); },
        std::move(make));
    cues_->OnSilent = [this](bool noOutput) {
        // Set in both cases; noSoundOutput_ tells a missing sound output from missing speech. The
        // settings dialog is given both.
        speechUnavailable_ = true;
        noSoundOutput_ = noOutput;
        std::fputs(noOutput
                       ? "trazolo: aucune sortie son n'est disponible : le programme reste silencieux\n"
                       : "trazolo: la synthèse vocale n'est pas disponible : le programme reste silencieux\n",
                   stderr);
    };
}

void TForm1::CueStep(int downBefore)
{
    if (cues_)
        cues_->stepped(downBefore, Engine.DownButton, Engine.ItemIndex);
}

// The press is cued before the advance. The flags are cleared even without cues, or an old press
// would sound once cues are turned on.
void TForm1::CueSwitch(int downBefore)
{
    if (cues_ && cuePressed_)
        cues_->pressed(Engine.ItemIndex);
    if (cueAdvanced_)
        CueStep(downBefore);
    cueAdvanced_ = false;
    cuePressed_ = false;
}

void TForm1::Reglages1Click()
{
    SettingsDialog dialog(this);
    dialog.setSettings(CurrentSettings);
    dialog.setSpeechUnavailable(speechUnavailable_, noSoundOutput_);
    // The exchange empties SettingsTrouble, so a problem with the file is told once, even if the
    // dialog is then cancelled.
    dialog.setFileTrouble(std::exchange(SettingsTrouble, QString()), settingsPath());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Settings chosen = dialog.settings();
    // Applied before saving: if the file cannot be written, the choices still hold for this
    // session.
    ApplySettings(chosen);
    const QString failure = saveSettings(chosen, settingsPath());
    if (!failure.isEmpty())
        showFailure(
            QStringLiteral("Les réglages valent pour cette séance mais ne peuvent être enregistrés : %1")
                .arg(failure));
}

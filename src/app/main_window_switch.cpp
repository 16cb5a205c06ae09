// The helper's settings in the main window: the switch inputs, the rules
// between them and the engine, and the "Réglages..." item.
#include "main_window.h"

#include "application.h"
#include "controller_input.h"
#include "event_log.h"
#include "hints.h"
#include "settings_dialog.h"
#include "settings_store.h"
#include "switch_inputs.h"
#include "widgets.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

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
    default:
        return "switch";
    }
}

} // namespace

void TForm1::buildSettingsItem()
{
    Edition1->addSeparator();
    Reglages1 = Edition1->addAction(QStringLiteral("Réglages..."));
    setHint(Reglages1, QStringLiteral("|Choisir les contacteurs, les filtres de temps et le mode de défilement"));
}

void TForm1::wireSwitches()
{
    const auto edge = [this](SwitchInput input, bool down, bool completes) {
        runGuarded([=, this] { SwitchEdge(input, down, completes); });
    };
    const auto leftDown = [edge] { edge(SwitchInput::Left, true, true); };
    const auto leftLost = [edge] { edge(SwitchInput::Left, false, false); };
    Client->OnPress = leftDown;
    Client->OnClick = guarded(&TForm1::FormClick);
    Client->OnClickLost = leftLost;
    Panel4->OnPress = leftDown;
    Panel4->OnClick = guarded(&TForm1::FormClick);
    Panel4->OnClickLost = leftLost;
    switchInputs_ = new SwitchInputs(this, edge);
    controller_ = new ControllerInput(this, [edge](bool down, bool completes) {
        // Like a click, a controller button acts only on the main window
        // itself, never behind a dialog or a menu; its release always counts.
        if (!down || (!QApplication::activeModalWidget() && !QApplication::activePopupWidget()))
            edge(SwitchInput::Controller, down, completes);
    });
    Switch.OnLongPress = [this](std::string_view action) {
        if (action != "undo")
            return false;
        Undo();
        return true;
    };
    Switch.OnEvent = [this](const SwitchEvent& event) {
        logEvent(logWord(event.Verdict), event.Position, SwitchInputName(event.Input));
        if (event.Verdict == SwitchVerdict::Pressed || event.Verdict == SwitchVerdict::Advanced ||
            event.Verdict == SwitchVerdict::LongPressed)
            switchActed_ = true;
        if (event.Verdict == SwitchVerdict::Pressed)
            emit SwitchPressed();
    };
}

void TForm1::ApplySettings(const Settings& settings)
{
    CurrentSettings = settings;
    const SwitchSettings& s = settings.Switch;
    Switch.apply(s);
    switchInputs_->setSwitches(s.Inputs, keyOfName(QString::fromStdString(s.KeyName)));
    controller_->setEnabled(s.Inputs.has(SwitchInput::Controller));
    if (shown_)
        ShowEngineState(); // step mode may have stopped the scan

}

void TForm1::Reglages1Click()
{
    SettingsDialog dialog(this);
    dialog.setSettings(CurrentSettings);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Settings chosen = dialog.settings();
    ApplySettings(chosen);
    const QString failure = saveSettings(chosen, settingsPath());
    if (!failure.isEmpty())
        showFailure(QStringLiteral("Les réglages valent pour cette séance mais ne peuvent être enregistrés : %1")
                        .arg(failure));
}

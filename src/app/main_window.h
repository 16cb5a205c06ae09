#pragma once

#include "cue_voice.h"
#include "engine.h"
#include "picture_document.h"
#include "settings_file.h"
#include "switch_control.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

namespace trazolo {
class Bevel;
class ClientArea;
class Indicator;
class MarkerView;
class Panel;
class PictureView;
class ScanButton;
class ControllerInput;
class HighlightFrame;
class ScanCues;
class StatusBar;
class SwitchInputs;
class TimerBacking;
class PictureReading;
class ToolBar;
class TrackBar;
class X11ClipboardImage;
} // namespace trazolo

class TForm2;

// The main window. Every control sits at a fixed pixel place in the client
// area (the central widget, 792 x 546 at design size); only the tool bar and
// the status bar follow the width. All drawing and scanning state lives in
// Engine; the window shows it and forwards events to it.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    trazolo::Engine Engine;
    // The helper's settings; the defaults until main() reads the file.
    trazolo::Settings CurrentSettings;
    trazolo::SwitchControl Switch{Engine};
    QString CurrentFile;
    trazolo::PictureDocument Document;

    // --- menu ---
    QMenu* Fichier1 = nullptr;
    QMenu* Edition1 = nullptr;
    QMenu* Aide1 = nullptr;
    QAction* Nouveau1 = nullptr;
    QAction* Ouvrir1 = nullptr;
    QAction* Enregistrer1 = nullptr;
    QAction* Enregistrersous1 = nullptr;
    QAction* Imprimer1 = nullptr;
    QAction* Quitter1 = nullptr;
    QAction* Couper1 = nullptr;
    QAction* Copier1 = nullptr;
    QAction* Coller1 = nullptr;
    QAction* Reglages1 = nullptr;
    QAction* Sommaire1 = nullptr;
    QAction* Apropos1 = nullptr;

    // --- controls (parents as in the layout tables) ---
    trazolo::ClientArea* Client = nullptr; // the window's own background
    trazolo::ToolBar* ToolBar1 = nullptr;
    // ToolButton1..9; the separators 4 and 8 are null.
    std::array<QToolButton*, 10> ToolButtons{};
    trazolo::Panel* Panel4 = nullptr;
    QLabel* Label1 = nullptr;
    trazolo::TrackBar* TrackBar1 = nullptr;
    trazolo::Panel* Panel3 = nullptr;
    trazolo::PictureView* Image1 = nullptr;
    trazolo::MarkerView* Image3 = nullptr;
    QLabel* Label2 = nullptr;
    trazolo::TrackBar* TrackBar2 = nullptr;
    trazolo::Panel* Panel1 = nullptr;
    // SpeedButtons[1..33]; index 0 is null.
    std::array<trazolo::ScanButton*, 34> SpeedButtons{};
    QButtonGroup* ScanGroup = nullptr;
    trazolo::Bevel* Bevel1 = nullptr;
    trazolo::Bevel* Bevel2 = nullptr;
    trazolo::Panel* Panel2 = nullptr;
    trazolo::Indicator* Image5 = nullptr;
    trazolo::Indicator* Image4 = nullptr;
    trazolo::Indicator* Image6 = nullptr;
    trazolo::StatusBar* StatusBar1 = nullptr;
    TForm2* Form2 = nullptr;

    trazolo::TimerBacking* Timer1 = nullptr;
    trazolo::TimerBacking* Timer2 = nullptr;

    // --- handlers of the wiring table ---
    void FormCreate();
    void FormShow();
    void FormClick();
    void FormMouseMove();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void Panel4MouseMove();
    void Timer1Timer();
    void Timer2Timer();
    void TrackBar1Change();
    void TrackBar2Change();
    void Nouveau1Click();
    void Ouvrir1Click();
    void Enregistrer1Click();
    void Enregistrersous1Click();
    void Imprimer1Click();
    void Couper1Click();
    void Copier1Click();
    void Coller1Click();
    void Quitter1Click();
    void Sommaire1Click();
    void Apropos1Click();
    void Reglages1Click();

    // --- methods ---
    void SetDocumentName(const QString& Name);
    // Starts reading the file; the document changes once the picture has
    // arrived, and not at all if it cannot be read (the failure is shown
    // then). Failures found before any decoding (unknown extension, a file
    // that cannot be opened) are thrown at once.
    void OpenPicture(const QString& FileName);
    // True while a picture chosen in Open is being read.
    bool OpenPending() const;
    // Open for a file named on the command line: the same question and the
    // same messages as Ouvrir1Click, the dialog's answer being `path`
    // (relative to the current folder, like a name typed in the dialog).
    void OpenNamedFile(const QString& path);
    // Returns when the caller may go on; throws trazolo::EAbort to cancel it.
    void ConfirmSaveChanges();
    int PrinterOffsetX();
    int PrinterOffsetY();
    // Puts the application's hint text into the long-hint status panel.
    void ShowLongHint();

    // Puts settings into effect for this run (nothing is written).
    void ApplySettings(const trazolo::Settings& settings);
    // The large highlight frame on or off, in its colour.
    void ApplyHighlight(const trazolo::DisplaySettings& display);
    // Sound or speech on each scan step, or silence.
    void ApplyCues(const trazolo::CueSettings& cues);
    // Makes the voice of the cues, on the cue thread; empty: the real one
    // from the cue module. Tests put a fake here.
    trazolo::CueVoiceMaker CueVoices;
    // True once the voice has said that it cannot speak.
    bool SpeechUnavailable() const { return speechUnavailable_; }
    // One edge of a switch input as it arrives; every press, whatever its
    // input, goes through here to the switch rules.
    void SwitchEdge(trazolo::SwitchInput input, bool down, bool completes = true);

    // Call after anything replaced or redrew Engine.Picture outside the
    // engine's own handlers: repaints the picture and the marker.
    void PictureChanged();

    // The application's hint text; ShowLongHint runs when it changes.
    const QString& HintText() const { return hintText_; }
    void SetHintText(const QString& text);
    // Recomputes the hint text from the control under the pointer now.
    void UpdateHintFromPointer();

signals:
    // Each switch press, before the engine acts on it.
    void SwitchPressed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The handler as an event calls it: a failure goes to the default
    // failure handler and never into the toolkit's event dispatch.
    std::function<void()> guarded(void (TForm1::*handler)());
    void buildMenu();
    void buildControls();
    void buildToolBar();
    void buildScanPanel();
    void wireEvents();
    // Brings every control that shows engine state up to date.
    void ShowEngineState();
    void ShowScanButtons();
    // The picture of a pending Open has arrived, or its reading failed.
    void FinishOpen();
    // Drops a pending Open: a later New or Open takes its place.
    void CancelOpen();
    // Another program's image has come for Paste, or will not come.
    void FinishPaste();
    void buildSettingsItem();
    void wireSwitches();

    bool shown_ = false;
    int shownTool_ = 0;      // scan button whose glyph Image5 shows
    int shownDirection_ = 0; // the same for Image6
    QString hintText_;
    QPointer<QWidget> pointerWidget_;
    QTimer* idleHint_ = nullptr;
    bool menuOpen_ = false;
    std::unique_ptr<trazolo::PictureReading> opening_;
    std::unique_ptr<trazolo::X11ClipboardImage> pasting_;
    bool switchActed_ = false;
    trazolo::SwitchInputs* switchInputs_ = nullptr;
    trazolo::ControllerInput* controller_ = nullptr;
    // The large highlight; made only when the settings ask for it.
    trazolo::HighlightFrame* highlightFrame_ = nullptr;
    // The scan cues; none while they are off.
    std::unique_ptr<trazolo::ScanCues> cues_;
    void CueStep(int downBefore);
    void CueSwitch(int downBefore);
    bool cueAdvanced_ = false; // the switch edge being handled moved the scan
    bool cuePressed_ = false;  // ... or was an accepted press
    bool speechUnavailable_ = false;
};

#pragma once

#include "cue_voice.h"
#include "engine.h"
#include "picture_document.h"
#include "settings_file.h"
#include "switch_control.h"

#include <QMainWindow>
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
class RecoveryKeeper;
struct RecoveryCopy;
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
    // Builds the menu and the controls, backs the engine's timers, wires the
    // events and the switch inputs; nothing is drawn before the first show.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    trazolo::Engine Engine; // all scan and drawing state; the controls below only show it
    // The helper's settings; the defaults until main() reads the file.
    trazolo::Settings CurrentSettings;
    // Why the settings file could not be read (French), told once in the
    // "Réglages..." dialog; empty when it was read or there was none.
    QString SettingsTrouble;
    trazolo::SwitchControl Switch{Engine}; // the switch rules between the inputs and Engine.press
    QString CurrentFile;                   // the document name in the caption: "Sans titre" or a path
    trazolo::PictureDocument Document;     // the Open and Save dialogs, and how the file stored the picture
    // The recovery copy of the picture; none in tests that do not ask for it.
    trazolo::RecoveryKeeper* Recovery = nullptr;

    // --- menu (each item runs the handler named after it) ---
    QMenu* Fichier1 = nullptr;           // "Fichier"
    QMenu* Edition1 = nullptr;           // "Edition"
    QMenu* Aide1 = nullptr;              // "Aide"
    QAction* Nouveau1 = nullptr;         // New: whitens the picture inside its frame
    QAction* Ouvrir1 = nullptr;          // Open, also tool button 1
    QAction* Enregistrer1 = nullptr;     // Save, also tool button 2
    QAction* Enregistrersous1 = nullptr; // Save as
    QAction* Imprimer1 = nullptr;        // Print, also tool button 3
    QAction* Quitter1 = nullptr;         // Quit, through the close query
    QAction* Annuler1 = nullptr;         // Undo the last step (Ctrl+Z)
    QAction* Retablir1 = nullptr;        // Redo the last undone step (Ctrl+Y, Ctrl+Maj+Z)
    QAction* Couper1 = nullptr;          // Cut: copy the whole picture, then whiten it; also tool button 5
    QAction* Copier1 = nullptr;          // Copy the whole picture, also tool button 6
    QAction* Coller1 = nullptr;          // Paste at the picture's top-left corner, also tool button 7
    QAction* Reglages1 = nullptr;        // "Réglages...": the helper's switch settings
    QAction* Sommaire1 = nullptr;        // the help page in the browser (F1), also tool button 9
    QAction* Apropos1 = nullptr;         // the About box Form2

    // --- controls (parents as in the layout tables) ---
    trazolo::ClientArea* Client = nullptr; // the window's own background
    trazolo::ToolBar* ToolBar1 = nullptr;  // the helper's tool bar along the top
    // ToolButton1..9; the separators 4 and 8 are null.
    std::array<QToolButton*, 10> ToolButtons{};
    trazolo::Panel* Panel4 = nullptr;       // target panel "Cible": a switch surface, greets the pointer
    QLabel* Label1 = nullptr;               // caption of TrackBar1
    trazolo::TrackBar* TrackBar1 = nullptr; // scan speed: Timer2's interval
    trazolo::Panel* Panel3 = nullptr;       // drawing frame around Image1 and Image3
    trazolo::PictureView* Image1 = nullptr; // the picture, Engine.Picture at 1:1
    trazolo::MarkerView* Image3 = nullptr;  // the cross-hair marker over the cursor
    QLabel* Label2 = nullptr;               // caption of TrackBar2
    trazolo::TrackBar* TrackBar2 = nullptr; // drawing speed: Timer1's interval
    trazolo::Panel* Panel1 = nullptr;       // scan panel: the scan buttons and Panel2
    // SpeedButtons[1..33]; index 0 is null. 1..8 tools, 9..24 colours,
    // 25..33 directions; the one shown down is the scan highlight.
    std::array<trazolo::ScanButton*, 34> SpeedButtons{};
    // Keeps one scan button down; a mouse click on one moves the highlight there.
    QButtonGroup* ScanGroup = nullptr;
    trazolo::Bevel* Bevel1 = nullptr;         // line between the colours and the directions
    trazolo::Bevel* Bevel2 = nullptr;         // line between the tools and the colours
    trazolo::Panel* Panel2 = nullptr;         // selections panel: the three indicators
    trazolo::Indicator* Image5 = nullptr;     // tool indicator: the chosen tool's glyph
    trazolo::Indicator* Image4 = nullptr;     // swatch: the chosen colour, Engine.Swatch
    trazolo::Indicator* Image6 = nullptr;     // direction indicator: the chosen direction's glyph
    trazolo::StatusBar* StatusBar1 = nullptr; // cursor coordinates, then the long hint
    TForm2* Form2 = nullptr;                  // the About box; main() makes it and sets this

    trazolo::TimerBacking* Timer1 = nullptr; // drawing timer: backs Engine.Timer1, ticks Timer1Timer
    trazolo::TimerBacking* Timer2 = nullptr; // scan timer: backs Engine.Timer2, ticks Timer2Timer

    // --- handlers of the wiring table ---
    void FormCreate();                   // hint tracking and the session manager's close question
    void FormShow();                     // first showing: the untitled white picture and the indicators
    void FormClick();                    // a whole left click on Client or Panel4: a switch press
    void FormMouseMove();                // pointer on the background: Panel4 back to "Cible"
    void FormCloseQuery(bool& CanClose); // offers to save an unsaved drawing; false keeps the window
    void FormClose();                    // ends the program
    void Panel4MouseMove();              // pointer on Panel4: red, "Bonjour Pomelin !"
    void Timer1Timer();                  // drawing step, then the controls shown again
    void Timer2Timer();                  // scan step, then the scan buttons shown again
    void TrackBar1Change();              // new scan speed
    void TrackBar2Change();              // new drawing speed
    void Nouveau1Click();                // offers to save, then whitens the picture inside its frame
    void Ouvrir1Click();                 // offers to save, then starts reading the chosen file (OpenPicture)
    void Enregistrer1Click(); // writes CurrentFile; Save as for an untitled picture, an icon or a metafile
    void Enregistrersous1Click(); // asks for a name; always written as a bitmap
    void Imprimer1Click();        // the picture on the default printer
    void Annuler1Click();         // undoes the last step
    void Retablir1Click();        // redoes the last undone step
    void Couper1Click();          // the picture to the clipboard, then whitened
    void Copier1Click();          // the whole picture to the clipboard
    void Coller1Click();          // on X11, another program's image is fetched and decoded in the background
    void Quitter1Click();         // close(): through FormCloseQuery
    void Sommaire1Click();        // aide/Index.htm with the desktop's browser
    void Apropos1Click();         // the About box, modal
    void Reglages1Click();        // the settings dialog; its answer is applied, then saved

    // --- methods ---
    void SetDocumentName(const QString& Name); // CurrentFile and the caption
    // Starts reading the file; the document changes once the picture has
    // arrived, and not at all if it cannot be read (the failure is shown
    // then). Failures found before any decoding (unknown extension, a file
    // that cannot be opened) are thrown at once.
    void OpenPicture(const QString& FileName);
    // True while a picture chosen in Open is being read.
    bool OpenPending() const;
    // True while another program's image for Paste is received or decoded.
    bool PastePending() const { return pasting_ || pasteReading_; }
    // Open for a file named on the command line: the same question and the
    // same messages as Ouvrir1Click, the dialog's answer being `path`
    // (relative to the current folder, like a name typed in the dialog).
    void OpenNamedFile(const QString& path);
    // Returns when the caller may go on; throws trazolo::EAbort to cancel it.
    void ConfirmSaveChanges();
    // The sheet's edge to the printable area of the default printer, in its pixels.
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
    // True once the voice has said that the chosen cues cannot be heard.
    bool SpeechUnavailable() const { return speechUnavailable_; }
    // ... for want of an audio device rather than of the speech service.
    bool NoSoundOutput() const { return noSoundOutput_; }
    // One edge of a switch input as it arrives; every press, whatever its
    // input, goes through here to the switch rules.
    void SwitchEdge(trazolo::SwitchInput input, bool down, bool completes = true);
    // Undoes the last thing done to the picture (a stroke, also one that is
    // running, a fill, a paste, a cut, New), and shows the result. The one
    // entry point for every way of asking for it: menu, keys, switch actions.
    void Undo();
    void Redo();

    // A drawing kept from a run that did not end normally: shown under its
    // old name, with unsaved changes, and a history that starts there.
    void TakeBackPicture(trazolo::RecoveryCopy copy);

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
    void showEvent(QShowEvent* event) override;   // runs FormShow on the first showing only
    void closeEvent(QCloseEvent* event) override; // FormCloseQuery, then FormClose
    // On the application and on Client: pointer activity updates the long hint;
    // Client's resizes carry the tool bar and the status bar along.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The handler as an event calls it: a failure goes to the default
    // failure handler and never into the toolkit's event dispatch.
    std::function<void()> guarded(void (TForm1::*handler)());
    void buildMenu();     // the menu bar and its shortcuts
    void buildControls(); // every control at its fixed place
    void buildToolBar();
    void buildScanPanel(); // Panel1 with the scan buttons, the bevels and Panel2
    // Mouse moves, sliders, scan button clicks, menu items and tool buttons to
    // their handlers (the switch surfaces are wired in wireSwitches).
    void wireEvents();
    // Brings every control that shows engine state up to date.
    void ShowEngineState();
    void ShowScanButtons();
    // The backing QTimers in line with Engine.Timer1 and Timer2: after
    // anything that may have handed over, stopped or retimed them.
    void FollowTimers();
    // After a switch edge, also one that failed half-way: the timers follow
    // the hand-over, and an edge that acted is shown.
    void ShowSwitchOutcome();
    // The picture of a pending Open has arrived, or its reading failed.
    void FinishOpen();
    // Drops a pending Open: a later New or Open takes its place.
    void CancelOpen();
    // A Paste still on its way belonged to the drawing that New, Open or a
    // recovery copy replaces: it is dropped, never laid on the new picture.
    void CancelPaste();
    // Another program's image has come for Paste, or will not come.
    void FinishPaste();
    // The decoding process has answered for the image of a Paste.
    void FinishPasteDecoding();
    void buildSettingsItem(); // "Réglages..." at the end of the Edition menu
    // Client's and Panel4's clicks, the keys, the right button and the
    // controllers to SwitchEdge; the switch rules' verdicts to the log.
    void wireSwitches();
    // SwitchEdge as an input's signal calls it: a failure goes to the
    // default failure handler.
    void GuardedSwitchEdge(trazolo::SwitchInput input, bool down, bool completes);
    // A controller's edge: its press counts on the main window alone.
    void ControllerEdge(bool down, bool completes);
    // The switch rules' verdict on an edge, before the engine acts on it:
    // logged, remembered for the repaint and the cues, a press signalled.
    void SwitchRuled(const trazolo::SwitchEvent& event);
    // Runs a long press's action by its name; false for a normal press.
    bool LongPress(std::string_view action);

    bool shown_ = false;         // FormShow has run
    int shownTool_ = 0;          // scan button whose glyph Image5 shows
    int shownDirection_ = 0;     // the same for Image6
    QString hintText_;           // what HintText returns
    QTimer* idleHint_ = nullptr; // zero-delay timer: the hint follows the pointer once events settle
    bool menuOpen_ = false;      // a menu is open: its hovered item gives the hint
    std::unique_ptr<trazolo::PictureReading> opening_;      // the Open being decoded, if any
    std::unique_ptr<trazolo::X11ClipboardImage> pasting_;   // the Paste being fetched, if any
    std::unique_ptr<trazolo::PictureReading> pasteReading_; // then being decoded
    bool switchActed_ = false; // the current switch edge pressed, advanced or long-pressed
    trazolo::SwitchInputs* switchInputs_ = nullptr;  // keys and right button as switches
    trazolo::ControllerInput* controller_ = nullptr; // game controllers as a switch
    // The large highlight; made only when the settings ask for it.
    trazolo::HighlightFrame* highlightFrame_ = nullptr;
    // The scan cues; none while they are off.
    std::unique_ptr<trazolo::ScanCues> cues_;
    void CueStep(int downBefore);
    void CueSwitch(int downBefore);
    bool cueAdvanced_ = false; // the switch edge being handled moved the scan
    bool cuePressed_ = false;  // ... or was an accepted press
    bool speechUnavailable_ = false;
    bool noSoundOutput_ = false;
};

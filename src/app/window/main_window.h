#pragma once

#include "document/picture_document.h"
#include "engine.h"
#include "settings_file.h"
#include "switch_control.h"
#include "switches/cue_voice.h"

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

class AboutDialog;

// The main window. Every control sits at a fixed pixel place in the client
// area (the central widget, 792 x 546 at design size); only the tool bar and
// the status bar follow the width. All drawing and scanning state lives in
// the engine; the window shows it and forwards events to it.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Builds the menu and the controls, backs the engine's timers, wires the
    // events and the switch inputs; nothing is drawn before the first show.
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    trazolo::Engine engine; // all scan and drawing state; the controls below only show it
    // The helper's settings; the defaults until main() reads the file.
    trazolo::Settings settings;
    // Why the settings file could not be read (French), told once in the
    // "Réglages..." dialog; empty when it was read or there was none.
    QString settingsTrouble;
    trazolo::SwitchControl switchControl{engine}; // the switch rules between the inputs and engine.press
    QString currentFile;                          // the document name in the caption: "Sans titre" or a path
    trazolo::PictureDocument document; // the Open and Save dialogs, and how the file stored the picture
    // The recovery copy of the picture; none in tests that do not ask for it.
    trazolo::RecoveryKeeper* recovery = nullptr;

    // --- menu; each action runs the handler of the same name (newAction: newPicture) ---
    QMenu* fileMenu = nullptr;
    QMenu* editMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QAction* newAction = nullptr;
    QAction* openAction = nullptr; // also tool button 1
    QAction* saveAction = nullptr; // also tool button 2
    QAction* saveAsAction = nullptr;
    QAction* printAction = nullptr; // also tool button 3
    QAction* quitAction = nullptr;
    QAction* undoAction = nullptr;  // greyed while there is nothing to undo
    QAction* redoAction = nullptr;  // greyed while there is nothing to redo
    QAction* cutAction = nullptr;   // also tool button 5
    QAction* copyAction = nullptr;  // also tool button 6
    QAction* pasteAction = nullptr; // also tool button 7
    QAction* settingsAction = nullptr;
    QAction* helpAction = nullptr; // also tool button 9
    QAction* aboutAction = nullptr;

    // --- controls, at fixed places in clientArea (main_window_layout.cpp) ---
    trazolo::ClientArea* clientArea = nullptr; // the window's background: a switch surface
    trazolo::ToolBar* toolBar = nullptr;       // the helper's commands along the top
    // Tool buttons 1..9; 4 and 8 are gaps and stay null.
    std::array<QToolButton*, 10> toolButtons{};
    trazolo::Panel* targetPanel = nullptr; // "Cible": a switch surface, greets the pointer
    QLabel* scanSpeedLabel = nullptr;
    trazolo::TrackBar* scanSpeedSlider = nullptr; // the scan timer's interval
    trazolo::Panel* pictureFrame = nullptr;       // holds pictureView and cursorMarker
    trazolo::PictureView* pictureView = nullptr;  // engine.picture at 1:1
    trazolo::MarkerView* cursorMarker = nullptr;  // the cross-hair over the cursor
    QLabel* drawSpeedLabel = nullptr;
    trazolo::TrackBar* drawSpeedSlider = nullptr; // the drawing timer's interval
    trazolo::Panel* scanPanel = nullptr;          // the scan buttons and selectionsPanel
    // scanButtons[1..33]; index 0 is null. 1..8 tools, 9..24 colours,
    // 25..33 directions; the one shown down is the scan highlight.
    std::array<trazolo::ScanButton*, 34> scanButtons{};
    // Keeps one scan button down; a mouse click on one moves the highlight there.
    QButtonGroup* scanButtonGroup = nullptr;
    trazolo::Bevel* toolColourLine = nullptr;
    trazolo::Bevel* colourDirectionLine = nullptr;
    trazolo::Panel* selectionsPanel = nullptr; // the three indicators
    trazolo::Indicator* toolIndicator = nullptr;
    trazolo::Indicator* swatch = nullptr; // the chosen colour, engine.swatch
    trazolo::Indicator* directionIndicator = nullptr;
    trazolo::StatusBar* statusLine = nullptr; // cursor coordinates, then the long hint
    AboutDialog* aboutDialog = nullptr;       // main() makes it and sets this

    // The engine's timers, run by precise QTimers.
    trazolo::TimerBacking* drawTimerBacking = nullptr; // engine.drawTimer: onDrawTick
    trazolo::TimerBacking* scanTimerBacking = nullptr; // engine.scanTimer: onScanTick

    // --- handlers of the wiring table ---
    void watchApplication();         // hint tracking and the session manager's close question
    void onFirstShow();              // first showing: the untitled white picture and the indicators
    void onSurfaceClicked();         // a whole left click on clientArea or targetPanel: a switch press
    void onBackgroundHovered();      // pointer on the background: targetPanel back to "Cible"
    void askToClose(bool& canClose); // offers to save an unsaved drawing; false keeps the window
    void onClosed();                 // ends the program
    void onTargetHovered();          // pointer on targetPanel: red, "Bonjour Pomelin !"
    void onDrawTick();               // drawing step, then the controls shown again
    void onScanTick();               // scan step, then the scan buttons shown again
    void onScanSpeedChanged();       // new scan speed
    void onDrawSpeedChanged();       // new drawing speed
    void newPicture();               // offers to save, then whitens the picture inside its frame
    void open();                     // offers to save, then starts reading the chosen file (openPicture)
    void save();         // writes currentFile; Save as for an untitled picture, an icon or a metafile
    void saveAs();       // asks for a name; always written as a bitmap
    void print();        // the picture on the default printer
    void cut();          // the picture to the clipboard, then whitened
    void copy();         // the whole picture to the clipboard
    void paste();        // on X11, another program's image is fetched and decoded in the background
    void quit();         // close(): through askToClose
    void showHelp();     // aide/Index.htm with the desktop's browser
    void showAbout();    // the About box, modal
    void editSettings(); // the settings dialog; its answer is applied, then saved

    // --- methods ---
    void setDocumentName(const QString& name); // currentFile and the caption
    // Starts reading the file; the document changes once the picture has
    // arrived, and not at all if it cannot be read (the failure is shown
    // then). Failures found before any decoding (unknown extension, a file
    // that cannot be opened) are thrown at once.
    void openPicture(const QString& fileName);
    // True while a picture chosen in Open is being read.
    bool openPending() const;
    // True while another program's image for Paste is received or decoded.
    bool pastePending() const { return pasting_ || pasteReading_; }
    // Open for a file named on the command line: the same question and the
    // same messages as open, the dialog's answer being `path`
    // (relative to the current folder, like a name typed in the dialog).
    void openNamedFile(const QString& path);
    // Returns when the caller may go on; throws trazolo::SilentAbort to cancel it.
    void confirmSaveChanges();
    // Puts the application's hint text into the long-hint status panel.
    void showLongHint();

    // Puts settings into effect for this run (nothing is written).
    void applySettings(const trazolo::Settings& chosen);
    // The large highlight frame on or off, in its colour.
    void applyHighlight(const trazolo::DisplaySettings& display);
    // Sound or speech on each scan step, or silence.
    void applyCues(const trazolo::CueSettings& cues);
    // Makes the voice of the cues, on the cue thread; empty: the real one
    // from the cue module. Tests put a fake here.
    trazolo::CueVoiceMaker cueVoices;
    // True once the voice has said that the chosen cues cannot be heard.
    bool speechUnavailable() const { return speechUnavailable_; }
    // ... for want of an audio device rather than of the speech service.
    bool noSoundOutput() const { return noSoundOutput_; }
    // One edge of a switch input as it arrives; every press, whatever its
    // input, goes through here to the switch rules.
    void switchEdge(trazolo::SwitchInput input, bool down, bool completes = true);
    // Undoes the last thing done to the picture (a stroke, also one that is
    // running, a fill, a paste, a cut, New), and shows the result. The one
    // entry point for every way of asking for it: menu, keys, switch actions.
    void undo();
    void redo();

    // A drawing kept from a run that did not end normally: shown under its
    // old name, with unsaved changes, and a history that starts there.
    void takeBackPicture(trazolo::RecoveryCopy copy);

    // Call after anything replaced or redrew engine.picture outside the
    // engine's own handlers: repaints the picture and the marker.
    void pictureChanged();

    // The application's hint text; showLongHint runs when it changes.
    void setHintText(const QString& text);
    // Recomputes the hint text from the control under the pointer now.
    void updateHintFromPointer();

signals:
    // Each switch press, before the engine acts on it.
    void switchPressed();

protected:
    void showEvent(QShowEvent* event) override;   // runs onFirstShow on the first showing only
    void closeEvent(QCloseEvent* event) override; // askToClose, then onClosed
    // On the application and on clientArea: pointer activity updates the long hint;
    // clientArea's resizes carry the tool bar and the status bar along.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The handler as an event calls it: a failure goes to the default
    // failure handler and never into the toolkit's event dispatch.
    std::function<void()> guarded(void (MainWindow::*handler)());
    void buildMenu();     // the menu bar and its shortcuts
    void buildControls(); // every control at its fixed place
    void buildToolBar();
    void buildScanPanel(); // scanPanel with the scan buttons, the bevels and selectionsPanel
    // Mouse moves, sliders, scan button clicks, menu items and tool buttons to
    // their handlers (the switch surfaces are wired in wireSwitches).
    void wireEvents();
    // Brings every control that shows engine state up to date.
    void showEngineState();
    void showScanButtons();
    // The backing QTimers in line with engine.drawTimer and scanTimer: after
    // anything that may have handed over, stopped or retimed them.
    void followTimers();
    // After a switch edge, also one that failed half-way: the timers follow
    // the hand-over, and an edge that acted is shown.
    void showSwitchOutcome();
    // The picture of a pending Open has arrived, or its reading failed.
    void finishOpen();
    // Drops a pending Open: a later New or Open takes its place.
    void cancelOpen();
    // A Paste still on its way belonged to the drawing that New, Open or a
    // recovery copy replaces: it is dropped, never laid on the new picture.
    void cancelPaste();
    // Another program's image has come for Paste, or will not come.
    void finishPaste();
    // The decoding process has answered for the image of a Paste.
    void finishPasteDecoding();
    void buildSettingsItem(); // "Réglages..." at the end of the Edition menu
    // clientArea's and targetPanel's clicks, the keys, the right button and the
    // controllers to switchEdge; the switch rules' verdicts to the log.
    void wireSwitches();
    // switchEdge as an input's signal calls it: a failure goes to the
    // default failure handler.
    void guardedSwitchEdge(trazolo::SwitchInput input, bool down, bool completes);
    // A controller's edge: its press counts on the main window alone.
    void controllerEdge(bool down, bool completes);
    // The switch rules' verdict on an edge, before the engine acts on it:
    // logged, remembered for the repaint and the cues, a press signalled.
    void switchRuled(const trazolo::SwitchEvent& event);
    // Runs a long press's action by its name; false for a normal press.
    bool longPress(std::string_view action);

    bool shown_ = false;         // onFirstShow has run
    int shownTool_ = 0;          // scan button whose glyph toolIndicator shows
    int shownDirection_ = 0;     // the same for directionIndicator
    QString hintText_;           // shown by showLongHint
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
    void cueStep(int downBefore);
    void cueSwitch(int downBefore);
    bool cueAdvanced_ = false; // the switch edge being handled moved the scan
    bool cuePressed_ = false;  // ... or was an accepted press
    bool speechUnavailable_ = false;
    bool noSoundOutput_ = false;
};

#pragma once

#include "bitmap.h"
#include "canvas.h"
#include "timer.h"
#include "undo_history.h"

#include <string>

namespace trazolo {

inline constexpr int kPictureWidth = 561;
inline constexpr int kPictureHeight = 417;
inline constexpr int kSwatchSize = 33;
// Place of pictureView inside the frame panel pictureFrame.
inline constexpr int kPictureLeft = 8;
inline constexpr int kPictureTop = 8;

// The scanning selector and the drawing engine: all state that the switch
// press, the two timer ticks and the two sliders read and write. The shell
// shows this state and forwards events to it; it holds no copy of it.
class Engine {
public:
    Engine() { canvas.watch(&history); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- scanning selector ---
    int scanPosition = -1;            // the scan position: an entry of scan_list.h
    int highlightedButton = 0;        // the scan button shown down, 0 for none
    TimerState drawTimer{false, 100}; // drawing step
    TimerState scanTimer{true, 2500}; // scan step
    // Step scanning: the helper's settings move the highlight by a switch,
    // so the hand-over never starts scanTimer.
    bool stepScan = false;

    // --- indicators: the scan button whose glyph each shows, 0 for none ---
    int toolIndicator = 0;      // toolIndicator
    int directionIndicator = 0; // directionIndicator

    // --- drawing state ---
    Bitmap picture;         // pictureView's bitmap; empty until start
    Canvas canvas{picture}; // pictureView.canvas
    Bitmap swatch;          // swatch's bitmap; empty until start
    Canvas swatchCanvas{swatch};
    int cursorX = 0;
    int cursorY = 0;
    bool moveOnly = false;
    bool ellipseMode = false;
    bool rectangleMode = false;
    int anchorX = 0;
    int anchorY = 0;
    int cornerX = 0;
    int cornerY = 0;

    // --- cursor marker cursorMarker, in pictureFrame's coordinates ---
    int markerLeft = 4;
    int markerTop = 4;
    int markerCross = -1; // cross shown: 0 black, 1 red, 2 lime; -1 before the first step

    // Text of the status bar's first panel.
    std::string coordinates;

    // One step per thing the user does: a stroke from the press that starts
    // the drawing timer to the press that stops it, a fill; the shell adds
    // its commands through beginStep and endStep.
    UndoHistory history{picture};

    // The drawing part of the first showing of the window: pencil and house
    // in the indicators, black swatch, white picture in a black frame.
    void start();

    void scanStep(); // scanTimer's tick: the highlight moves to the next entry
    void press();    // a switch press on the entry on offer, with the hand-over
    void drawStep(); // drawTimer's tick: the cursor moves one pixel, drawing as the tool says
    void traceEllipse();
    void traceRectangle();
    // Speeds from the sliders' positions: scan 1..10, drawing 1..25.
    void setScanSpeed(int position);
    void setDrawingSpeed(int position);
    // A mouse click on a scan button: it goes down, the highlighted one pops up.
    void moveHighlight(int button);

    Colour currentColour() const { return swatchCanvas.brush.colour(); }

    // Around a command that paints on the picture (paste, cut, New): it
    // becomes a step of its own, also in the middle of a running stroke,
    // whose parts before and after it are steps of their own.
    void beginStep();
    void endStep();
    // Undo and redo one step, also while a stroke runs (the part drawn so
    // far is a step then). The cursor, its marker and the coordinates text
    // go back with the pixels when nothing has moved the cursor since, and
    // the rubber band with them, unless the shape tool in use was chosen
    // after the picture that comes back: then the band starts at the
    // cursor, as that choice makes it. False when nothing changed.
    bool undo();
    bool redo();
    bool canUndo() const;
    bool canRedo() const;
    // The picture as it stands is the one in its file: the modified mark is
    // cleared, and undoing back to here clears it again.
    void pictureSaved();
    // A picture newly read in: saved, and no step reaches back before it.
    void pictureOpened();

private:
    void chooseTool(int entry);
    void fillAtCursor();
    void chooseColour(int entry);
    void chooseDirection(int entry);
    void handOver();
    void clampCursor();
    void traceShape(void (Canvas::*shape)(int, int, int, int));
    PenPlace penPlace() const;
    void placePen(const PenPlace& place);
    bool stroking() const { return drawTimer.enabled(); }
    bool moveThroughHistory(bool (UndoHistory::*move)(PenPlace&));

    // History.position() when the ellipse or the rectangle was last chosen.
    std::uint64_t bandChosenAt_ = 0;
};

// A command's step for as long as the command runs, also when it fails.
class CommandStep {
public:
    explicit CommandStep(Engine& engine) : engine_(engine) { engine_.beginStep(); }
    ~CommandStep() { engine_.endStep(); }
    CommandStep(const CommandStep&) = delete;
    CommandStep& operator=(const CommandStep&) = delete;

private:
    Engine& engine_;
};

// The status bar's text for the cursor at x, y.
std::string coordinatesText(int x, int y);

// Timer intervals from the sliders: nearest whole millisecond, halves to even.
int scanInterval(int position);    // 5000 / position
int drawingInterval(int position); // 1000 / position

} // namespace trazolo

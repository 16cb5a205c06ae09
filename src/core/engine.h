#pragma once

#include "bitmap.h"
#include "canvas.h"
#include "timer.h"
#include "undo_history.h"

#include <string>

namespace trazolo {

inline constexpr int PictureWidth = 561;
inline constexpr int PictureHeight = 417;
inline constexpr int SwatchSize = 33;
// Place of Image1 inside the frame panel Panel3.
inline constexpr int Image1Left = 8;
inline constexpr int Image1Top = 8;

// The scanning selector and the drawing engine: all state that the switch
// press, the two timer ticks and the two sliders read and write. The shell
// shows this state and forwards events to it; it holds no copy of it.
class Engine {
public:
    Engine() { Canvas.watch(&History); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- scanning selector ---
    int ItemIndex = -1;        // the scan position: an entry of scan_list.h
    int DownButton = 0;        // the scan button shown down, 0 for none
    TTimer Timer1{false, 100}; // drawing step
    TTimer Timer2{true, 2500}; // scan step
    // Step scanning: the helper's settings move the highlight by a switch,
    // so the hand-over never starts Timer2.
    bool StepScan = false;

    // --- indicators: the SpeedButton whose glyph each shows, 0 for none ---
    int ToolIndicator = 0;      // Image5
    int DirectionIndicator = 0; // Image6

    // --- drawing state ---
    Bitmap Picture;          // Image1's bitmap; empty until start
    TCanvas Canvas{Picture}; // Image1.Canvas
    Bitmap Swatch;           // Image4's bitmap; empty until start
    TCanvas SwatchCanvas{Swatch};
    int CursorX = 0;
    int CursorY = 0;
    bool MoveOnly = false;
    bool EllipseMode = false;
    bool RectangleMode = false;
    int AnchorX = 0;
    int AnchorY = 0;
    int CornerX = 0;
    int CornerY = 0;

    // --- cursor marker Image3, in Panel3's coordinates ---
    int MarkerLeft = 4;
    int MarkerTop = 4;
    int MarkerCross = -1; // ImageList3 index shown: 0 black, 1 red, 2 lime; -1 before the first step

    // Text of the status bar's first panel.
    std::string CoordinatesText;

    // One step per thing the user does: a stroke from the press that starts
    // the drawing timer to the press that stops it, a fill; the shell adds
    // its commands through BeginStep and EndStep.
    UndoHistory History{Picture};

    // The drawing part of the first showing of the window: pencil and house
    // in the indicators, black swatch, white picture in a black frame.
    void start();

    void scanStep(); // Timer2's tick: the highlight moves to the next entry
    void press();    // a switch press on the entry on offer, with the hand-over
    void drawStep(); // Timer1's tick: the cursor moves one pixel, drawing as the tool says
    void TraceEllipse();
    void TraceRectangle();
    // Speeds from the sliders' positions: scan 1..10, drawing 1..25.
    void setScanSpeed(int position);
    void setDrawingSpeed(int position);
    // A mouse click on a scan button: it goes down, the highlighted one pops up.
    void moveHighlight(int button);

    TColor CurrentColor() const { return SwatchCanvas.Brush.Color(); }

    // Around a command that paints on the picture (paste, cut, New): it
    // becomes a step of its own, also in the middle of a running stroke,
    // whose parts before and after it are steps of their own.
    void BeginStep();
    void EndStep();
    // Undo and redo one step, also while a stroke runs (the part drawn so
    // far is a step then). The cursor, its marker and the coordinates text
    // go back with the pixels when nothing has moved the cursor since, and
    // the rubber band with them, unless the shape tool in use was chosen
    // after the picture that comes back: then the band starts at the
    // cursor, as that choice makes it. False when nothing changed.
    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // The picture as it stands is the one in its file: the modified mark is
    // cleared, and undoing back to here clears it again.
    void PictureSaved();
    // A picture newly read in: saved, and no step reaches back before it.
    void PictureOpened();

private:
    void chooseTool(int entry);
    void fillAtCursor();
    void chooseColour(int entry);
    void chooseDirection(int entry);
    void handOver();
    void clampCursor();
    void traceShape(void (TCanvas::*shape)(int, int, int, int));
    PenPlace penPlace() const;
    void placePen(const PenPlace& place);
    bool stroking() const { return Timer1.Enabled(); }
    bool moveThroughHistory(bool (UndoHistory::*move)(PenPlace&));

    // History.Position() when the ellipse or the rectangle was last chosen.
    std::uint64_t bandChosenAt_ = 0;
};

// A command's step for as long as the command runs, also when it fails.
class CommandStep {
public:
    explicit CommandStep(Engine& engine) : engine_(engine) { engine_.BeginStep(); }
    ~CommandStep() { engine_.EndStep(); }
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

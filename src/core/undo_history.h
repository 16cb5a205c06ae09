#pragma once

#include "bitmap.h"
#include "canvas.h"
#include "large_memory.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace trazolo {

// What a stroke moves besides pixels. Undoing a stroke puts it back, so that
// the next stroke starts where the undone one did and the rubber band's next
// NOT-XOR pass meets the outline that is really on the picture.
struct PenPlace {
    int cursorX = 0;
    int cursorY = 0;
    int markerLeft = 0;
    int markerTop = 0;
    int markerCross = -1;
    int anchorX = 0;
    int anchorY = 0;
    int cornerX = 0;
    int cornerY = 0;

    bool operator==(const PenPlace&) const = default;
};

// Pixels kept by the history: a whole-picture step of a large picture is
// tens of megabytes.
using UndoPixels = std::vector<std::uint32_t, LargeAllocator<std::uint32_t>>;

// The picture's undo and redo steps. A step is opened before something the
// user does and closed after it; in between, the canvas tells the history
// (as its PaintWatcher) where it is about to paint, and the history keeps the
// old pixels of that area. When the step closes only the bounding box of the
// pixels that really changed is kept: a one-pixel line costs a few bytes, a
// fill of the whole picture a whole picture. Undo and redo swap the kept
// pixels with the picture's, so a step holds one copy of its box either way.
//
// Memory: kept pixels plus a small fixed cost per step, at most `budget`
// bytes; the oldest steps go first, and a step larger than the whole budget
// cannot be undone.
class UndoHistory final : public PaintWatcher {
public:
    // 64 MB: on a 561 x 417 picture (936 kB) that is more than 50 steps of
    // the whole picture, and about five fills of a 4000 x 3000 one.
    static constexpr std::size_t kDefaultBudget = std::size_t{64} << 20;

    explicit UndoHistory(Bitmap& picture, std::size_t budget = kDefaultBudget);

    // Opening a step while one is open changes nothing.
    void beginStep(const PenPlace& place);
    // Closes the open step; a step that changed no pixel is not kept. Opening
    // a new step after undoing drops the steps that could have been redone.
    void endStep(const PenPlace& place);
    bool isOpen() const { return open_; }
    // Whether the open step has painted anything yet.
    bool painted() const { return open_ && touched_.left < touched_.right; }

    bool canUndo() const { return !open_ && done_ > 0; }
    bool canRedo() const { return !open_ && done_ < steps_.size(); }
    // Each puts the picture back as it was before (after) the step and sets
    // the picture's modified mark unless that is the saved state. `place` is
    // moved too, rubber band and cross included, when its cursor still
    // stands where the step left it. False, with nothing changed, when there
    // is no step to undo (redo) or a step is open.
    bool undo(PenPlace& place);
    bool redo(PenPlace& place);

    // Forgets every step, as for a picture just opened.
    void clear();
    // The picture as it stands is the one in its file (or a fresh one).
    void markSaved();
    bool atSaved() const { return saved_ == done_; }

    // Where the picture stands in the history: the number of the last step
    // done, steps being numbered in the order they were kept, never twice.
    // Tells whether something done between steps came before or after the
    // picture as it stands now.
    std::uint64_t position() const;

    // Changes each time a step is kept, undone or redone, and on Clear:
    // whoever keeps a copy of the picture knows when a step has finished.
    std::uint64_t version() const { return version_; }
    // Called once the version has changed, when the history is consistent
    // again: after a step is closed (not while it is open), undone, redone,
    // or the history cleared. Whoever keeps a copy of the picture hears of
    // every change this way, whatever command made it.
    void setChangeListener(std::function<void()> listener) { listener_ = std::move(listener); }

    std::size_t bytes() const { return bytes_; }
    std::size_t undoCount() const { return done_; }
    std::size_t redoCount() const { return steps_.size() - done_; }

    // Painting outside an open step makes the history useless, since undo
    // would put back pixels next to changes it knows nothing of: it is
    // cleared instead.
    void beforePaint(const PixelBox& area) override;

    // What a step costs besides its pixels, for the budget.
    static constexpr std::size_t kStepOverhead = 128;

private:
    struct Step {
        PixelBox area;
        UndoPixels pixels; // Area's pixels, row after row
        PenPlace before;
        PenPlace after;
        std::uint64_t serial = 0;
    };

    void keep(PixelBox area);
    PixelBox changedArea() const;
    void add(Step step);
    void swapPixels(Step& step);
    bool cross(Step& step, int direction, PenPlace& place);
    void showMark();
    void dropOpenStep();
    void tellListener();

    Bitmap& picture_;
    std::size_t budget_;
    std::deque<Step> steps_;
    std::size_t done_ = 0;             // steps_[0, done_) can be undone, the rest redone
    std::optional<std::size_t> saved_; // done_ at the saved state; none when out of reach
    std::size_t bytes_ = 0;
    std::uint64_t version_ = 0;
    std::uint64_t serial_ = 0; // of the last step kept
    std::uint64_t floor_ = 0;  // Position() with no step left to undo
    std::function<void()> listener_;

    // The open step: the old pixels of `kept_`, a box that covers every area
    // painted since Begin (`touched_`) with room to grow.
    bool open_ = false;
    PenPlace begun_;
    PixelBox kept_;
    PixelBox touched_;
    UndoPixels before_;
};

} // namespace trazolo

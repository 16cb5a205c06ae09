#include "undo_history.h"

#include <algorithm>
#include <utility>

namespace trazolo {

namespace {

bool isEmpty(const PixelBox& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

bool covers(const PixelBox& outer, const PixelBox& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

PixelBox unite(const PixelBox& a, const PixelBox& b)
{
    if (isEmpty(a))
        return b;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

std::size_t areaOf(const PixelBox& r)
{
    return isEmpty(r)
               ? 0
               : static_cast<std::size_t>(r.right - r.left) * static_cast<std::size_t>(r.bottom - r.top);
}

std::size_t costOf(std::size_t pixels)
{
    return pixels * sizeof(std::uint32_t) + UndoHistory::kStepOverhead;
}

// Row y of `r`'s pixels inside a buffer that holds `r` row after row.
std::uint32_t* rowIn(UndoPixels& buffer, const PixelBox& r, int y)
{
    return buffer.data() + static_cast<std::ptrdiff_t>(y - r.top) * (r.right - r.left);
}

const std::uint32_t* rowIn(const UndoPixels& buffer, const PixelBox& r, int y)
{
    return buffer.data() + static_cast<std::ptrdiff_t>(y - r.top) * (r.right - r.left);
}

// Copies the `part` of a buffer holding `from` into a buffer holding `to`.
void copyPart(const UndoPixels& source, const PixelBox& from, UndoPixels& target, const PixelBox& to,
              const PixelBox& part)
{
    for (int y = part.top; y < part.bottom; ++y) {
        const std::uint32_t* in = rowIn(source, from, y) + (part.left - from.left);
        std::copy(in, in + (part.right - part.left), rowIn(target, to, y) + (part.left - to.left));
    }
}

// The pen stands where a step left it: nothing moved it since.
bool sameSpot(const PenPlace& a, const PenPlace& b)
{
    return a.cursorX == b.cursorX && a.cursorY == b.cursorY && a.markerLeft == b.markerLeft &&
           a.markerTop == b.markerTop;
}

} // namespace

UndoHistory::UndoHistory(Bitmap& picture, std::size_t budget) : picture_(picture), budget_(budget)
{
}

void UndoHistory::beginStep(const PenPlace& place)
{
    if (open_)
        return;
    open_ = true;
    begun_ = place;
    dropOpenStep();
}

void UndoHistory::beforePaint(const PixelBox& area)
{
    if (!open_) {
        clear();
        return;
    }
    touched_ = unite(touched_, area);
    if (!covers(kept_, area))
        keep(area);
}

// Grows the kept box to cover `area`, with room on the sides that grew: a
// stroke that creeps one pixel per tick copies its box again only every so
// often, not on every tick. Pixels outside the old box have not been painted
// in this step yet, so the picture still holds their old values.
void UndoHistory::keep(PixelBox area)
{
    const PixelBox wanted = unite(kept_, area);
    const int roomX = std::max(32, (wanted.right - wanted.left) / 2);
    const int roomY = std::max(32, (wanted.bottom - wanted.top) / 2);
    const bool first = isEmpty(kept_);
    PixelBox grown = wanted;
    if (first || wanted.left < kept_.left)
        grown.left = std::max(0, wanted.left - roomX);
    if (first || wanted.top < kept_.top)
        grown.top = std::max(0, wanted.top - roomY);
    if (first || wanted.right > kept_.right)
        grown.right = std::min(picture_.width(), wanted.right + roomX);
    if (first || wanted.bottom > kept_.bottom)
        grown.bottom = std::min(picture_.height(), wanted.bottom + roomY);

    UndoPixels next(areaOf(grown));
    for (int y = grown.top; y < grown.bottom; ++y) {
        const std::uint32_t* in = std::as_const(picture_).row(y) + grown.left;
        std::copy(in, in + (grown.right - grown.left), rowIn(next, grown, y));
    }
    if (!first)
        copyPart(before_, kept_, next, grown, kept_);
    kept_ = grown;
    before_ = std::move(next);
}

// The bounding box of the pixels that differ from what they were at Begin.
PixelBox UndoHistory::changedArea() const
{
    PixelBox changed;
    for (int y = touched_.top; y < touched_.bottom; ++y) {
        const std::uint32_t* now = picture_.row(y);
        const std::uint32_t* then = rowIn(before_, kept_, y) - kept_.left;
        int left = touched_.left;
        while (left < touched_.right && now[left] == then[left])
            ++left;
        if (left == touched_.right)
            continue;
        int right = touched_.right;
        while (now[right - 1] == then[right - 1])
            --right;
        changed = unite(changed, {left, y, right, y + 1});
    }
    return changed;
}

void UndoHistory::endStep(const PenPlace& place)
{
    if (!open_)
        return;
    open_ = false;
    const PixelBox changed = isEmpty(touched_) ? PixelBox{} : changedArea();
    if (!isEmpty(changed)) {
        Step step{changed, UndoPixels(areaOf(changed)), begun_, place};
        copyPart(before_, kept_, step.pixels, changed, changed);
        add(std::move(step));
    }
    dropOpenStep();
}

// Gives the old pixels' memory back: a fill of a large picture kept a whole
// copy of it, which must not stay allocated until the next fill.
void UndoHistory::dropOpenStep()
{
    UndoPixels().swap(before_);
    kept_ = {};
    touched_ = {};
}

void UndoHistory::add(Step step)
{
    while (steps_.size() > done_) {
        bytes_ -= costOf(steps_.back().pixels.size());
        steps_.pop_back();
    }
    if (saved_ && *saved_ > done_)
        saved_.reset();
    bytes_ += costOf(step.pixels.size());
    step.serial = ++serial_;
    steps_.push_back(std::move(step));
    ++done_;
    ++version_;
    while (!steps_.empty() && bytes_ > budget_) {
        bytes_ -= costOf(steps_.front().pixels.size());
        floor_ = steps_.front().serial;
        steps_.pop_front();
        --done_;
        if (saved_ && *saved_ == 0)
            saved_.reset();
        else if (saved_)
            --*saved_;
    }
    tellListener();
}

// A step's box always lies inside the picture it was taken on; one that does
// not belongs to a picture that was replaced without Clear.
void UndoHistory::swapPixels(Step& step)
{
    for (int y = step.area.top; y < step.area.bottom; ++y) {
        std::uint32_t* kept = rowIn(step.pixels, step.area, y);
        std::swap_ranges(kept, kept + (step.area.right - step.area.left), picture_.row(y) + step.area.left);
    }
}

bool UndoHistory::undo(PenPlace& place)
{
    return canUndo() && cross(steps_[done_ - 1], -1, place);
}

bool UndoHistory::redo(PenPlace& place)
{
    return canRedo() && cross(steps_[done_], +1, place);
}

// Moves over `step`, backwards (-1) or forwards (+1): the picture takes the
// step's kept pixels and the step keeps the picture's.
bool UndoHistory::cross(Step& step, int direction, PenPlace& place)
{
    if (!covers({0, 0, picture_.width(), picture_.height()}, step.area)) {
        clear();
        return false;
    }
    done_ = direction < 0 ? done_ - 1 : done_ + 1;
    ++version_;
    swapPixels(step);
    picture_.addPainted(step.area.left, step.area.top, step.area.right, step.area.bottom);
    // Compared by the cursor only: choosing a shape tool since moved the
    // rubber band and nothing else, and the engine sets the band again.
    if (sameSpot(place, direction < 0 ? step.after : step.before))
        place = direction < 0 ? step.before : step.after;
    showMark();
    tellListener();
    return true;
}

void UndoHistory::showMark()
{
    picture_.modified = !atSaved();
}

std::uint64_t UndoHistory::position() const
{
    return done_ > 0 ? steps_[done_ - 1].serial : floor_;
}

void UndoHistory::clear()
{
    floor_ = serial_;
    steps_.clear();
    done_ = 0;
    bytes_ = 0;
    ++version_;
    saved_.reset();
    // An open step starts again from the picture as it is now.
    dropOpenStep();
    tellListener();
}

void UndoHistory::tellListener()
{
    if (listener_)
        listener_();
}

void UndoHistory::markSaved()
{
    saved_ = done_;
}

} // namespace trazolo

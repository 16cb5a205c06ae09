#include "undo_history.h"

#include <algorithm>
#include <utility>

namespace trazolo {

namespace {

bool isEmpty(const TRect& r)
{
    return r.Left >= r.Right || r.Top >= r.Bottom;
}

bool covers(const TRect& outer, const TRect& inner)
{
    return outer.Left <= inner.Left && outer.Top <= inner.Top && outer.Right >= inner.Right &&
           outer.Bottom >= inner.Bottom;
}

TRect unite(const TRect& a, const TRect& b)
{
    if (isEmpty(a))
        return b;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

std::size_t areaOf(const TRect& r)
{
    return isEmpty(r)
               ? 0
               : static_cast<std::size_t>(r.Right - r.Left) * static_cast<std::size_t>(r.Bottom - r.Top);
}

std::size_t costOf(std::size_t pixels)
{
    return pixels * sizeof(std::uint32_t) + UndoHistory::StepOverhead;
}

// Row y of `r`'s pixels inside a buffer that holds `r` row after row.
std::uint32_t* rowIn(UndoPixels& buffer, const TRect& r, int y)
{
    return buffer.data() + static_cast<std::ptrdiff_t>(y - r.Top) * (r.Right - r.Left);
}

const std::uint32_t* rowIn(const UndoPixels& buffer, const TRect& r, int y)
{
    return buffer.data() + static_cast<std::ptrdiff_t>(y - r.Top) * (r.Right - r.Left);
}

// Copies the `part` of a buffer holding `from` into a buffer holding `to`.
void copyPart(const UndoPixels& source, const TRect& from, UndoPixels& target, const TRect& to,
              const TRect& part)
{
    for (int y = part.Top; y < part.Bottom; ++y) {
        const std::uint32_t* in = rowIn(source, from, y) + (part.Left - from.Left);
        std::copy(in, in + (part.Right - part.Left), rowIn(target, to, y) + (part.Left - to.Left));
    }
}

// The pen stands where a step left it: nothing moved it since.
bool sameSpot(const PenPlace& a, const PenPlace& b)
{
    return a.CursorX == b.CursorX && a.CursorY == b.CursorY && a.MarkerLeft == b.MarkerLeft &&
           a.MarkerTop == b.MarkerTop;
}

} // namespace

UndoHistory::UndoHistory(Bitmap& picture, std::size_t budget) : picture_(picture), budget_(budget)
{
}

void UndoHistory::Begin(const PenPlace& place)
{
    if (open_)
        return;
    open_ = true;
    begun_ = place;
    dropOpenStep();
}

void UndoHistory::BeforePaint(const TRect& area)
{
    if (!open_) {
        Clear();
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
void UndoHistory::keep(TRect area)
{
    const TRect wanted = unite(kept_, area);
    const int roomX = std::max(32, (wanted.Right - wanted.Left) / 2);
    const int roomY = std::max(32, (wanted.Bottom - wanted.Top) / 2);
    const bool first = isEmpty(kept_);
    TRect grown = wanted;
    if (first || wanted.Left < kept_.Left)
        grown.Left = std::max(0, wanted.Left - roomX);
    if (first || wanted.Top < kept_.Top)
        grown.Top = std::max(0, wanted.Top - roomY);
    if (first || wanted.Right > kept_.Right)
        grown.Right = std::min(picture_.width(), wanted.Right + roomX);
    if (first || wanted.Bottom > kept_.Bottom)
        grown.Bottom = std::min(picture_.height(), wanted.Bottom + roomY);

    UndoPixels next(areaOf(grown));
    for (int y = grown.Top; y < grown.Bottom; ++y) {
        const std::uint32_t* in = std::as_const(picture_).row(y) + grown.Left;
        std::copy(in, in + (grown.Right - grown.Left), rowIn(next, grown, y));
    }
    if (!first)
        copyPart(before_, kept_, next, grown, kept_);
    kept_ = grown;
    before_ = std::move(next);
}

// The bounding box of the pixels that differ from what they were at Begin.
TRect UndoHistory::changedArea() const
{
    TRect changed;
    for (int y = touched_.Top; y < touched_.Bottom; ++y) {
        const std::uint32_t* now = picture_.row(y);
        const std::uint32_t* then = rowIn(before_, kept_, y) - kept_.Left;
        int left = touched_.Left;
        while (left < touched_.Right && now[left] == then[left])
            ++left;
        if (left == touched_.Right)
            continue;
        int right = touched_.Right;
        while (now[right - 1] == then[right - 1])
            --right;
        changed = unite(changed, {left, y, right, y + 1});
    }
    return changed;
}

void UndoHistory::End(const PenPlace& place)
{
    if (!open_)
        return;
    open_ = false;
    const TRect changed = isEmpty(touched_) ? TRect{} : changedArea();
    if (!isEmpty(changed)) {
        Step step{changed, UndoPixels(areaOf(changed)), begun_, place};
        copyPart(before_, kept_, step.Pixels, changed, changed);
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
        bytes_ -= costOf(steps_.back().Pixels.size());
        steps_.pop_back();
    }
    if (saved_ && *saved_ > done_)
        saved_.reset();
    bytes_ += costOf(step.Pixels.size());
    step.Serial = ++serial_;
    steps_.push_back(std::move(step));
    ++done_;
    ++version_;
    while (!steps_.empty() && bytes_ > budget_) {
        bytes_ -= costOf(steps_.front().Pixels.size());
        floor_ = steps_.front().Serial;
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
    for (int y = step.Area.Top; y < step.Area.Bottom; ++y) {
        std::uint32_t* kept = rowIn(step.Pixels, step.Area, y);
        std::swap_ranges(kept, kept + (step.Area.Right - step.Area.Left), picture_.row(y) + step.Area.Left);
    }
}

bool UndoHistory::Undo(PenPlace& place)
{
    return CanUndo() && cross(steps_[done_ - 1], -1, place);
}

bool UndoHistory::Redo(PenPlace& place)
{
    return CanRedo() && cross(steps_[done_], +1, place);
}

// Moves over `step`, backwards (-1) or forwards (+1): the picture takes the
// step's kept pixels and the step keeps the picture's.
bool UndoHistory::cross(Step& step, int direction, PenPlace& place)
{
    if (!covers({0, 0, picture_.width(), picture_.height()}, step.Area)) {
        Clear();
        return false;
    }
    done_ = direction < 0 ? done_ - 1 : done_ + 1;
    ++version_;
    swapPixels(step);
    picture_.addPainted(step.Area.Left, step.Area.Top, step.Area.Right, step.Area.Bottom);
    // Compared by the cursor only: choosing a shape tool since moved the
    // rubber band and nothing else, and the engine sets the band again.
    if (sameSpot(place, direction < 0 ? step.After : step.Before))
        place = direction < 0 ? step.Before : step.After;
    showMark();
    tellListener();
    return true;
}

void UndoHistory::showMark()
{
    picture_.Modified = !AtSaved();
}

std::uint64_t UndoHistory::Position() const
{
    return done_ > 0 ? steps_[done_ - 1].Serial : floor_;
}

void UndoHistory::Clear()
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

void UndoHistory::MarkSaved()
{
    saved_ = done_;
}

} // namespace trazolo

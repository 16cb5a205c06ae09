#include "gallery_scan.h"

#include <algorithm>
#include <utility>

namespace trazolo {

GalleryScan::GalleryScan(std::vector<std::string> names, int columns, int visibleRows)
    : names_(std::move(names)), columns_(std::max(1, columns)), visibleRows_(std::max(1, visibleRows))
{
}

void GalleryScan::open()
{
    level_ = GalleryLevel::Rows;
    row_ = -1;
    position_ = kHead;
}

int GalleryScan::entryCount() const
{
    return (level_ == GalleryLevel::Rows ? rowCount() : picturesOfRow(row_).count) + 1;
}

void GalleryScan::step()
{
    position_ = position_ + 1 < entryCount() ? position_ + 1 : kHead;
}

GalleryPress GalleryScan::press()
{
    if (position_ == kHead)
        return {};
    if (level_ == GalleryLevel::Rows) {
        if (onBack())
            return {GalleryAction::Leave};
        level_ = GalleryLevel::Pictures;
        row_ = position_;
        position_ = kHead;
        return {GalleryAction::EnterRow, row_};
    }
    if (!onBack())
        return {GalleryAction::Choose, row_, picturesOfRow(row_).first + position_};
    // Back on the row just left rather than on the head: the scan goes on
    // from there, where starting the rows over would cost the switch user a
    // lap through every row before the one they wanted next.
    const int left = row_;
    level_ = GalleryLevel::Rows;
    position_ = left;
    row_ = -1;
    return {GalleryAction::LeaveRow, left};
}

GalleryHighlight GalleryScan::highlight() const
{
    GalleryHighlight h;
    h.level = level_;
    h.row = level_ == GalleryLevel::Pictures ? row_ : -1;
    if (position_ == kHead)
        return h;
    if (onBack()) {
        h.mark = GalleryMark::Back;
    } else if (level_ == GalleryLevel::Rows) {
        h.mark = GalleryMark::Row;
        h.row = position_;
    } else {
        h.mark = GalleryMark::Picture;
        h.picture = picturesOfRow(row_).first + position_;
    }
    return h;
}

std::string GalleryScan::label() const
{
    const GalleryHighlight h = highlight();
    switch (h.mark) {
    case GalleryMark::Head:
        return {};
    case GalleryMark::Row:
        return "Rangée " + std::to_string(h.row + 1);
    case GalleryMark::Picture:
        return name(h.picture);
    case GalleryMark::Back:
        break;
    }
    return "Retour";
}

PictureSpan GalleryScan::picturesOfRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    const int first = row * columns_;
    return {first, std::min(columns_, pictureCount() - first)};
}

// The screen moves by whole screens, not row by row: the thumbnails keep
// their places while the highlight walks over them, so a child who knows a
// drawing by where it is and what it looks like can wait for the highlight to
// reach it. Scrolling by one row would slide every picture up at each step
// once the highlight reached the bottom row. The screen changes when the
// highlight leaves it, and at the head, one step before the first row comes
// back, so that the first screen is there before the highlight lands on it.
int GalleryScan::firstVisibleRow() const
{
    int shown = 0; // the row the screen must hold
    if (level_ == GalleryLevel::Pictures)
        shown = row_;
    else if (position_ != kHead)
        shown = onBack() ? std::max(0, rowCount() - 1) : position_;
    return shown / visibleRows_ * visibleRows_;
}

int GalleryScan::visibleRowCount() const
{
    return std::min(visibleRows_, rowCount() - firstVisibleRow());
}

PictureSpan GalleryScan::visiblePictures() const
{
    const int first = firstVisibleRow() * columns_;
    const int end = std::min(pictureCount(), (firstVisibleRow() + visibleRowCount()) * columns_);
    return {first, end - first};
}

} // namespace trazolo

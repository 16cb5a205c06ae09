#pragma once

#include <string>
#include <vector>

namespace trazolo {

// The gallery is scanned in two levels: its rows, then the pictures of the
// row the switch user entered.
enum class GalleryLevel { Rows, Pictures };

// What the highlight is on.
enum class GalleryMark { Head, Row, Picture, Back };

struct GalleryHighlight {
    GalleryLevel level = GalleryLevel::Rows;
    GalleryMark mark = GalleryMark::Head;
    int row = -1;     // the highlighted row; at the picture level, the row entered
    int picture = -1; // the highlighted picture's index, -1 when none is

    bool operator==(const GalleryHighlight&) const = default;
};

// What a press asks for. EnterRow and LeaveRow have been done by the scan
// already; Choose and Leave are for the caller, the scan stays where it is.
enum class GalleryAction {
    None,     // a press on a head
    EnterRow, // the row's pictures are scanned now
    LeaveRow, // « Retour » of a row: back to the rows, on the row just left
    Choose,   // a picture was chosen
    Leave,    // « Retour » of the rows: back to the command panel
};

struct GalleryPress {
    GalleryAction action = GalleryAction::None;
    int row = -1;     // for EnterRow and LeaveRow
    int picture = -1; // for Choose

    bool operator==(const GalleryPress&) const = default;
};

// Consecutive pictures, by index.
struct PictureSpan {
    int first = 0;
    int count = 0;

    bool operator==(const PictureSpan&) const = default;
};

// The scan of the gallery over pictures laid out `columns` to a row, of
// which `visibleRows` rows fit on the screen. At the row level the entries
// are the rows that hold pictures, then « Retour »; a press on a row enters
// it, and its entries are its pictures, then « Retour ». Each level is
// entered on a head where nothing is highlighted and a press does nothing;
// the step after « Retour » comes back to the head.
class GalleryScan {
public:
    // names: the pictures' file names in the order they are shown. Columns
    // and visible rows below 1 count as 1.
    GalleryScan(std::vector<std::string> names, int columns, int visibleRows);

    // To the row level's head, as when the gallery opens.
    void open();
    void step();
    GalleryPress press();

    GalleryHighlight highlight() const;
    GalleryLevel level() const { return level_; }
    // What the highlighted step is called on the panel, in the log and in
    // speech: « Rangée 3 », a picture's file name or « Retour »; empty on a
    // head.
    std::string label() const;

    int pictureCount() const { return static_cast<int>(names_.size()); }
    int columns() const { return columns_; }
    int rowCount() const { return (pictureCount() + columns_ - 1) / columns_; }
    const std::string& name(int picture) const { return names_[static_cast<std::size_t>(picture)]; }
    PictureSpan picturesOfRow(int row) const;

    // The rows on screen: they always hold the highlighted row.
    int firstVisibleRow() const;
    int visibleRowCount() const;
    // The pictures of the rows on screen, the ones whose thumbnails are needed.
    PictureSpan visiblePictures() const;

private:
    static constexpr int kHead = -1;

    // Entries of the current level, « Retour » included.
    int entryCount() const;
    bool onBack() const { return position_ == entryCount() - 1; }

    std::vector<std::string> names_;
    int columns_;
    int visibleRows_;
    GalleryLevel level_ = GalleryLevel::Rows;
    int row_ = -1;         // the row entered, at the picture level
    int position_ = kHead; // in the current level's entries
};

} // namespace trazolo

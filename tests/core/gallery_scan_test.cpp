/*
 * Walks the gallery's two-level scan through tables of moves, checking after each one the label,
 * the level and the rows on screen. Both levels run in a circle: an unlabelled head, then the rows
 * or the pictures of one row, then « Retour ». A press on a row goes down a level, and « Retour »
 * inside a row comes back up to that row. A second set of tests checks for several layouts that
 * rows and screens divide the pictures without gaps.
 */
#include "gallery_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace trazolo;

namespace {

constexpr GalleryLevel kRows = GalleryLevel::Rows;
constexpr GalleryLevel kPictures = GalleryLevel::Pictures;

// "p000.bmp", "p001.bmp"...: a label then tells which picture it names.
std::vector<std::string> pictureNames(int count)
{
    // The number is the picture's index from 0, padded to three digits, so 500 pictures end at
    // "p499.bmp".
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%03d.bmp", i);
        names.emplace_back(name);
    }
    return names;
}

// Some scan steps, or one press, and what the gallery shows afterwards.
struct Move {
    int steps;           // 0: a press
    GalleryPress result; // of the press
    std::string label;   // of the highlighted step, empty on a head
    GalleryLevel level;
    int firstVisibleRow;
    int visibleRows;
};

// The result stays at its default and is not compared. n must be at least 1, since 0 marks a
// press.
Move steps(int n, std::string label, GalleryLevel level, int first, int shown)
{
    return {n, {}, std::move(label), level, first, shown};
}

// The label, level and rows are those expected after the press, so a press on a row expects the
// empty label of the head one level down.
Move press(GalleryPress result, std::string label, GalleryLevel level, int first, int shown)
{
    return {0, result, std::move(label), level, first, shown};
}

GalleryPress enterRow(int row)
{
    return {GalleryAction::EnterRow, row};
}

GalleryPress leaveRow(int row)
{
    return {GalleryAction::LeaveRow, row};
}

// The picture is its index in the whole gallery, not in its row: with five to a row, the first
// picture of row 4 is 4 * 5 = 20.
GalleryPress choose(int row, int picture)
{
    return {GalleryAction::Choose, row, picture};
}

// Expected from a press on a head, which also leaves the highlight where it is.
const GalleryPress kNothing{};
// Expected from « Retour » among the rows; the scan itself stays on that entry.
const GalleryPress kLeave{GalleryAction::Leave};

// visibleRows is the most rows a screen can hold; the last screen may show fewer.
struct Layout {
    int pictures;
    int columns;
    int visibleRows;
};

// The moves share one scan, so each begins where the one before it stopped, and adding or removing
// one shifts the rest.
struct GalleryCase {
    const char* what;
    Layout layout;
    std::vector<Move> moves; // from the gallery just opened
};

class GalleryScanMoves : public ::testing::TestWithParam<GalleryCase> {};

TEST_P(GalleryScanMoves, HighlightScreenAndPressResults)
{
    const GalleryCase& c = GetParam();
    SCOPED_TRACE(c.what);
    GalleryScan scan(pictureNames(c.layout.pictures), c.layout.columns, c.layout.visibleRows);
    EXPECT_EQ(scan.label(), "");
    EXPECT_EQ(scan.level(), kRows);
    EXPECT_EQ(scan.firstVisibleRow(), 0);
    // The row last entered. It is set before the first check at picture level, because that level
    // is only reached by a press that enters a row.
    int entered = -1;
    for (std::size_t i = 0; i < c.moves.size(); ++i) {
        const Move& m = c.moves[i];
        SCOPED_TRACE(testing::Message() << "move " << i << " to « " << m.label << " »");
        // For a press the stepping loop below runs zero times, so the state is checked straight
        // after the press.
        if (m.steps == 0) {
            EXPECT_EQ(scan.press(), m.result);
            if (m.result.action == GalleryAction::EnterRow)
                entered = m.result.row;
        }
        for (int n = 0; n < m.steps; ++n)
            scan.step();
        EXPECT_EQ(scan.label(), m.label);
        EXPECT_EQ(scan.level(), m.level);
        EXPECT_EQ(scan.firstVisibleRow(), m.firstVisibleRow);
        EXPECT_EQ(scan.visibleRowCount(), m.visibleRows);
        // The highlight must keep its row even on the head and « Retour » of the picture level.
        if (m.level == kPictures) {
            EXPECT_EQ(scan.highlight().row, entered);
        }
    }
}

// The screen changes by whole pages: with 125 rows, three at a time, row 124 is on the page
// starting at 123, which holds only 2 rows. « Retour » keeps the last page and the head goes back
// to row 0. In the 500-picture case, 121 steps from "Rangée 4" reach "Rangée 125", and one more
// gives « Retour ».
const GalleryCase kGalleryCases[] = {
    GalleryCase{"no picture: « Retour » alone",
                {0, 4, 3},
                {
                    press(kNothing, "", kRows, 0, 0),
                    steps(1, "Retour", kRows, 0, 0),
                    steps(1, "", kRows, 0, 0),
                    steps(1, "Retour", kRows, 0, 0),
                    press(kLeave, "Retour", kRows, 0, 0),
                }},
    GalleryCase{"one picture, both levels wrapping",
                {1, 4, 3},
                {
                    steps(1, "Rangée 1", kRows, 0, 1),
                    press(enterRow(0), "", kPictures, 0, 1),
                    press(kNothing, "", kPictures, 0, 1),
                    steps(1, "p000.bmp", kPictures, 0, 1),
                    steps(1, "Retour", kPictures, 0, 1),
                    steps(1, "", kPictures, 0, 1),
                    steps(1, "p000.bmp", kPictures, 0, 1),
                    press(choose(0, 0), "p000.bmp", kPictures, 0, 1),
                    steps(1, "Retour", kPictures, 0, 1),
                    press(leaveRow(0), "Rangée 1", kRows, 0, 1),
                    steps(1, "Retour", kRows, 0, 1),
                    steps(1, "", kRows, 0, 1),
                    steps(1, "Rangée 1", kRows, 0, 1),
                }},
    GalleryCase{"seven pictures, three to a row, two rows on screen",
                {7, 3, 2},
                {
                    steps(2, "Rangée 2", kRows, 0, 2),
                    steps(1, "Rangée 3", kRows, 2, 1),
                    press(enterRow(2), "", kPictures, 2, 1),
                    steps(1, "p006.bmp", kPictures, 2, 1),
                    steps(1, "Retour", kPictures, 2, 1),
                    press(leaveRow(2), "Rangée 3", kRows, 2, 1),
                    steps(1, "Retour", kRows, 2, 1),
                    steps(1, "", kRows, 0, 2),
                    steps(1, "Rangée 1", kRows, 0, 2),
                    press(enterRow(0), "", kPictures, 0, 2),
                    steps(3, "p002.bmp", kPictures, 0, 2),
                    press(choose(0, 2), "p002.bmp", kPictures, 0, 2),
                    steps(2, "", kPictures, 0, 2),
                    steps(1, "p000.bmp", kPictures, 0, 2),
                    steps(3, "Retour", kPictures, 0, 2),
                    press(leaveRow(0), "Rangée 1", kRows, 0, 2),
                    steps(1, "Rangée 2", kRows, 0, 2),
                }},
    GalleryCase{"seven pictures, four to a row, all on screen",
                {7, 4, 3},
                {
                    steps(2, "Rangée 2", kRows, 0, 2),
                    press(enterRow(1), "", kPictures, 0, 2),
                    steps(3, "p006.bmp", kPictures, 0, 2),
                    steps(1, "Retour", kPictures, 0, 2),
                    steps(1, "", kPictures, 0, 2),
                    steps(1, "p004.bmp", kPictures, 0, 2),
                    press(choose(1, 4), "p004.bmp", kPictures, 0, 2),
                    steps(3, "Retour", kPictures, 0, 2),
                    press(leaveRow(1), "Rangée 2", kRows, 0, 2),
                    steps(1, "Retour", kRows, 0, 2),
                    press(kLeave, "Retour", kRows, 0, 2),
                }},
    GalleryCase{"500 pictures, four to a row, three rows on screen",
                {500, 4, 3},
                {
                    steps(3, "Rangée 3", kRows, 0, 3),
                    steps(1, "Rangée 4", kRows, 3, 3),
                    steps(121, "Rangée 125", kRows, 123, 2),
                    steps(1, "Retour", kRows, 123, 2),
                    steps(1, "", kRows, 0, 3),
                    steps(125, "Rangée 125", kRows, 123, 2),
                    press(enterRow(124), "", kPictures, 123, 2),
                    steps(4, "p499.bmp", kPictures, 123, 2),
                    press(choose(124, 499), "p499.bmp", kPictures, 123, 2),
                    steps(1, "Retour", kPictures, 123, 2),
                    press(leaveRow(124), "Rangée 125", kRows, 123, 2),
                    steps(1, "Retour", kRows, 123, 2),
                    press(kLeave, "Retour", kRows, 123, 2),
                }},
    GalleryCase{"500 pictures, five to a row, four rows on screen",
                {500, 5, 4},
                {
                    steps(5, "Rangée 5", kRows, 4, 4),
                    press(enterRow(4), "", kPictures, 4, 4),
                    steps(5, "p024.bmp", kPictures, 4, 4),
                    steps(2, "", kPictures, 4, 4),
                    steps(1, "p020.bmp", kPictures, 4, 4),
                    press(choose(4, 20), "p020.bmp", kPictures, 4, 4),
                    steps(5, "Retour", kPictures, 4, 4),
                    press(leaveRow(4), "Rangée 5", kRows, 4, 4),
                    steps(95, "Rangée 100", kRows, 96, 4),
                    steps(1, "Retour", kRows, 96, 4),
                    steps(1, "", kRows, 0, 4),
                    steps(1, "Rangée 1", kRows, 0, 4),
                }},
};

// Cases are named by number, since test names take only letters, digits and underscores and the
// descriptions have spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Gallery, GalleryScanMoves, ::testing::ValuesIn(kGalleryCases),
                         [](const ::testing::TestParamInfo<GalleryCase>& row) {
                             return "case" + std::to_string(row.index);
                         });

class GalleryScanLayout : public ::testing::TestWithParam<Layout> {};

// The rows share the pictures out in order, each once; the pictures said to
// be on screen, those whose thumbnails get loaded, hold the highlighted row
// whichever row it is.
TEST_P(GalleryScanLayout, RowsAndScreensHoldEveryPictureOnce)
{
    const Layout& l = GetParam();
    GalleryScan scan(pictureNames(l.pictures), l.columns, l.visibleRows);
    // The picture the next row must start with. Seven pictures, three to a row, give spans
    // starting at 0, 3 and 6, the last with one picture.
    int next = 0;
    for (int row = 0; row < scan.rowCount(); ++row) {
        const PictureSpan span = scan.picturesOfRow(row);
        EXPECT_EQ(span.first, next) << "row " << row;
        EXPECT_GE(span.count, 1);
        EXPECT_LE(span.count, l.columns);
        next += span.count;
        // The scan starts on the head, so one step per turn keeps the highlight on the row being
        // checked.
        scan.step();
        ASSERT_EQ(scan.highlight().row, row);
        // The span on screen must contain the whole highlighted row, yet never exceed a full
        // screen, or too many thumbnails would be loaded.
        const PictureSpan shown = scan.visiblePictures();
        EXPECT_LE(shown.first, span.first) << "row " << row;
        EXPECT_GE(shown.first + shown.count, span.first + span.count) << "row " << row;
        EXPECT_LE(shown.count, l.columns * l.visibleRows);
    }
    // With no pictures the loop never runs and this still holds, as 0 equals 0.
    EXPECT_EQ(next, l.pictures);
    // One past the last row gives an empty span.
    EXPECT_EQ(scan.picturesOfRow(scan.rowCount()), PictureSpan{});
}

// Covers an empty gallery, short last rows and full ones. 500 pictures at seven to a row make 72
// rows, the last with 3 pictures, shown one row at a time.
INSTANTIATE_TEST_SUITE_P(Gallery, GalleryScanLayout,
                         ::testing::Values(Layout{0, 4, 3}, Layout{1, 4, 3}, Layout{7, 3, 2}, Layout{7, 4, 3},
                                           Layout{500, 4, 3}, Layout{500, 5, 4}, Layout{500, 7, 1}));

} // namespace

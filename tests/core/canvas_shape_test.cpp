/*
 * Draws rectangles and ellipses on small bitmaps and checks the pixels in two ways. The table
 * cases compare a 12 x 9 picture with one typed in as text, for four orders of the box corners.
 * The sweeps go through many box sizes and test properties instead: paintedIn turns a bitmap into
 * a Region, and countEightConnected walks it to show that the outline hangs together. The tests
 * share no drawing state, since they build their own Bitmap and Canvas. Throughout, the right and
 * bottom coordinates of a box lie one past the last painted column and row.
 */
#include "canvas.h"
#include "pixel_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using namespace trazolo;
using trazolo::test::fromRows;
using trazolo::test::grid;
using trazolo::test::rowsOf;

namespace {

using Picture = std::vector<std::string_view>;
// The views point at string literals, which live as long as the program. A row taken from a
// temporary std::string would dangle before the tests run.
const Picture kWhite12x9(9, "............");

enum class Shape { Rectangle, Ellipse };

// One box, given with its smaller coordinates first; the test derives the other corner orders from
// it.
struct BoxCase {
    // Becomes part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    std::string name;
    Shape shape;
    // x2 and y2 are exclusive: 2, 1, 9, 6 paints columns 2 to 8 and rows 1 to 5.
    int x1, y1, x2, y2;
    bool clearBrush;
    // Nine rows of twelve characters: '#' is the black pen, 'r' the red brush and '.' the white
    // paper.
    Picture after;
};

class ShapeBox : public ::testing::TestWithParam<BoxCase> {};

void drawShape(Canvas& canvas, Shape shape, int x1, int y1, int x2, int y2)
{
    if (shape == Shape::Rectangle)
        canvas.rectangle(x1, y1, x2, y2);
    else
        canvas.ellipse(x1, y1, x2, y2);
}

// Outline with the black pen, inside with a red brush.
TEST_P(ShapeBox, FollowsTheBoxRuleInEveryCornerOrder)
{
    const BoxCase& c = GetParam();
    // Both diagonals of the box, each in both directions: 2, 1, 9, 6 is also tried as 9, 6, 2, 1,
    // as 2, 6, 9, 1 and as 9, 1, 2, 6. The picture must stay the same, so the exclusive edge is
    // the larger coordinate and not the one passed second.
    const int corners[4][4] = {{c.x1, c.y1, c.x2, c.y2},
                               {c.x2, c.y2, c.x1, c.y1},
                               {c.x1, c.y2, c.x2, c.y1},
                               {c.x2, c.y1, c.x1, c.y2}};
    for (const auto& k : corners) {
        // A fresh picture for each order; on a shared one the pixels of the first drawing would
        // hide those that a later order misses.
        Bitmap b = fromRows(kWhite12x9);
        Canvas canvas(b);
        canvas.brush.setColour(kRed);
        // The red colour is set in the Clear cases too, so a brush that paints after all shows up
        // as 'r' where '.' is expected.
        if (c.clearBrush)
            canvas.brush.setStyle(BrushStyle::Clear);
        drawShape(canvas, c.shape, k[0], k[1], k[2], k[3]);
        EXPECT_EQ(grid(b), rowsOf(c.after))
            << "corners " << k[0] << "," << k[1] << " " << k[2] << "," << k[3];
        // Expected even for the boxes of zero width or height, which change no pixel.
        EXPECT_TRUE(b.modified);
    }
}

// A box one column wide or two by two is all outline, with no room for the brush. The clipped
// rectangle, -2 to 5 by -2 to 4, shows its right edge in column 4 and its bottom edge in row 3,
// and gets no edge along the picture border. The clipped ellipse is the one of EllipseClear moved
// by (-6, -5), so clipping must not change the curve.
INSTANTIATE_TEST_SUITE_P(
    Canvas, ShapeBox,
    ::testing::Values(BoxCase{"RectangleFilled",
                              Shape::Rectangle,
                              2,
                              1,
                              9,
                              6,
                              false,
                              {"............", "..#######...", "..#rrrrr#...", "..#rrrrr#...", "..#rrrrr#...",
                               "..#######...", "............", "............", "............"}},
                      BoxCase{"RectangleClear",
                              Shape::Rectangle,
                              2,
                              1,
                              9,
                              6,
                              true,
                              {"............", "..#######...", "..#.....#...", "..#.....#...", "..#.....#...",
                               "..#######...", "............", "............", "............"}},
                      BoxCase{"RectangleOneColumn",
                              Shape::Rectangle,
                              4,
                              2,
                              5,
                              7,
                              false,
                              {"............", "............", "....#.......", "....#.......", "....#.......",
                               "....#.......", "....#.......", "............", "............"}},
                      BoxCase{"RectangleTwoByTwo",
                              Shape::Rectangle,
                              4,
                              2,
                              6,
                              4,
                              false,
                              {"............", "............", "....##......", "....##......", "............",
                               "............", "............", "............", "............"}},
                      BoxCase{"RectangleEmptyWidth", Shape::Rectangle, 3, 3, 3, 8, false, kWhite12x9},
                      BoxCase{"RectangleEmptyHeight", Shape::Rectangle, 3, 3, 9, 3, false, kWhite12x9},
                      BoxCase{"RectangleClippedAtTopLeft",
                              Shape::Rectangle,
                              -2,
                              -2,
                              5,
                              4,
                              false,
                              {"rrrr#.......", "rrrr#.......", "rrrr#.......", "#####.......", "............",
                               "............", "............", "............", "............"}},
                      BoxCase{"RectangleOverWholePictureIsItsFrame",
                              Shape::Rectangle,
                              0,
                              0,
                              12,
                              9,
                              true,
                              {"############", "#..........#", "#..........#", "#..........#", "#..........#",
                               "#..........#", "#..........#", "#..........#", "############"}},
                      BoxCase{"EllipseFilled",
                              Shape::Ellipse,
                              1,
                              1,
                              11,
                              8,
                              false,
                              {"............", "...######...", "..#rrrrrr#..", ".#rrrrrrrr#.", ".#rrrrrrrr#.",
                               ".#rrrrrrrr#.", "..#rrrrrr#..", "...######...", "............"}},
                      BoxCase{"EllipseClear",
                              Shape::Ellipse,
                              1,
                              1,
                              11,
                              8,
                              true,
                              {"............", "...######...", "..#......#..", ".#........#.", ".#........#.",
                               ".#........#.", "..#......#..", "...######...", "............"}},
                      BoxCase{"EllipseNineByNine",
                              Shape::Ellipse,
                              2,
                              0,
                              11,
                              9,
                              true,
                              {"....#####...", "...#.....#..", "..#.......#.", "..#.......#.", "..#.......#.",
                               "..#.......#.", "..#.......#.", "...#.....#..", "....#####..."}},
                      BoxCase{"EllipseEmptyBox", Shape::Ellipse, 4, 2, 4, 7, false, kWhite12x9},
                      BoxCase{"EllipseClipped",
                              Shape::Ellipse,
                              -5,
                              -4,
                              5,
                              3,
                              true,
                              {"....#.......", "...#........", "###.........", "............", "............",
                               "............", "............", "............", "............"}}),
    [](const ::testing::TestParamInfo<BoxCase>& p) { return p.param.name; });

// Properties that hold for every box size: the ellipse stays in its box,
// touches its four edges, is symmetric, is one closed ring, and fills
// without holes.
struct Region {
    // Indexed row first, as on[y][x].
    std::vector<std::vector<bool>> on;
    int w, h;
    // The range test stands before the lookup, so a caller may ask about neighbours beyond the
    // border and gets false.
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[y][x]; }
};

// Matches the colour exactly, so with a Clear brush on white paper the black Region is the outline
// alone.
Region paintedIn(const Bitmap& b, Colour c)
{
    Region r{std::vector<std::vector<bool>>(static_cast<std::size_t>(b.height()),
                                            std::vector<bool>(static_cast<std::size_t>(b.width()))),
             b.width(), b.height()};
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            r.on[y][x] = b.pixel(x, y) == c;
    return r;
}

// Walks with its own stack and counts the pixels reached from (x0, y0) through sides and corners.
// Corners must count: in the 9 x 9 ellipse above, the top run begins at column 4 and the outline
// goes on at column 3 one row down. The start is counted without checking that it is painted, and
// it must lie inside the Region.
int countEightConnected(const Region& r, int x0, int y0)
{
    std::vector<std::vector<bool>> seen(static_cast<std::size_t>(r.h),
                                        std::vector<bool>(static_cast<std::size_t>(r.w)));
    std::vector<std::pair<int, int>> todo{{x0, y0}};
    // Marked when pushed, not when popped, so that a pixel with several painted neighbours enters
    // the stack once.
    seen[y0][x0] = true;
    int count = 0;
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        ++count;
        // The step with dx and dy both 0 drops out because that pixel is already seen. at() has to
        // come before seen, which has no range check of its own.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (r.at(x + dx, y + dy) && !seen[y + dy][x + dx]) {
                    seen[y + dy][x + dx] = true;
                    todo.emplace_back(x + dx, y + dy);
                }
    }
    return count;
}

TEST(CanvasEllipse, EveryBoxGivesOneSymmetricRingTouchingItsEdges)
{
    // Sizes 1 to 24 both ways take in boxes one pixel wide or high and the mixes of odd and even
    // sides.
    for (int w = 1; w <= 24; ++w) {
        for (int h = 1; h <= 24; ++h) {
            SCOPED_TRACE("box " + std::to_string(w) + " x " + std::to_string(h));
            // Two spare pixels on each side, so paint that leaves the box lands in the bitmap and
            // is caught below.
            Bitmap b(w + 4, h + 4);
            Canvas canvas(b);
            canvas.brush.setStyle(BrushStyle::Clear);
            canvas.ellipse(2, 2, 2 + w, 2 + h);
            const Region ring = paintedIn(b, kBlack);
            int total = 0;
            bool top = false, bottom = false, left = false, right = false;
            for (int y = 0; y < b.height(); ++y) {
                for (int x = 0; x < b.width(); ++x) {
                    if (!ring.at(x, y))
                        continue;
                    ++total;
                    ASSERT_TRUE(x >= 2 && x < 2 + w && y >= 2 && y < 2 + h) << x << "," << y;
                    top |= y == 2;
                    bottom |= y == 1 + h;
                    left |= x == 2;
                    right |= x == 1 + w;
                    // The box fills columns 2 to 1 + w, so a column and its mirror add up to 3 +
                    // w: with w = 5, column 2 answers to 6 and column 4 to itself.
                    ASSERT_TRUE(ring.at(3 + w - x, y)) << "mirror of " << x << "," << y;
                    ASSERT_TRUE(ring.at(x, 3 + h - y)) << "mirror of " << x << "," << y;
                }
            }
            EXPECT_TRUE(top && bottom && left && right);
            // The walk starts in the middle of the top row, left of centre when w is even: w = 4
            // fills columns 2 to 5 and starts at 3. A second, separate piece would leave the count
            // short of the total.
            EXPECT_EQ(countEightConnected(ring, 2 + (w - 1) / 2, 2), total);
        }
    }
}

TEST(CanvasEllipse, FilledEllipseHasNoHolesAndKeepsItsOutline)
{
    for (int w = 1; w <= 24; ++w) {
        for (int h = 1; h <= 24; ++h) {
            SCOPED_TRACE("box " + std::to_string(w) + " x " + std::to_string(h));
            // Here the box is the whole bitmap, so each row has to hold paint.
            Bitmap clear(w, h);
            Canvas outline(clear);
            outline.brush.setStyle(BrushStyle::Clear);
            outline.ellipse(0, 0, w, h);
            Bitmap filled(w, h);
            Canvas solid(filled);
            solid.brush.setColour(kRed);
            solid.ellipse(0, 0, w, h);
            for (int y = 0; y < h; ++y) {
                int runs = 0;
                bool inside = false;
                for (int x = 0; x < w; ++x) {
                    const Colour c = filled.pixel(x, y);
                    // Black must sit in the same places in both pictures: the fill may neither
                    // cover the outline nor add to it.
                    ASSERT_EQ(c == kBlack, clear.pixel(x, y) == kBlack) << x << "," << y;
                    const bool painted = c != kWhite;
                    // Counts the places where white turns into paint. White, black, red, black,
                    // white gives 1; a gap inside would give 2 and an empty row 0.
                    runs += painted && !inside;
                    inside = painted;
                }
                EXPECT_EQ(runs, 1) << "row " << y;
            }
        }
    }
}

// A NOT-XOR redraw must meet every pixel of the first exactly once, or the
// rubber band would leave dots behind.
TEST(CanvasShapes, NotXorTwiceRestoresEveryBox)
{
    for (Shape shape : {Shape::Rectangle, Shape::Ellipse}) {
        for (int w = 0; w <= 16; ++w) {
            for (int h = 0; h <= 16; ++h) {
                // The largest box ends at column 18 and row 17, so clipping plays no part.
                Bitmap b(24, 20);
                // One navy dot per column, spread over the rows (column 7 gets row 1), so that the
                // outline crosses more than one colour.
                for (int x = 0; x < 24; ++x)
                    b.setPixel(x, (x * 3) % 20, kNavy);
                const Bitmap original = b;
                Canvas canvas(b);
                canvas.brush.setStyle(BrushStyle::Clear);
                canvas.pen.mode = PenMode::NotXor;
                canvas.pen.colour = kRed;
                // The two calls name the same box from opposite corners. NOT-XOR with the same pen
                // colour undoes itself, so the picture comes back if both calls cover the same
                // pixels, whichever corner is given first.
                drawShape(canvas, shape, 3 + w, 2, 3, 2 + h);
                drawShape(canvas, shape, 3, 2 + h, 3 + w, 2);
                EXPECT_EQ(grid(b), grid(original)) << "box " << w << " x " << h;
            }
        }
    }
}

} // namespace

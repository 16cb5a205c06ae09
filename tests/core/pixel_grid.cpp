/*
 * Turns bitmaps into text and text into bitmaps through one legend, searched in either direction.
 * Rows built by hand end each line just as printed pictures do, so the two compare as plain
 * strings.
 */
#include "pixel_grid.h"

#include <array>
#include <utility>

namespace trazolo::test {

namespace {
constexpr std::array<std::pair<char, Colour>, 12> kLegend{{
    {'.', kWhite},
    {'#', kBlack},
    {'r', kRed},
    {'g', kLime},
    {'n', kNavy},
    {'p', kPurple},
    {'m', kMaroon},
    {'b', kBlue},
    {'y', kYellow},
    {'f', kFuchsia},
    {'a', kAqua},
    {'s', kSilver},
}};
} // namespace

char charOf(Colour c)
{
    for (const auto& [ch, color] : kLegend)
        if (color == c)
            return ch;
    return '?';
}

Colour colorOf(char c)
{
    for (const auto& [ch, color] : kLegend)
        if (ch == c)
            return color;
    // Gray is not in the legend, so an unknown character comes back as '?' when the bitmap is
    // printed.
    return kGray;
}

std::string grid(const Bitmap& b, int x, int y, int w, int h)
{
    std::string out;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col)
            out += charOf(b.pixel(col, row));
        // The last row gets a newline too, which rowsOf must match.
        out += '\n';
    }
    return out;
}

std::string grid(const Bitmap& b)
{
    return grid(b, 0, 0, b.width(), b.height());
}

std::string rowsOf(const std::vector<std::string_view>& rows)
{
    std::string out;
    for (std::string_view row : rows) {
        out += row;
        out += '\n';
    }
    return out;
}

Bitmap fromRows(const std::vector<std::string_view>& rows)
{
    const int height = static_cast<int>(rows.size());
    // The first row sets the width: longer rows are cut, and shorter ones leave their remaining
    // pixels as the new bitmap had them.
    const int width = height == 0 ? 0 : static_cast<int>(rows.begin()->size());
    Bitmap b(width, height);
    int y = 0;
    for (std::string_view row : rows) {
        for (int x = 0; x < width && x < static_cast<int>(row.size()); ++x)
            b.setPixel(x, y, colorOf(row[static_cast<std::size_t>(x)]));
        ++y;
    }
    return b;
}

} // namespace trazolo::test

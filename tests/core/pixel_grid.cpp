#include "pixel_grid.h"

#include <array>
#include <utility>

namespace trazolo::test {

namespace {
constexpr std::array<std::pair<char, TColor>, 12> kLegend{{
    {'.', clWhite},
    {'#', clBlack},
    {'r', clRed},
    {'g', clLime},
    {'n', clNavy},
    {'p', clPurple},
    {'m', clMaroon},
    {'b', clBlue},
    {'y', clYellow},
    {'f', clFuchsia},
    {'a', clAqua},
    {'s', clSilver},
}};
} // namespace

char charOf(TColor c)
{
    for (const auto& [ch, color] : kLegend)
        if (color == c)
            return ch;
    return '?';
}

TColor colorOf(char c)
{
    for (const auto& [ch, color] : kLegend)
        if (ch == c)
            return color;
    return clGray;
}

std::string Grid(const Bitmap& b, int x, int y, int w, int h)
{
    std::string out;
    for (int row = y; row < y + h; ++row) {
        for (int col = x; col < x + w; ++col)
            out += charOf(b.pixel(col, row));
        out += '\n';
    }
    return out;
}

std::string Grid(const Bitmap& b)
{
    return Grid(b, 0, 0, b.width(), b.height());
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

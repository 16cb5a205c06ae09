#include "drawing_name.h"

namespace trazolo {

namespace {

std::string padded(int value, std::size_t width)
{
    std::string digits = std::to_string(value);
    if (digits.size() < width)
        digits.insert(0, width - digits.size(), '0');
    return digits;
}

} // namespace

// Day and month take two digits, as a French date is written in figures;
// the hour takes none, as French writes the time with "h": « 9 h 05 »,
// « 0 h 00 » at midnight, the minutes always in two. The gallery sorts by
// date, not by name, so nothing needs the hours padded. No colon: the name
// stays valid on a FAT memory stick.
std::optional<std::string> untitledDrawingName(const LocalMinute& when, const NameTaken& taken)
{
    const std::string stem = "Dessin du " + padded(when.day, 2) + "-" + padded(when.month, 2) + "-" +
                             padded(when.year, 4) + " à " + std::to_string(when.hour) + " h " +
                             padded(when.minute, 2);
    for (int number = 1; number <= kMaxDrawingNumber; ++number) {
        std::string name = stem + (number == 1 ? "" : " (" + std::to_string(number) + ")") + ".bmp";
        if (!taken(name))
            return name;
    }
    return std::nullopt;
}

} // namespace trazolo

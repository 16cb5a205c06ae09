#include "scan_list.h"

namespace trazolo {

namespace {
constexpr ScanGroup T = ScanGroup::Tool;
constexpr ScanGroup C = ScanGroup::Colour;
constexpr ScanGroup D = ScanGroup::Direction;

constexpr std::array<ScanEntry, ScanEntryCount> kScanList{{
    {"", T, 0},
    {"Déplacement", T, 1},
    {"Trait", T, 2},
    {"Remplissage", T, 3},
    {"Gomme", T, 4},
    {"Ellipse", T, 5},
    {"Rectangle ", T, 6},
    {"Trait de 3", T, 7},
    {"trait de 8", T, 8},
    {"", C, 0},
    {"Noir", C, 9},
    {"Gris", C, 10},
    {"Marron", C, 11},
    {"Olive", C, 12},
    {"Blanc", C, 13},
    {"Argent", C, 14},
    {"Rouge", C, 15},
    {"Jaune", C, 16},
    {"Vert", C, 17},
    {"Teal", C, 18},
    {"Bleu marine", C, 19},
    {"Violet", C, 20},
    {"Vert fluo", C, 21},
    {"Bleu clair", C, 22},
    {"Bleu", C, 23},
    {"Fuschia", C, 24},
    {"", D, 0},
    {"Haut gauche", D, 25},
    {"Haut", D, 26},
    {"Haut droit", D, 27},
    {"Horizontal gauche", D, 28},
    {"Home", D, 29},
    {"Horizontal droit", D, 30},
    {"Bas gauche", D, 31},
    {"Bas", D, 32},
    {"Bas droite", D, 33},
    {"vide", D, 0},
}};
} // namespace

const std::array<ScanEntry, ScanEntryCount>& scanList()
{
    return kScanList;
}

int buttonOfEntry(int entry)
{
    if (entry < 0 || entry >= ScanEntryCount)
        return 0;
    return kScanList[static_cast<std::size_t>(entry)].Button;
}

int entryOfButton(int button)
{
    if (button >= 1 && button <= 8)
        return button;
    if (button >= 9 && button <= 24)
        return button + 1;
    if (button >= 25 && button <= 33)
        return button + 2;
    return -1;
}

} // namespace trazolo

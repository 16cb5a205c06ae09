/*
 * Holds the fixed table of what the scan passes over, tools then colours then directions, and
 * turns a scan position into the number of its button.
 */
#include "scan_list.h"

namespace trazolo {

namespace {
constexpr ScanGroup kT = ScanGroup::Tools;
constexpr ScanGroup kC = ScanGroup::Colours;
constexpr ScanGroup kD = ScanGroup::Directions;

// The index is the scan position, so rows cannot move alone: the engine's palette and direction
// tables follow the same order. Heads take an entry but no button, so numbers fall behind: entry 8
// is button 8, 10 is 9, 27 is 25.
constexpr std::array<ScanEntry, kScanEntryCount> kScanList{{
    {"", kT, 0},
    {"Déplacement", kT, 1},
    {"Trait", kT, 2},
    {"Remplissage", kT, 3},
    {"Gomme", kT, 4},
    {"Ellipse", kT, 5},
    {"Rectangle ", kT, 6},
    {"Trait de 3", kT, 7},
    {"trait de 8", kT, 8},
    {"", kC, 0},
    {"Noir", kC, 9},
    {"Gris", kC, 10},
    {"Marron", kC, 11},
    {"Olive", kC, 12},
    {"Blanc", kC, 13},
    {"Argent", kC, 14},
    {"Rouge", kC, 15},
    {"Jaune", kC, 16},
    {"Vert", kC, 17},
    {"Teal", kC, 18},
    {"Bleu marine", kC, 19},
    {"Violet", kC, 20},
    {"Vert fluo", kC, 21},
    {"Bleu clair", kC, 22},
    {"Bleu", kC, 23},
    {"Fuschia", kC, 24},
    {"", kD, 0},
    {"Haut gauche", kD, 25},
    {"Haut", kD, 26},
    {"Haut droit", kD, 27},
    {"Horizontal gauche", kD, 28},
    {"Home", kD, 29},
    {"Horizontal droit", kD, 30},
    {"Bas gauche", kD, 31},
    {"Bas", kD, 32},
    {"Bas droite", kD, 33},
    {"vide", kD, 0},
}};
} // namespace

const std::array<ScanEntry, kScanEntryCount>& scanList()
{
    return kScanList;
}

// On 0, scanStep leaves the highlighted button as it was, so a head keeps the previous one down.
int buttonOfEntry(int entry)
{
    // Also covers -1, the scan position before the first step.
    if (entry < 0 || entry >= kScanEntryCount)
        return 0;
    return kScanList[static_cast<std::size_t>(entry)].button;
}

} // namespace trazolo

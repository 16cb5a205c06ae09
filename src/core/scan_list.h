#pragma once

#include <array>
#include <string_view>

namespace trazolo {

enum class ScanGroup { Tool, Colour, Direction };

struct ScanEntry {
    std::string_view Label;
    ScanGroup Group;
    int Button; // SpeedButton number that marks the entry, 0 for none
};

inline constexpr int ScanEntryCount = 37;
inline constexpr int ToolHead = 0;
inline constexpr int ColourHead = 9;
inline constexpr int DirectionHead = 26;
inline constexpr int HomeEntry = 31;
inline constexpr int EndEntry = 36;
inline constexpr int ScanButtonCount = 33;

// The fixed scan list, entries 0 to 36; labels are UTF-8.
const std::array<ScanEntry, ScanEntryCount>& scanList();

// 0 when the entry has no button.
int buttonOfEntry(int entry);
// The entry a scan button (1..33) stands for.
int entryOfButton(int button);

} // namespace trazolo

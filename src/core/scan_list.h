#pragma once

#include <array>
#include <string_view>

namespace trazolo {

enum class ScanGroup { Tools, Colours, Directions };

struct ScanEntry {
    std::string_view label;
    ScanGroup group;
    int button; // scan button number that marks the entry, 0 for none
};

inline constexpr int kScanEntryCount = 37;
inline constexpr int kToolHead = 0;
inline constexpr int kColourHead = 9;
inline constexpr int kDirectionHead = 26;
inline constexpr int kHomeEntry = 31;
inline constexpr int kEndEntry = 36;
inline constexpr int kScanButtonCount = 33;

// The fixed scan list, entries 0 to 36; labels are UTF-8.
const std::array<ScanEntry, kScanEntryCount>& scanList();

// 0 when the entry has no button.
int buttonOfEntry(int entry);

} // namespace trazolo

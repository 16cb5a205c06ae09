/*
 * Checks the scan table against the entry numbers named in code, then the lookup from an entry to
 * its button. Buttons run upwards from 1 across the groups, while heads and the end entry have
 * button 0.
 */
#include "scan_list.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace trazolo;

namespace {

ScanGroup groupOfButton(int button)
{
    // Buttons 1 to 8 are tools, 9 to 24 colours and the rest directions.
    if (button <= 8)
        return ScanGroup::Tools;
    return button <= 24 ? ScanGroup::Colours : ScanGroup::Directions;
}

} // namespace

// The named entries and the buttons must agree with the table: the engine
// jumps to the heads by number, and the shell shows each entry's button.
TEST(ScanList, HeadsThenEachButtonOnceInItsGroup)
{
    const auto& list = scanList();
    int nextButton = 1;
    for (int entry = 0; entry < kScanEntryCount; ++entry) {
        const ScanEntry& e = list[static_cast<std::size_t>(entry)];
        SCOPED_TRACE(entry);
        if (entry == kToolHead || entry == kColourHead || entry == kDirectionHead || entry == kEndEntry) {
            EXPECT_EQ(e.button, 0);
            continue;
        }
        // Advances only on entries with a button, so a gap, a repeat or a swap fails here.
        ASSERT_EQ(e.button, nextButton++);
        EXPECT_EQ(e.group, groupOfButton(e.button));
        EXPECT_FALSE(e.label.empty());
    }
    EXPECT_EQ(nextButton, kScanButtonCount + 1);
    EXPECT_EQ(list[kToolHead].group, ScanGroup::Tools);
    EXPECT_EQ(list[kColourHead].group, ScanGroup::Colours);
    EXPECT_EQ(list[kDirectionHead].group, ScanGroup::Directions);
    EXPECT_EQ(list[kHomeEntry].button, 29);
    EXPECT_EQ(list[kHomeEntry].label, std::string_view("Home"));
    EXPECT_EQ(kEndEntry, kScanEntryCount - 1);
}

TEST(ScanList, ButtonOfEntry)
{
    // Each head passed widens the gap between entry and button by one: 8 gives 8, 10 gives 9, 27
    // gives 25. Numbers outside the list, -1 and 37, give 0.
    const std::pair<int, int> cases[] = {
        {-1, 0}, {0, 0},   {1, 1},   {8, 8},   {9, 0},  {10, 9}, {25, 24},
        {26, 0}, {27, 25}, {31, 29}, {35, 33}, {36, 0}, {37, 0},
    };
    for (const auto& [entry, button] : cases)
        EXPECT_EQ(buttonOfEntry(entry), button) << "entry " << entry;
}

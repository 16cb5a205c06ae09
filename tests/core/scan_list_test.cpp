#include "scan_list.h"

#include <gtest/gtest.h>

using namespace trazolo;

TEST(ScanList, HasThirtySevenEntries)
{
    EXPECT_EQ(scanList().size(), 37u);
}

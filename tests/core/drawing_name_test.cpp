/*
 * Checks how a drawing gets its name from the local time: the plain name if it is free, otherwise
 * the same name with the lowest free number from 2 up. A callback plays the folder and says
 * whether a name is taken; the tests follow its calls, so they check the search as well as its
 * result.
 */
#include "drawing_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace trazolo;

namespace {

struct NameCase {
    // Shown through SCOPED_TRACE, because the test names are only case0, case1 and so on.
    const char* what;
    LocalMinute when;
    std::set<std::string> taken; // names already in the folder
    std::string expected;
    // The name returned is counted as well, so a free plain name gives 1.
    int lookUps; // names asked about before the answer
};

class UntitledDrawingName : public ::testing::TestWithParam<NameCase> {};

TEST_P(UntitledDrawingName, FirstNameNotTaken)
{
    const NameCase& c = GetParam();
    SCOPED_TRACE(c.what);
    std::vector<std::string> asked;
    const auto name = untitledDrawingName(c.when, [&](const std::string& candidate) {
        asked.push_back(candidate);
        return c.taken.count(candidate) > 0;
    });
    // Stops the test on an empty result, which must not be dereferenced below.
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(*name, c.expected);
    EXPECT_EQ(asked.size(), static_cast<std::size_t>(c.lookUps));
    // The answer must be the name asked about last, so the search stops at the first free one.
    EXPECT_EQ(asked.back(), c.expected);
}

const LocalMinute kExample{2026, 12, 18, 10, 32};
// Compared byte for byte, so the "à" here needs the same encoding as in the code under test.
const std::string kFree = "Dessin du 18-12-2026 à 10 h 32.bmp";

INSTANTIATE_TEST_SUITE_P(
    Names, UntitledDrawingName,
    ::testing::Values(
        NameCase{"a free name", kExample, {}, kFree, 1},
        NameCase{"other minutes and days do not count",
                 kExample,
                 {"Dessin du 18-12-2026 à 10 h 31.bmp", "Dessin du 17-12-2026 à 10 h 32.bmp"},
                 kFree,
                 1},
        NameCase{"taken once", kExample, {kFree}, "Dessin du 18-12-2026 à 10 h 32 (2).bmp", 2},
        NameCase{"taken several times",
                 kExample,
                 {kFree, "Dessin du 18-12-2026 à 10 h 32 (2).bmp", "Dessin du 18-12-2026 à 10 h 32 (3).bmp"},
                 "Dessin du 18-12-2026 à 10 h 32 (4).bmp",
                 4},
        NameCase{"a gap left by a deleted drawing is used again",
                 kExample,
                 {kFree, "Dessin du 18-12-2026 à 10 h 32 (3).bmp"},
                 "Dessin du 18-12-2026 à 10 h 32 (2).bmp",
                 2},
        NameCase{
            "midnight, the 1st of January", {2027, 1, 1, 0, 0}, {}, "Dessin du 01-01-2027 à 0 h 00.bmp", 1},
        NameCase{"morning: no zero before the hour",
                 {2026, 3, 9, 9, 5},
                 {},
                 "Dessin du 09-03-2026 à 9 h 05.bmp",
                 1},
        NameCase{"the last minute of the year",
                 {2026, 12, 31, 23, 59},
                 {"Dessin du 31-12-2026 à 23 h 59.bmp"},
                 "Dessin du 31-12-2026 à 23 h 59 (2).bmp",
                 2}),
    [](const ::testing::TestParamInfo<NameCase>& row) { return "case" + std::to_string(row.index); });

// A folder that cannot be read says every name is taken: the search ends,
// and nothing is offered that could replace a file.
TEST(UntitledDrawingName, GivesUpWhenEveryNumberIsTaken)
{
    int lookUps = 0;
    const auto name = untitledDrawingName(kExample, [&](const std::string&) {
        ++lookUps;
        return true;
    });
    EXPECT_FALSE(name.has_value());
    // The plain name takes the first look-up and "(2)" the second, so the limit includes the plain
    // name.
    EXPECT_EQ(lookUps, kMaxDrawingNumber);
}

} // namespace

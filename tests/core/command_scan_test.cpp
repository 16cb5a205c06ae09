#include "command_scan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

using namespace trazolo;

namespace {

struct PanelStep {
    std::string_view word; // empty on the head
    std::string_view name;
    std::optional<Command> press;
};

// One lap of the panel from its head.
const PanelStep kLap[] = {
    {"", "", std::nullopt},
    {"Enregistrer", "save", Command::Save},
    {"Nouveau dessin", "new", Command::NewPicture},
    {"Ouvrir un dessin", "open", Command::OpenGallery},
    {"Imprimer", "print", Command::Print},
    {"Retour", "back", Command::Back},
};

} // namespace

// Two laps, so that the step after « Retour » is seen to reach the head and
// the head to lead to « Enregistrer » again; a press moves nothing.
TEST(CommandScan, EntriesInOrderThenTheHeadAgain)
{
    CommandScan scan;
    for (int lap = 0; lap < 2; ++lap)
        for (const PanelStep& expected : kLap) {
            if (lap > 0 || !expected.word.empty())
                scan.step();
            SCOPED_TRACE(testing::Message() << "lap " << lap << " « " << expected.word << " »");
            const CommandEntry* shown = scan.highlighted();
            ASSERT_EQ(shown == nullptr, expected.word.empty());
            EXPECT_EQ(scan.onHead(), expected.word.empty());
            if (shown) {
                EXPECT_EQ(shown->word, expected.word);
                EXPECT_EQ(shown->name, expected.name);
                EXPECT_EQ(&commandEntry(shown->command), shown);
            }
            EXPECT_EQ(scan.press(), expected.press);
            EXPECT_EQ(scan.press(), expected.press);
        }
}

TEST(CommandScan, OpeningComesBackToTheHead)
{
    CommandScan scan;
    for (int i = 0; i < 3; ++i)
        scan.step();
    ASSERT_EQ(scan.press(), Command::OpenGallery);
    scan.open();
    EXPECT_TRUE(scan.onHead());
    EXPECT_EQ(scan.press(), std::nullopt);
    scan.step();
    EXPECT_EQ(scan.press(), Command::Save);
}

#include "picture_test_support.h"

#include "decode_work.h"
#include "picture_read.h"

#include <chrono>
#include <iostream>
#include <string>

namespace trazolo {
namespace {

using picture::DecodeWork;

struct HostileCase {
    const char* file;
    const char* message;               // "" when the file is a sound picture and opens
    const char* reason;                // the check that refused it
    int width, height;                 // of the picture it opens to
    std::int64_t DecodeWork::*counter; // the work that once ran away
    std::int64_t most;                 // how far that work may now go
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.file;
}

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

// Each file once crashed the program, froze it for seconds to minutes or
// took gigabytes (see hostile/README.md). It now opens, or is refused with
// its format's message by the budget of that work, and the work stops at
// it. The time is printed, not checked: the budgets are what bound it.
TEST_P(HostileFile, OpensOrIsRefusedWithinItsBudget)
{
    const HostileCase& c = GetParam();
    const std::string path = std::string(TRAZOLO_HOSTILE_DIR) + "/" + c.file;
    LoadedPicture loaded;
    const auto start = std::chrono::steady_clock::now();
    std::string message, reason;
    try {
        loaded = readPictureFile(path);
    } catch (const PictureRefused& e) {
        message = e.what();
        reason = e.reason();
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const std::int64_t work = picture::decodeWork().*c.counter;
    std::cout << c.file << ": " << (message.empty() ? "opened" : message + " (" + reason + ")") << " in "
              << took.count() << " s, work " << work << "\n";
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(reason, c.reason);
    EXPECT_LE(work, c.most);
    if (message.empty()) {
        EXPECT_EQ(loaded.picture.width(), c.width);
        EXPECT_EQ(loaded.picture.height(), c.height);
    }
}

constexpr std::int64_t kMega = 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFile,
    ::testing::Values(
        // The classic records are a blank 100 x 100 picture; the EMF+ records
        // beside them, which freed one buffer twice, are never played.
        HostileCase{"emfplus-double-free.emf", "", "", 100, 100, &DecodeWork::records, 3},
        // The second 4096 x 4096 image goes over 16 Mpixel.
        HostileCase{"emf-shared-image-block.emf", "MetaFichier incorrect", "emf budget: image pixels", 0, 0,
                    &DecodeWork::imagePixels, 32 * kMega},
        // A million clip points copied, out of 20 million.
        HostileCase{"emf-clip-path-saves.emf", "MetaFichier incorrect", "emf budget: state copies", 0, 0,
                    &DecodeWork::stateCopies, 1'000'000 + 4501},
        // Sixteen frames of 8192 x 8192 filled, and one more refused.
        HostileCase{"wmf-full-frame-rectangles.wmf", "MetaFichier incorrect", "wmf budget: filled pixels", 0,
                    0, &DecodeWork::filledPixels, 17 * 64 * kMega},
        HostileCase{"wmf-saved-states.wmf", "MetaFichier incorrect", "wmf budget: saved states", 0, 0,
                    &DecodeWork::stateCopies, 1025},
        // Only the 64 pixels of the bottom row are stepped through.
        HostileCase{"bmp-rle-runs-outside.bmp", "", "", 64, 64, &DecodeWork::pixelSteps, 64},
        // Refused in the fourth or fifth round of 1000 saves, out of 900.
        HostileCase{"wmf-save-restore-rounds.wmf", "MetaFichier incorrect", "wmf budget: saved state steps",
                    0, 0, &DecodeWork::stateSteps, 15'000'000},
        // Refused at the 6th record of 4000 characters, out of 2000.
        HostileCase{"emf-long-text-records.emf", "MetaFichier incorrect", "emf budget: characters", 0, 0,
                    &DecodeWork::characters, 24'000}));

TEST(HostileFile, RunsPastTheEdgeLeaveTheRestOfThePicture)
{
    const LoadedPicture loaded =
        readPictureFile(std::string(TRAZOLO_HOSTILE_DIR) + "/bmp-rle-runs-outside.bmp");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(loaded.picture.pixel(x, y), y == 63 ? kBlue : kWhite) << x << "," << y;
}

} // namespace
} // namespace trazolo

/*
 * Checks that a recovery copy survives the trip to disk and back, and that damage, a FIFO, lack of
 * memory and a failed write each end as they should. Most tests write sample() with
 * writeRecoveryFile, sometimes alter the bytes, then read the file with readRecoveryFile,
 * checkRecoveryFile or both. The memory test lowers a limit of the whole process and must put it
 * back before anything else runs.
 */
#include "errors.h"
#include "recovery_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace trazolo;

namespace {

namespace fs = std::filesystem;

// The process number keeps test programs running at the same time apart. Tests within one process
// reuse the same folder, so TearDown has to empty it for the next.
class RecoveryFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::temp_directory_path() / ("trazolo-recovery-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string path(const char* name) const { return (folder_ / name).string(); }

    fs::path folder_;
};

// Builds the same copy at each call, so a test can compare what it read with a fresh sample().
// Width and height differ, so a reader that swapped them would be noticed.
RecoveryCopy sample()
{
    RecoveryCopy copy;
    copy.picture = Bitmap(7, 5, kWhite);
    // Five different colours down the diagonal, the rest white: 0x123456 at 0,0, then 0x2468AC at
    // 1,1, up to 0x5B05AE at 4,4. A pixel read back in the wrong place shows.
    for (int i = 0; i < 5; ++i)
        copy.picture.setPixel(i, i,
                              static_cast<Colour>(0x123456u * static_cast<unsigned>(i + 1) & 0xFFFFFFu));
    // The accent takes two bytes in UTF-8, so the name has more bytes than characters; the space
    // and brackets must come back as they are.
    copy.name = "/home/léa/Images/chat [1].bmp";
    copy.kind = PictureKind::Bitmap;
    // Three colours where four bits allow sixteen: the palette must come back with its own length,
    // not filled up.
    copy.format = BmpFormat{4, {kBlack, kRed, kWhite}, 0, 0, 0};
    copy.savedAt = 1797500000;
    return copy;
}

// A file that cannot be opened gives an empty vector.
std::vector<char> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(RecoveryFolder, GivesBackPixelsNameAndFormatExactly)
{
    const RecoveryCopy written = sample();
    writeRecoveryFile(path("a.secours"), written);
    EXPECT_FALSE(fs::exists(path("a.secours.nouvelle"))) << "the temporary file is renamed";
    const RecoveryCopy read = readRecoveryFile(path("a.secours"));
    ASSERT_EQ(read.picture.width(), 7);
    ASSERT_EQ(read.picture.height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(read.picture.pixel(x, y), written.picture.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.kind, PictureKind::Bitmap);
    ASSERT_TRUE(read.format);
    EXPECT_EQ(read.format->bitCount, 4);
    EXPECT_EQ(read.format->palette, written.format->palette);
    EXPECT_EQ(read.savedAt, written.savedAt);
}

// Written a megabyte at a time: every byte of a picture of a few megabytes,
// whose pieces do not fall on row or megabyte bounds, comes back.
TEST_F(RecoveryFolder, APictureOfSeveralMegabytesComesBackWhole)
{
    RecoveryCopy written = sample();
    // 1001 x 703 pixels of four bytes make 2814812 bytes, a little under three megabytes. A row
    // takes 4004 bytes, which does not divide a megabyte.
    written.picture = Bitmap(1001, 703);
    // Neighbours differ in both directions: one step right adds 7919, one step down 104729, modulo
    // 2^24. A piece lost, repeated or shifted would therefore show.
    for (int y = 0; y < 703; ++y)
        for (int x = 0; x < 1001; ++x)
            written.picture.setPixel(x, y, static_cast<Colour>((x * 7919u + y * 104729u) & 0xFFFFFFu));
    writeRecoveryFile(path("big.secours"), written);
    const RecoveryCopy read = readRecoveryFile(path("big.secours"));
    ASSERT_EQ(read.picture.width(), 1001);
    ASSERT_EQ(read.picture.height(), 703);
    EXPECT_TRUE(std::equal(read.picture.data(), read.picture.data() + 1001 * 703, written.picture.data()));
}

struct BadCase {
    const char* name;
    // Alters the bytes of a sound file in place, and may change their number.
    std::function<void(std::vector<char>&)> spoil;
    const char* message;
};

class BadRecoveryFile : public RecoveryFolder, public ::testing::WithParamInterface<BadCase> {};

// A damaged or foreign file is refused with the reader's message, before
// any picture is made of it.
TEST_P(BadRecoveryFile, IsRefusedWithItsMessage)
{
    // Starting from a sound file makes the row's change the only possible cause of the refusal.
    writeRecoveryFile(path("b.secours"), sample());
    std::vector<char> bytes = bytesOf(path("b.secours"));
    GetParam().spoil(bytes);
    writeBytes(path("b.secours"), bytes);
    // Both functions have the same signature, so one loop can hold them to the same message: a
    // check must refuse whatever a full read refuses here.
    for (auto* reader : {&readRecoveryFile, &checkRecoveryFile}) {
        try {
            reader(path("b.secours"));
            // Marks the failure without leaving the test, so the other reader is still tried.
            ADD_FAILURE() << "read";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), GetParam().message);
        }
    }
}

// Two messages are told apart: an empty file or one with other first bytes is not a recovery copy
// at all, while one that starts properly but has the wrong length or content is damaged.
// OnePixelChanged flips a single bit and keeps the length, so the size alone cannot reveal it.
INSTANTIATE_TEST_SUITE_P(
    Recovery, BadRecoveryFile,
    ::testing::Values(
        BadCase{"Empty", [](std::vector<char>& b) { b.clear(); }, "Copie de secours incorrecte"},
        BadCase{"AnotherFile", [](std::vector<char>& b) { b[0] = 'B', b[1] = 'M'; },
                "Copie de secours incorrecte"},
        BadCase{"CutShort", [](std::vector<char>& b) { b.resize(b.size() - 20); },
                "Copie de secours endommagée"},
        BadCase{"OnePixelChanged", [](std::vector<char>& b) { b[b.size() - 30] ^= 1; },
                "Copie de secours endommagée"},
        BadCase{"HeaderOnly", [](std::vector<char>& b) { b.resize(40); }, "Copie de secours endommagée"},
        BadCase{"OneByteMore", [](std::vector<char>& b) { b.push_back(0); }, "Copie de secours endommagée"}),
    [](const auto& row) { return std::string(row.param.name); });

// Checked without its pixels: all but the picture, which stays empty.
TEST_F(RecoveryFolder, ACheckGivesAllButThePixels)
{
    writeRecoveryFile(path("d.secours"), sample());
    const RecoveryCopy checked = checkRecoveryFile(path("d.secours"));
    EXPECT_TRUE(checked.picture.empty());
    EXPECT_EQ(checked.name, sample().name);
    EXPECT_EQ(checked.savedAt, sample().savedAt);
}

// Anything but a plain file is refused at once: a FIFO would block.
TEST_F(RecoveryFolder, AFifoIsRefusedWithoutWaiting)
{
    // Nobody opens the other end, so a reader that waited for one would hang the test instead of
    // failing it.
    ASSERT_EQ(::mkfifo(path("e.secours").c_str(), 0600), 0);
    for (auto* reader : {&readRecoveryFile, &checkRecoveryFile})
        EXPECT_THROW(reader(path("e.secours")), Exception);
}

// Too little memory for a whole copy is not damage: a message of its own,
// in French, and a check of the same copy, which needs no room for its
// pixels, finds it whole.
TEST_F(RecoveryFolder, NotEnoughMemoryIsNoDamage)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#endif
    {
        // The block frees the picture before the program's size is measured, so its 16 MB do not
        // widen the limit set below.
        RecoveryCopy big = sample();
        big.picture = Bitmap(2048, 2048, kRed); // 16 MB
        writeRecoveryFile(path("big.secours"), big);
    }
    long pages = 0;
    // The first field of statm is the program's total size, in pages.
    std::ifstream("/proc/self/statm") >> pages;
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &before), 0);
    rlimit tight = before;
    // Leaves 8 MB above the present size, half of the 2048 * 2048 * 4 = 16777216 bytes the pixels
    // need. Only the soft limit is lowered, so an unprivileged process can raise it again.
    tight.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (8u << 20);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    std::string message;
    bool checked = false;
    // Results are only noted while the limit holds and compared once it is lifted: an ASSERT here
    // would return with the limit still in force for the following tests. Any other exception
    // leaves the message empty, which fails the comparison.
    try {
        readRecoveryFile(path("big.secours"));
    } catch (const RecoveryCopyTooLarge& e) {
        message = e.what();
    } catch (...) {
    }
    try {
        // The name is not empty in the sample, so this becomes true only if the check came through
        // and gave the name back.
        checked = !checkRecoveryFile(path("big.secours")).name.empty();
    } catch (...) {
    }
    ::setrlimit(RLIMIT_AS, &before);
    EXPECT_EQ(message, messages::kNoMemoryForRecoveryCopy);
    EXPECT_TRUE(checked);
}

TEST_F(RecoveryFolder, AFailedWriteLeavesTheOldCopyWhole)
{
    writeRecoveryFile(path("c.secours"), sample());
    // A folder in the way stops the write even for root, whom missing permissions would not.
    fs::create_directory(path("c.secours.nouvelle")); // the temporary cannot be made
    RecoveryCopy other = sample();
    // The two copies differ by name alone, which tells at the end which of them is on disk.
    other.name = "autre";
    EXPECT_THROW(writeRecoveryFile(path("c.secours"), other), Exception);
    EXPECT_EQ(readRecoveryFile(path("c.secours")).name, sample().name);
}

} // namespace

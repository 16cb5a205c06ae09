// The decoding process: every test picture reads through it as it reads in
// process, its answers come back whole, and whatever goes wrong in it (a
// crash, a limit, the deadline, a broken answer, a forbidden call, no
// program at all) ends in the message of the file's kind.

#include "decode_protocol.h"
#include "decoder_client.h"
#include "errors.h"
#include "file_descriptor.h"
#include "picture_messages.h"
#include "picture_read.h"
#include "picture_test_support.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

using namespace trazolo;
using namespace trazolo::picture;
using trazolo::test::messageOf;

namespace {

// Both paths come from the build: the real decoding program, and one that does what the first word
// of its input file says.
const std::string kDecoder = TRAZOLO_DECODER;
const std::string kMisbehaving = TRAZOLO_MISBEHAVING_DECODER;
// Crash, limit, deadline and forbidden call all end in this one reason, since the program sees
// only that no answer came.
constexpr const char* kNoAnswer = "no answer from the decoding process";

// The outcome of reading a file: its message and the check that refused
// it, or what the picture is.
struct Outcome {
    std::string message;
    std::string reason;
    LoadedPicture loaded;
};

Outcome outcomeOf(const std::function<LoadedPicture()>& read)
{
    Outcome o;
    // When read throws, the assignment inside does not happen and the picture stays the default
    // one; when it succeeds, message and reason are empty.
    test::Refusal refusal = test::refusalOf([&] { o.loaded = read(); });
    o.message = std::move(refusal.message);
    o.reason = std::move(refusal.reason);
    return o;
}

struct Failure {
    const char* what;    // the first word of the file: what the process does
    const char* name;    // the file's name: its extension chooses the message
    const char* message; // "" for a picture
    const char* reason;  // the check that refused it
    // Has a default so that the other rows can leave it out; only the "memory" row sets it.
    bool memoryLimited = false;
};

void PrintTo(const Failure& f, std::ostream* out)
{
    *out << f.what << " (" << f.name << ")";
}

DecodeLimits testLimits()
{
    DecodeLimits limits;
    // 256 MiB. One second of processor time against a deadline of 60 seconds keeps the two limits
    // apart: a process that spins meets the first, one that sleeps uses no processor time and can
    // meet only the second.
    limits.memoryBytes = 256u << 20;
    limits.cpuSeconds = 1;
    limits.deadline = std::chrono::seconds(60);
    return limits;
}

class MisbehavingDecoder : public ::testing::TestWithParam<Failure> {
protected:
    test::TempFolder folder_;
};

TEST_P(MisbehavingDecoder, EndsInTheMessageOfTheFilesKind)
{
#if defined(__SANITIZE_ADDRESS__)
    if (GetParam().memoryLimited)
        GTEST_SKIP() << "the sanitizer's shadow memory rules out an address-space limit";
#endif
    const std::string path = folder_.path(GetParam().name);
    // The content picks the behaviour and the name's extension picks the kind, so any fault can be
    // tried with any kind of picture.
    test::writeText(path, std::string(GetParam().what) + "\n");
    DecodeLimits limits = testLimits();
    // Only the deadline can end a sleeping process, so it is shortened here to spare the test a
    // full minute. The text is wrapped in a std::string because == on two char pointers would
    // compare addresses.
    if (std::string(GetParam().what) == "sleep")
        limits.deadline = std::chrono::milliseconds(500);
    // The bound checked below is 50 seconds, under the 60 of testLimits, so a spinning process
    // that was stopped only by the deadline would fail the test.
    const auto start = std::chrono::steady_clock::now();
    const Outcome got = outcomeOf([&] { return readPictureIsolated(kMisbehaving, path, limits); });
    EXPECT_EQ(got.message, GetParam().message);
    EXPECT_EQ(got.reason, GetParam().reason);
    // Rows with an empty message expect a picture, and its pixel (1, 1) shows that real content
    // came through.
    if (got.message.empty()) {
        EXPECT_EQ(got.loaded.picture.pixel(1, 1), kRed);
    }
    // Processor time stops a spinning process long before the deadline.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(50));
    struct stat st {};
    // stat has to fail. It runs after each row, whatever the row was meant to do.
    EXPECT_NE(::stat("/tmp/trazolo-decoder-escaped", &st), 0) << "a file was written from the sandbox";
}

// Three outcomes are told apart. A process that leaves no answer gives kNoAnswer; an answer that
// arrives but does not hold together names the part that failed, header or fields; "picture" and
// "read-fonts" succeed, the latter showing that reading fonts stays possible inside the sandbox
// while reading the password file or listing the home folder ends the attempt.
INSTANTIATE_TEST_SUITE_P(
    Failures, MisbehavingDecoder,
    ::testing::Values(Failure{"picture", "sain.bmp", "", ""},
                      Failure{"crash", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"abort", "a.ico", "Image icône incorrecte", kNoAnswer},
                      Failure{"memory", "a.emf", "MetaFichier incorrect", kNoAnswer, true},
                      Failure{"spin", "a.wmf", "MetaFichier incorrect", kNoAnswer},
                      Failure{"sleep", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"silent", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"no-answer", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"cut", "a.bmp", "Image bitmap incorrecte", "broken answer: fields"},
                      Failure{"other-kind", "a.ico", "Image icône incorrecte", "broken answer: header"},
                      Failure{"huge", "a.bmp", "Image bitmap incorrecte", "broken answer: fields"},
                      Failure{"network", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"local-socket", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"write-file", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"start-program", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"fork", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"read-passwd", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"list-home", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"parent-environ", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"home-variable", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"root-user", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"capabilities", "a.bmp", "Image bitmap incorrecte", kNoAnswer},
                      Failure{"read-fonts", "a.emf", "", ""}),
    [](const auto& row) {
        // GoogleTest allows only letters, digits and underscores in these names, so "no-answer"
        // becomes "no_answer". The names must also differ, hence each first word appears in one
        // row only.
        std::string name = row.param.what;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// Standard error, caught in a file while `run` runs.
std::string standardErrorOf(const std::function<void()>& run)
{
    // Sends what is already buffered to the real standard error, so that it does not land in the
    // file.
    std::fflush(stderr);
    const FileDescriptor caught(::memfd_create("stderr", MFD_CLOEXEC));
    // A second descriptor for the real standard error, needed to put it back after dup2 has
    // replaced it.
    const FileDescriptor saved(::dup(STDERR_FILENO));
    ::dup2(caught.get(), STDERR_FILENO);
    run();
    // Flushed while descriptor 2 still leads to the file; any later, the text would go to the real
    // standard error.
    std::fflush(stderr);
    ::dup2(saved.get(), STDERR_FILENO);
    // After dup2 both descriptors share one file offset, so the current position is the number of
    // bytes written through standard error.
    std::string text(static_cast<std::size_t>(::lseek(caught.get(), 0, SEEK_CUR)), '\0');
    // pread reads from the start whatever the offset is; a short read gives an empty text.
    if (::pread(caught.get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        text.clear();
    return text;
}

// 20,000 lines (over 700 kB) written by the decoder reach the program's
// standard error as a few kB, marked as the decoder's, and the answer is
// not held up; a second job's same lines are not said again.
TEST(DecoderProgram, StandardErrorIsCappedAndPassedThroughTheProgram)
{
    test::TempFolder folder;
    const std::string path = folder.path("bavard.bmp");
    test::writeText(path, "chatter\n");
    LoadedPicture loaded;
    const std::string first =
        standardErrorOf([&] { loaded = readPictureIsolated(kMisbehaving, path, testLimits()); });
    EXPECT_EQ(loaded.picture.pixel(1, 1), kRed);
    // The lower bound shows that the output is passed on and not just dropped, the upper one that
    // it is capped.
    EXPECT_GT(first.size(), 1000u);
    EXPECT_LT(first.size(), 8192u);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the line.
    EXPECT_EQ(first.rfind("trazolo-decode: line 0 of a decoder that says too much\n", 0), 0u)
        << first.substr(0, 200);
    // The same file and program again, in the same test process: what was said before is
    // remembered beyond a single job, so the order of the two runs matters.
    const std::string second =
        standardErrorOf([&] { readPictureIsolated(kMisbehaving, path, testLimits()); });
    EXPECT_EQ(second, "");
}

struct AnswerCase {
    const char* name;
    DecodeError refusal; // what the decoding side refused the file for
    // A std::string, so that it can fill the field to its last byte without a terminator.
    std::string field;   // when not empty: the reason field's bytes, written over the answer
    const char* message; // what the program then says
    std::string reason;  // and the check it gives
};

void PrintTo(const AnswerCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusalAnswer : public ::testing::TestWithParam<AnswerCase> {};

// The reason crosses the answer as far as it is printable ASCII and fits;
// a reason field that is not terminated or holds other bytes makes the
// whole answer a broken one.
TEST_P(RefusalAnswer, CarriesTheReasonOrIsBroken)
{
    const AnswerCase& c = GetParam();
    // Writer and reader both run in the test process, joined by a memory file instead of a
    // decoding process. A memory file created without MFD_ALLOW_SEALING refuses any seal added
    // later.
    const FileDescriptor answer(::memfd_create("answer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    ASSERT_GE(answer.get(), 0);
    DecodeOrder order;
    // The reader takes the kind from the order, and the message about an incorrect bitmap depends
    // on it.
    order.kind = static_cast<std::uint32_t>(PictureKind::Bitmap);
    ASSERT_TRUE(writeRefusal(answer.get(), order, c.refusal));
    // An empty field leaves the answer exactly as writeRefusal made it.
    if (!c.field.empty()) {
        std::string field = c.field;
        // Padding with zeros makes a short field a terminated one, so "run\npast" can be refused
        // only for its newline. A field of kReasonBytes letters gets no padding and so has no
        // terminator. The padding also guarantees that the write below has kReasonBytes bytes to
        // take.
        field.resize(std::max(field.size(), kReasonBytes), '\0');
        // Overwrites the reason alone; the rest of the header stays valid, so a refusal can only
        // be due to this field.
        ASSERT_EQ(::pwrite(answer.get(), field.data(), kReasonBytes, offsetof(AnswerHeader, reason)),
                  static_cast<ssize_t>(kReasonBytes));
    }
    const Outcome got = outcomeOf([&] { return readAnswer(answer.get(), order).loaded; });
    EXPECT_EQ(got.message, c.message);
    EXPECT_EQ(got.reason, c.reason);
}

const DecodeError kRunPastTheEnd(DecodeFault::Invalid, "rle run past the end");

// The writer adapts what it sends: bytes outside printable ASCII become question marks, so
// "tab\there\x80" arrives as "tab?here?", and 60 letters are cut to kReasonBytes - 1, which leaves
// room for the terminator. The reader adapts nothing and calls the answer broken when such bytes
// stand in the field. In "too_large" the sides 40000 and 2 cross along with the fault and supply
// the numbers of the message.
INSTANTIATE_TEST_SUITE_P(
    Fields, RefusalAnswer,
    ::testing::Values(
        AnswerCase{"invalid", kRunPastTheEnd, "", "Image bitmap incorrecte", "rle run past the end"},
        AnswerCase{"truncated", DecodeError(DecodeFault::Truncated, "pixels past the end"), "",
                   "Erreur de lecture du flux", "pixels past the end"},
        AnswerCase{"too_large", DecodeError(DecodeFault::TooLarge, "size beyond the limit", 40000, 2), "",
                   "Image trop grande (40000 x 2 pixels, au plus 32768 pixels de côté)",
                   "size beyond the limit"},
        AnswerCase{"control_byte_replaced", DecodeError(DecodeFault::Invalid, "tab\there\x80"), "",
                   "Image bitmap incorrecte", "tab?here?"},
        AnswerCase{"long_reason_cut", DecodeError(DecodeFault::Invalid, std::string(60, 'r').c_str()), "",
                   "Image bitmap incorrecte", std::string(kReasonBytes - 1, 'r')},
        AnswerCase{"field_unterminated", kRunPastTheEnd, std::string(kReasonBytes, 'r'),
                   "Image bitmap incorrecte", "broken answer: reason"},
        AnswerCase{"field_control_byte", kRunPastTheEnd, "run\npast", "Image bitmap incorrecte",
                   "broken answer: reason"},
        AnswerCase{"field_high_byte", kRunPastTheEnd, "caf\xc3\xa9", "Image bitmap incorrecte",
                   "broken answer: reason"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DecoderProgram, MissingOrNotExecutableCannotBeStarted)
{
    test::TempFolder folder;
    const std::string picture = folder.path("a.bmp");
    test::writeText(picture, "picture\n");
    const std::string plain = folder.path("trazolo-decode");
    test::writeText(plain, "#!/bin/sh\n");
    ::chmod(plain.c_str(), 0644);
    // A name that does not exist, a file without execute permission, and the folder itself. The
    // missing permission stops root too, since the file has no execute bit at all.
    for (const std::string& program : {folder.path("absent"), plain, folder.path("")}) {
        EXPECT_EQ(messageOf([&] { readPictureIsolated(program, picture); }),
                  "Ne peut lancer le lecteur d'images " + program);
    }
    // The file's own faults come first, as when reading in process.
    EXPECT_EQ(messageOf([&] { readPictureIsolated(folder.path("absent"), folder.path("x.png")); }),
              "Extension de fichier graphique inconnue (.png)");
    EXPECT_EQ(messageOf([&] { readPictureIsolated(folder.path("absent"), folder.path("none.bmp")); }),
              "Ne peut ouvrir le fichier " + folder.path("none.bmp"));
}

::testing::AssertionResult sameOutcome(const Outcome& inside, const Outcome& isolated)
{
    // Two equal refusals go on to the comparisons below, where both sides hold the default picture
    // and so agree.
    if (inside.message != isolated.message || inside.reason != isolated.reason)
        return ::testing::AssertionFailure()
               << "in process \"" << inside.message << "\" (" << inside.reason << "), isolated \""
               << isolated.message << "\" (" << isolated.reason << ")";
    const Bitmap &a = inside.loaded.picture, &b = isolated.loaded.picture;
    // The size tests come first and short-circuit, so std::equal never runs over buffers of
    // different length. The cast makes the product a wide one instead of an int.
    if (a.width() != b.width() || a.height() != b.height() ||
        !std::equal(a.data(), a.data() + static_cast<std::ptrdiff_t>(a.width()) * a.height(), b.data()))
        return ::testing::AssertionFailure() << "other pixels";
    const auto &f = inside.loaded.format, &g = isolated.loaded.format;
    // Once has_value is known to agree, testing f alone is enough to dereference both.
    if (inside.loaded.kind != isolated.loaded.kind || f.has_value() != g.has_value() ||
        (f && (f->bitCount != g->bitCount || f->palette != g->palette || f->redMask != g->redMask ||
               f->greenMask != g->greenMask || f->blueMask != g->blueMask)))
        return ::testing::AssertionFailure() << "other kind or pixel format";
    return ::testing::AssertionSuccess();
}

// The limits let every picture of the test data and every example through,
// and the refused ones (the hostile files too) are refused with the same
// message and for the same check.
TEST(DecoderProgram, EveryTestPictureReadsAsInProcess)
{
    // Without this count, folders holding no pictures would let the test pass with nothing
    // compared.
    int compared = 0;
    for (const std::string& root :
         {std::string(TRAZOLO_TESTDATA), std::string(TRAZOLO_EXAMPLES), std::string(TRAZOLO_HOSTILE_DIR)}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const std::string ext = entry.path().extension().string();
            // Other files in these folders are passed over; the comparison is case-sensitive, so
            // only lower-case extensions count.
            if (!entry.is_regular_file() ||
                (ext != ".bmp" && ext != ".ico" && ext != ".emf" && ext != ".wmf"))
                continue;
            const std::string path = entry.path().string();
            const Outcome inside = outcomeOf([&] { return readPictureFile(path); });
            const Outcome isolated = outcomeOf([&] { return readPictureIsolated(kDecoder, path); });
            // An EXPECT, so that one differing picture does not hide the ones after it.
            EXPECT_TRUE(sameOutcome(inside, isolated)) << path;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}

// Little-endian, then big-endian fields of a header written by hand.
std::string le(std::uint64_t v, int bytes)
{
    // Lowest byte first: le(54, 4) gives 36 00 00 00 in hexadecimal. At most 8 bytes may be asked
    // for, since a shift by 64 is undefined.
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
    return out;
}

std::string be32(std::uint32_t v)
{
    // Highest byte first: 32769 gives 00 00 80 01. The shift is a signed int because the loop ends
    // when it drops below zero.
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(v >> shift));
    return out;
}

// A bitmap file header announcing width x height (negative: top-down) 24-bit
// pixels, none of which follow.
std::string bitmapHeader(std::int32_t width, std::int32_t height)
{
    // 54 is both the file size and the pixel offset: 14 bytes of file header plus 40 of info
    // header, of which the last 24 are zero. A negative height goes through the unsigned cast as
    // two's complement, so -1 is written as FF FF FF FF.
    return "BM" + le(54, 4) + le(0, 4) + le(54, 4) + le(40, 4) + le(static_cast<std::uint32_t>(width), 4) +
           le(static_cast<std::uint32_t>(height), 4) + le(1, 2) + le(24, 2) + std::string(24, '\0');
}

// An icon file whose one entry is a PNG of width x height, header only.
std::string pngIconHeader(std::uint32_t width, std::uint32_t height)
{
    // The explicit lengths are needed because these literals contain zero bytes, at which a plain
    // conversion would stop. The first 16 bytes are the signature, the chunk length 13 and the
    // chunk name; the 13 bytes that follow are width, height and five more.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16) + be32(width) + be32(height) +
                            std::string("\x08\x02\0\0\0", 5);
    // The PNG starts at 22, after 6 bytes of icon header and one 16-byte entry. The entry's own
    // size bytes are zero, so the sizes named in the messages can come only from the PNG header.
    return std::string("\0\0\1\0\1\0", 6) + std::string(8, '\0') + le(png.size(), 4) + le(22, 4) + png;
}

struct SizeCase {
    const char* name;
    std::string file;    // its extension, then its bytes
    const char* message; // the size named exactly, through the decoding process too
};

void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RefusedSize, IsNamedExactly)
{
    const SizeCase& c = GetParam();
    test::TempFolder folder;
    // Splits the row's text: the first three letters are the extension, all the rest is the file.
    const std::string path = folder.path("x." + c.file.substr(0, 3));
    test::writeText(path, c.file.substr(3));
    const Outcome inside = outcomeOf([&] { return readPictureFile(path); });
    const Outcome isolated = outcomeOf([&] { return readPictureIsolated(kDecoder, path); });
    EXPECT_EQ(inside.message, c.message);
    EXPECT_EQ(isolated.message, c.message);
}

// INT32_MIN is the hard case for heights, as its magnitude 2147483648 does not fit in 32 signed
// bits. 8193 x 8192 keeps both sides within 32768 but has 67117056 pixels, over the 67108864
// allowed, so it meets the second limit. No pixels follow any of these headers, so the size has to
// be refused before pixel data is missed.
INSTANTIATE_TEST_SUITE_P(
    Extremes, RefusedSize,
    ::testing::Values(
        SizeCase{"LowestHeight", "bmp" + bitmapHeader(1, INT32_MIN),
                 "Image trop grande (1 x 2147483648 pixels, au plus 32768 pixels de côté)"},
        SizeCase{"HighestHeight", "bmp" + bitmapHeader(1, INT32_MAX),
                 "Image trop grande (1 x 2147483647 pixels, au plus 32768 pixels de côté)"},
        SizeCase{"HighestWidthLowestHeight", "bmp" + bitmapHeader(INT32_MAX, INT32_MIN),
                 "Image trop grande (2147483647 x 2147483648 pixels, au plus 32768 pixels de côté)"},
        SizeCase{"OnePastTheSide", "bmp" + bitmapHeader(32769, -1),
                 "Image trop grande (32769 x 1 pixels, au plus 32768 pixels de côté)"},
        SizeCase{"OnePastThePixels", "bmp" + bitmapHeader(8193, -8192),
                 "Image trop grande (8193 x 8192 pixels, au plus 67108864 pixels)"},
        SizeCase{"IconPngOfTheWidestSides", "ico" + pngIconHeader(UINT32_MAX, UINT32_MAX),
                 "Image trop grande (4294967295 x 4294967295 pixels, au plus 32768 pixels de côté)"},
        SizeCase{"IconPngPast31Bits", "ico" + pngIconHeader(2, 2147483648u),
                 "Image trop grande (2 x 2147483648 pixels, au plus 32768 pixels de côté)"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DecoderProgram, PreviewIsFittedAndKnowsTheFullSize)
{
    struct Case {
        const char* file;
        int side, width, height, fullWidth, fullHeight;
    };
    // At side 32, 127 x 64 shrinks to 32 x 16, because 64 * 32 / 127 is 16.1. At side 160 it
    // already fits and is not enlarged. Zeros for the full size mean that it is taken from the
    // in-process reading.
    for (const Case& c :
         {Case{"bmp/good/pal8.bmp", 32, 32, 16, 127, 64}, Case{"bmp/good/pal8.bmp", 160, 127, 64, 127, 64},
          Case{"ico/python.ico", 16, 16, 16, 0, 0}}) {
        DecodeJob job(kDecoder, test::testData(c.file), c.side, defaultDecodeLimits());
        const DecodedPicture got = job.take();
        const LoadedPicture whole = readPictureFile(test::testData(c.file));
        EXPECT_EQ(got.loaded.picture.width(), c.width) << c.file;
        EXPECT_EQ(got.loaded.picture.height(), c.height) << c.file;
        EXPECT_EQ(got.fullWidth, c.fullWidth ? c.fullWidth : whole.picture.width()) << c.file;
        EXPECT_EQ(got.fullHeight, c.fullHeight ? c.fullHeight : whole.picture.height()) << c.file;
        // A preview carries no pixel format, even when it was not scaled.
        EXPECT_FALSE(got.loaded.format.has_value());
        // Equal widths mean that nothing was scaled, so the pixels must be exactly those of the
        // full reading.
        if (c.width == whole.picture.width()) {
            EXPECT_TRUE(std::equal(whole.picture.data(), whole.picture.data() + c.width * c.height,
                                   got.loaded.picture.data()));
        }
    }
}

} // namespace

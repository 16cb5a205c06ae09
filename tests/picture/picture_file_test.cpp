/*
 * Checks how readPictureFile settles on a reader from a file's name, and what it answers when the
 * file is not one it can open. The tests build what they read in the fixture's temporary folder
 * and compare the exact French message or the kind and size of the picture. The parametrised
 * fixtures derive from PictureFile to share that folder. The last test forks, because it lowers a
 * limit of the whole process, and the child reports its outcome through its exit code.
 */
#include "picture_test_support.h"

#include "errors.h"
#include "picture_file.h"
#include "picture_read.h"

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

namespace trazolo {
namespace {

using test::messageOf;

class PictureFile : public ::testing::Test {
protected:
    // Returns the path of the copy. copy_file throws when the target exists, so a name serves once
    // per test.
    std::string copyOf(const char* data, const char* name)
    {
        const std::string path = folder_.path(name);
        std::filesystem::copy_file(test::testData(data), path);
        return path;
    }
    test::TempFolder folder_;
};

TEST_F(PictureFile, ExtensionIsComparedWithoutRegardToCase)
{
    // The width shows that the pixels were decoded, not only that the right reader was picked.
    const LoadedPicture loaded = readPictureFile(copyOf("bmp/good/pal8.bmp", "DESSIN.BMP"));
    EXPECT_EQ(loaded.kind, PictureKind::Bitmap);
    EXPECT_EQ(loaded.picture.width(), 127);
    EXPECT_EQ(readPictureFile(copyOf("ico/python.ico", "Icone.Ico")).kind, PictureKind::Icon);
}

struct ExtensionCase {
    const char* name;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be shown as
// raw bytes.
void PrintTo(const ExtensionCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds only GetParam(). TestWithParam would bring a second ::testing::Test base
// beside the one PictureFile already has.
class UnknownExtension : public PictureFile, public ::testing::WithParamInterface<ExtensionCase> {};

// Refused by name alone, whether or not the file exists: the extension
// is shown as written.
TEST_P(UnknownExtension, IsRefusedByName)
{
    // The content is a sound bitmap, so only the name can be the cause of the refusal.
    const std::string path = copyOf("bmp/good/pal8.bmp", GetParam().name);
    EXPECT_EQ(messageOf([&] { readPictureFile(path); }), GetParam().message);
    // Gives for instance absent-dessin.xyz, which does not exist. Getting the same message shows
    // that the extension is judged before the file is opened.
    EXPECT_EQ(messageOf([&] { readPictureFile(folder_.path("absent-") + GetParam().name); }),
              GetParam().message);
}

// Only what follows the last dot counts: dessin.bmp.old is refused for .old although .bmp is
// known. A name without a dot has an empty extension, shown as (.).
INSTANTIATE_TEST_SUITE_P(
    Names, UnknownExtension,
    ::testing::Values(ExtensionCase{"dessin.xyz", "Extension de fichier graphique inconnue (.xyz)"},
                      ExtensionCase{"dessin.Png", "Extension de fichier graphique inconnue (.Png)"},
                      ExtensionCase{"dessin", "Extension de fichier graphique inconnue (.)"},
                      ExtensionCase{"dessin.bmp.old", "Extension de fichier graphique inconnue (.old)"}));

TEST_F(PictureFile, FileThatCannotBeOpenedNamesItsFullPath)
{
    // Both names here end in a known extension, so the refusal comes from opening the file and not
    // from its name.
    const std::string missing = folder_.path("absent.bmp");
    EXPECT_EQ(messageOf([&] { readPictureFile(missing); }), "Ne peut ouvrir le fichier " + missing);
    const std::string folder = folder_.path("dossier.wmf");
    std::filesystem::create_directory(folder);
    EXPECT_EQ(messageOf([&] { readPictureFile(folder); }), "Ne peut ouvrir le fichier " + folder);
}

struct NotAFileCase {
    const char* name;
    // A std::function, so that a row can hold a lambda or a plain function. It returns false when
    // the object could not be made, and the test then stops before reading anything.
    std::function<bool(const std::string& path)> make; // puts it at `path`
};

void PrintTo(const NotAFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class NotARegularFile : public PictureFile, public ::testing::WithParamInterface<NotAFileCase> {};

// Refused before a byte is read, under a picture file's name: a device
// would be read up to the size limit (over a second for /dev/zero), a FIFO
// would read as an empty file.
TEST_P(NotARegularFile, CannotBeOpened)
{
    const std::string path = folder_.path(std::string(GetParam().name) + ".bmp");
    ASSERT_TRUE(GetParam().make(path));
    // The time is printed for the reader of the log and not checked: a slow refusal does not fail
    // the test.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(messageOf([&] { readPictureFile(path); }), "Ne peut ouvrir le fichier " + path);
    std::cout << GetParam().name << " refused in "
              << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s\n";
}

bool linkTo(const char* target, const std::string& path)
{
    return ::symlink(target, path.c_str()) == 0;
}

// bind() is what creates the file at `path`, and the file outlives the descriptor.
bool listeningSocket(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts zeroed and at most size - 1 characters are copied, so the path stays
    // terminated. A longer path would be cut and the socket file made under another name.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd); // the socket file stays
    return bound;
}

// The last argument names each test after its row. GoogleTest accepts only letters, digits and
// underscores there, hence names such as link_to_zero.
INSTANTIATE_TEST_SUITE_P(
    Kinds, NotARegularFile,
    ::testing::Values(
        NotAFileCase{"link_to_zero", [](const std::string& p) { return linkTo("/dev/zero", p); }},
        NotAFileCase{"link_to_urandom", [](const std::string& p) { return linkTo("/dev/urandom", p); }},
        NotAFileCase{"fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }},
        NotAFileCase{"folder", [](const std::string& p) { return std::filesystem::create_directory(p); }},
        NotAFileCase{"socket", listeningSocket}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PictureFile, DotInAFolderNameIsNotAnExtension)
{
    // The last dot of the whole path lies in the folder's name: a search not limited to the file
    // name would find bmp/dessin as the extension.
    std::filesystem::create_directory(folder_.path("images.bmp"));
    const std::string path = folder_.path("images.bmp/dessin");
    test::writeText(path, "BM");
    EXPECT_EQ(messageOf([&] { readPictureFile(path); }), "Extension de fichier graphique inconnue (.)");
}

// Bitmap data saved under an icon's name is read by the icon reader.
TEST_F(PictureFile, BitmapSavedUnderAnIconNameDoesNotReadBack)
{
    const std::string path = folder_.path("dessin.ico");
    // Outside messageOf, so writing under this name has to succeed; only reading back is expected
    // to fail.
    writeBitmapFile(path, Bitmap(8, 8, kRed), std::nullopt);
    EXPECT_EQ(messageOf([&] { readPictureFile(path); }), "Image icône incorrecte");
}

// Listing the folder opens a descriptor of its own, which is counted too. It is there in each
// call, so two counts can still be compared.
std::size_t openDescriptors()
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// Address space left for a few megabytes more than the program holds now.
bool limitAddressSpace()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) != 0)
            continue;
        // Skips the seven characters of "VmSize:"; stoull passes over the blanks before the number
        // and stops at the unit.
        const rlim_t kilobytes = std::stoull(line.substr(7));
        // VmSize is in kilobytes: 200000 becomes (200000 + 65536) * 1024 = 271908864 bytes, 64 MB
        // above the present size. The hard limit is asked to be unlimited, which the system
        // refuses to an unprivileged process whose hard limit is already lower; the function then
        // returns false.
        const struct rlimit limit = {(kilobytes + 64 * 1024) * 1024, RLIM_INFINITY};
        return ::setrlimit(RLIMIT_AS, &limit) == 0;
    }
    return false;
}

// A file too large for the memory left: reading it fails with the format's
// message, and its descriptor is closed all the same. Checked in a child
// process, whose address space can be cut down.
TEST_F(PictureFile, FileTooLargeForMemoryIsClosedAfterTheFailure)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs far more address space than this limit leaves";
#endif
    const std::string path = folder_.path("enorme.bmp");
    {
        std::ofstream sparse(path, std::ios::binary);
        // Seeking and then writing one byte makes a file of 250 MB and one byte that takes hardly
        // any disk, yet far exceeds the 64 MB left to the child. The block closes the stream
        // before the fork.
        sparse.seekp(250 * 1024 * 1024);
        sparse.put('\0');
    }
    const pid_t child = ::fork();
    // The child leaves by _exit on every path: returning would run the remaining tests a second
    // time, and exit() would flush buffers inherited from the parent.
    if (child == 0) {
        if (!limitAddressSpace())
            ::_exit(2);
        // Counted after the limit is set, when the stream on /proc/self/status is closed again.
        const std::size_t before = openDescriptors();
        std::string message;
        try {
            readPictureFile(path);
        } catch (const Exception& e) {
            message = e.what();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(message != "Image bitmap incorrecte" ? 4 : openDescriptors() != before ? 5 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // False when a signal ended the child, in which case there is no exit code to read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no limit set, 3: not the program's failure, 4: wrong message, "
                                         "5: descriptor left open";
}

} // namespace
} // namespace trazolo

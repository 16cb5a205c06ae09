// Saving over files of every kind a user meets: what may be replaced, what
// must be rewritten where it stands, and what must be left alone. Permission
// bits do not bind root, so when the tests run as root each save runs in a
// child process as the unprivileged user "nobody", over files that root made
// for it.
#include "picture_test_support.h"

#include "errors.h"
#include "picture_file.h"
#include "picture_read.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace trazolo {
namespace {

using test::messageOf;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
const std::string kOld = "ancien contenu";

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// The user the saves run as: "nobody" under root, else whoever runs the tests.
uid_t saver()
{
    // Fixture files are given to this same user; without root that is a chown to oneself, which is
    // permitted.
    return runningAsRoot() ? kNobody : ::geteuid();
}
gid_t saverGroup()
{
    return runningAsRoot() ? kNoGroup : ::getegid();
}

// The message `save` throws, run as the saving user.
std::string messageAsSaver(const std::function<void()>& save)
{
    // Without root the permission bits already bind this process, so no child is needed.
    if (!runningAsRoot())
        return messageOf(save);
    int pipeFds[2];
    // Results in angle brackets match no expected message, so a failure of the helper fails the
    // test instead of passing for an outcome.
    if (::pipe(pipeFds) != 0)
        return "<pipe>";
    // The child gives up its privileges for good, while the test process must stay root to prepare
    // later cases. What the save changes in memory is lost with the child; only the files and the
    // message sent through the pipe remain.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The user goes last: once the process is no longer root it may not change its groups.
        // Setting the real, effective and saved ids together leaves no way back.
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(kNoGroup, kNoGroup, kNoGroup) == 0 &&
                             ::setresuid(kNobody, kNobody, kNobody) == 0;
        const std::string message = dropped ? messageOf(save) : "<privileges kept>";
        (void)!::write(pipeFds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string message;
    char chunk[256];
    // Reads until end of file, which comes only because the parent has closed its own writing end.
    // Reading before waitpid keeps a child with a long message from blocking on a full pipe.
    for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
        message.append(chunk, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no valid message, even if part of one arrived.
    return WIFEXITED(status) ? message : "<child died>";
}

struct FileState {
    ino_t inode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    std::string content;
    std::string attribute; // user.trazolo
};

FileState stateOf(const std::string& path)
{
    FileState s;
    struct stat st {};
    // A missing file gives the default state, all zeros and empty strings.
    if (::stat(path.c_str(), &st) != 0)
        return s;
    s = {st.st_ino, st.st_uid, st.st_gid, st.st_mode, st.st_nlink, test::readText(path), {}};
    char value[64];
    const ssize_t n = ::getxattr(path.c_str(), "user.trazolo", value, sizeof value);
    // A missing attribute gives a negative count and leaves the string empty. The value has no
    // terminator, so its length comes from the count.
    if (n > 0)
        s.attribute.assign(value, static_cast<std::size_t>(n));
    return s;
}

// What a save must come to.
enum class Outcome {
    Refused,    // "Ne peut créer le fichier", the file untouched
    Renamed,    // a new file in its place, owner, group and mode kept
    InPlace,    // the same file rewritten: owner, group, mode, links, attributes kept
    WriteError, // "Erreur d'écriture dans le flux", the file untouched
    Created,    // the file did not exist: it is made, the saver's own
};

// Declared ahead because the two types need each other: a case holds a function taking the
// fixture, and the fixture is parameterised by the case.
class SaveOver;

struct ReplaceCase {
    const char* name;
    // Makes the file to save over; answers the name saved under (set `file_`
    // to the file whose fate is checked when that differs).
    std::string (*prepare)(SaveOver&);
    bool needsRoot; // another user's file, or a file system of our own
    Outcome outcome;
};

void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class SaveOver : public ::testing::TestWithParam<ReplaceCase> {
public:
    // A file holding kOld, owned by `owner`:`group` with `mode`.
    std::string make(const std::string& name, mode_t mode, uid_t owner, gid_t group)
    {
        const std::string path = tempFolder.path(name);
        // Written before the mode is set, since with 0444 a run without root could no longer open
        // it for writing.
        test::writeText(path, kOld);
        EXPECT_EQ(::chown(path.c_str(), owner, group), 0);
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    }
    std::string ours(const std::string& name, mode_t mode = 0644)
    {
        return make(name, mode, saver(), saverGroup());
    }
    std::string link(const std::string& name, const std::string& to)
    {
        // The target is stored as given, so a relative name is looked up from the folder that
        // holds the link.
        std::filesystem::create_symlink(to, tempFolder.path(name));
        return tempFolder.path(name);
    }
    // A small file system of our own in the folder, owned by the saver.
    bool mountSmall(const std::string& sub)
    {
        // Set only while something is mounted there, because TearDown unmounts whatever it names;
        // a failed mount clears it again.
        mountedPath = tempFolder.path(sub);
        std::filesystem::create_directory(mountedPath);
        const std::string options =
            "size=64k,mode=0755,uid=" + std::to_string(saver()) + ",gid=" + std::to_string(saverGroup());
        if (::mount("tmpfs", mountedPath.c_str(), "tmpfs", 0, options.c_str()) == 0)
            return true;
        mountedPath.clear();
        return false;
    }
    void fill(const std::string& folder)
    {
        const int fd = ::open((folder + "/remplissage").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(4096, 'x');
        // Whole blocks until one fails, then single bytes for whatever room is left, so that not
        // even a small write can succeed afterwards.
        while (::write(fd, block.data(), block.size()) > 0) {}
        while (::write(fd, "x", 1) > 0) {}
        ::close(fd);
    }
    std::string readOnlyFolder(const std::string& folder)
    {
        // Only notes the folder. The mode changes just before the save, so the preparation can
        // still create files in it after this call.
        readOnlyPath = folder;
        return folder;
    }

    test::TempFolder tempFolder;
    std::string checkedFile;  // the file checked, when not the name saved under
    std::string readOnlyPath; // made 0555 just before the save
    std::string mountedPath;

protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running.
        if (GetParam().needsRoot && !runningAsRoot()) {
            GTEST_SKIP() << "needs root to make another user's file or a file system";
        }
        if (runningAsRoot()) {
            // Root made the folder; the saver must own it to be able to create a new file beside
            // the old one.
            ASSERT_EQ(::chown(tempFolder.path("").c_str(), kNobody, kNoGroup), 0);
        }
    }
    void TearDown() override
    {
        // Gives back write permission so that the folder can be emptied. This comes before the
        // unmount because the folder may be the mounted one, whose path would afterwards name the
        // directory underneath.
        if (!readOnlyPath.empty())
            ::chmod(readOnlyPath.c_str(), 0755);
        if (!mountedPath.empty())
            ::umount2(mountedPath.c_str(), MNT_DETACH);
    }
};

std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the lists are sorted to be comparable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(SaveOver, KeepsWhatItMustAndRefusesWhatItMay)
{
    // May also set checkedFile, readOnlyPath and mountedPath, so those are read only after this
    // call.
    const std::string path = GetParam().prepare(*this);
    if (path.empty()) {
        GTEST_SKIP() << "this system cannot make the fixture";
    }
    const std::string file = checkedFile.empty() ? path : checkedFile;
    const std::string folder = std::filesystem::path(file).parent_path().string();
    if (!readOnlyPath.empty()) {
        ASSERT_EQ(::chmod(readOnlyPath.c_str(), 0555), 0);
    }
    // State and folder listing are taken after all preparation, so that any difference seen later
    // is due to the save.
    const FileState before = stateOf(file);
    const std::vector<std::string> entries = entriesOf(folder);
    const Bitmap picture(64, 64, kRed);

    // Saves under the name a user would give, perhaps a link; the checks look at the file behind
    // it.
    const std::string message = messageAsSaver([&] { writeBitmapFile(path, picture, std::nullopt); });

    const FileState after = stateOf(file);
    switch (GetParam().outcome) {
    case Outcome::Refused:
    case Outcome::WriteError:
        EXPECT_EQ(message, GetParam().outcome == Outcome::Refused ? "Ne peut créer le fichier " + path
                                                                  : "Erreur d'écriture dans le flux");
        // A plain truth test keeps a whole binary bitmap out of the output when it fails.
        EXPECT_TRUE(after.content == kOld) << "the old content is kept";
        EXPECT_EQ(after.inode, before.inode);
        break;
    case Outcome::Renamed:
    case Outcome::InPlace:
    case Outcome::Created:
        EXPECT_EQ(message, "");
        EXPECT_EQ(readPictureFile(file).picture.pixel(63, 63), kRed);
        // The same inode means that the file was rewritten and not swapped for a new one. The
        // Renamed and Created cases ask nothing of the inode.
        if (GetParam().outcome == Outcome::InPlace) {
            EXPECT_EQ(after.inode, before.inode);
        }
        break;
    }
    // The two names differ only in the cases with a symbolic link, and the link must survive the
    // save.
    if (path != file) {
        EXPECT_TRUE(std::filesystem::is_symlink(path));
    }
    std::vector<std::string> expected = entries;
    // The link's own name was listed before the save, so only its target is new.
    if (GetParam().outcome == Outcome::Created) {
        expected.push_back(std::filesystem::path(file).filename().string());
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(entriesOf(folder), expected) << "no temporary file is left behind";
    // There was no earlier file, so `before` holds defaults and the comparisons below would mean
    // nothing.
    if (GetParam().outcome == Outcome::Created) {
        EXPECT_EQ(after.owner, saver());
        return;
    }
    // These hold for refused and failed saves as well as for successful ones.
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.group, before.group);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.links, before.links);
    EXPECT_EQ(after.attribute, before.attribute);
}

// The saver owns the folder in the first cases, so a new file could take the old one's place
// there; the refusals show that the old file's own permissions count. A group-writable file of
// root's is rewritten in place, since an unprivileged saver cannot give a new file to root. The
// 250-byte name is near the usual limit of 255, so a temporary name made by adding more than 5
// bytes to it would not fit.
INSTANTIATE_TEST_SUITE_P(
    Files, SaveOver,
    ::testing::Values(
        ReplaceCase{"ReadOnlyFile", [](SaveOver& fixture) { return fixture.ours("dessin.bmp", 0444); }, false,
                    Outcome::Refused},
        ReplaceCase{"FileOfAnotherUser",
                    [](SaveOver& fixture) { return fixture.make("dessin.bmp", 0644, 0, 0); }, true,
                    Outcome::Refused},
        ReplaceCase{"GroupWritableFileOfAnotherUser",
                    [](SaveOver& fixture) { return fixture.make("dessin.bmp", 0664, 0, kNoGroup); }, true,
                    Outcome::InPlace},
        ReplaceCase{"SymbolicLinkToAReadOnlyFile",
                    [](SaveOver& fixture) {
                        fixture.checkedFile = fixture.ours("cible.bmp", 0444);
                        return fixture.link("lien.bmp", "cible.bmp");
                    },
                    false, Outcome::Refused},
        ReplaceCase{"DanglingSymbolicLink",
                    [](SaveOver& fixture) {
                        // Names the target without making it, so the link dangles until the save.
                        fixture.checkedFile = fixture.tempFolder.path("nouveau.bmp");
                        return fixture.link("lien.bmp", "nouveau.bmp");
                    },
                    false, Outcome::Created},
        ReplaceCase{"HardLinkedFile",
                    [](SaveOver& fixture) {
                        const std::string file = fixture.ours("dessin.bmp");
                        // Two names for one inode: a rename would leave this one with the old
                        // content.
                        std::filesystem::create_hard_link(file, fixture.tempFolder.path("autre-nom.bmp"));
                        return file;
                    },
                    false, Outcome::InPlace},
        ReplaceCase{"FileWithExtendedAttributes",
                    [](SaveOver& fixture) {
                        const std::string file = fixture.ours("dessin.bmp");
                        // Not all file systems accept user attributes; where this fails, the empty
                        // name skips the case. 5 is the length of "garde".
                        return ::setxattr(file.c_str(), "user.trazolo", "garde", 5, 0) == 0 ? file
                                                                                            : std::string();
                    },
                    false, Outcome::InPlace},
        ReplaceCase{"NameOf250Bytes",
                    [](SaveOver& fixture) { return fixture.ours(std::string(246, 'n') + ".bmp"); }, false,
                    Outcome::Renamed},
        ReplaceCase{"WritableFileOfOurs", [](SaveOver& fixture) { return fixture.ours("dessin.bmp", 0640); },
                    false, Outcome::Renamed},
        ReplaceCase{"WritableFileInAReadOnlyFolder",
                    [](SaveOver& fixture) {
                        std::filesystem::create_directory(fixture.tempFolder.path("fige"));
                        (void)!::chown(fixture.tempFolder.path("fige").c_str(), saver(), saverGroup());
                        // With the folder at 0555 no file can be made beside the old one, so
                        // rewriting it where it stands is the only way left.
                        fixture.readOnlyFolder(fixture.tempFolder.path("fige"));
                        return fixture.ours("fige/dessin.bmp");
                    },
                    false, Outcome::InPlace},
        ReplaceCase{"WritableFileInAReadOnlyFolderOnAFullDisk",
                    [](SaveOver& fixture) {
                        // Mounting can be forbidden even to root, in a container for instance; the
                        // case is then skipped.
                        if (!fixture.mountSmall("plein"))
                            return std::string();
                        const std::string file = fixture.ours("plein/dessin.bmp");
                        // The file is made first, as there is no room for it afterwards. The
                        // bitmap needs 12342 bytes against the few of the old text, so an in-place
                        // save runs out of space and must still leave the old content.
                        fixture.fill(fixture.tempFolder.path("plein"));
                        fixture.readOnlyFolder(fixture.tempFolder.path("plein"));
                        return file;
                    },
                    true, Outcome::WriteError}),
    [](const ::testing::TestParamInfo<ReplaceCase>& p) { return std::string(p.param.name); });

} // namespace
} // namespace trazolo

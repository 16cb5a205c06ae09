#include "file_replace.h"

#include "errors.h"
#include "file_descriptor.h"
#include "picture_messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <random>

namespace trazolo::picture {

namespace {

[[noreturn]] void cannotCreate(const std::string& path)
{
    throw Exception(messages::cannotCreate(path));
}

[[noreturn]] void writeFailed()
{
    throw Exception(messages::kWriteFailed);
}

bool writeAllAt(int fd, const std::vector<std::uint8_t>& bytes, off_t at)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, std::vector<std::uint8_t>& bytes)
{
    std::uint8_t chunk[65536];
    while (true) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, static_cast<off_t>(bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
}

// The file a chain of symbolic links ends at, whether or not it exists, so
// that saving through a link writes the file it names and keeps the link.
std::string finalTarget(const std::string& path)
{
    std::filesystem::path at(path);
    // The system's own bound on a chain of links.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec)))
            return at.string();
        const std::filesystem::path next = std::filesystem::read_symlink(at, ec);
        if (ec)
            return at.string();
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at.string();
}

// A new file beside `target` under a short name of its own (a long picture
// name must not push it past the file system's 255-byte limit), created with
// `mode` less the umask; never an existing file.
int createTemporary(const std::string& target, mode_t mode, std::string& tempPath)
{
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 64; ++attempt) {
        tempPath = (folder / (".trazolo-" + std::to_string(100000 + random() % 900000) + ".tmp")).string();
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Extended attributes (ACLs among them) by name; none where the file
// system has none.
std::map<std::string, std::string> attributesOf(const std::string& path)
{
    std::map<std::string, std::string> found;
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size <= 0)
        return found;
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
    if (got < 0)
        return {{"?", "?"}};
    names.resize(static_cast<std::size_t>(got));
    for (std::size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
        const std::string name = names.c_str() + at;
        const ssize_t length = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        std::string value(static_cast<std::size_t>(std::max<ssize_t>(length, 0)), '\0');
        if (length > 0 && ::getxattr(path.c_str(), name.c_str(), value.data(), value.size()) != length)
            value = "?";
        found[name] = value;
    }
    return found;
}

// A new file put in place of `old` keeps nothing but what it was created
// with: it may stand in only when owner, group, mode and attributes come
// out the same, and no other name leads to the old file.
bool standsInFor(int tempFd, const std::string& tempPath, const std::string& target, const struct stat& old)
{
    struct stat made {};
    return old.st_nlink == 1 && ::fstat(tempFd, &made) == 0 && made.st_uid == old.st_uid &&
           made.st_gid == old.st_gid && made.st_mode == old.st_mode &&
           attributesOf(tempPath) == attributesOf(target);
}

void syncFolderOf(const std::string& target)
{
    const std::string folder = std::filesystem::path(target).parent_path().string();
    const FileDescriptor dir(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        (void)::fsync(dir.get());
}

// The whole file written under a temporary name, flushed, then renamed over
// `target`: at every moment the name holds either the old file or the new
// one. Answers false, having changed nothing, when the new file could not
// stand in for the old one (`old` null: there is none).
bool replaceByRename(const std::string& shown, const std::string& target, const struct stat* old,
                     const std::vector<std::uint8_t>& bytes)
{
    std::string tempPath;
    FileDescriptor temp(createTemporary(target, old ? (old->st_mode & 0777) : 0666, tempPath));
    if (!temp.valid()) {
        if (!old)
            cannotCreate(shown);
        return false;
    }
    if (old) {
        (void)::fchown(temp.get(), old->st_uid, old->st_gid);
        (void)::fchmod(temp.get(), old->st_mode & 07777);
        if (!standsInFor(temp.get(), tempPath, target, *old)) {
            ::unlink(tempPath.c_str());
            return false;
        }
    }
    const bool written = writeAll(temp.get(), bytes) && ::fsync(temp.get()) == 0;
    if (!temp.close() || !written) {
        ::unlink(tempPath.c_str());
        writeFailed();
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        cannotCreate(shown);
    }
    syncFolderOf(target);
    return true;
}

// For a file that a rename would change (another owner, several links,
// attributes) or that sits in a folder we may not write: the new content is
// written over the old, whose bytes are kept meanwhile and put back if any
// step fails.
void rewriteInPlace(const std::string& shown, const std::string& target,
                    const std::vector<std::uint8_t>& bytes)
{
    const FileDescriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC));
    if (!file.valid())
        cannotCreate(shown);
    std::vector<std::uint8_t> before;
    try {
        if (!readAll(file.get(), before))
            cannotCreate(shown);
    } catch (const std::bad_alloc&) {
        cannotCreate(shown);
    }
    const off_t oldSize = static_cast<off_t>(before.size());
    const off_t newSize = static_cast<off_t>(bytes.size());
    // Room for the growth is taken first: on a full disk the file is left
    // as it was before a byte of it changes.
    if (newSize > oldSize && ::fallocate(file.get(), 0, 0, newSize) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        (void)::ftruncate(file.get(), oldSize);
        writeFailed();
    }
    if (writeAllAt(file.get(), bytes, 0) && ::ftruncate(file.get(), newSize) == 0 && ::fsync(file.get()) == 0)
        return;
    // The old bytes go back over the same blocks, which needs no new room.
    (void)writeAllAt(file.get(), before, 0);
    (void)::ftruncate(file.get(), oldSize);
    (void)::fsync(file.get());
    writeFailed();
}

// Devices (such as a terminal or /dev/null) are written where they stand.
void writeDevice(const std::string& shown, const std::string& target, const std::vector<std::uint8_t>& bytes)
{
    FileDescriptor device(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK));
    if (!device.valid())
        cannotCreate(shown);
    const bool ok = writeAll(device.get(), bytes);
    if (!device.close() || !ok)
        writeFailed();
}

} // namespace

void replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::string target = finalTarget(path);
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
        // A missing folder is found when the new file cannot be made there.
        if (errno != ENOENT)
            cannotCreate(path);
        replaceByRename(path, target, nullptr, bytes);
        return;
    }
    if (S_ISDIR(old.st_mode))
        cannotCreate(path);
    if (!S_ISREG(old.st_mode))
        return writeDevice(path, target, bytes);
    // A rename needs only the folder's permission: the file's own decides
    // whether it may be replaced.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        cannotCreate(path);
    if (!replaceByRename(path, target, &old, bytes))
        rewriteInPlace(path, target, bytes);
}

} // namespace trazolo::picture

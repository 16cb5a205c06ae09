#include "bmp_writer.h"

#include "errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>

namespace trazolo::picture {

namespace {

[[noreturn]] void cannotCreate(const std::string& path)
{
    throw Exception("Ne peut créer le fichier " + path);
}

[[noreturn]] void writeFailed()
{
    throw Exception("Erreur d'écriture dans le flux");
}

bool writeAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a symbolic link leads to, so that saving keeps the link.
std::string resolvedTarget(const std::string& path)
{
    std::error_code ec;
    const auto resolved = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : resolved.string();
}

// A new file beside `target`, named after it, created with `mode` (less the
// umask); never an existing file.
int createTemporary(const std::string& target, mode_t mode, std::string& tempPath)
{
    const std::filesystem::path t(target);
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 64; ++attempt) {
        tempPath = (t.parent_path() / ("." + t.filename().string() + "." + std::to_string(random() % 1000000) + ".tmp"))
                       .string();
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Devices (such as a terminal or /dev/null) cannot be renamed over: they are
// written where they stand.
void writeInPlace(const std::string& shown, const std::string& target,
                  const std::vector<std::uint8_t>& bytes)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) cannotCreate(shown);
    const bool ok = writeAll(fd, bytes);
    if (::close(fd) != 0 || !ok) writeFailed();
}

} // namespace

void replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::string target = resolvedTarget(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) cannotCreate(path);
    if (exists && !S_ISREG(old.st_mode)) return writeInPlace(path, target, bytes);
    std::string tempPath;
    const int fd = createTemporary(target, exists ? (old.st_mode & 07777) : 0666, tempPath);
    if (fd < 0) cannotCreate(path);
    if (exists) {
        // Keep the replaced file's permissions and, where allowed, its owner.
        (void)::fchmod(fd, old.st_mode & 07777);
        (void)::fchown(fd, old.st_uid, old.st_gid);
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(tempPath.c_str());
        writeFailed();
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
        ::unlink(tempPath.c_str());
        cannotCreate(path);
    }
    const std::string folder = std::filesystem::path(target).parent_path().string();
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace trazolo::picture

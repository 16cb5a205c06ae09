#include "recovery_file.h"

#include "errors.h"
#include "file_descriptor.h"
#include "picture_file.h"
#include "picture_messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace trazolo {

namespace {

// Layout, all numbers little-endian: the 8-byte magic; u64 time; u32 kind,
// has-format, bit count, palette size, three masks, width, height, name
// length; the name's UTF-8 bytes; the palette as u32 colours 0x00BBGGRR; the
// pixels as u32 words, rows top to bottom (bytes R, G, B, 255); last the
// FNV-1a 64 checksum of everything before it.
constexpr std::array<char, 8> kMagic{'T', 'R', 'Z', 'S', 'E', 'C', '0', '1'};
constexpr std::size_t kFixedHeader = 8 + 8 + 10 * 4;
constexpr std::size_t kChecksum = 8;
// The limits of the picture reader, and a name no file system would give.
constexpr std::uint64_t kMaxPixels = 64ull << 20;
constexpr std::uint32_t kMaxSide = 32768;
constexpr std::uint32_t kMaxName = 64 * 1024;

class Checksum {
public:
    void add(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i)
            hash_ = (hash_ ^ p[i]) * 0x100000001b3ull;
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

std::vector<std::uint8_t> headerOf(const RecoveryCopy& copy, int width, int height)
{
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    put64(out, static_cast<std::uint64_t>(copy.savedAt));
    const BmpFormat none;
    const BmpFormat& f = copy.format ? *copy.format : none;
    for (std::uint32_t v :
         {static_cast<std::uint32_t>(copy.kind), copy.format ? 1u : 0u,
          static_cast<std::uint32_t>(f.bitCount), static_cast<std::uint32_t>(f.palette.size()), f.redMask,
          f.greenMask, f.blueMask, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
          static_cast<std::uint32_t>(copy.name.size())})
        put32(out, v);
    out.insert(out.end(), copy.name.begin(), copy.name.end());
    for (Colour c : f.palette)
        put32(out, c);
    return out;
}

// Writes a file a megabyte at a time, each megabyte sent to the disk at once
// and the one before waited for: a call copying tens of megabytes into the
// system's cache keeps the processor it runs on until it ends, and the disk's
// answers for tens of megabytes at the final fsync would come in one burst,
// taken on whichever thread happens to run there, the drawing's as well.
class StreamingWriter {
public:
    StreamingWriter(int fd, const std::string& path) : fd_(fd), path_(path) {}

    void write(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(fd_, p, std::min(size, kChunk - (written_ - sent_)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw Exception(messages::writeFailedIn(path_));
            p += n;
            size -= static_cast<std::size_t>(n);
            written_ += static_cast<std::size_t>(n);
            if (written_ - sent_ == kChunk)
                send();
        }
    }

    // Everything on the disk, the file's size and dates with it.
    void finish()
    {
        if (::fsync(fd_) != 0)
            throw Exception(messages::writeFailedIn(path_));
    }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    // Only a pace: fsync at the end is what makes the file whole on disk.
    void send()
    {
        ::sync_file_range(fd_, static_cast<off_t>(sent_), static_cast<off_t>(written_ - sent_),
                          SYNC_FILE_RANGE_WRITE);
        if (sent_ >= kChunk)
            ::sync_file_range(fd_, static_cast<off_t>(sent_ - kChunk), static_cast<off_t>(kChunk),
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER);
        sent_ = written_;
    }

    int fd_;
    const std::string& path_;
    std::size_t written_ = 0;
    std::size_t sent_ = 0;
};

// Reads a file from its start in pieces, adding each to the checksum; every
// size is checked against what is left before anything is read or made.
class Reader {
public:
    Reader(int fd, std::uint64_t size) : fd_(fd), left_(size) {}

    std::uint32_t u32()
    {
        std::uint8_t b[4];
        read(b, 4);
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }
    std::uint64_t u64()
    {
        const std::uint64_t low = u32();
        return low | static_cast<std::uint64_t>(u32()) << 32;
    }
    void read(void* into, std::size_t n)
    {
        if (left_ < n)
            throw Exception(messages::kDamagedRecoveryCopy);
        auto* p = static_cast<std::uint8_t*>(into);
        std::size_t done = 0;
        while (done < n) {
            const ssize_t got = ::read(fd_, p + done, n - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                throw Exception(messages::kReadFailed);
            done += static_cast<std::size_t>(got);
        }
        sum_.add(p, n);
        left_ -= n;
    }
    // Reads `n` bytes a megabyte at a time into `into`, or into a scratch
    // piece when `into` is null: a copy checked but not kept costs no memory.
    void readMany(std::uint8_t* into, std::size_t n)
    {
        constexpr std::size_t piece = std::size_t{1} << 20;
        std::vector<std::uint8_t> scratch(into ? 0 : std::min(n, piece));
        for (std::size_t done = 0; done < n;) {
            const std::size_t part = std::min(n - done, piece);
            read(into ? into + done : scratch.data(), part);
            done += part;
        }
    }
    std::uint64_t left() const { return left_; }
    std::uint64_t checksum() const { return sum_.value(); }

private:
    int fd_;
    std::uint64_t left_;
    Checksum sum_;
};

// Reads a copy; its pixels only when `withPixels`, checked all the same.
RecoveryCopy readCopy(const std::string& path, bool withPixels)
{
    // As a picture file: anything but a plain file (a FIFO would block the
    // reads for ever) is refused.
    const picture::FileDescriptor file(openPictureFile(path));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw Exception(messages::cannotOpen(path));
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size < kMagic.size() || size > kMaxPixels * 4 + kMaxName + 4096)
        throw Exception(messages::kForeignRecoveryCopy);
    Reader r(file.get(), size);
    std::array<char, 8> magic{};
    r.read(magic.data(), magic.size());
    if (magic != kMagic)
        throw Exception(messages::kForeignRecoveryCopy);
    if (size < kFixedHeader + kChecksum)
        throw Exception(messages::kDamagedRecoveryCopy);

    RecoveryCopy copy;
    copy.savedAt = static_cast<std::int64_t>(r.u64());
    const std::uint32_t kind = r.u32();
    const std::uint32_t hasFormat = r.u32();
    BmpFormat format;
    format.bitCount = static_cast<int>(r.u32());
    const std::uint32_t paletteSize = r.u32();
    format.redMask = r.u32();
    format.greenMask = r.u32();
    format.blueMask = r.u32();
    const std::uint32_t width = r.u32();
    const std::uint32_t height = r.u32();
    const std::uint32_t nameSize = r.u32();
    if (kind > static_cast<std::uint32_t>(PictureKind::Metafile) || hasFormat > 1 || paletteSize > 256 ||
        width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        std::uint64_t{width} * height > kMaxPixels || nameSize > kMaxName)
        throw Exception(messages::kDamagedRecoveryCopy);
    const std::size_t pixels = std::size_t{width} * height;
    if (r.left() != nameSize + std::size_t{paletteSize} * 4 + pixels * 4 + kChecksum)
        throw Exception(messages::kDamagedRecoveryCopy);
    copy.name.resize(nameSize);
    r.read(copy.name.data(), nameSize);
    for (std::uint32_t i = 0; i < paletteSize; ++i)
        format.palette.push_back(r.u32() & 0xFFFFFFu);
    copy.kind = static_cast<PictureKind>(kind);
    if (hasFormat)
        copy.format = std::move(format);
    if (withPixels) {
        try {
            copy.picture = Bitmap(static_cast<int>(width), static_cast<int>(height));
        } catch (const std::bad_alloc&) {
            throw RecoveryCopyTooLarge();
        }
    }
    r.readMany(withPixels ? reinterpret_cast<std::uint8_t*>(copy.picture.data()) : nullptr, pixels * 4);
    const std::uint64_t sum = r.checksum();
    if (r.u64() != sum)
        throw Exception(messages::kDamagedRecoveryCopy);
    if (withPixels) {
        // Whatever the file says, the fourth byte of a stored pixel is 255.
        std::uint32_t* p = copy.picture.data();
        for (std::size_t i = 0; i < pixels; ++i)
            p[i] = Bitmap::stored(Bitmap::colourOf(p[i]));
    }
    return copy;
}

} // namespace

void writeRecoveryFile(const std::string& path, const RecoveryCopy& copy)
{
    writeRecoveryFile(path, copy, copy.picture.data(), copy.picture.width(), copy.picture.height());
}

void writeRecoveryFile(const std::string& path, const RecoveryCopy& copy, const std::uint32_t* pixels,
                       int width, int height)
{
    const std::vector<std::uint8_t> header = headerOf(copy, width, height);
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    Checksum sum;
    sum.add(header.data(), header.size());
    sum.add(pixels, pixelBytes);
    std::vector<std::uint8_t> tail;
    put64(tail, sum.value());

    const std::string temporary = path + ".nouvelle";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Exception(messages::cannotCreate(temporary));
    try {
        StreamingWriter out(fd, temporary);
        out.write(header.data(), header.size());
        out.write(pixels, pixelBytes);
        out.write(tail.data(), tail.size());
        out.finish();
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw Exception(messages::cannotCreate(path));
    }
    // The rename itself reaches the disk with its folder.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

RecoveryCopy readRecoveryFile(const std::string& path)
{
    return readCopy(path, true);
}

RecoveryCopy checkRecoveryFile(const std::string& path)
{
    return readCopy(path, false);
}

} // namespace trazolo

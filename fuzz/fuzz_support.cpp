/*
 * Puts each input in a memory file, has the order served into a second one, reads the answer back
 * and checks the picture. An abort marks a broken expectation, while a refused picture is an
 * ordinary return. The setup must run first, since it creates the GUI application and decides
 * whether refusals are printed.
 */
#include "fuzz_support.h"

#include "bmp_reader.h"
#include "bmp_writer.h"
#include "decoder.h"
#include "errors.h"
#include "picture_messages.h"

#include <QGuiApplication>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace trazolo::fuzz {

namespace {

// The caller owns the returned descriptor. A size of 0 skips the loop, so null data is fine then
// and the file starts empty.
int memoryFile(const char* name, const std::uint8_t* data, std::size_t size)
{
    const int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0)
        std::abort();
    std::size_t done = 0;
    // A write may take fewer bytes than asked, so the loop resumes at the first unwritten one.
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

bool reportRefusals = false;

// Files only, no folder: libFuzzer runs each once instead of fuzzing.
bool givenFiles(int argc, char** argv)
{
    bool any = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            continue;
        struct stat st {};
        if (::stat(argv[i], &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        any = true;
    }
    return any;
}

} // namespace

void start(int argc, char** argv)
{
    reportRefusals = givenFiles(argc, argv);
    // Qt keeps references to these arguments, so they must live as long as the application: hence
    // static.
    static int guiArgc = 1;
    static char name[] = "fuzz";
    static char* guiArgv[] = {name, nullptr};
    // Read when the application is constructed, so it has to be set before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(guiArgc, guiArgv);
}

void decodeAsTheDecoderDoes(PictureKind kind, const std::uint8_t* data, std::size_t size)
{
    picture::DecodeOrder order;
    order.kind = static_cast<std::uint32_t>(kind);
    // The size picks the mode, so the same input always behaves alike: 7, 15 or 23 bytes ask for a
    // preview, 8 does not.
    order.previewSide = size % 8 == 7 ? 160 : 0;
    const int file = memoryFile("file", data, size);
    const int answer = memoryFile("answer", nullptr, 0);
    if (!picture::serveOrder(order, file, answer))
        std::abort();
    ::close(file);
    picture::DecodedPicture decoded;
    try {
        decoded = picture::readAnswer(answer, order);
    } catch (const PictureRefused& e) {
        if (reportRefusals)
            std::fprintf(stderr, "refused: \"%s\" (%s)\n", e.what(), e.reason().c_str());
        ::close(answer);
        return;
    } catch (const Exception&) {
        ::close(answer);
        return;
    }
    ::close(answer);
    const Bitmap& p = decoded.loaded.picture;
    if (!picture::sizeAllowed(p.width(), p.height()))
        std::abort();
    // Only a preview may differ in size from the full picture.
    if (order.previewSide == 0 && (p.width() != decoded.fullWidth || p.height() != decoded.fullHeight))
        std::abort();
    // Outside the try block on purpose: a picture already accepted must survive being written and
    // read again, and an exception here escapes to the fuzzer as a crash.
    const std::vector<std::uint8_t> bmp = picture::encodeBmp(p, decoded.loaded.format);
    const LoadedPicture again = picture::decodeBmpFile(picture::Bytes(bmp));
    if (again.picture.width() != p.width() || again.picture.height() != p.height())
        std::abort();
}

} // namespace trazolo::fuzz

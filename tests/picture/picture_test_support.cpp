/*
 * Gives the picture tests their shared helpers and their main(). The helpers turn exceptions into
 * comparable text, compare or build bitmaps, and keep files in a folder that removes itself.
 * main() creates the Qt application before any test runs and keeps it until the last one is done.
 */
#include "picture_test_support.h"

#include "errors.h"
#include "picture_messages.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace trazolo::test {

std::string testData(const std::string& relative)
{
    return std::string(TRAZOLO_TESTDATA) + "/" + relative;
}

std::string messageOf(const std::function<void()>& call)
{
    // Any exception other than trazolo's passes through, and GoogleTest reports it as a failure of
    // the test. An Exception with an empty message could not be told from a call that succeeds.
    try {
        call();
    } catch (const Exception& e) {
        return e.what();
    }
    return {};
}

Refusal refusalOf(const std::function<void()>& call)
{
    try {
        // PictureRefused is handled before Exception so that its reason is kept.
        call();
    } catch (const PictureRefused& e) {
        return {e.what(), e.reason()};
    } catch (const Exception& e) {
        return {e.what(), {}};
    }
    return {};
}

// Each channel is judged by itself: with a tolerance of 2, red 10 against 12 passes and 10 against
// 13 fails, however close the other two are.
bool close(Colour a, Colour b, int tolerance)
{
    return std::abs(redOf(a) - redOf(b)) <= tolerance && std::abs(greenOf(a) - greenOf(b)) <= tolerance &&
           std::abs(blueOf(a) - blueOf(b)) <= tolerance;
}

::testing::AssertionResult samePixels(const Bitmap& picture, const QImage& reference, int tolerance)
{
    if (reference.isNull())
        return ::testing::AssertionFailure() << "no reference picture";
    // Checked first because the loops follow the reference's size and would otherwise ask for
    // pixels outside the picture.
    if (picture.width() != reference.width() || picture.height() != reference.height())
        return ::testing::AssertionFailure()
               << "size " << picture.width() << "x" << picture.height() << ", expected " << reference.width()
               << "x" << reference.height();
    // This format is not premultiplied, so a half transparent pixel is compared by its full
    // colour. Its alpha serves only to skip pixels where it is 0.
    const QImage ref = reference.convertToFormat(QImage::Format_ARGB32);
    int wrong = 0;
    std::ostringstream first;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x) {
            const QRgb want = ref.pixel(x, y);
            if (qAlpha(want) == 0)
                continue;
            const Colour expected =
                rgb(static_cast<std::uint8_t>(qRed(want)), static_cast<std::uint8_t>(qGreen(want)),
                    static_cast<std::uint8_t>(qBlue(want)));
            // The counter moves only when the colours differ, and only the first difference is
            // described.
            if (!close(picture.pixel(x, y), expected, tolerance) && wrong++ == 0)
                first << std::hex << "at " << std::dec << x << "," << y << std::hex << " got 0x"
                      << picture.pixel(x, y) << " expected 0x" << expected;
        }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ, first " << first.str();
}

// The first row sets the width, so there must be at least one row and none shorter than the first.
// A character without a colour in the legend makes at() throw.
Bitmap bitmapFromRows(const std::vector<std::string>& rows, const std::map<char, Colour>& legend)
{
    Bitmap b(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            b.setPixel(x, y, legend.at(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]));
    return b;
}

TempFolder::TempFolder()
{
    // mkdtemp writes the name it chose over the six X, so it needs a modifiable string; folder_ is
    // taken from it afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "trazolo-picture-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp");
    folder_ = pattern;
}

TempFolder::~TempFolder()
{
    // The overloads taking an error code do not throw for a file system error, which in a
    // destructor would end the program.
    std::error_code ec;
    // A test may have taken rights away from the folder, and emptying it needs them back. Folders
    // inside it are not changed.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(folder_, ec);
}

std::string readText(const std::string& path)
{
    // Binary, so that bytes come back unchanged. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::string& path, const std::string& content)
{
    // The temporary stream is closed at the end of the statement, so the file is complete on
    // return. A failed write is not reported.
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace trazolo::test

#if defined(__SANITIZE_ADDRESS__)
// A metafile's embedded pictures leave a dynamic thread-local block that the
// leak checker's own scan crashes on at exit ("Tracer caught signal 11"), so
// these tests are checked without scanning thread-local storage. glib's and
// fontconfig's per-thread caches, held only from there, then look like leaks.
extern "C" const char* __lsan_default_options()
{
    return "use_tls=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libglib-2.0.so\nleak:libfontconfig.so\n";
}
#endif

// Metafile text needs fonts, hence a GUI application without a display.
int main(int argc, char** argv)
{
    // A platform chosen by the caller is kept. The variable has to be set before the application
    // is constructed, which is when Qt reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own options out of argc and argv, leaving the rest to GoogleTest.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Prints open and save times of 24-bit bitmaps (561x417, the program's
// picture, and 4000x3000), beside Qt's QImageReader decoding the same file,
// then how many of the suite's bitmaps our reader and Qt's decode exactly.

#include "bench_timing.h"
#include "bitmap_image.h"
#include "errors.h"
#include "picture_file.h"
#include "picture_read.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

using bench::medianMs;

namespace {

// Red is x, green is y and blue is x ^ y, each cut to its low 8 bits, so the pattern repeats every
// 256 pixels: pixel (300, 10) becomes (44, 10, 38).
trazolo::Bitmap pattern(int width, int height)
{
    trazolo::Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.row(y)[x] = trazolo::Bitmap::stored(trazolo::rgb(static_cast<std::uint8_t>(x),
                                                               static_cast<std::uint8_t>(y),
                                                               static_cast<std::uint8_t>(x ^ y)));
    return b;
}

void timeSize(const QString& folder, int width, int height, int runs)
{
    const std::string path = (folder + QString("/bench_%1x%2.bmp").arg(width).arg(height)).toStdString();
    const trazolo::Bitmap picture = pattern(width, height);
    // Saving has to come first: it creates the file that both readers below open, and each run
    // writes the same path again.
    const double save = medianMs(runs, [&] { trazolo::writeBitmapFile(path, picture, std::nullopt); });
    const double open = medianMs(runs, [&] { (void)trazolo::readPictureFile(path); });
    const double qt = medianMs(runs, [&] { (void)QImageReader(QString::fromStdString(path)).read(); });
    std::printf("%4dx%-4d 24-bit: open %8.2f ms   save %8.2f ms (with fsync)   QImageReader %8.2f ms   "
                "(median of %d)\n",
                width, height, open, save, qt, runs);
}

// Compares colour only. The mask drops alpha, so 0xFF102030 equals 0x80102030, and pixels that are
// fully transparent in the reference may hold any colour. A null image has size 0 x 0, so a
// refused file fails at the size check against a loaded reference.
bool sameAsReference(const QImage& decoded, const QImage& reference)
{
    if (decoded.size() != reference.size())
        return false;
    const QImage a = decoded.convertToFormat(QImage::Format_ARGB32);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAlpha(b.pixel(x, y)) != 0 && (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

// Our picture as an image of its own.
QImage ours(const QString& path)
{
    try {
        const trazolo::Bitmap picture =
            trazolo::readPictureFile(QFile::encodeName(path).toStdString()).picture;
        // The bitmap is destroyed on return, so the image must hold its own pixels.
        return trazolo::copyOf(picture);
    } catch (const std::exception&) {
        return {};
    }
}

// How many files of a suite folder our reader and Qt's decode to the suite's
// picture (colour only; for run-length files the picture whose skipped
// pixels take palette colour 0, as ours do).
void checkReaders(const char* folderName)
{
    const QString data = TRAZOLO_TESTDATA;
    // A folder that is absent or has no bitmaps gives an empty list, and the report then reads 0
    // of 0.
    const QStringList files = QDir(data + "/bmp/" + folderName).entryList({"*.bmp"}, QDir::Files);
    int oursExact = 0, qtExact = 0, compared = 0;
    QStringList oursWrong, qtWrong;
    for (const QString& f : files) {
        // Cutting four characters drops ".bmp": for x.bmp the reference is x-0.png if that exists,
        // otherwise x.png.
        const QString base = data + "/bmp/reference/" + QString(f).chopped(4);
        const QImage reference(QFile::exists(base + "-0.png") ? base + "-0.png" : base + ".png");
        // Without a loadable reference the file is left out of the total and of both lists of
        // wrong names.
        if (reference.isNull())
            continue;
        ++compared;
        const QString path = data + "/bmp/" + folderName + "/" + f;
        if (sameAsReference(ours(path), reference))
            ++oursExact;
        else
            oursWrong << f;
        if (sameAsReference(QImageReader(path).read(), reference))
            ++qtExact;
        else
            qtWrong << f;
    }
    const auto list = [](const QStringList& names) {
        return names.isEmpty() ? QByteArray("none") : names.join(", ").toUtf8();
    };
    // The byte arrays returned by list live until this whole call ends, which keeps the constData
    // pointers valid while printing.
    std::printf("bmp/%s decoded exactly: %d of %d, QImageReader %d of %d; wrong or refused: ours %s; "
                "QImageReader %s\n",
                folderName, oursExact, compared, qtExact, compared, list(oursWrong).constData(),
                list(qtWrong).constData());
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform while the application object is constructed, so this must be set
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir folder;
    timeSize(folder.path(), 561, 417, 21);
    // About 51 times the pixels of the smaller picture (12,000,000 against 233,937), hence fewer
    // runs.
    timeSize(folder.path(), 4000, 3000, 5);
    checkReaders("good");
    checkReaders("questionable");
    return 0;
}

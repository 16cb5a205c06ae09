#include "decoder.h"

#include "bitmap_image.h"
#include "picture_read.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <set>

namespace trazolo::picture {

namespace {

bool needsFonts(PictureKind kind)
{
    return kind == PictureKind::EnhancedMetafile || kind == PictureKind::Metafile;
}

// The picture fitted into a square of `side` pixels, never enlarged.
Bitmap reduced(const Bitmap& picture, int side)
{
    if (picture.width() <= side && picture.height() <= side)
        return picture;
    const QImage small = viewOf(picture)
                             .scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGBX8888);
    Bitmap out = Bitmap::unfilled(small.width(), small.height());
    for (int y = 0; y < small.height(); ++y)
        std::copy_n(reinterpret_cast<const std::uint32_t*>(small.constScanLine(y)), small.width(),
                    out.row(y));
    return out;
}

void addAll(std::set<std::string>& paths, FcStrList* list)
{
    if (!list)
        return;
    while (const FcChar8* path = FcStrListNext(list))
        paths.emplace(reinterpret_cast<const char*>(path));
    FcStrListDone(list);
}

} // namespace

std::vector<std::string> readableForDecoding(PictureKind kind)
{
    if (!needsFonts(kind) || !QGuiApplication::instance())
        return {};
    // The configuration Qt loaded while preparing: its font folders, caches
    // and configuration files, and each font file where a link leads out of
    // those folders.
    FcConfig* config = FcConfigGetCurrent();
    std::set<std::string> paths;
    addAll(paths, FcConfigGetFontDirs(config));
    addAll(paths, FcConfigGetCacheDirs(config));
    addAll(paths, FcConfigGetConfigDirs(config));
    addAll(paths, FcConfigGetConfigFiles(config));
    FcPattern* any = FcPatternCreate();
    FcObjectSet* file = FcObjectSetBuild(FC_FILE, nullptr);
    if (FcFontSet* fonts = any && file ? FcFontList(config, any, file) : nullptr) {
        for (int i = 0; i < fonts->nfont; ++i) {
            FcChar8* name = nullptr;
            char real[PATH_MAX];
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &name) == FcResultMatch &&
                ::realpath(reinterpret_cast<const char*>(name), real))
                paths.emplace(real);
        }
        FcFontSetDestroy(fonts);
    }
    if (file)
        FcObjectSetDestroy(file);
    if (any)
        FcPatternDestroy(any);
    return {paths.begin(), paths.end()};
}

void prepareToDecode(PictureKind kind)
{
    if (needsFonts(kind) && !QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "trazolo-decode";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
        (void)QFontDatabase::families();
    }
    // libemf2svg converts the text of enhanced metafiles with iconv, whose
    // converters are libraries loaded on first use; held open, they stay.
    if (kind == PictureKind::EnhancedMetafile) {
        static bool loaded = false;
        const char* codes[] = {"UTF-8", "UTF-16LE", "UTF-32LE"};
        for (const char* to : codes)
            for (const char* from : codes)
                if (!loaded && to != from)
                    (void)iconv_open(to, from);
        loaded = true;
    }
    // Pictures inside a metafile or a bitmap file come as PNG (built in) or
    // JPEG (a plugin, loaded here while loading code is still allowed).
    static const bool jpegLoaded = [] {
        QByteArray jpeg;
        QBuffer out(&jpeg);
        out.open(QIODevice::WriteOnly);
        QImage(1, 1, QImage::Format_RGB32).save(&out, "JPEG");
        return !QImage::fromData(jpeg, "JPEG").isNull();
    }();
    (void)jpegLoaded;
    // A clipboard image may also be a GIF, read by a plugin of its own.
    if (kind == PictureKind::ClipboardImage) {
        static const bool gifLoaded = [] {
            static const char gif[] = "GIF89a\x01\0\x01\0\x80\0\0\xFF\xFF\xFF\0\0\0"
                                      ",\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;";
            return !QImage::fromData(reinterpret_cast<const uchar*>(gif), sizeof gif - 1, "GIF").isNull();
        }();
        (void)gifLoaded;
    }
}

bool serveOrder(const DecodeOrder& order, int fileFd, int answerFd)
{
    const auto kind = static_cast<PictureKind>(order.kind);
    try {
        // For a clipboard image the side is the part of it that Paste can
        // use, cut rather than reduced; the answer's full size is that part's.
        const bool clipboard = kind == PictureKind::ClipboardImage;
        LoadedPicture loaded =
            decodePictureFile(fileFd, kind, clipboard ? static_cast<int>(order.previewSide) : 0);
        const int width = loaded.picture.width(), height = loaded.picture.height();
        if (order.previewSide > 0 && !clipboard) {
            loaded.picture = reduced(loaded.picture, static_cast<int>(order.previewSide));
            loaded.format.reset();
        }
        return writePicture(answerFd, order, loaded, width, height);
    } catch (const DecodeError& e) {
        return writeRefusal(answerFd, order, e);
    } catch (const std::bad_alloc&) {
        return writeRefusal(answerFd, order, DecodeError(DecodeFault::Invalid, "out of memory"));
    }
}

} // namespace trazolo::picture

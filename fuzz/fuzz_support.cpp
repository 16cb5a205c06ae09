#include "fuzz_support.h"

#include "bmp_reader.h"
#include "bmp_writer.h"

#include <QGuiApplication>

#include <cstdlib>

namespace trazolo::fuzz {

void startGui()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

void readAndWriteBack(LoadedPicture (*reader)(picture::Bytes), const std::uint8_t* data, std::size_t size)
{
    LoadedPicture loaded;
    try {
        loaded = reader(picture::Bytes(data, size));
    } catch (const picture::DecodeError&) {
        return;
    }
    const Bitmap& p = loaded.Picture;
    if (!picture::sizeAllowed(p.width(), p.height())) std::abort();
    const std::vector<std::uint8_t> file = picture::encodeBmp(p, loaded.Format);
    const LoadedPicture again = picture::decodeBmpFile(picture::Bytes(file));
    if (again.Picture.width() != p.width() || again.Picture.height() != p.height()) std::abort();
}

} // namespace trazolo::fuzz

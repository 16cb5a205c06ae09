#pragma once

#include "bitmap.h"
#include "picture_messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace trazolo {

// How a bitmap file stored its pixels, kept so that Save writes a picture
// back in the pixel format it was opened in.
struct BmpFormat {
    int bitCount = 24;           // 1, 4, 8, 16, 24 or 32
    std::vector<Colour> palette; // for 1, 4 and 8 bits
    std::uint32_t redMask = 0;   // for 16 and 32 bits with bit fields;
    std::uint32_t greenMask = 0; // all zero means the format's default
    std::uint32_t blueMask = 0;
};

// ClipboardImage is no file kind: the image another program offered on the
// clipboard, decoded like a file but never named, opened or saved as one.
enum class PictureKind { Bitmap, Icon, EnhancedMetafile, Metafile, ClipboardImage };

struct LoadedPicture {
    Bitmap picture;
    PictureKind kind = PictureKind::Bitmap;
    std::optional<BmpFormat> format; // set when read from a bitmap file
};

// The kind of picture a file name stands for, by its extension (any case).
// Throws trazolo::Exception "Extension de fichier graphique inconnue (.%s)".
PictureKind pictureKindOfName(const std::string& path);

// Opens a picture file for reading (close-on-exec); the caller closes it.
// Throws trazolo::Exception "Ne peut ouvrir le fichier %s", also for
// anything but a regular file (folder, device, FIFO, socket), before reading.
int openPictureFile(const std::string& path);

// Whether a picture of this size is within the limit that files and the
// clipboard share (tooLargeMessage refuses one beyond it).
bool pictureSizeAllowed(std::int64_t width, std::int64_t height);

// Lets Qt's image readers, which also decode the clipboard's images, build
// any picture within that limit: Qt's own default stops near 32 Mpixel.
void setImageReaderLimit();

// Writes `picture` as a Windows bitmap file, in `format` when given (24 bits
// otherwise). A file that the user may not write is left alone. Where the
// folder allows it and the new file can keep the old one's owner, group,
// mode, attributes and only link, the whole file is written under a
// temporary name and renamed over the old one; otherwise the file is
// rewritten where it stands, its old bytes put back if the write fails.
// A symbolic link is followed to the file it names, which may not exist yet.
// Either way a failed write leaves the old file whole.
// Throws trazolo::Exception with the program's French message on failure.
void writeBitmapFile(const std::string& path, const Bitmap& picture, const std::optional<BmpFormat>& format);

} // namespace trazolo

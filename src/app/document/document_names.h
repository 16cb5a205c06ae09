#pragma once

#include <QString>

namespace trazolo {

// The caption's part of a document name: what follows its last "/", the only
// separator of a Linux path ("\" and ":" may be part of a file name there).
QString fileNamePart(const QString& name);

// Whether a picture may be saved under this name. Control characters (a line
// break, a tab, an escape) are refused in its last part, the one the user
// typed: the caption, the messages and other programs' file lists would show
// them as breaks or not at all.
bool fileNameAllowed(const QString& name);

// The window caption for a document name; a literal "[*]" in a file name is
// kept (Qt would otherwise take it for its modified placeholder).
QString documentCaption(const QString& name);

// The name a picture is finally saved under: always one the program can read
// back as a bitmap. ".bmp" (any case) is kept; the extension of the other
// picture kinds is replaced by "bmp"; any other name gets ".bmp" added, in
// place of the dots a name may end with.
QString bitmapFileName(const QString& chosen);

} // namespace trazolo

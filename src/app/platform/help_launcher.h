#pragma once

#include <QString>

namespace trazolo {

// Opens a document with the desktop's program for its kind (the user's
// browser for a web page) and returns at once. A missing file opens nothing
// and says nothing. When the file is there but no program can show it (no
// opener and no browser, or the opener reports that it failed, which may be
// after this returned), a message tells the helper where the file is.
void launchFile(const QString& path);

} // namespace trazolo

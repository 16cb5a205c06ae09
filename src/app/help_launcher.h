#pragma once

#include <QString>

namespace trazolo {

// Opens a document with the desktop's program for its kind (the user's
// browser for a web page) and returns at once. A missing file opens nothing.
// Without a desktop opener, the browser named by $BROWSER is started.
void LaunchFile(const QString& path);

} // namespace trazolo

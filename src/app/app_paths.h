#pragma once

#include <QString>

namespace trazolo {

// The folder "aide" that holds the help page: beside the program in the build
// tree, or ../share/trazolo/aide beside an installed one.
QString helpFolder();

// The folder "Images" where the picture dialogs start: beside the program
// when it exists there and is writable, otherwise the user's own pictures
// folder, sub-folder "Trazolo", created when first needed.
QString picturesFolder();

} // namespace trazolo

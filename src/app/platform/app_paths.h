#pragma once

#include <QString>

namespace trazolo {

// The folder "aide" that holds the help page: beside the program in the build
// tree or a portable copy, or ../share/trazolo/aide beside an installed one.
// When neither exists, the path beside the program, so that opening the page
// fails quietly rather than looking somewhere unexpected.
QString helpFolder();

// The folder "Images" where the picture dialogs start: beside the program
// when it exists there and is writable, otherwise the user's own pictures
// folder, sub-folder "Trazolo", created when first needed and then given
// copies of the shipped example pictures.
QString picturesFolder();

// The decoding process (trazolo-decode) that reads every picture file:
// beside the program in the build tree, or in ../lib/trazolo beside an
// installed one. When neither exists, the path beside the program, so that
// reading says which program it could not start.
QString decoderProgram();
// Tests run from folders of their own: they name the decoding program here
// (empty: back to the one found beside the program).
void setDecoderProgram(const QString& path);
QString findDecoderProgram(const QString& programDir);

// The private module `fileName` (trazolo-cues.so, trazolo-print.so) that the
// program loads when first needed: beside the program in the build tree, else
// in ../lib/trazolo/modules beside an installed one.
QString modulePath(const QString& fileName);

// The two answers above for a program living in `programDir`, with
// `userPicturesRoot` as the user's pictures folder (empty: the home folder).
// They touch nothing but the user's sub-folder; tests call them directly.
QString shippedFolder(const QString& programDir, const QString& name);
QString choosePicturesFolder(const QString& programDir, const QString& userPicturesRoot);

} // namespace trazolo

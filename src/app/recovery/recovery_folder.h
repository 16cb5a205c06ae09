#pragma once

#include "recovery_file.h"

#include <QDir>
#include <QFileInfoList>
#include <QString>

#include <string>

// What the recovery keeper's parts share about its folder.
namespace trazolo::recovery_files {

inline const QString kCopySuffix = QStringLiteral(".secours");
inline const QString kLockSuffix = QStringLiteral(".verrou");
inline const QString kUnreadableSuffix = QStringLiteral(".illisible");

std::string localPath(const QString& path);
// The files of `dir` whose names end in `suffix`, in any case.
QFileInfoList filesEndingWith(const QDir& dir, const QString& suffix, QDir::SortFlags sort);
// Opens and locks `path` without waiting; -1 when another process holds it
// or it cannot be opened.
int lockFile(const QString& path);
// Lowers the calling thread's share of the processor below the drawing's.
void yieldToTheDrawing();
// The question for one copy: its picture's name and the time it was kept.
QString questionFor(const RecoveryCopy& copy);
// One line of the list of several copies: name, date and time.
QString lineFor(const RecoveryCopy& copy);

} // namespace trazolo::recovery_files

/*
 * Derives both folder paths from the running executable's own directory, so the working directory
 * has no influence.
 */
#include "app_paths.h"

#include <QCoreApplication>
#include <QDir>

namespace trazolo {

QString helpFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("aide"));
}

QString picturesFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Images"));
}

} // namespace trazolo

#include "platform/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace trazolo {

namespace {

const QString kPictures = QStringLiteral("Images");

// Where an installed program keeps its shared files, relative to bin/.
QString installedShareDir(const QString& programDir)
{
    return QDir::cleanPath(programDir + QStringLiteral("/../share/trazolo"));
}

QString& decoderOverride()
{
    static QString path;
    return path;
}

bool isWritableFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && info.isWritable() && info.isExecutable();
}

// Copies every plain file of `from` into `to`. Runs only right after `to`
// was created, so nothing the user made can be there; the no-overwrite rule
// of QFile::copy is kept as a second guard. A failed copy (full disk,
// unreadable example) only leaves that example out.
void copyExamples(const QString& from, const QString& to)
{
    const QDir source(from);
    if (!source.exists())
        return;
    const QFileInfoList files = source.entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString target = QDir(to).filePath(file.fileName());
        if (QFileInfo::exists(target) || !QFile::copy(file.filePath(), target))
            continue;
        // Installed examples are read-only; the user's copies must not be.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
    }
}

} // namespace

QString shippedFolder(const QString& programDir, const QString& name)
{
    const QString beside = QDir(programDir).filePath(name);
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed = QDir(installedShareDir(programDir)).filePath(name);
    if (QFileInfo(installed).isDir())
        return installed;
    return beside;
}

QString choosePicturesFolder(const QString& programDir, const QString& userPicturesRoot)
{
    const QString beside = QDir(programDir).filePath(kPictures);
    if (isWritableFolder(beside))
        return beside;

    const QString root = userPicturesRoot.isEmpty() ? QDir::homePath() : userPicturesRoot;
    const QString own = QDir(root).filePath(QStringLiteral("Trazolo"));
    if (QFileInfo(own).isDir())
        return own;
    if (QDir().mkpath(own)) {
        copyExamples(shippedFolder(programDir, kPictures), own);
        return own;
    }
    // No folder of our own can be made (read-only or full home): start where
    // the examples at least can be opened.
    const QString shipped = shippedFolder(programDir, kPictures);
    return QFileInfo(shipped).isDir() ? shipped : root;
}

QString findDecoderProgram(const QString& programDir)
{
    const QString name = QStringLiteral("trazolo-decode");
    const QString beside = QDir(programDir).filePath(name);
    if (QFileInfo(beside).isExecutable())
        return beside;
    // Where a distribution keeps a program's private helpers.
    const QString installed = QDir::cleanPath(programDir + QStringLiteral("/../lib/trazolo/") + name);
    if (QFileInfo(installed).isExecutable())
        return installed;
    return beside;
}

QString decoderProgram()
{
    if (!decoderOverride().isEmpty())
        return decoderOverride();
    static const QString found = findDecoderProgram(QCoreApplication::applicationDirPath());
    return found;
}

void setDecoderProgram(const QString& path)
{
    decoderOverride() = path;
}

QString modulePath(const QString& fileName)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString beside = QDir(programDir).filePath(fileName);
    if (QFileInfo::exists(beside))
        return beside;
    // One folder below lib/trazolo, where the package runs no ldconfig.
    return QDir::cleanPath(programDir + QStringLiteral("/../lib/trazolo/modules/") + fileName);
}

QString helpFolder()
{
    return shippedFolder(QCoreApplication::applicationDirPath(), QStringLiteral("aide"));
}

QString picturesFolder()
{
    return choosePicturesFolder(QCoreApplication::applicationDirPath(),
                                QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

} // namespace trazolo

/*
 * Finds, reads and writes the settings file, leaving the text format to parseSettings() and
 * formatSettings(). Loading never fails for the caller: trouble goes to standard error and
 * defaults come back. Saving reports its failure as text instead. isKeyName() is handed to the
 * parser as its judge of key names, and the settings page uses it too.
 */
#include "settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QSaveFile>

#include <cstdio>

namespace trazolo {

namespace {

// Far above any file the program writes; a larger one is no settings file.
constexpr qint64 MaxSettingsBytes = 64 * 1024;

void warn(const QString& path, const QString& what)
{
    std::fprintf(stderr, "trazolo: %s : %s\n", qPrintable(QDir::toNativeSeparators(path)), qPrintable(what));
}

} // namespace

QString settingsPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset variable reads as a null string, which isEmpty() covers as well.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/trazolo/trazolo.conf");
}

bool isKeyName(std::string_view name)
{
    // A comma would split the list the name is written in.
    if (name.find(',') != std::string_view::npos)
        return false;
    const QKeySequence keys =
        QKeySequence::fromString(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    // The count is tested first, so keys[0] is not read for an empty name. "F5" passes; "Ctrl+A"
    // fails on its modifier.
    return keys.count() == 1 && keys[0].keyboardModifiers() == Qt::NoModifier &&
           keys[0].key() != Qt::Key_unknown;
}

Settings loadSettings(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    // Tested before open() so that a folder gets its own French reason instead of the system's.
    const bool folder = QFileInfo(path).isDir();
    if (folder || !file.open(QIODevice::ReadOnly)) {
        warn(path, QStringLiteral("lecture impossible (%1), réglages par défaut")
                       .arg(folder ? QStringLiteral("c'est un dossier") : file.errorString()));
        return {};
    }
    // One byte more than the limit is enough to tell: 65536 bytes pass, 65537 are refused, and the
    // rest is never read.
    const QByteArray bytes = file.read(MaxSettingsBytes + 1);
    if (bytes.size() > MaxSettingsBytes) {
        warn(path, QStringLiteral("fichier trop grand, réglages par défaut"));
        return {};
    }
    const ParsedSettings parsed =
        parseSettings(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), isKeyName);
    // Warnings do not discard the result; the parsed values are still returned.
    for (const std::string& line : parsed.Warnings)
        warn(path, QString::fromStdString(line));
    return parsed.Values;
}

QString saveSettings(const Settings& settings, const QString& path)
{
    const QFileInfo info(path);
    // mkpath() also succeeds when the folder already exists.
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("le dossier %1 ne peut être créé")
            .arg(QDir::toNativeSeparators(info.absolutePath()));
    // A rename needs only the folder's permission: respect the file's own.
    if (info.exists() && !info.isWritable())
        return QStringLiteral("le fichier %1 est protégé en écriture").arg(QDir::toNativeSeparators(path));
    // The text goes to a temporary file that replaces the old one only in commit(). The tests
    // below run in order, so a failed open or short write never reaches commit() and the old file
    // stays.
    QSaveFile file(path);
    const std::string text = formatSettings(settings);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit())
        return file.errorString();
    return {};
}

} // namespace trazolo

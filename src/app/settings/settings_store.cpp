#include "settings/settings_store.h"

#include "errors.h"
#include "file_descriptor.h"
#include "picture_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace trazolo {

namespace {

// Far above any file the program writes; a larger one is no settings file.
constexpr qint64 kMaxSettingsBytes = 64 * 1024;

void warn(const QString& path, const QString& what)
{
    std::fprintf(stderr, "trazolo: %s : %s\n", qPrintable(QDir::toNativeSeparators(path)), qPrintable(what));
}

// Why `path` cannot be read, in French, asked after the open failed;
// empty when there is no file at all (the defaults are then no news).
QString whyUnreadable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        switch (errno) {
        case ENOENT:
            return {};
        case EACCES:
        case EPERM:
            return QStringLiteral("accès refusé");
        case ELOOP:
            return QStringLiteral("liens symboliques en boucle");
        case ENOTDIR:
            return QStringLiteral("un élément du chemin n'est pas un dossier");
        default:
            return QStringLiteral("erreur système %1").arg(errno);
        }
    }
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("c'est un dossier");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("ce n'est pas un fichier ordinaire");
    if (::access(name.constData(), R_OK) != 0)
        return QStringLiteral("accès refusé");
    return QStringLiteral("lecture impossible");
}

// Up to `limit` + 1 bytes of an open file; false on a read error.
bool readUpTo(int fd, qint64 limit, QByteArray& bytes)
{
    bytes.resize(limit + 1);
    qint64 got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<std::size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(got);
    return true;
}

} // namespace

QString settingsPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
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
    return keys.count() == 1 && keys[0].keyboardModifiers() == Qt::NoModifier &&
           keys[0].key() != Qt::Key_unknown;
}

Settings loadSettings(const QString& path, QString* unreadable)
{
    const auto refuse = [&](const QString& why) {
        warn(path, QStringLiteral("lecture impossible (%1), réglages par défaut").arg(why));
        if (unreadable)
            *unreadable = why;
        return Settings{};
    };
    // Opened as the pictures are: without waiting (a FIFO would block the
    // start for ever), and nothing but a regular file is read.
    int fd = -1;
    try {
        fd = openPictureFile(QFile::encodeName(path).toStdString());
    } catch (const Exception&) {
        const QString why = whyUnreadable(path);
        return why.isEmpty() ? Settings{} : refuse(why);
    }
    const picture::FileDescriptor file(fd);
    QByteArray bytes;
    if (!readUpTo(file.get(), kMaxSettingsBytes, bytes))
        return refuse(QStringLiteral("erreur de lecture"));
    if (bytes.size() > kMaxSettingsBytes)
        return refuse(QStringLiteral("fichier trop grand"));
    const ParsedSettings parsed =
        parseSettings(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), isKeyName);
    for (const std::string& line : parsed.warnings)
        warn(path, QString::fromStdString(line));
    return parsed.values;
}

QString saveSettings(const Settings& settings, const QString& path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return QStringLiteral("le dossier %1 ne peut être créé")
            .arg(QDir::toNativeSeparators(info.absolutePath()));
    // A rename needs only the folder's permission: respect the file's own.
    if (info.exists() && !info.isWritable())
        return QStringLiteral("le fichier %1 est protégé en écriture").arg(QDir::toNativeSeparators(path));
    QSaveFile file(path);
    const std::string text = formatSettings(settings);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit())
        return file.errorString();
    return {};
}

} // namespace trazolo

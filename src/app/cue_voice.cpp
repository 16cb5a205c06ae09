/*
 * Finds the sound and speech module, loads it at run time and asks its factory function for a
 * voice. When that fails, the reason goes to standard error and the caller gets null.
 */
#include "cue_voice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <cstdio>

namespace trazolo {

namespace {

QString& moduleOverride()
{
    static QString path;
    return path;
}

// An override wins if not empty. The fallback is not checked for existence: a program in /usr/bin
// gets /usr/lib/trazolo/modules/trazolo-cues.so, and a missing file only shows when loading.
QString modulePath()
{
    if (!moduleOverride().isEmpty())
        return moduleOverride();
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral("trazolo-cues.so");
    const QString beside = QDir(programDir).filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    // Where a distribution keeps a program's private helpers.
    return QDir::cleanPath(programDir + QStringLiteral("/../lib/trazolo/modules/") + name);
}

} // namespace

void setCueModulePath(const QString& path)
{
    moduleOverride() = path;
}

std::unique_ptr<CueVoice> loadCueVoice(bool speech)
{
    // Never unloaded: the voice's code must outlive every call into it.
    QLibrary module(modulePath());
    // Resolving loads the library first, so null covers both a missing module and a missing
    // symbol.
    const auto make = reinterpret_cast<MakeCueVoiceFunction>(module.resolve(MakeCueVoiceSymbol));
    if (!make) {
        std::fprintf(stderr, "trazolo: sons et voix indisponibles : %s\n", qPrintable(module.errorString()));
        return nullptr;
    }
    return std::unique_ptr<CueVoice>(make(speech));
}

} // namespace trazolo

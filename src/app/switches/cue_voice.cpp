/*
 * Loads the cue module and has its factory make the voice; a path set beforehand replaces the
 * default one.
 */
#include "switches/cue_voice.h"

#include "platform/app_paths.h"

#include <QLibrary>

#include <cstdio>

namespace trazolo {

namespace {

QString& moduleOverride()
{
    static QString path;
    return path;
}

QString cueModulePath()
{
    if (!moduleOverride().isEmpty())
        return moduleOverride();
    return modulePath(QStringLiteral("trazolo-cues.so"));
}

} // namespace

void setCueModulePath(const QString& path)
{
    moduleOverride() = path;
}

std::unique_ptr<CueVoice> loadCueVoice(bool speech)
{
    // Never unloaded: the voice's code must outlive every call into it.
    QLibrary module(cueModulePath());
    // resolve() loads the library first, so a missing file and a missing symbol both end in the
    // null branch below.
    const auto make = reinterpret_cast<MakeCueVoiceFunction>(module.resolve(kMakeCueVoiceSymbol));
    if (!make) {
        std::fprintf(stderr, "trazolo: sons et voix indisponibles : %s\n", qPrintable(module.errorString()));
        return nullptr;
    }
    return std::unique_ptr<CueVoice>(make(speech));
}

} // namespace trazolo

#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace trazolo {

// What makes the cues heard. The real one (speech and short sounds) lives in
// the trazolo-cues module, loaded only when a cue is switched on; tests give
// a fake. It is made, called and destroyed on the cue thread only, so it may
// take its time: the scan never waits for it.
class CueVoice {
public:
    virtual ~CueVoice() = default;
    virtual void click() = 0;
    virtual void accepted() = 0;
    // Says `text`, cutting what is being said.
    virtual void say(const QString& text) = 0;
    // False when the speech service cannot be reached.
    virtual bool canSpeak() const = 0;
    // False when the sounds have nothing to play into (no audio device).
    virtual bool canPlay() const { return true; }
    // False when the computer has no audio device at all: a voice that the
    // speech service takes is not heard either.
    virtual bool hasOutput() const { return true; }
};

using CueVoiceMaker = std::function<std::unique_ptr<CueVoice>()>;

// The module's one entry point: a voice for clicks alone, or for speech too.
using MakeCueVoiceFunction = CueVoice* (*)(bool speech);
inline constexpr char kMakeCueVoiceSymbol[] = "trazolo_make_cue_voice";

// Loads the module (beside the program, or in ../lib/trazolo/modules) and makes its
// voice; null, with one line on standard error, when it cannot be loaded.
std::unique_ptr<CueVoice> loadCueVoice(bool speech);
// Where loadCueVoice looks instead, for programs that do not sit beside it.
void setCueModulePath(const QString& path);

} // namespace trazolo

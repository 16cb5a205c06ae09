#pragma once

#include "cue_settings.h"
#include "switches/cue_voice.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace trazolo {

// The spoken name of a scan button (1..33).
using ButtonName = std::function<QString(int button)>;

// Turns scan steps and accepted presses into cues, and hands them to the
// voice on a thread of its own. Handing over only stores the wish and wakes
// that thread: when the voice lags, it skips to the latest wish, so a word
// said is always the entry on offer now.
class ScanCues : public QObject {
public:
    ScanCues(CueSound sound, ButtonName nameOf, CueVoiceMaker makeVoice);
    ~ScanCues() override;
    CueSound sound() const { return sound_; }

    // After a scan step (a tick, or an advance in step mode): the button
    // that was down before it and the one down now; `position` for the log.
    void stepped(int downBefore, int downAfter, int position);
    // After a press the switch rules accepted.
    void pressed(int position);

    // Told once, on this object's thread, when the voice says that the cues
    // cannot be heard: speech without a speech service, sounds without an
    // audio device, or no voice at all. `noOutput`: for want of an audio
    // device (always so for the clicks), not of the speech service.
    std::function<void(bool noOutput)> onSilent;

private:
    struct Wish {
        int clicks = 0;
        int accepts = 0;
        bool say = false;
        QString text;
        bool woken = false; // a drain is on its way to the cue thread
    };
    // What the cue thread works on; shared, so that a voice stuck in its
    // service may outlive this object without touching freed memory.
    struct Shared {
        std::mutex mutex;
        Wish waiting;
        std::unique_ptr<CueVoice> voice; // touched on the cue thread only
        bool finished = false;           // the cue thread has ended (under Mutex)
        bool abandoned = false;          // ... or is left to end alone (under Mutex)
    };
    void post(const std::function<void(Wish&)>& change);
    static void drain(Shared& shared);

    CueSound sound_;
    ButtonName nameOf_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    QThread* thread_;
    QObject* worker_; // lives on the cue thread
};

} // namespace trazolo

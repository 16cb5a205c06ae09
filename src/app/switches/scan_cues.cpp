#include "switches/scan_cues.h"

#include "switches/event_log.h"

#include <QThread>

namespace trazolo {

ScanCues::ScanCues(CueSound sound, ButtonName nameOf, CueVoiceMaker makeVoice)
    : sound_(sound), nameOf_(std::move(nameOf)), thread_(new QThread), worker_(new QObject)
{
    thread_->setObjectName(QStringLiteral("cues"));
    worker_->moveToThread(thread_);
    // The voice goes on the thread it was made on, when the thread ends.
    QObject::connect(
        thread_, &QThread::finished, worker_,
        [shared = shared_, worker = worker_, thread = thread_] {
            shared->voice.reset();
            const std::lock_guard lock(shared->mutex);
            shared->finished = true;
            // Left running by the destructor: it cleans up after itself.
            if (shared->abandoned) {
                worker->deleteLater();
                thread->deleteLater();
            }
        },
        Qt::DirectConnection);
    thread_->start(QThread::LowPriority);
    // The module is loaded and the speech service reached on the cue thread:
    // switching cues on never stalls the window either.
    const bool speech = sound == CueSound::Speech;
    QMetaObject::invokeMethod(worker_, [this, speech, shared = shared_, makeVoice = std::move(makeVoice)] {
        shared->voice = makeVoice();
        const CueVoice* voice = shared->voice.get();
        const bool reached = voice && (speech ? voice->canSpeak() : voice->canPlay());
        if (reached && voice->hasOutput())
            return;
        // Clicks fail for want of an audio device; speech for want of its
        // service, or of a device once the service answers.
        const bool noOutput = !speech || reached;
        // Dropped if this object has gone meanwhile.
        QMetaObject::invokeMethod(this, [this, noOutput] {
            if (onSilent)
                onSilent(noOutput);
        });
    });
}

ScanCues::~ScanCues()
{
    thread_->quit();
    // A voice stuck in its service must not hold the program: its thread is
    // left to end, and to delete itself, when the voice comes back.
    if (!thread_->wait(2000)) {
        const std::lock_guard lock(shared_->mutex);
        shared_->abandoned = true;
        if (!shared_->finished)
            return;
    }
    thread_->wait();
    delete worker_;
    delete thread_;
}

void ScanCues::stepped(int downBefore, int downAfter, int position)
{
    if (sound_ == CueSound::Click) {
        logEvent("cue-click", position);
        post([](Wish& w) { ++w.clicks; });
    } else if (sound_ == CueSound::Speech && downAfter != downBefore && downAfter > 0) {
        const QString text = nameOf_(downAfter);
        logEvent("cue-say", position, text.toStdString());
        post([&text](Wish& w) {
            w.say = true;
            w.text = text;
        });
    }
}

void ScanCues::pressed(int position)
{
    if (sound_ != CueSound::Click)
        return;
    logEvent("cue-accept", position);
    post([](Wish& w) { ++w.accepts; });
}

void ScanCues::post(const std::function<void(Wish&)>& change)
{
    bool wake = false;
    {
        const std::lock_guard lock(shared_->mutex);
        change(shared_->waiting);
        wake = !shared_->waiting.woken;
        shared_->waiting.woken = true;
    }
    if (wake)
        QMetaObject::invokeMethod(
            worker_, [shared = shared_] { drain(*shared); }, Qt::QueuedConnection);
}

void ScanCues::drain(Shared& shared)
{
    Wish now;
    {
        const std::lock_guard lock(shared.mutex);
        now = std::move(shared.waiting);
        shared.waiting = Wish{};
    }
    if (!shared.voice)
        return;
    // Several clicks waiting are one late click: only the latest is worth it.
    if (now.accepts > 0)
        shared.voice->accepted();
    else if (now.clicks > 0)
        shared.voice->click();
    if (now.say)
        shared.voice->say(now.text);
}

} // namespace trazolo

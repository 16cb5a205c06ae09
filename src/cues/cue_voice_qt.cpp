// The voice of the scan cues: Qt's text-to-speech over the desktop's speech
// service (speech-dispatcher, with espeak-ng's French voice) and Qt's sound
// effects, made for short sounds played at once from memory.
#include "switches/cue_voice.h"

#include <QAudioDevice>
#include <QDataStream>
#include <QFile>
#include <QLocale>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QTextToSpeech>
#include <QUrl>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr int kSampleRate = 22050;

// A mono 16-bit WAV file of `pieces`: each a tone of `hertz` for `ms`,
// fading out so that it ends without a crack.
QByteArray wave(std::initializer_list<std::pair<double, int>> pieces)
{
    QByteArray samples;
    QDataStream out(&samples, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (const auto& [hertz, ms] : pieces) {
        const int count = kSampleRate * ms / 1000;
        for (int i = 0; i < count; ++i) {
            const double fade = 1.0 - static_cast<double>(i) / count;
            const double value = std::sin(2 * std::numbers::pi * hertz * i / kSampleRate) * fade * fade;
            out << static_cast<qint16>(value * 12000);
        }
    }
    QByteArray file;
    QDataStream head(&file, QIODevice::WriteOnly);
    head.setByteOrder(QDataStream::LittleEndian);
    const auto size = static_cast<quint32>(samples.size());
    head.writeRawData("RIFF", 4);
    head << quint32(36 + size);
    head.writeRawData("WAVEfmt ", 8);
    head << quint32(16) << quint16(1) << quint16(1) << quint32(kSampleRate) << quint32(kSampleRate * 2)
         << quint16(2) << quint16(16);
    head.writeRawData("data", 4);
    head << size;
    return file + samples;
}

class QtCueVoice : public trazolo::CueVoice {
public:
    explicit QtCueVoice(bool speech)
    {
        // Speech needs no sound of its own; without an audio device there is
        // nothing to play into: silence.
        if (!speech && output_ && folder_.isValid()) {
            // A short high tick for each step; a rising two-tone for a press.
            click_ = effect("click.wav", wave({{2000, 12}}));
            accept_ = effect("accept.wav", wave({{660, 60}, {990, 90}}));
        }
        if (speech) {
            speech_ = std::make_unique<QTextToSpeech>();
            speech_->setLocale(QLocale(QLocale::French, QLocale::France));
        }
    }

    void click() override { play(click_.get()); }
    void accepted() override { play(accept_.get()); }

    void say(const QString& text) override
    {
        if (!canSpeak())
            return;
        speech_->stop();
        speech_->say(text);
    }

    bool canSpeak() const override { return speech_ && speech_->state() != QTextToSpeech::Error; }
    bool canPlay() const override { return click_ && accept_; }
    bool hasOutput() const override { return output_; }

private:
    std::unique_ptr<QSoundEffect> effect(const char* name, const QByteArray& bytes)
    {
        QFile file(folder_.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return nullptr;
        file.close();
        auto sound = std::make_unique<QSoundEffect>();
        sound->setSource(QUrl::fromLocalFile(file.fileName()));
        return sound;
    }

    static void play(QSoundEffect* sound)
    {
        if (!sound)
            return;
        sound->stop();
        sound->play();
    }

    bool output_ = !QMediaDevices::audioOutputs().isEmpty();
    QTemporaryDir folder_;
    std::unique_ptr<QSoundEffect> click_;
    std::unique_ptr<QSoundEffect> accept_;
    std::unique_ptr<QTextToSpeech> speech_;
};

} // namespace

extern "C" Q_DECL_EXPORT trazolo::CueVoice* trazolo_make_cue_voice(bool speech)
{
    return new QtCueVoice(speech);
}

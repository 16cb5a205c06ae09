#pragma once

#include "decoder_client.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace trazolo {

// One picture file being decoded by the decoding process, watched from the
// event loop: the interface goes on while it decodes, and finished() comes
// when the answer is in, the process is gone or its deadline has passed.
class PictureReading : public QObject {
    Q_OBJECT
public:
    // Starts decoding `path`; `previewSide` 0 asks for the picture itself,
    // else for it fitted into a square that wide. Throws trazolo::Exception
    // (unknown extension, file that cannot be opened, decoding program that
    // cannot be started) before anything is under way.
    PictureReading(const QString& path, int previewSide, QObject* parent = nullptr);
    // Bytes that are no file (the clipboard's), read from `fd` as `kind`,
    // under the same process, limits and messages; `wantedSide` > 0 keeps
    // only their top-left part that wide and high. The caller keeps `fd`.
    PictureReading(int fd, PictureKind kind, int wantedSide, QObject* parent = nullptr);
    ~PictureReading() override;

    const QString& path() const { return path_; }
    bool isFinished() const { return finished_; }
    // Once finished: the picture, or trazolo::Exception with the message of
    // the file's kind.
    picture::DecodedPicture take();

    // The limits of every reading; tests shorten them.
    static void setLimits(const picture::DecodeLimits& limits);

signals:
    void finished();

private:
    void watch();
    void check();

    QString path_;
    std::unique_ptr<picture::DecodeJob> job_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer deadline_;
    bool finished_ = false;
};

} // namespace trazolo

/*
 * Both constructors start a decode job and then call watch(), which ties three wake-ups to
 * check(): the job's descriptor turning readable, the deadline timer and one zero-delay shot.
 * check() asks the job itself whether it is ready and, the first time it is, emits finished().
 * take() then hands on what the job gives.
 */
#include "document/picture_reading.h"

#include "platform/app_paths.h"

#include <QFile>
#include <QSocketNotifier>

#include <chrono>

namespace trazolo {

namespace {

picture::DecodeLimits& limits()
{
    static picture::DecodeLimits current = picture::defaultDecodeLimits();
    return current;
}

} // namespace

void PictureReading::setLimits(const picture::DecodeLimits& l)
{
    limits() = l;
}

PictureReading::PictureReading(const QString& path, int previewSide, QObject* parent)
    : QObject(parent), path_(path),
      job_(std::make_unique<picture::DecodeJob>(QFile::encodeName(decoderProgram()).toStdString(),
                                                QFile::encodeName(path).toStdString(), previewSide, limits()))
{
    watch();
}

PictureReading::PictureReading(int fd, PictureKind kind, int wantedSide, QObject* parent)
    : QObject(parent), job_(std::make_unique<picture::DecodeJob>(
                           QFile::encodeName(decoderProgram()).toStdString(), fd, kind, wantedSide, limits()))
{
    watch();
}

void PictureReading::watch()
{
    notifier_ = new QSocketNotifier(job_->readyFd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PictureReading::check);
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&deadline_, &QTimer::timeout, this, &PictureReading::check);
    // Rounded up so that the timer is not set short of the deadline: 2.3 ms left becomes 3, not 2.
    // A deadline already past gives 0, since a timer takes no negative interval.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(job_->deadline() - std::chrono::steady_clock::now());
    deadline_.start(std::max<std::chrono::milliseconds>(left, std::chrono::milliseconds(0)));
    // A process that failed at once has already answered.
    QTimer::singleShot(0, this, &PictureReading::check);
}

PictureReading::~PictureReading() = default;

void PictureReading::check()
{
    // A wake-up may still arrive after another one has ended the reading; finished() is emitted
    // once.
    if (finished_)
        return;
    if (!job_->ready()) {
        // A timer may come a little early; the deadline is the job's own.
        if (!deadline_.isActive())
            deadline_.start(1);
        return;
    }
    finished_ = true;
    // Left enabled, the notifier would fire again for as long as the descriptor stays readable.
    notifier_->setEnabled(false);
    deadline_.stop();
    emit finished();
}

picture::DecodedPicture PictureReading::take()
{
    return job_->take();
}

} // namespace trazolo

#include "recovery/recovery.h"

#include "recovery/recovery_folder.h"

#include "document/document_names.h"
#include "document/message_boxes.h"
#include "errors.h"
#include "large_memory.h"
#include "platform/application.h"
#include "widgets/widgets.h"
#include "window/main_window.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

namespace trazolo {

using namespace recovery_files;

namespace {

// A quarter of a megabyte of pixels per slice, a slice per millisecond: the
// thread sleeps between slices, so on a loaded machine the timers' ticks
// still find it waiting rather than queued behind a long run of copying.
constexpr int kSliceWords = 1 << 16;
constexpr int kSliceGapMs = 1;
// One word written in each page of a new buffer makes the system give it
// all its pages at once.
constexpr std::size_t kPageWords = 1024;

int signalPipe[2] = {-1, -1};

void onEndSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

const QString kNoFolderNote = QStringLiteral("Pas de copie de secours : dossier inaccessible");
const QString kOtherOwnerNote = QStringLiteral("Pas de copie de secours : dossier d'un autre utilisateur");
const QString kWriteFailedNote = QStringLiteral("Copie de secours impossible à écrire");

// Makes the folder of the copies, the user's alone since children's
// drawings are private, or takes the one there as it is: a folder the
// program did not make (a link to a shared folder, say) keeps its mode, and
// one that belongs to another user is not used at all. Gives the note that
// says why no copy can be kept, or nothing.
QString prepareFolder(const QString& folder)
{
    const std::string path = localPath(folder);
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT || !QDir().mkpath(QFileInfo(folder).absolutePath()))
            return kNoFolderNote;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return kNoFolderNote;
        if (::stat(path.c_str(), &info) != 0)
            return kNoFolderNote;
    }
    if (!S_ISDIR(info.st_mode))
        return kNoFolderNote;
    if (info.st_uid != ::geteuid())
        return kOtherOwnerNote;
    return {};
}

} // namespace

namespace recovery_files {

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The files of `dir` whose names end in `suffix`, in any case as a name
// filter would take them. Matched here rather than by a name filter, which
// compiles a regular expression (and loads and warms its library) at every
// start for this one look at the folder.
QFileInfoList filesEndingWith(const QDir& dir, const QString& suffix, QDir::SortFlags sort)
{
    QFileInfoList found = dir.entryInfoList(QDir::Files, sort);
    found.removeIf(
        [&suffix](const QFileInfo& file) { return !file.fileName().endsWith(suffix, Qt::CaseInsensitive); });
    return found;
}

// Opens and locks `path` without waiting; -1 when another process holds it
// or it cannot be opened. The lock must be on the file that still has that
// name: a program that took a dead run's lock may have removed it since.
int lockFile(const QString& path)
{
    const std::string name = localPath(path);
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat held {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || ::stat(name.c_str(), &named) != 0 ||
        held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The lowest share of the processor for the copy's threads alone (Linux
// gives threads their own nice value): the drawing comes first. Not the idle
// policy: on a loaded machine it left the copy unwritten for more than 30 s,
// and the drawing's thread once waited more than a second, likely on a lock
// of the process's memory held by the starved thread.
void yieldToTheDrawing()
{
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
}

QString questionFor(const RecoveryCopy& copy)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(copy.savedAt);
    return QStringLiteral("Le dessin %1 n'avait pas été enregistré quand Trazolo s'est arrêté. "
                          "Reprendre la copie gardée le %2 à %3 ?")
        .arg(fileNamePart(QString::fromStdString(copy.name)), at.toString(QStringLiteral("dd/MM/yyyy")),
             at.toString(QStringLiteral("HH:mm")));
}

QString lineFor(const RecoveryCopy& copy)
{
    const QDateTime at = QDateTime::fromSecsSinceEpoch(copy.savedAt);
    return QStringLiteral("%1, le %2 à %3")
        .arg(fileNamePart(QString::fromStdString(copy.name)), at.toString(QStringLiteral("dd/MM/yyyy")),
             at.toString(QStringLiteral("HH:mm")));
}

} // namespace recovery_files

QString recoveryFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base =
        QDir::isAbsolutePath(state) ? state : QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/trazolo");
}

RecoveryKeeper::RecoveryKeeper(MainWindow& form, const QString& folder) : form_(form), folder_(folder)
{
    slicer_ = new QTimer(this);
    slicer_->setInterval(kSliceGapMs);
    connect(slicer_, &QTimer::timeout, this, &RecoveryKeeper::copySlice);
    throttle_ = new QTimer(this);
    throttle_->setSingleShot(true);
    connect(throttle_, &QTimer::timeout, this, &RecoveryKeeper::schedule);
    changed_ = new QTimer(this);
    changed_->setSingleShot(true);
    changed_->setInterval(0);
    connect(changed_, &QTimer::timeout, this, &RecoveryKeeper::pictureMayHaveChanged);

    if (const QString problem = prepareFolder(folder_); !problem.isEmpty()) {
        qWarning("trazolo: no recovery copies in %s: %s", qPrintable(folder_), qPrintable(problem));
        showProblem(problem);
        return;
    }
    key_ = QStringLiteral("%1-%2")
               .arg(QCoreApplication::applicationPid())
               .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    lockFd_ = lockFile(folder_ + QLatin1Char('/') + key_ + kLockSuffix);
    if (lockFd_ < 0) {
        showProblem(kNoFolderNote);
        return;
    }
    seenVersion_ = form_.engine.history.version();
    // Every change of the picture, whatever command made it, ends in a
    // closed step, an undo, a redo or a cleared history; the copy follows
    // from there, once the event that made the change is over.
    form_.engine.history.setChangeListener([this] { changed_->start(); });
}

RecoveryKeeper::~RecoveryKeeper()
{
    form_.engine.history.setChangeListener(nullptr);
    stopReading_ = true;
    if (reader_) {
        reader_->wait();
        delete reader_;
        reader_ = nullptr;
    }
    for (LeftCopy& left : found_.copies)
        if (left.lockFd >= 0)
            ::close(left.lockFd);
    stopAll();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

RecoveryCopy RecoveryKeeper::describe() const
{
    RecoveryCopy copy;
    copy.name = form_.currentFile.toStdString();
    copy.kind = form_.document.kind;
    copy.format = form_.document.format;
    copy.savedAt = QDateTime::currentSecsSinceEpoch();
    return copy;
}

void RecoveryKeeper::pictureMayHaveChanged()
{
    if (!active())
        return;
    if (!form_.engine.picture.modified) {
        seenVersion_ = form_.engine.history.version();
        pending_ = false;
        throttle_->stop();
        stopSnapshot();
        removeCopy();
        return;
    }
    const std::uint64_t version = form_.engine.history.version();
    if (version == seenVersion_ && copyOnDisk_)
        return;
    // Only finished steps count: a stroke under way is copied once it stops.
    if (form_.engine.history.isOpen() && version == seenVersion_)
        return;
    seenVersion_ = version;
    pending_ = true;
    schedule();
}

void RecoveryKeeper::schedule()
{
    if (!pending_ || busy())
        return;
    if (sinceWrite_.isValid() && sinceWrite_.elapsed() < kMinimumGapMs) {
        if (!throttle_->isActive())
            throttle_->start(static_cast<int>(kMinimumGapMs - sinceWrite_.elapsed()));
        return;
    }
    pending_ = false;
    startSnapshot();
}

// The buffer is made on a worker thread: the first touch of each of its
// pages costs the system more than copying the page, about a millisecond a
// slice on this thread if it were left to the slices.
void RecoveryKeeper::startSnapshot()
{
    const Bitmap& picture = form_.engine.picture;
    width_ = picture.width();
    height_ = picture.height();
    if (picture.empty())
        return;
    sinceWrite_.start();
    const std::size_t count = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    startWorker(
        [this, count] {
            yieldToTheDrawing();
            // Left uninitialised but for one word a page: every row is
            // copied before the writer sees it.
            std::shared_ptr<std::uint32_t[]> pixels;
            try {
                pixels.reset(static_cast<std::uint32_t*>(allocateLarge(count * sizeof(std::uint32_t))),
                             [](std::uint32_t* block) { freeLarge(block); });
            } catch (const std::bad_alloc&) {
            }
            if (pixels)
                for (std::size_t i = 0; i < count; i += kPageWords)
                    pixels[i] = 0;
            pixels_ = std::move(pixels); // read on this thread once the worker has ended
        },
        &RecoveryKeeper::startSlicing);
}

void RecoveryKeeper::startSlicing()
{
    if (!pixels_) {
        // Tried again after the next step, as a failed write.
        qWarning("trazolo: no memory for the recovery copy");
        showProblem(kWriteFailedNote);
        return;
    }
    if (!form_.engine.picture.modified) {
        // Saved meanwhile.
        pixels_.reset();
        removeCopy();
        return;
    }
    rowCopied_.assign(static_cast<std::size_t>(height_), 0);
    rowsLeft_ = height_;
    nextRow_ = 0;
    slicing_ = true;
    form_.engine.canvas.watch(this);
    slicer_->start();
}

void RecoveryKeeper::beforePaint(const PixelBox& area)
{
    for (int y = area.top; y < area.bottom; ++y) {
        auto& copied = rowCopied_[static_cast<std::size_t>(y)];
        if (copied) {
            copied = 0;
            ++rowsLeft_;
        }
    }
}

void RecoveryKeeper::copySlice()
{
    const Bitmap& picture = form_.engine.picture;
    if (picture.width() != width_ || picture.height() != height_) {
        // Another picture was opened meanwhile: start again with it.
        stopSnapshot();
        pending_ = true;
        sinceWrite_.invalidate();
        schedule();
        return;
    }
    const std::size_t w = static_cast<std::size_t>(width_);
    int budget = std::max(1, kSliceWords / width_);
    while (rowsLeft_ > 0 && budget > 0) {
        const auto y = static_cast<std::size_t>(nextRow_);
        if (!rowCopied_[y]) {
            std::copy_n(picture.row(nextRow_), w, pixels_.get() + y * w);
            rowCopied_[y] = 1;
            --rowsLeft_;
            --budget;
        }
        nextRow_ = (nextRow_ + 1) % height_;
    }
    if (rowsLeft_ == 0) {
        stopSnapshot();
        startWriting();
    }
}

void RecoveryKeeper::stopSnapshot()
{
    if (!slicing_)
        return;
    slicing_ = false;
    slicer_->stop();
    form_.engine.canvas.unwatch(this);
    rowCopied_.clear();
}

void RecoveryKeeper::startWriting()
{
    startWorker(
        [this, path = localPath(copyPath()), copy = describe(), pixels = std::move(pixels_), w = width_,
         h = height_]() mutable {
            yieldToTheDrawing();
            writeFailure_.clear();
            try {
                writeRecoveryFile(path, copy, pixels.get(), w, h);
            } catch (const std::exception& e) {
                writeFailure_ = e.what();
            }
            // Given back here: freeing tens of megabytes takes the system a
            // few milliseconds.
            pixels.reset();
        },
        &RecoveryKeeper::writingDone);
}

// Runs `work` on a thread of its own; `then` runs on this thread once it has
// ended, unless the thread was waited for meanwhile.
template <typename Work>
void RecoveryKeeper::startWorker(Work work, void (RecoveryKeeper::*then)())
{
    worker_ = QThread::create(std::move(work));
    const std::uint64_t job = ++job_;
    connect(worker_, &QThread::finished, this, [this, job, then] {
        if (!worker_ || job != job_)
            return;
        waitForWorker();
        (this->*then)();
    });
    worker_->start();
}

void RecoveryKeeper::writingDone()
{
    // Tried again after the next step; a box every few seconds would stop
    // the drawing, and the picture itself is intact: a note says it, until
    // a copy is written again.
    if (!writeFailure_.empty())
        qWarning("trazolo: %s", writeFailure_.c_str());
    showProblem(writeFailure_.empty() ? QString() : kWriteFailedNote);
    emit written();
    // Saved meanwhile: the copy just written is not wanted.
    if (!form_.engine.picture.modified)
        removeCopy();
    schedule();
}

void RecoveryKeeper::waitForWorker()
{
    if (!worker_)
        return;
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    copyOnDisk_ = QFileInfo::exists(copyPath());
}

void RecoveryKeeper::removeCopy()
{
    if (busy())
        return; // the worker's end removes it
    // With no copy on disk, the next change is worth one at once, also when
    // the copy was given up before it reached the disk.
    QFile::remove(copyPath());
    sinceWrite_.invalidate();
    copyOnDisk_ = false;
}

void RecoveryKeeper::stopAll()
{
    stopSnapshot();
    waitForWorker();
    pixels_.reset();
}

void RecoveryKeeper::writeNow()
{
    if (!active())
        return;
    stopAll();
    if (!form_.engine.picture.modified)
        return;
    try {
        const Bitmap& picture = form_.engine.picture;
        writeRecoveryFile(localPath(copyPath()), describe(), picture.data(), picture.width(),
                          picture.height());
        copyOnDisk_ = true;
        seenVersion_ = form_.engine.history.version();
        pending_ = false;
        showProblem({});
    } catch (const std::exception& e) {
        qWarning("trazolo: %s", e.what());
        showProblem(kWriteFailedNote);
    }
}

void RecoveryKeeper::discard()
{
    if (!active())
        return;
    stopAll();
    QFile::remove(copyPath());
    QFile::remove(folder_ + QLatin1Char('/') + key_ + kLockSuffix);
    ::close(lockFd_);
    lockFd_ = -1;
}

void RecoveryKeeper::showProblem(const QString& note)
{
    form_.statusLine->setNote(note);
}

void RecoveryKeeper::catchEndSignals()
{
    if (signals_ || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    signals_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signals_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
        writeNow();
        QCoreApplication::exit(0);
    });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

} // namespace trazolo

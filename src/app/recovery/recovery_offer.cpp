// The start-up half of the recovery keeper: the copies left by runs that did
// not end normally, found and checked on a thread of their own (a copy of a
// large picture takes seconds to read), then offered in one question.

#include "document/message_boxes.h"
#include "picture_messages.h"
#include "platform/application.h"
#include "recovery/left_copies_dialog.h"
#include "recovery/recovery.h"
#include "recovery/recovery_folder.h"
#include "window/main_window.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>

namespace trazolo {

using namespace recovery_files;

namespace {

// Good copies offered at one start; the older ones wait for a later start,
// with their locks free meanwhile.
constexpr std::size_t kMostOffered = 200;

bool isDamage(const std::exception& e)
{
    return std::strcmp(e.what(), messages::kDamagedRecoveryCopy) == 0 ||
           std::strcmp(e.what(), messages::kForeignRecoveryCopy) == 0;
}

// Set aside under the suffix ".illisible", dated now: kept for
// UnreadableDays days from here, whatever the age of the copy itself.
void setAside(const QString& path)
{
    const QString aside = path + kUnreadableSuffix;
    QFile::remove(aside);
    if (QFile::rename(path, aside))
        ::utimensat(AT_FDCWD, localPath(aside).c_str(), nullptr, 0);
}

// Locks of runs that are over and left no copy.
void removeDeadLocks(const QDir& dir, const QString& ownKey)
{
    for (const QFileInfo& lockFileInfo : filesEndingWith(dir, kLockSuffix, QDir::NoSort)) {
        const QString lock = lockFileInfo.fileName();
        const QString key = lock.chopped(kLockSuffix.size());
        if (key == ownKey || dir.exists(key + kCopySuffix))
            continue;
        if (const int fd = lockFile(dir.filePath(lock)); fd >= 0) {
            QFile::remove(dir.filePath(lock));
            QFile::remove(dir.filePath(key + kCopySuffix + QStringLiteral(".nouvelle")));
            ::close(fd);
        }
    }
}

void removeOldUnreadable(const QDir& dir, int days)
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addDays(-days);
    for (const QFileInfo& file : filesEndingWith(dir, kUnreadableSuffix, QDir::NoSort))
        if (file.lastModified().toUTC() < limit)
            QFile::remove(file.filePath());
}

} // namespace

// Runs `work` on the reader's thread; `then` runs on this thread once it
// has ended. The keeper's end waits for it.
template <typename Work>
void RecoveryKeeper::startReader(Work work, void (RecoveryKeeper::*then)())
{
    reader_ = QThread::create(std::move(work));
    connect(reader_, &QThread::finished, this, [this, then] {
        reader_->wait();
        delete reader_;
        reader_ = nullptr;
        if (!stopReading_)
            (this->*then)();
    });
    reader_->start();
}

void RecoveryKeeper::offerLeftCopies()
{
    if (!active() || reader_)
        return;
    startReader([this] { findLeftCopies(); }, &RecoveryKeeper::answerLeftCopies);
}

// On the reader's thread: touches no widget and nothing of the picture.
void RecoveryKeeper::findLeftCopies()
{
    yieldToTheDrawing();
    const QDir dir(folder_);
    removeDeadLocks(dir, key_);
    removeOldUnreadable(dir, kUnreadableDays);
    for (const QFileInfo& file : filesEndingWith(dir, kCopySuffix, QDir::Time)) {
        if (stopReading_)
            return;
        const QString key = file.fileName().chopped(kCopySuffix.size());
        if (key == key_)
            continue;
        LeftCopy left{file.filePath(), dir.filePath(key + kLockSuffix), -1, {}};
        left.lockFd = lockFile(left.lockPath);
        if (left.lockFd < 0)
            continue; // its program is still running
        bool keep = false;
        try {
            left.copy = checkRecoveryFile(localPath(left.path));
            keep = found_.copies.size() < kMostOffered;
        } catch (const std::exception& e) {
            if (isDamage(e)) {
                setAside(left.path);
                QFile::remove(left.lockPath);
                ++found_.damaged;
                found_.damageMessage = QString::fromUtf8(e.what());
            } else if (!found_.problems.contains(QString::fromUtf8(e.what()))) {
                found_.problems << QString::fromUtf8(e.what());
            }
        }
        if (keep) {
            found_.copies.push_back(std::move(left));
        } else {
            ::close(left.lockFd);
        }
    }
}

void RecoveryKeeper::answerLeftCopies()
{
    if (found_.damaged == 1)
        showFailure(found_.damageMessage);
    else if (found_.damaged > 1)
        showFailure(
            QStringLiteral("%1 copies de secours endommagées ont été mises de côté").arg(found_.damaged));
    if (!found_.problems.isEmpty())
        showFailure(found_.problems.join(QLatin1Char('\n')));
    std::vector<LeftCopy>& copies = found_.copies;
    std::stable_sort(copies.begin(), copies.end(),
                     [](const LeftCopy& a, const LeftCopy& b) { return a.copy.savedAt > b.copy.savedAt; });
    LeftCopiesChoice choice;
    if (copies.size() == 1) {
        switch (askConfirmation(&form_, questionFor(copies.front().copy))) {
        case Answer::Oui:
            choice = {LeftCopiesChoice::Action::Take, 0};
            break;
        case Answer::Non:
            choice.what = LeftCopiesChoice::Action::Delete;
            break;
        case Answer::Annuler:
            break;
        }
    } else if (copies.size() > 1) {
        QStringList lines;
        for (const LeftCopy& left : copies)
            lines << lineFor(left.copy);
        choice = askLeftCopies(&form_, lines);
    }
    if (choice.what == LeftCopiesChoice::Action::Delete)
        for (const LeftCopy& left : copies)
            QFile::remove(left.path);
    if (choice.what == LeftCopiesChoice::Action::Take && choice.index >= 0 &&
        static_cast<std::size_t>(choice.index) < copies.size()) {
        takeBack(static_cast<std::size_t>(choice.index));
        return;
    }
    endOffer();
}

// The copy is read again, whole this time, off this thread; the others stay
// for the next start.
void RecoveryKeeper::takeBack(std::size_t index)
{
    std::swap(found_.copies[index], found_.copies.front());
    found_.problems.clear();
    found_.damaged = 0;
    startReader(
        [this] {
            yieldToTheDrawing();
            LeftCopy& left = found_.copies.front();
            try {
                left.copy = readRecoveryFile(localPath(left.path));
            } catch (const std::exception& e) {
                found_.damaged = isDamage(e) ? 1 : 0;
                found_.problems << QString::fromUtf8(e.what());
            }
        },
        &RecoveryKeeper::tookBack);
}

void RecoveryKeeper::tookBack()
{
    LeftCopy& left = found_.copies.front();
    if (found_.damaged)
        setAside(left.path);
    if (!found_.problems.isEmpty()) {
        showFailure(found_.problems.front());
        endOffer();
        return;
    }
    // A drawing begun while the copies were checked is the user's too: the
    // save question comes first, as before a file is opened; "Annuler"
    // keeps both the drawing and the copy.
    bool replace = false;
    runGuarded([this, &replace] {
        form_.confirmSaveChanges();
        replace = true;
    });
    if (!replace) {
        endOffer();
        return;
    }
    // Ours from now on: removed when saved, kept if this run ends badly too.
    QFile::remove(copyPath());
    QFile::rename(left.path, copyPath());
    form_.takeBackPicture(std::move(left.copy));
    copyOnDisk_ = QFileInfo::exists(copyPath());
    seenVersion_ = form_.engine.history.version();
    endOffer();
}

void RecoveryKeeper::endOffer()
{
    for (LeftCopy& left : found_.copies) {
        if (!QFileInfo::exists(left.path))
            QFile::remove(left.lockPath);
        ::close(left.lockFd);
    }
    found_ = {};
    emit offered();
}

} // namespace trazolo

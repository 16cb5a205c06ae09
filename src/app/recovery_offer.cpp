// The start-up half of the recovery keeper: the copies left by runs that did
// not end normally, found and checked on a thread of their own (a copy of a
// large picture takes seconds to read), then offered in one question.

#include "application.h"
#include "left_copies_dialog.h"
#include "main_window.h"
#include "message_boxes.h"
#include "picture_messages.h"
#include "recovery.h"
#include "recovery_folder.h"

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
constexpr std::size_t MostOffered = 200;

bool isDamage(const std::exception& e)
{
    return std::strcmp(e.what(), messages::DamagedRecoveryCopy) == 0 ||
           std::strcmp(e.what(), messages::ForeignRecoveryCopy) == 0;
}

// Set aside under the suffix ".illisible", dated now: kept for
// UnreadableDays days from here, whatever the age of the copy itself.
void setAside(const QString& path)
{
    const QString aside = path + UnreadableSuffix;
    QFile::remove(aside);
    if (QFile::rename(path, aside))
        ::utimensat(AT_FDCWD, localPath(aside).c_str(), nullptr, 0);
}

// Locks of runs that are over and left no copy.
void removeDeadLocks(const QDir& dir, const QString& ownKey)
{
    for (const QFileInfo& lockFileInfo : filesEndingWith(dir, LockSuffix, QDir::NoSort)) {
        const QString lock = lockFileInfo.fileName();
        const QString key = lock.chopped(LockSuffix.size());
        if (key == ownKey || dir.exists(key + CopySuffix))
            continue;
        if (const int fd = lockFile(dir.filePath(lock)); fd >= 0) {
            QFile::remove(dir.filePath(lock));
            QFile::remove(dir.filePath(key + CopySuffix + QStringLiteral(".nouvelle")));
            ::close(fd);
        }
    }
}

void removeOldUnreadable(const QDir& dir, int days)
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addDays(-days);
    for (const QFileInfo& file : filesEndingWith(dir, UnreadableSuffix, QDir::NoSort))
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

void RecoveryKeeper::OfferLeftCopies()
{
    if (!Active() || reader_)
        return;
    startReader([this] { findLeftCopies(); }, &RecoveryKeeper::answerLeftCopies);
}

// On the reader's thread: touches no widget and nothing of the picture.
void RecoveryKeeper::findLeftCopies()
{
    yieldToTheDrawing();
    const QDir dir(folder_);
    removeDeadLocks(dir, key_);
    removeOldUnreadable(dir, UnreadableDays);
    for (const QFileInfo& file : filesEndingWith(dir, CopySuffix, QDir::Time)) {
        if (stopReading_)
            return;
        const QString key = file.fileName().chopped(CopySuffix.size());
        if (key == key_)
            continue;
        LeftCopy left{file.filePath(), dir.filePath(key + LockSuffix), -1, {}};
        left.LockFd = lockFile(left.LockPath);
        if (left.LockFd < 0)
            continue; // its program is still running
        bool keep = false;
        try {
            left.Copy = checkRecoveryFile(localPath(left.Path));
            keep = found_.Copies.size() < MostOffered;
        } catch (const std::exception& e) {
            if (isDamage(e)) {
                setAside(left.Path);
                QFile::remove(left.LockPath);
                ++found_.Damaged;
                found_.DamageMessage = QString::fromUtf8(e.what());
            } else if (!found_.Problems.contains(QString::fromUtf8(e.what()))) {
                found_.Problems << QString::fromUtf8(e.what());
            }
        }
        if (keep) {
            found_.Copies.push_back(std::move(left));
        } else {
            ::close(left.LockFd);
        }
    }
}

void RecoveryKeeper::answerLeftCopies()
{
    if (found_.Damaged == 1)
        showFailure(found_.DamageMessage);
    else if (found_.Damaged > 1)
        showFailure(
            QStringLiteral("%1 copies de secours endommagées ont été mises de côté").arg(found_.Damaged));
    if (!found_.Problems.isEmpty())
        showFailure(found_.Problems.join(QLatin1Char('\n')));
    std::vector<LeftCopy>& copies = found_.Copies;
    std::stable_sort(copies.begin(), copies.end(),
                     [](const LeftCopy& a, const LeftCopy& b) { return a.Copy.SavedAt > b.Copy.SavedAt; });
    LeftCopiesChoice choice;
    if (copies.size() == 1) {
        switch (askConfirmation(&form_, questionFor(copies.front().Copy))) {
        case Answer::Oui:
            choice = {LeftCopiesChoice::Take, 0};
            break;
        case Answer::Non:
            choice.What = LeftCopiesChoice::Delete;
            break;
        case Answer::Annuler:
            break;
        }
    } else if (copies.size() > 1) {
        QStringList lines;
        for (const LeftCopy& left : copies)
            lines << lineFor(left.Copy);
        choice = askLeftCopies(&form_, lines);
    }
    if (choice.What == LeftCopiesChoice::Delete)
        for (const LeftCopy& left : copies)
            QFile::remove(left.Path);
    if (choice.What == LeftCopiesChoice::Take && choice.Index >= 0 &&
        static_cast<std::size_t>(choice.Index) < copies.size()) {
        takeBack(static_cast<std::size_t>(choice.Index));
        return;
    }
    endOffer();
}

// The copy is read again, whole this time, off this thread; the others stay
// for the next start.
void RecoveryKeeper::takeBack(std::size_t index)
{
    std::swap(found_.Copies[index], found_.Copies.front());
    found_.Problems.clear();
    found_.Damaged = 0;
    startReader(
        [this] {
            yieldToTheDrawing();
            LeftCopy& left = found_.Copies.front();
            try {
                left.Copy = readRecoveryFile(localPath(left.Path));
            } catch (const std::exception& e) {
                found_.Damaged = isDamage(e) ? 1 : 0;
                found_.Problems << QString::fromUtf8(e.what());
            }
        },
        &RecoveryKeeper::tookBack);
}

void RecoveryKeeper::tookBack()
{
    LeftCopy& left = found_.Copies.front();
    if (found_.Damaged)
        setAside(left.Path);
    if (!found_.Problems.isEmpty()) {
        showFailure(found_.Problems.front());
        endOffer();
        return;
    }
    // A drawing begun while the copies were checked is the user's too: the
    // save question comes first, as before a file is opened; "Annuler"
    // keeps both the drawing and the copy.
    bool replace = false;
    runGuarded([this, &replace] {
        form_.ConfirmSaveChanges();
        replace = true;
    });
    if (!replace) {
        endOffer();
        return;
    }
    // Ours from now on: removed when saved, kept if this run ends badly too.
    QFile::remove(CopyPath());
    QFile::rename(left.Path, CopyPath());
    form_.TakeBackPicture(std::move(left.Copy));
    copyOnDisk_ = QFileInfo::exists(CopyPath());
    seenVersion_ = form_.Engine.History.Version();
    endOffer();
}

void RecoveryKeeper::endOffer()
{
    for (LeftCopy& left : found_.Copies) {
        if (!QFileInfo::exists(left.Path))
            QFile::remove(left.LockPath);
        ::close(left.LockFd);
    }
    found_ = {};
    emit Offered();
}

} // namespace trazolo

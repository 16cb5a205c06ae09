#pragma once

#include "canvas.h"
#include "recovery_file.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;
class QThread;
class QTimer;
class MainWindow;

namespace trazolo {

// The folder of the recovery copies: $XDG_STATE_HOME/trazolo, or
// ~/.local/state/trazolo when that is unset or not an absolute path.
QString recoveryFolder();

// Keeps a copy of the picture on disk for as long as it has unsaved changes,
// so that a crash, a killed program or a power cut loses at most the last
// few seconds of drawing.
//
// Each running program owns two files in the folder, named after a key of
// its own: KEY.verrou, which it keeps locked (flock) while it runs, and
// KEY.secours, its copy. The lock goes with the process however it ends, so
// a copy whose lock can be taken belongs to a run that is over; a copy whose
// lock is held belongs to a program still running and is left alone.
//
// The copy is written after each finished step, at most every 15 seconds,
// and at once on SIGTERM, SIGHUP or the end of the desktop session. A worker
// thread makes a buffer; the pixels are copied into it on the user-interface
// thread in small slices, one per millisecond, so no tick waits more than a
// fraction of a millisecond; rows painted while the copy is under way are
// copied again. A worker thread then writes the file. Both worker threads run
// at the lowest priority.
class RecoveryKeeper : public QObject, private PaintWatcher {
    Q_OBJECT

public:
    explicit RecoveryKeeper(MainWindow& form, const QString& folder = recoveryFolder());
    ~RecoveryKeeper() override;
    RecoveryKeeper(const RecoveryKeeper&) = delete;
    RecoveryKeeper& operator=(const RecoveryKeeper&) = delete;

    // False when the folder could not be made, belongs to another user or
    // could not be locked: no copy is kept, and the status bar says so.
    bool active() const { return lockFd_ >= 0; }
    QString copyPath() const { return folder_ + QLatin1Char('/') + key_ + QStringLiteral(".secours"); }

    // At start: the copies left by runs that did not end normally are
    // checked on a thread of their own, then offered in one question. One
    // copy: "Oui" opens it under its old name, modified; "Non" deletes it;
    // "Annuler" leaves it for the next start. Several: a list, the newest
    // first, to take one, keep them all or delete them all. Damaged copies
    // are set aside at once under the suffix ".illisible", told in one
    // message, and deleted after UnreadableDays days.
    void offerLeftCopies();
    // For tests and benchmarks: whether the left copies are being checked
    // or one is being read back.
    bool offering() const { return reader_ != nullptr; }

    // After anything that may have finished a step, saved or replaced the
    // picture: removes the copy of a picture without unsaved changes, and
    // plans one for a picture with new ones.
    void pictureMayHaveChanged();
    // Writes the copy now, on this thread, if there are unsaved changes.
    void writeNow();
    // The program ends normally: its copy and its lock go.
    void discard();
    // SIGTERM and SIGHUP write the copy, then end the program.
    void catchEndSignals();

    // For tests and benchmarks: whether a copy is being taken or written.
    bool busy() const { return slicing_ || worker_ != nullptr; }
    bool takingCopy() const { return slicing_; }

    static constexpr int kMinimumGapMs = 15000;
    static constexpr int kUnreadableDays = 30;

signals:
    void written();
    // The start-up offer is over, whatever was answered.
    void offered();

private:
    void beforePaint(const PixelBox& area) override;
    void schedule();
    void startSnapshot();
    void startSlicing();
    void copySlice();
    void startWriting();
    void writingDone();
    template <typename Work>
    void startWorker(Work work, void (RecoveryKeeper::*then)());
    void removeCopy();
    void showProblem(const QString& note);
    void findLeftCopies();
    void answerLeftCopies();
    void takeBack(std::size_t index);
    void tookBack();
    void endOffer();
    template <typename Work>
    void startReader(Work work, void (RecoveryKeeper::*then)());
    void stopSnapshot();
    void waitForWorker();
    void stopAll();
    RecoveryCopy describe() const;

    MainWindow& form_;
    QString folder_;
    QString key_;
    int lockFd_ = -1;

    QTimer* slicer_ = nullptr;
    QTimer* throttle_ = nullptr;
    QElapsedTimer sinceWrite_;
    std::uint64_t seenVersion_ = 0;
    bool pending_ = false;
    bool copyOnDisk_ = false;

    // The copy being taken: rows of the picture, each marked when copied.
    bool slicing_ = false;
    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<std::uint32_t[]> pixels_;
    std::vector<std::uint8_t> rowCopied_;
    int rowsLeft_ = 0;
    int nextRow_ = 0;

    // Makes the buffer of a copy, or writes one.
    QThread* worker_ = nullptr;
    std::uint64_t job_ = 0;
    // The last write's failure, set by the writer, read once it has ended.
    std::string writeFailure_;
    QSocketNotifier* signals_ = nullptr;
    // Tells this thread that the history has changed, once the event that
    // changed it is over.
    QTimer* changed_ = nullptr;

    // The copies of runs that are over, their locks held while offered.
    struct LeftCopy {
        QString path;
        QString lockPath;
        int lockFd = -1;
        RecoveryCopy copy; // as checked; the pixels only for the one taken back
    };
    struct Findings {
        std::vector<LeftCopy> copies; // the good ones, their locks held
        int damaged = 0;              // set aside
        QString damageMessage;        // the reader's message for the last one
        QStringList problems;         // copies that could not be read, left as they are
    };
    Findings found_;
    QThread* reader_ = nullptr;
    std::atomic<bool> stopReading_ = false;
};

} // namespace trazolo

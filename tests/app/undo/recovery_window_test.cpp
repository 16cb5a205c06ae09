#include "document/message_boxes.h"
#include "engine.h"
#include "look/desktop_look.h"
#include "platform/application.h"
#include "platform/test_seams.h"
#include "recovery/recovery.h"
#include "widgets/widgets.h"
#include "window/main_window.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace trazolo;

namespace {

using Change = std::function<void(MainWindow&)>;

std::string localName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

bool samePixels(const Bitmap& a, const Bitmap& b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + static_cast<std::ptrdiff_t>(a.width()) * a.height(), b.data());
}

void writeCopy(const QString& path, const char* name, Colour colour, int minutesAgo)
{
    RecoveryCopy copy;
    copy.picture = Bitmap(16, 8, colour);
    copy.name = name;
    copy.savedAt = QDateTime::currentSecsSinceEpoch() - 60 * minutesAgo;
    writeRecoveryFile(localName(path), copy);
}

} // namespace

Q_DECLARE_METATYPE(Change)

class RecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(folder_.isValid());
        form_ = std::make_unique<MainWindow>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        keeper_ = std::make_unique<RecoveryKeeper>(*form_, folder_.path());
        QVERIFY(keeper_->active());
        form_->recovery = keeper_.get();
        shown_.clear();
        testSeams().failureDisplay = [this](const QString& text) { shown_ << text; };
    }

    void cleanup()
    {
        testSeams().failureDisplay = nullptr;
        testSeams().confirmation = nullptr;
        testSeams().leftCopies = nullptr;
        form_->recovery = nullptr;
        keeper_.reset();
        form_.reset();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    // Written after a finished step, gone once the picture is saved.
    void copyFollowsTheUnsavedChanges()
    {
        QSignalSpy written(keeper_.get(), &RecoveryKeeper::written);
        drawLine();
        QVERIFY(written.wait(10000));
        QVERIFY(QFile::exists(keeper_->copyPath()));
        form_->engine.pictureSaved();
        keeper_->pictureMayHaveChanged();
        QVERIFY(!QFile::exists(keeper_->copyPath()));
    }

    // Saved while a copy is under way: none is left, and the next change,
    // with no copy on disk, gets one at once rather than after the 15 s
    // between copies.
    void savedWhileTheCopyIsUnderWay_data()
    {
        QTest::addColumn<bool>("whileCopying");
        QTest::newRow("its buffer being made") << false;
        QTest::newRow("its pixels being copied") << true;
    }
    void savedWhileTheCopyIsUnderWay()
    {
        QFETCH(bool, whileCopying);
        QSignalSpy written(keeper_.get(), &RecoveryKeeper::written);
        drawLine();
        QVERIFY(keeper_->busy());
        // One batch of events at a time: the slices of this small picture
        // are over within a few milliseconds.
        QElapsedTimer waited;
        waited.start();
        while (whileCopying && !keeper_->takingCopy() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCOMPARE(keeper_->takingCopy(), whileCopying);
        form_->engine.pictureSaved();
        keeper_->pictureMayHaveChanged();
        QTRY_VERIFY(!keeper_->busy());
        QVERIFY(!QFile::exists(keeper_->copyPath()));
        written.clear();
        drawLine();
        QVERIFY(written.wait(5000));
        QVERIFY(QFile::exists(keeper_->copyPath()));
    }

    // A damaged copy of a run that is over is refused with the reader's
    // message and set aside; the picture and any other copy stay as they were.
    void damagedCopyIsSetAside()
    {
        const QString damaged = folder_.filePath(QStringLiteral("1-dead.secours"));
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("TRZSEC01 and then nothing that makes sense");
        file.close();
        const Bitmap before = form_->engine.picture;
        bool asked = false;
        testSeams().confirmation = [&asked](const QString&) {
            asked = true;
            return Answer::Oui;
        };
        offer();
        QVERIFY(!asked);
        QCOMPARE(shown_, QStringList({QStringLiteral("Copie de secours endommagée.")}));
        QVERIFY(!QFile::exists(damaged));
        QVERIFY(QFile::exists(damaged + QStringLiteral(".illisible")));
        QVERIFY(!form_->engine.picture.modified);
        QCOMPARE(form_->engine.picture.pixel(0, 0), before.pixel(0, 0));
    }

    // The question names the picture and the time; Oui gives back the name
    // with unsaved changes, so that closing asks to save it.
    void takenBackUnderItsOldName()
    {
        RecoveryCopy copy;
        copy.picture = Bitmap(20, 10, kRed);
        copy.name = "/tmp/dessins/chat.bmp";
        copy.savedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 7)).toSecsSinceEpoch();
        writeRecoveryFile(QFile::encodeName(folder_.filePath(QStringLiteral("2-dead.secours"))).toStdString(),
                          copy);
        QStringList questions;
        testSeams().confirmation = [&questions](const QString& text) {
            questions << text;
            return Answer::Oui;
        };
        offer();
        QCOMPARE(questions, QStringList({QStringLiteral(
                                "Le dessin chat.bmp n'avait pas été enregistré quand Trazolo s'est "
                                "arrêté. Reprendre la copie gardée le 04/03/2026 à 09:07 ?")}));
        QCOMPARE(form_->currentFile, QStringLiteral("/tmp/dessins/chat.bmp"));
        QCOMPARE(form_->engine.picture.width(), 20);
        QCOMPARE(form_->engine.picture.pixel(5, 5), kRed);
        QVERIFY(form_->engine.picture.modified);
        QVERIFY(!form_->engine.canUndo());
        QVERIFY(QFile::exists(keeper_->copyPath()));
        QVERIFY(!QFile::exists(folder_.filePath(QStringLiteral("2-dead.secours"))));
    }

    // Whatever the command, once its step is closed the copy on disk holds
    // the picture as it stands.
    void everyChangeReachesTheCopy_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("Coller") << Change([](MainWindow& f) {
            QImage blue(100, 50, QImage::Format_RGB32);
            blue.fill(Qt::blue);
            QGuiApplication::clipboard()->setImage(blue);
            f.pasteAction->trigger();
        });
        QTest::newRow("Couper") << Change([](MainWindow& f) { f.cutAction->trigger(); });
        QTest::newRow("Annuler un trait enregistré") << Change([this](MainWindow& f) {
            drawLine();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(keeper_->copyPath()) && !keeper_->busy(), 10000);
            f.engine.pictureSaved();
            keeper_->pictureMayHaveChanged();
            f.undoAction->trigger();
        });
    }
    void everyChangeReachesTheCopy()
    {
        QFETCH(Change, change);
        change(*form_);
        QVERIFY(form_->engine.picture.modified);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(keeper_->copyPath()) && !keeper_->busy(), 10000);
        QVERIFY(samePixels(readRecoveryFile(localName(keeper_->copyPath())).picture, form_->engine.picture));
    }

    // The folder is taken as it is unless the program makes it: a link to a
    // shared folder keeps the shared folder's mode; another user's folder
    // is not used, which the status bar says, and drawing goes on.
    void foreignFoldersAreLeftAlone_data()
    {
        QTest::addColumn<bool>("otherOwner");
        QTest::newRow("a link to a shared folder") << false;
        QTest::newRow("another user's folder") << true;
    }
    void foreignFoldersAreLeftAlone()
    {
        QFETCH(bool, otherOwner);
        if (otherOwner && ::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        const QString shared = folder_.filePath(QStringLiteral("partagé"));
        const QString link = folder_.filePath(QStringLiteral("état"));
        QVERIFY(QDir().mkpath(shared));
        QVERIFY(::chmod(localName(shared).c_str(), 01777) == 0);
        if (otherOwner)
            QVERIFY(::chown(localName(shared).c_str(), 65534, 65534) == 0);
        QVERIFY(QFile::link(shared, link));
        form_->recovery = nullptr;
        keeper_.reset();
        keeper_ = std::make_unique<RecoveryKeeper>(*form_, link);
        form_->recovery = keeper_.get();
        struct stat info {};
        QVERIFY(::stat(localName(shared).c_str(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, 01777u);
        QCOMPARE(keeper_->active(), !otherOwner);
        QCOMPARE(form_->statusLine->note(),
                 otherOwner ? QStringLiteral("Pas de copie de secours : dossier d'un autre utilisateur")
                            : QString());
        drawLine();
        QVERIFY(form_->engine.picture.modified);
        const auto copies = [&shared] {
            return QDir(shared).entryList(QDir::Files).filter(QStringLiteral(".secours")).size();
        };
        if (otherOwner)
            QCOMPARE(copies(), 0);
        else
            QTRY_COMPARE_WITH_TIMEOUT(copies(), 1, 10000);
    }

    // A copy that cannot be written is told on the status bar until one is
    // written again.
    void aFailedWriteIsShownUntilTheNextCopy()
    {
        QSignalSpy written(keeper_.get(), &RecoveryKeeper::written);
        QVERIFY(
            QDir().mkpath(keeper_->copyPath() + QStringLiteral(".nouvelle"))); // the temporary cannot be made
        QVERIFY(form_->statusLine->note().isEmpty());
        drawLine();
        QVERIFY(written.wait(10000));
        QCOMPARE(form_->statusLine->note(), QStringLiteral("Copie de secours impossible à écrire"));
        QVERIFY(QDir(keeper_->copyPath() + QStringLiteral(".nouvelle")).removeRecursively());
        keeper_->writeNow();
        QVERIFY(QFile::exists(keeper_->copyPath()));
        QVERIFY(form_->statusLine->note().isEmpty());
    }

    // Many copies left: one list, the newest first, and one line for all
    // the damaged ones, which are set aside together. The copy taken is
    // the one chosen; the others stay for the next start.
    void manyCopiesMakeOneQuestion()
    {
        writeCopy(folder_.filePath(QStringLiteral("1-a.secours")), "/tmp/vieux.bmp", kRed, 90);
        writeCopy(folder_.filePath(QStringLiteral("2-b.secours")), "/tmp/récent.bmp", kLime, 5);
        writeCopy(folder_.filePath(QStringLiteral("3-c.secours")), "Sans titre", kBlue, 30);
        for (int i = 0; i < 40; ++i) {
            QFile damaged(folder_.filePath(QStringLiteral("9-%1.secours").arg(i)));
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write("TRZSEC01 cut short");
        }
        int confirmations = 0;
        testSeams().confirmation = [&confirmations](const QString&) {
            ++confirmations;
            return Answer::Annuler;
        };
        QList<QStringList> asked;
        testSeams().leftCopies = [&asked](const QStringList& lines) {
            asked << lines;
            return LeftCopiesChoice{LeftCopiesChoice::Action::Take, 1};
        };
        offer();
        QCOMPARE(confirmations, 0);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.front().size(), 3);
        QVERIFY(asked.front()[0].startsWith(QStringLiteral("récent.bmp, le ")));
        QVERIFY(asked.front()[1].startsWith(QStringLiteral("Sans titre, le ")));
        QVERIFY(asked.front()[2].startsWith(QStringLiteral("vieux.bmp, le ")));
        QCOMPARE(shown_,
                 QStringList({QStringLiteral("40 copies de secours endommagées ont été mises de côté.")}));
        QCOMPARE(QDir(folder_.path()).entryList({QStringLiteral("*.illisible")}).size(), 40);
        QCOMPARE(form_->engine.picture.pixel(3, 3), kBlue);
        QVERIFY(QFile::exists(folder_.filePath(QStringLiteral("1-a.secours"))));
        QVERIFY(QFile::exists(folder_.filePath(QStringLiteral("2-b.secours"))));
        QVERIFY(!QFile::exists(folder_.filePath(QStringLiteral("3-c.secours"))));
    }

    // The copies are read off the user-interface thread: the offer starts
    // and returns at once, and the question comes once they are checked.
    void copiesAreCheckedOffTheInterfaceThread()
    {
        writeCopy(folder_.filePath(QStringLiteral("4-d.secours")), "/tmp/chat.bmp", kRed, 1);
        int questions = 0;
        testSeams().confirmation = [&questions](const QString&) {
            ++questions;
            return Answer::Annuler;
        };
        QSignalSpy offered(keeper_.get(), &RecoveryKeeper::offered);
        keeper_->offerLeftCopies();
        QVERIFY(keeper_->offering());
        QCOMPARE(questions, 0);
        QVERIFY(offered.wait(10000));
        QCOMPARE(questions, 1);
        QVERIFY(QFile::exists(folder_.filePath(QStringLiteral("4-d.secours"))));
    }

    // A drawing made while the copies were checked is not thrown away for
    // the copy taken: the save question comes first, and "Annuler" keeps
    // both.
    void aDrawingUnderWayIsAskedForFirst()
    {
        writeCopy(folder_.filePath(QStringLiteral("7-g.secours")), "/tmp/chat.bmp", kRed, 1);
        drawLine();
        const Bitmap drawn = form_->engine.picture;
        QStringList questions;
        testSeams().confirmation = [&questions](const QString& text) {
            questions << text;
            return questions.size() == 1 ? Answer::Oui : Answer::Annuler;
        };
        offer();
        QCOMPARE(questions.size(), 2);
        QVERIFY(questions[1].startsWith(QStringLiteral("Enregistrer")));
        QVERIFY(samePixels(form_->engine.picture, drawn));
        QVERIFY(QFile::exists(folder_.filePath(QStringLiteral("7-g.secours"))));
    }

    // Copies set aside as damaged go after a month, counted from when they
    // were set aside.
    void oldDamagedCopiesGo()
    {
        const QString old = folder_.filePath(QStringLiteral("5-e.secours.illisible"));
        const QString recent = folder_.filePath(QStringLiteral("6-f.secours.illisible"));
        for (const QString& path : {old, recent}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
            file.close();
            const int days =
                path == old ? RecoveryKeeper::kUnreadableDays + 1 : RecoveryKeeper::kUnreadableDays - 1;
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-days),
                                     QFileDevice::FileModificationTime));
        }
        offer();
        QVERIFY(!QFile::exists(old));
        QVERIFY(QFile::exists(recent));
    }

private:
    void offer()
    {
        QSignalSpy offered(keeper_.get(), &RecoveryKeeper::offered);
        keeper_->offerLeftCopies();
        QVERIFY(offered.wait(10000));
    }

    void drawLine()
    {
        Engine& e = form_->engine;
        e.cursorX = 50;
        e.cursorY = 50;
        for (int entry : {2, 10, 32}) {
            e.scanPosition = entry;
            form_->onSurfaceClicked();
        }
        for (int i = 0; i < 10; ++i)
            form_->onDrawTick();
        form_->onSurfaceClicked();
    }

    QTemporaryDir folder_;
    std::unique_ptr<MainWindow> form_;
    std::unique_ptr<RecoveryKeeper> keeper_;
    QStringList shown_;
};

int main(int argc, char* argv[])
{
    prepareDisplaySettings();
    Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    RecoveryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "recovery_window_test.moc"

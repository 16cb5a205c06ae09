#include "application.h"
#include "desktop_look.h"
#include "engine.h"
#include "main_window.h"
#include "message_boxes.h"
#include "recovery.h"
#include "test_seams.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace trazolo;

class RecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(folder_.isValid());
        form_ = std::make_unique<TForm1>();
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        keeper_ = std::make_unique<RecoveryKeeper>(*form_, folder_.path());
        QVERIFY(keeper_->Active());
        form_->Recovery = keeper_.get();
        shown_.clear();
        testSeams().FailureDisplay = [this](const QString& text) { shown_ << text; };
    }

    void cleanup()
    {
        testSeams().FailureDisplay = nullptr;
        testSeams().Confirmation = nullptr;
        form_->Recovery = nullptr;
        keeper_.reset();
        form_.reset();
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    // Written after a finished step, gone once the picture is saved.
    void copyFollowsTheUnsavedChanges()
    {
        QSignalSpy written(keeper_.get(), &RecoveryKeeper::Written);
        drawLine();
        QVERIFY(written.wait(10000));
        QVERIFY(QFile::exists(keeper_->CopyPath()));
        form_->Engine.PictureSaved();
        keeper_->PictureMayHaveChanged();
        QVERIFY(!QFile::exists(keeper_->CopyPath()));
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
        QSignalSpy written(keeper_.get(), &RecoveryKeeper::Written);
        drawLine();
        QVERIFY(keeper_->Busy());
        // One batch of events at a time: the slices of this small picture
        // are over within a few milliseconds.
        QElapsedTimer waited;
        waited.start();
        while (whileCopying && !keeper_->TakingCopy() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCOMPARE(keeper_->TakingCopy(), whileCopying);
        form_->Engine.PictureSaved();
        keeper_->PictureMayHaveChanged();
        QTRY_VERIFY(!keeper_->Busy());
        QVERIFY(!QFile::exists(keeper_->CopyPath()));
        written.clear();
        drawLine();
        QVERIFY(written.wait(5000));
        QVERIFY(QFile::exists(keeper_->CopyPath()));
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
        const Bitmap before = form_->Engine.Picture;
        bool asked = false;
        testSeams().Confirmation = [&asked](const QString&) {
            asked = true;
            return Answer::Oui;
        };
        keeper_->OfferLeftCopies();
        QVERIFY(!asked);
        QCOMPARE(shown_, QStringList({QStringLiteral("Copie de secours endommagée.")}));
        QVERIFY(!QFile::exists(damaged));
        QVERIFY(QFile::exists(damaged + QStringLiteral(".illisible")));
        QVERIFY(!form_->Engine.Picture.Modified);
        QCOMPARE(form_->Engine.Picture.pixel(0, 0), before.pixel(0, 0));
    }

    // The question names the picture and the time; Oui gives back the name
    // with unsaved changes, so that closing asks to save it.
    void takenBackUnderItsOldName()
    {
        RecoveryCopy copy;
        copy.Picture = Bitmap(20, 10, clRed);
        copy.Name = "/tmp/dessins/chat.bmp";
        copy.SavedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 7)).toSecsSinceEpoch();
        writeRecoveryFile(QFile::encodeName(folder_.filePath(QStringLiteral("2-dead.secours"))).toStdString(),
                          copy);
        QStringList questions;
        testSeams().Confirmation = [&questions](const QString& text) {
            questions << text;
            return Answer::Oui;
        };
        keeper_->OfferLeftCopies();
        QCOMPARE(questions, QStringList({QStringLiteral(
                                "Le dessin chat.bmp n'avait pas été enregistré quand Trazolo s'est "
                                "arrêté. Reprendre la copie gardée le 04/03/2026 à 09:07 ?")}));
        QCOMPARE(form_->CurrentFile, QStringLiteral("/tmp/dessins/chat.bmp"));
        QCOMPARE(form_->Engine.Picture.width(), 20);
        QCOMPARE(form_->Engine.Picture.pixel(5, 5), clRed);
        QVERIFY(form_->Engine.Picture.Modified);
        QVERIFY(!form_->Engine.CanUndo());
        QVERIFY(QFile::exists(keeper_->CopyPath()));
        QVERIFY(!QFile::exists(folder_.filePath(QStringLiteral("2-dead.secours"))));
    }

private:
    void drawLine()
    {
        Engine& e = form_->Engine;
        e.CursorX = 50;
        e.CursorY = 50;
        for (int entry : {2, 10, 32}) {
            e.ItemIndex = entry;
            form_->FormClick();
        }
        for (int i = 0; i < 10; ++i)
            form_->Timer1Timer();
        form_->FormClick();
    }

    QTemporaryDir folder_;
    std::unique_ptr<TForm1> form_;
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

#include "recovery_window.moc"

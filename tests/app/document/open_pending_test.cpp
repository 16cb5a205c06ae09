// Open while the picture is being decoded: the window, the scan and a stroke
// go on, the pointer says the program is busy, and the document changes all
// at once when the picture arrives, or not at all.

#include "document_fixture.h"

#include "document/picture_reading.h"
#include "window/timer_backing.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QWindow>

using namespace fixture;
using trazolo::Answer;
using trazolo::Bitmap;

class OpenPendingTest : public QObject, private ScriptedWindow {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        isolateHome();
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init()
    {
        setUp();
        // Files say how the decoding process behaves (see misbehaving_decoder.cpp).
        trazolo::setDecoderProgram(QStringLiteral(TRAZOLO_MISBEHAVING_DECODER));
        trazolo::picture::DecodeLimits limits = trazolo::picture::defaultDecodeLimits();
        limits.deadline = std::chrono::milliseconds(1500);
        trazolo::PictureReading::setLimits(limits);
    }
    void cleanup()
    {
        tearDown();
        trazolo::setDecoderProgram(QStringLiteral(TRAZOLO_DECODER));
        trazolo::PictureReading::setLimits(trazolo::picture::defaultDecodeLimits());
    }

    void scanGoesOnWhileAFileThatNeverAnswersIsRefused();
    void laterCommandTakesThePlaceOfAPendingOpen_data();
    void laterCommandTakesThePlaceOfAPendingOpen();
    void drawingDuringAPendingOpenIsReplacedWithoutAQuestion();

private:
    QString file(const QString& name, const QByteArray& behaviour)
    {
        writeFile(path(name), behaviour);
        return path(name);
    }
};

void OpenPendingTest::scanGoesOnWhileAFileThatNeverAnswersIsRefused()
{
    form_->setDocumentName(path("avant.bmp"));
    form_->engine.setScanSpeed(50); // a scan step every 100 ms
    form_->scanTimerBacking->follow();
    drawSomething(*form_);
    const Bitmap drawing = form_->engine.picture;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    sinceTick.start();
    connect(&form_->scanTimerBacking->timer(), &QTimer::timeout, this, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        ++ticks;
    });
    script_->answers = {Answer::Non};
    script_->paths = {file("muet.bmp", "sleep")};
    QCOMPARE(outcome([&] { form_->open(); }), QString());
    QVERIFY(form_->openPending());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    sinceTick.restart();
    longestGap = 0;
    ticks = 0;

    QVERIFY(settled(*form_));
    QCOMPARE(script_->failures, QStringList{"Image bitmap incorrecte."});
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(form_->currentFile, path("avant.bmp"));
    QCOMPARE(form_->windowHandle()->title(), QStringLiteral("Trazolo : avant.bmp"));
    QVERIFY(form_->engine.picture.modified);
    QVERIFY(samePixels(form_->engine.picture, drawing));
    // The scan ran through the whole wait at its own pace.
    QVERIFY2(ticks > 0, "the scan stood still while the file was decoded");
    QVERIFY2(longestGap < 1000, qPrintable(QString::number(longestGap)));
}

// New and a second Open, given while a picture is still being decoded,
// drop that decoding: its picture never lands over theirs.
void OpenPendingTest::laterCommandTakesThePlaceOfAPendingOpen_data()
{
    QTest::addColumn<QString>("later");
    QTest::newRow("New") << "new";
    QTest::newRow("another Open") << "open";
}

void OpenPendingTest::laterCommandTakesThePlaceOfAPendingOpen()
{
    QFETCH(QString, later);
    script_->paths = {file("lent.bmp", "late")};
    form_->open();
    QVERIFY(form_->openPending());
    if (later == "new") {
        form_->newPicture();
        QVERIFY(!form_->openPending());
        QVERIFY(!QApplication::overrideCursor());
    } else {
        script_->paths = {file("autre.bmp", "picture")};
        form_->open();
        QVERIFY(settled(*form_));
    }
    QTest::qWait(600); // longer than the first file takes
    QVERIFY(script_->failures.isEmpty());
    QVERIFY(!QApplication::overrideCursor());
    if (later == "new") {
        QCOMPARE(form_->currentFile, QStringLiteral("Sans titre"));
        QCOMPARE(form_->engine.picture.width(), 561);
    } else {
        QCOMPARE(form_->currentFile, path("autre.bmp"));
        QCOMPARE(form_->engine.picture.width(), 2);
    }
}

// What is drawn while the picture is decoded goes with the old picture, as
// what is drawn behind the dialog does: the question came before the dialog.
void OpenPendingTest::drawingDuringAPendingOpenIsReplacedWithoutAQuestion()
{
    script_->paths = {file("lent.bmp", "late")};
    form_->open();
    drawSomething(*form_);
    QVERIFY(form_->engine.picture.modified);
    QVERIFY(settled(*form_));
    QVERIFY(script_->failures.isEmpty());
    QVERIFY(script_->asked.isEmpty());
    QCOMPARE(form_->currentFile, path("lent.bmp"));
    QCOMPARE(form_->engine.picture.pixel(1, 1), trazolo::kRed);
    QVERIFY(!form_->engine.picture.modified);
}

QTEST_MAIN(OpenPendingTest)
#include "open_pending_test.moc"

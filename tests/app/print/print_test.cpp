/*
 * Tests printing without paper: a fake printer records what printPicture asks of it and can be
 * told to fail at a chosen step. The first tests take two calculations alone, printDestination for
 * the place on the page and stretchedPicture for the enlarged pixels. The next ones run a whole
 * print through the local print() helper and look at the message, the job counts and the
 * orientation left behind. The last ones cover programPrinter(), whose factory and module path
 * outlive a single test and so are put back at the end, and the French wording of CUPS refusals.
 */
#include "engine.h"
#include "errors.h"
#include "fake_printer.h"
#include "platform/printer.h"
#include "printer_cups.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cups/ipp.h>

#include <memory>
#include <optional>

using namespace trazolo;

// QTest stores test data in QVariants, so types used with addColumn and QFETCH must be known to
// Qt's meta-type system.
Q_DECLARE_METATYPE(FakePrinter::Step)
Q_DECLARE_METATYPE(trazolo::PageOrientation)

namespace {

// Each pixel names its own place: x + 1000 * y.
Bitmap numberedPicture(int width, int height)
{
    // The numbering is unambiguous only up to a width of 1000: at x = 1000, y = 0 a pixel would
    // read the same as x = 0, y = 1. The widest picture used here is 900.
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.setPixel(x, y, static_cast<Colour>(x + 1000 * y));
    return b;
}

// Together with sourceY this undoes the numbering: 416560 gives x = 560 and y = 416.
int sourceX(Colour c)
{
    return static_cast<int>(c % 1000);
}
int sourceY(Colour c)
{
    return static_cast<int>(c / 1000);
}

// Runs the command and returns the message it failed with, if any.
std::optional<std::string> print(FakePrinter& printer, const Bitmap& picture)
{
    // Only the program's Exception becomes a message; anything else thrown goes on to the test
    // framework. The text is copied because the exception object ends with the handler.
    try {
        printPicture(printer, picture);
    } catch (const Exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

} // namespace

// QTest runs the private slots in the order declared here. A slot whose name ends in _data fills a
// table first, and the slot it is named after then runs once for each row.
class PrintTest : public QObject {
    Q_OBJECT

private slots:
    void destination_data();
    void destination();
    void stretchMakesBlocks_data();
    void stretchMakesBlocks();
    void stretchTakesOnlyTopLeftOfLargerPicture();
    void stretchPrintsWhiteBeyondSmallerPicture();
    void orientationAndJob_data();
    void orientationAndJob();
    void printIntoDestination();
    void pageWithoutRoom();
    void secondPrintWhilePrintingFails();
    void printWorksAfterFailedOne();
    void printerObjectMadeOnceFromDefault();
    void printModule_data();
    void printModule();
    void refusalIsToldInFrench_data();
    void refusalIsToldInFrench();
};

void PrintTest::destination_data()
{
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<int>("offsetX");
    QTest::addColumn<int>("offsetY");
    QTest::addColumn<QRect>("expected"); // left, top, right and bottom edges as x1, y1, x2, y2

    // The offset is taken off both sides: right is 990 - 30 = 960 and bottom is 720 - 25 = 695.
    QTest::newRow("990x720 offsets 30/25")
        << 990 << 720 << 30 << 25 << QRect(QPoint(30, 25), QPoint(960, 695));
    QTest::newRow("no offsets: whole area")
        << 3508 << 2479 << 0 << 0 << QRect(QPoint(0, 0), QPoint(3508, 2479));
    QTest::newRow("odd sizes") << 1001 << 701 << 13 << 7 << QRect(QPoint(13, 7), QPoint(988, 694));
    QTest::newRow("A4 landscape 300 dpi, PPD margins")
        << 3208 << 2279 << 125 << 75 << QRect(QPoint(125, 75), QPoint(3083, 2204));
}

void PrintTest::destination()
{
    QFETCH(int, pageWidth);
    QFETCH(int, pageHeight);
    QFETCH(int, offsetX);
    QFETCH(int, offsetY);
    QFETCH(QRect, expected);
    const PixelBox r = printDestination(PageMetrics{pageWidth, pageHeight, offsetX, offsetY});
    // QRect keeps the two corner points as given, so this compares the four edges themselves. Its
    // width() would count the right edge as inside and come out one larger than right - left.
    QCOMPARE(QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)), expected);
    // The margins inside the printable area equal the offsets on both sides.
    QCOMPARE(pageWidth - r.right, offsetX);
    QCOMPARE(pageHeight - r.bottom, offsetY);
}

void PrintTest::stretchMakesBlocks_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // The ratio to the 561 x 417 source decides the block sizes. Here each block is one pixel; at
    // 930 wide the ratio is about 1.66, so blocks are 1 or 2 wide; at 3508 it is about 6.25, so 6
    // or 7.
    QTest::newRow("same size") << 561 << 417;
    QTest::newRow("twice") << 1122 << 834;
    QTest::newRow("930x670") << 930 << 670;
    QTest::newRow("A4 at 300 dpi") << 3508 << 2479;
    QTest::newRow("wider only") << 1700 << 417;
}

// Every picture pixel becomes one rectangular block: along each axis the
// source steps by exactly one pixel at a time, from the first to the last,
// and all blocks of an axis are within one device pixel of each other's size.
void PrintTest::stretchMakesBlocks()
{
    QFETCH(int, width);
    QFETCH(int, height);
    const Bitmap page = stretchedPicture(numberedPicture(561, 417), width, height);
    QCOMPARE(page.width(), width);
    QCOMPARE(page.height(), height);
    // Walks one line of the page, with sourceAt giving the source coordinate at a position. A
    // failed check returns from this lambda alone, so the remaining lines are still examined, and
    // the test counts as failed all the same.
    auto checkAxis = [](int length, int sourceLength, auto sourceAt) {
        int previous = sourceAt(0);
        QCOMPARE(previous, 0);
        // run counts the pixels of the current block, position 0 included. shortest starts at the
        // largest possible value and longest at the smallest, so the first completed block
        // replaces both.
        int run = 1, shortest = length, longest = 0;
        for (int i = 1; i < length; ++i) {
            const int s = sourceAt(i);
            QVERIFY2(s == previous || s == previous + 1, qPrintable(QString("at %1").arg(i)));
            if (s != previous) {
                shortest = std::min(shortest, run);
                longest = std::max(longest, run);
                // Zero and not one, because the increment below counts the pixel that opened the
                // new block.
                run = 0;
            }
            previous = s;
            ++run;
        }
        QCOMPARE(previous, sourceLength - 1);
        QVERIFY(longest - shortest <= 1);
    };
    // The first, a middle and the last row are walked, then three columns likewise, so a fault
    // that shows only at the edges is found too.
    for (int y : {0, height / 2, height - 1})
        checkAxis(width, 561, [&](int x) { return sourceX(page.pixel(x, y)); });
    for (int x : {0, width / 3, width - 1})
        checkAxis(height, 417, [&](int y) { return sourceY(page.pixel(x, y)); });
    // A pixel's row and column come from its own axis only.
    QCOMPARE(sourceY(page.pixel(width - 1, 0)), 0);
    QCOMPARE(sourceX(page.pixel(0, height - 1)), 0);
}

void PrintTest::stretchTakesOnlyTopLeftOfLargerPicture()
{
    // The page has the source size, so pixels map one to one. Shrinking all 900 columns into 561
    // would put a far later source pixel in the last corner than the expected (560, 416).
    const Bitmap page = stretchedPicture(numberedPicture(900, 700), 561, 417);
    QCOMPARE(page.pixel(0, 0), Colour(0));
    QCOMPARE(page.pixel(560, 416), Colour(560 + 1000 * 416));
}

void PrintTest::stretchPrintsWhiteBeyondSmallerPicture()
{
    // A 100 x 50 picture on a page twice the source size: its pixels are 2 x 2
    // blocks in the top left corner, and the rest of the page is white.
    const Bitmap page = stretchedPicture(numberedPicture(100, 50), 1122, 834);
    // At factor two, 199 / 2 = 99 and 99 / 2 = 49, the last picture pixel. (198, 98) is the
    // opposite corner of the same block, and x = 200 or y = 100 is the first position past the
    // picture.
    QCOMPARE(page.pixel(199, 99), Colour(99 + 1000 * 49));
    QCOMPARE(page.pixel(198, 98), Colour(99 + 1000 * 49));
    QCOMPARE(page.pixel(200, 0), kWhite);
    QCOMPARE(page.pixel(0, 100), kWhite);
    QCOMPARE(page.pixel(1121, 833), kWhite);
}

void PrintTest::orientationAndJob_data()
{
    using O = PageOrientation;
    QTest::addColumn<FakePrinter::Step>("failAt");
    QTest::addColumn<bool>("abortFailsToo");
    QTest::addColumn<O>("before");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<int>("begun");
    QTest::addColumn<int>("ended");
    QTest::addColumn<int>("aborted");

    // The last three columns count jobs begun, ended and aborted. A failure before the job starts
    // leaves them all at zero; once a job has begun, it is either ended or aborted, never both.
    QTest::newRow("printed, portrait kept")
        << FakePrinter::Step::None << false << O::Portrait << false << 1 << 1 << 0;
    QTest::newRow("printed, landscape kept")
        << FakePrinter::Step::None << false << O::Landscape << false << 1 << 1 << 0;
    QTest::newRow("orientation unreadable")
        << FakePrinter::Step::ReadOrientation << false << O::Portrait << true << 0 << 0 << 0;
    QTest::newRow("landscape refused")
        << FakePrinter::Step::SetLandscape << false << O::Portrait << true << 0 << 0 << 0;
    QTest::newRow("page unmeasurable")
        << FakePrinter::Step::Measure << false << O::Portrait << true << 0 << 0 << 0;
    QTest::newRow("job does not start")
        << FakePrinter::Step::Begin << false << O::Portrait << true << 0 << 0 << 0;
    QTest::newRow("drawing fails") << FakePrinter::Step::DrawPage << false << O::Portrait << true << 1 << 0
                                   << 1;
    // An end that fails does not count as ended, so the job still has to be abandoned.
    QTest::newRow("ending fails") << FakePrinter::Step::End << false << O::Portrait << true << 1 << 0 << 1;
    // The abandon fails as well, yet the expected message stays that of the drawing step: the
    // first failure must not be hidden by one met while tidying up.
    QTest::newRow("drawing and abandon fail")
        << FakePrinter::Step::DrawPage << true << O::Portrait << true << 1 << 0 << 1;
    // The job was already ended when the orientation could not be put back, so there is nothing to
    // abort, but the caller still gets the failure.
    QTest::newRow("restore fails after printing")
        << FakePrinter::Step::Restore << false << O::Portrait << true << 1 << 1 << 0;
}

// Whatever happens, the orientation found is back at the end, no job is left
// open, and a failure reaches the caller as it was raised.
void PrintTest::orientationAndJob()
{
    QFETCH(FakePrinter::Step, failAt);
    QFETCH(bool, abortFailsToo);
    QFETCH(PageOrientation, before);
    QFETCH(bool, fails);
    QFETCH(int, begun);
    QFETCH(int, ended);
    QFETCH(int, aborted);

    FakePrinter printer;
    printer.failAt = failAt;
    printer.abortFailsToo = abortFailsToo;
    printer.current = before;
    const Bitmap picture(kPictureWidth, kPictureHeight);
    const auto failure = print(printer, picture);

    QCOMPARE(failure.has_value(), fails);
    if (fails)
        QCOMPARE(*failure, FakePrinter::messageOf(failAt));
    // When restoring is itself the step that fails, the fake printer cannot be expected to be back
    // in its former orientation.
    if (failAt != FakePrinter::Step::Restore)
        QCOMPARE(printer.current, before);
    QVERIFY(!printer.printing());
    QCOMPARE(printer.begun, begun);
    QCOMPARE(printer.ended, ended);
    QCOMPARE(printer.aborted, aborted);
}

void PrintTest::printIntoDestination()
{
    FakePrinter printer;
    Bitmap picture(kPictureWidth, kPictureHeight, kWhite);
    picture.setPixel(0, 0, kRed);
    picture.setPixel(560, 416, kBlue);
    // Cleared after the two setPixel calls, so that the last check of this test tells whether
    // printing itself marks the picture as changed.
    picture.modified = false;
    QVERIFY(!print(printer, picture));
    QCOMPARE(printer.drawn.left, 30);
    QCOMPARE(printer.drawn.top, 25);
    QCOMPARE(printer.drawn.right, 960);
    QCOMPARE(printer.drawn.bottom, 695);
    QCOMPARE(printer.drawnImage.pixel(0, 0), kRed);
    // The destination is 960 - 30 = 930 wide and 695 - 25 = 670 high, so (929, 669) is its last
    // pixel and must show the picture's last pixel, (560, 416).
    QCOMPARE(printer.drawnImage.pixel(929, 669), kBlue);
    QVERIFY(!picture.modified);
}

// Offsets of half the page or more leave no room for the picture.
void PrintTest::pageWithoutRoom()
{
    FakePrinter printer;
    // Left is 50 and right is 100 - 50 = 50, an empty width, while the height alone would do. The
    // print must fail before a job begins and with the orientation restored.
    printer.page = PageMetrics{100, 720, 50, 25};
    const auto failure = print(printer, Bitmap(kPictureWidth, kPictureHeight));
    QCOMPARE(failure.value_or("printed"),
             std::string("Opération non supportée par l'imprimante sélectionnée"));
    QCOMPARE(printer.begun, 0);
    QCOMPARE(printer.current, PageOrientation::Portrait);
}

void PrintTest::secondPrintWhilePrintingFails()
{
    FakePrinter printer;
    const Bitmap picture(kPictureWidth, kPictureHeight);
    std::optional<std::string> inner;
    // Starts a second print on the same printer from inside the first one's drawing. The check on
    // inner keeps the first answer should the callback run again.
    printer.whileDrawing = [&] {
        if (!inner)
            inner = print(printer, picture).value_or("printed");
    };
    QVERIFY(!print(printer, picture));
    // The inner print is refused without beginning a job or disturbing the outer one, which still
    // ends normally: one begun, one ended, none aborted.
    QCOMPARE(inner.value_or(""), std::string("Impression en cours"));
    QCOMPARE(printer.begun, 1);
    QCOMPARE(printer.ended, 1);
    QCOMPARE(printer.aborted, 0);
    QCOMPARE(printer.current, PageOrientation::Portrait);
}

void PrintTest::printWorksAfterFailedOne()
{
    FakePrinter printer;
    const Bitmap picture(kPictureWidth, kPictureHeight);
    printer.failAt = FakePrinter::Step::DrawPage;
    QVERIFY(print(printer, picture));
    printer.failAt = FakePrinter::Step::None;
    QVERIFY(!print(printer, picture));
    // Both prints began a job and only the second ended it. Had the failed print left the printer
    // marked as busy, the second would have been refused.
    QCOMPARE(printer.begun, 2);
    QCOMPARE(printer.ended, 1);
    QCOMPARE(printer.drawn.right, 960);
}

void PrintTest::printerObjectMadeOnceFromDefault()
{
    int made = 0;
    // The return type is spelled out because a body that only throws would be deduced as void and
    // would not fit the factory's type.
    setPrintDeviceFactory([&]() -> std::unique_ptr<PrintDevice> {
        ++made;
        throw Exception("Aucune imprimante par défaut sélectionnée");
    });
    QVERIFY_THROWS_EXCEPTION(Exception, programPrinter());
    QCOMPARE(made, 1);
    // A default printer chosen later is found by the next Print.
    setPrintDeviceFactory([&]() -> std::unique_ptr<PrintDevice> {
        ++made;
        return std::make_unique<FakePrinter>();
    });
    PrintDevice& first = programPrinter();
    // made counts calls of the factory. The failed attempt stored no printer, so the factory ran a
    // second time; asking again after success returns the same object and leaves the count at 2.
    QCOMPARE(&programPrinter(), &first);
    QCOMPARE(made, 2);
    // The lambda above refers to the local made, so it must not stay installed once this test
    // returns. printModule also needs the fake printer gone, as it expects programPrinter() to
    // fail.
    setPrintDeviceFactory(loadDefaultPrinter);
}

// The print system comes with the module, on the first print. A module that
// cannot be loaded is told in the program's words, and the next Print tries
// again; the real module's own failure (no default printer here) reaches the
// program unchanged.
void PrintTest::printModule_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("message");
    const QString unavailable = QStringLiteral(
        "L'impression n'est pas disponible : le module d'impression trazolo-print.so n'a pas pu être chargé");
    QTest::newRow("missing") << "/nonexistent/trazolo-print.so" << unavailable;
    QTest::newRow("damaged") << "damaged" << unavailable;
    // A library that exists but is not a print module must give the same message as one that is
    // absent.
    QTest::newRow("another library") << "libm.so.6" << unavailable;
    // This row holds only on a machine without a default printer; with one, programPrinter() would
    // succeed and the test would reach QFAIL.
    QTest::newRow("the module, no default printer")
        << PRINT_MODULE << "Aucune imprimante par défaut sélectionnée";
}

void PrintTest::printModule()
{
    QFETCH(QString, module);
    QFETCH(QString, message);
    QTemporaryDir folder;
    if (module == "damaged") {
        // An ELF header cut short.
        QFile damaged(folder.filePath("trazolo-print.so"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // The literal is split because a hex escape takes in all hex digits that follow, and the E
        // of ELF is one. The QFile closes at the end of this block, so the bytes are written out
        // before the module is loaded.
        damaged.write(QByteArray("\x7f"
                                 "ELF\x02\x01\x01")
                          .append(200, '\xff'));
        module = damaged.fileName();
    }
    setPrintModulePath(module);
    setPrintDeviceFactory(loadDefaultPrinter);
    // The second round shows that a failed load is not remembered as a success and gives the same
    // message again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            programPrinter();
            QFAIL("a printer object was made");
        } catch (const Exception& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }
    setPrintModulePath(QString());
}

// CUPS answers in the language of the locale: its own text is used where
// that is French; elsewhere the program says what the status means, and a
// status it has no words for is named, never given as an English sentence.
void PrintTest::refusalIsToldInFrench_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("cupsText");
    QTest::addColumn<bool>("french");
    QTest::addColumn<QString>("message");
    const QString refused = QStringLiteral("L'imprimante sélectionnée a refusé l'impression : ");
    QTest::newRow("queue removed") << int(IPP_STATUS_ERROR_NOT_FOUND)
                                   << "The printer or class does not exist." << false
                                   << refused + "l'imprimante n'existe pas ou plus";
    QTest::newRow("queue rejecting jobs")
        << int(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) << "Destination \"Q\" is not accepting jobs." << false
        << refused + "l'imprimante n'accepte pas de travaux";
    QTest::newRow("not allowed") << int(IPP_STATUS_ERROR_FORBIDDEN) << "Forbidden" << false
                                 << refused + "impression non autorisée";
    QTest::newRow("no print service")
        << int(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) << "No such file or directory" << false
        << refused + "le service d'impression ne répond pas";
    // For a status without French words the message carries the IPP name of the status, and the
    // English text is dropped.
    QTest::newRow("status without words of ours")
        << int(IPP_STATUS_ERROR_DOCUMENT_PASSWORD) << "Password required." << false
        << refused + "erreur CUPS client-error-document-password-error";
    QTest::newRow("French locale: CUPS's own words")
        << int(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) << "La destination « Q » n’accepte pas de tâche." << true
        << refused + "La destination « Q » n’accepte pas de tâche.";
    // A French locale with an empty CUPS text falls back to the program's own words, the same as
    // for the removed queue in the first row.
    QTest::newRow("French locale, no text")
        << int(IPP_STATUS_ERROR_NOT_FOUND) << "" << true << refused + "l'imprimante n'existe pas ou plus";
}

void PrintTest::refusalIsToldInFrench()
{
    QFETCH(int, status);
    QFETCH(QString, cupsText);
    QFETCH(bool, french);
    QFETCH(QString, message);
    // Kept in a named variable because constData() points into it and must stay valid during the
    // call.
    const QByteArray text = cupsText.toUtf8();
    QCOMPARE(QString::fromStdString(cupsRefusalMessage(status, text.constData(), french)), message);
}

QTEST_MAIN(PrintTest)
#include "print_test.moc"

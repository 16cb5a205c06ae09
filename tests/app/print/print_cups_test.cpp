// The CUPS printer device and the Print command against a real print system:
// run by with_private_cups.sh, which starts a scheduler of its own with the
// cups-pdf queues Q (no margins) and M (margins 18/42/30/30 pt), no default.

#include "bitmap_image.h"
#include "engine.h"
#include "errors.h"
#include "platform/application.h"
#include "platform/printer.h"
#include "platform/test_seams.h"
#include "printer_cups.h"
#include "window/main_window.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cups/cups.h>

#include <algorithm>
#include <optional>

using namespace trazolo;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qWarning() << program << args << p.readAllStandardError();
    return QString::fromUtf8(p.readAllStandardOutput());
}

int activeJobs()
{
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ACTIVE);
    cupsFreeJobs(n, jobs);
    return n;
}

int allJobs()
{
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    return n;
}

QSet<QString> pdfFiles()
{
    const QDir out(qEnvironmentVariable("PDF_OUT"));
    const QStringList names = out.entryList({"*.pdf"}, QDir::Files);
    QSet<QString> paths;
    for (const QString& n : names)
        paths.insert(out.filePath(n));
    return paths;
}

// Waits until the print system is idle and returns the PDFs that appeared
// since `before`.
QStringList newPdfs(const QSet<QString>& before, int expected)
{
    QStringList fresh;
    const bool done = QTest::qWaitFor(
        [&] {
            fresh = QStringList((pdfFiles() - before).values());
            return activeJobs() == 0 && fresh.size() >= expected;
        },
        60000);
    if (!done)
        qWarning() << "print system still busy or no PDF";
    return fresh;
}

// The printed page as it lies on the landscape page: cups-pdf writes an
// upright sheet with the landscape page turned a quarter anticlockwise.
QImage landscapePage(const QString& pdf)
{
    QTemporaryDir dir;
    run("pdftoppm", {"-r", "300", "-singlefile", pdf, dir.filePath("page")});
    const QImage upright(dir.filePath("page.ppm"));
    return upright.transformed(QTransform().rotate(90)).convertToFormat(QImage::Format_RGB32);
}

// Yellow and navy chequers, a red first column, a lime last column, a blue
// first row and a black last row: any blending shows as a colour of its own.
Bitmap chequeredPicture()
{
    Bitmap b(kPictureWidth, kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x)
            b.setPixel(x, y, (x + y) % 2 ? kYellow : kNavy);
    for (int y = 0; y < kPictureHeight; ++y) {
        b.setPixel(0, y, kRed);
        b.setPixel(kPictureWidth - 1, y, kLime);
    }
    for (int x = 0; x < kPictureWidth; ++x) {
        b.setPixel(x, 0, kBlue);
        b.setPixel(x, kPictureHeight - 1, kBlack);
    }
    b.modified = false;
    return b;
}

QRgb qrgbOf(Colour c)
{
    return qRgb(redOf(c), greenOf(c), blueOf(c));
}

// The page shows picture pixel (i, j) at the centre of its block.
QPoint blockCentre(const QRect& dest, int i, int j)
{
    return {dest.left() + static_cast<int>((i + 0.5) * dest.width() / kPictureWidth),
            dest.top() + static_cast<int>((j + 0.5) * dest.height() / kPictureHeight)};
}

bool samePixels(const Bitmap& a, const Bitmap& b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + a.width() * a.height(), b.data());
}

} // namespace

class PrintCupsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void noDefaultPrinter();
    void metricsFromPpd_data();
    void metricsFromPpd();
    void printedPageShowsPicture_data();
    void printedPageShowsPicture();
    void abandonedJobLeavesNothing();
    void refusedJobIsAbandoned();
    void printerGoneSincePreviousPrint();
    void jobThatCannotStart();
    void printCommandKeepsDocument();
};

void PrintCupsTest::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || qEnvironmentVariableIsEmpty("PDF_OUT"))
        QSKIP("needs the private print system of with_private_cups.sh");
    QVERIFY(!QPrinterInfo::printerInfo("Q").isNull());
}

void PrintCupsTest::noDefaultPrinter()
{
    QVERIFY(QPrinterInfo::defaultPrinter().isNull());
    try {
        makeDefaultCupsPrinter();
        QFAIL("a printer object without a default printer");
    } catch (const Exception& e) {
        QCOMPARE(std::string(e.what()), std::string("Aucune imprimante par défaut sélectionnée"));
    }
}

void PrintCupsTest::metricsFromPpd_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<int>("pageHeight");
    QTest::addColumn<int>("offsetX");
    QTest::addColumn<int>("offsetY");
    // A4 at 300 dpi: 3508 x 2479 device pixels in landscape. Margins of the
    // upright sheet (left 18, top 42, right 30, bottom 30 pt) turn with the
    // page: left 30 pt = 125 px, top 18 pt = 75 px, right 42 pt = 175 px,
    // bottom 30 pt = 125 px.
    QTest::newRow("no margins") << "Q" << 3508 << 2479 << 0 << 0;
    QTest::newRow("PPD margins") << "M" << 3508 - 125 - 175 << 2479 - 75 - 125 << 125 << 75;
}

void PrintCupsTest::metricsFromPpd()
{
    QFETCH(QString, queue);
    QFETCH(int, pageWidth);
    QFETCH(int, pageHeight);
    QFETCH(int, offsetX);
    QFETCH(int, offsetY);
    CupsPrintDevice printer(QPrinterInfo::printerInfo(queue));
    QCOMPARE(printer.orientation(), PageOrientation::Portrait);
    printer.setOrientation(PageOrientation::Landscape);
    const PageMetrics m = printer.metrics();
    QCOMPARE(m.pageWidth, pageWidth);
    QCOMPARE(m.pageHeight, pageHeight);
    QCOMPARE(m.offsetX, offsetX);
    QCOMPARE(m.offsetY, offsetY);
}

void PrintCupsTest::printedPageShowsPicture_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QRect>("dest"); // on the landscape sheet
    QTest::newRow("no margins") << "Q" << QRect(0, 0, 3508, 2479);
    // Offsets 125/75 inside a printable area that starts at 125/75.
    QTest::newRow("PPD margins") << "M" << QRect(250, 150, 3208 - 250, 2279 - 150);
}

void PrintCupsTest::printedPageShowsPicture()
{
    QFETCH(QString, queue);
    QFETCH(QRect, dest);
    CupsPrintDevice printer(QPrinterInfo::printerInfo(queue));
    const Bitmap picture = chequeredPicture();
    const QSet<QString> before = pdfFiles();
    printPicture(printer, picture);
    QCOMPARE(printer.orientation(), PageOrientation::Portrait);
    QVERIFY(!picture.modified);

    const QStringList pdfs = newPdfs(before, 1);
    QCOMPARE(pdfs.size(), 1);
    QVERIFY(run("pdfinfo", {pdfs.first()}).contains(QRegularExpression("Pages:\\s+1\\n")));
    const QImage page = landscapePage(pdfs.first());
    QVERIFY(page.width() > page.height());

    // The PDF holds the page image pixel for pixel, losslessly: exactly the
    // stretched picture, each picture pixel a block of device pixels.
    QTemporaryDir images;
    const QString list = run("pdfimages", {"-list", pdfs.first()});
    QCOMPARE(list.count(QRegularExpression("\\n\\s+1\\s+\\d+\\s+image")), 1);
    QVERIFY2(!list.contains("jpeg"), qPrintable(list));
    run("pdfimages", {pdfs.first(), images.filePath("img")});
    const QImage stored(images.filePath("img-000.ppm"));
    QCOMPARE(stored.size(), dest.size());
    QVERIFY(stored.convertToFormat(QImage::Format_RGBX8888) ==
            copyOf(stretchedPicture(picture, dest.width(), dest.height())));

    // On the rendered sheet each block shows its picture pixel's colour. The
    // renderer may mix the odd pixel along block edges: the sheet is a
    // fraction of a device pixel larger than the page image.
    for (int j = 1; j < kPictureHeight - 1; j += 7)
        for (int i = 1; i < kPictureWidth - 1; i += 5)
            QCOMPARE(page.pixel(blockCentre(dest, i, j)), qrgbOf((i + j) % 2 ? kYellow : kNavy));
    // Edges, to within a device pixel: the renderer rounds the sheet's
    // fraction of a pixel.
    const int midY = dest.center().y(), midX = dest.center().x();
    QCOMPARE(page.pixel(dest.left() + 1, midY), qrgbOf(kRed));
    QCOMPARE(page.pixel(dest.right() - 1, midY), qrgbOf(kLime));
    QCOMPARE(page.pixel(midX, dest.top() + 1), qrgbOf(kBlue));
    QCOMPARE(page.pixel(midX, dest.bottom() - 1), qrgbOf(kBlack));
    if (dest.left() > 0) {
        QCOMPARE(page.pixel(dest.left() - 2, midY), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(dest.right() + 3, midY), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(midX, dest.top() - 2), qRgb(255, 255, 255));
        QCOMPARE(page.pixel(midX, dest.bottom() + 3), qRgb(255, 255, 255));
    }
}

void PrintCupsTest::abandonedJobLeavesNothing()
{
    CupsPrintDevice printer(QPrinterInfo::printerInfo("Q"));
    const int jobs = allJobs();
    const QSet<QString> before = pdfFiles();
    printer.setOrientation(PageOrientation::Landscape);
    printer.metrics();
    printer.beginDocument();
    printer.draw(0, 0, chequeredPicture());
    printer.abort();
    QVERIFY(!printer.printing());
    QCOMPARE(allJobs(), jobs);
    QCOMPARE(pdfFiles(), before);
}

// The queue goes away while the page is being made: CUPS refuses the job,
// the user is told why, nothing stays queued, and the orientation is back.
void PrintCupsTest::refusedJobIsAbandoned()
{
    run("lpadmin", {"-p", "R", "-v", "cups-pdf:/", "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd", "-E"});
    CupsPrintDevice printer(QPrinterInfo::printerInfo("R"));
    QVERIFY(!QPrinterInfo::printerInfo("R").isNull());
    const int jobs = allJobs();
    printer.setOrientation(PageOrientation::Portrait);
    printer.metrics();
    printer.beginDocument();
    printer.draw(0, 0, chequeredPicture());
    run("lpadmin", {"-x", "R"});
    std::optional<std::string> failure;
    try {
        printer.endDocument();
    } catch (const Exception& e) {
        failure = e.what();
    }
    QCOMPARE(QString::fromStdString(failure.value_or("printed")),
             QStringLiteral(
                 "L'imprimante sélectionnée a refusé l'impression : erreur interne du service d'impression"));
    QVERIFY(!printer.printing());
    QCOMPARE(allJobs(), jobs);
}

void PrintCupsTest::printerGoneSincePreviousPrint()
{
    run("lpadmin", {"-p", "G", "-v", "cups-pdf:/", "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd", "-E"});
    CupsPrintDevice printer(QPrinterInfo::printerInfo("G"));
    run("lpadmin", {"-x", "G"});
    try {
        printPicture(printer, chequeredPicture());
        QFAIL("printed on a removed queue");
    } catch (const Exception& e) {
        QCOMPARE(std::string(e.what()), std::string("Imprimante sélectionnée incorrecte"));
    }
    QVERIFY(!printer.printing());
}

// Nowhere to write the page (the temporary folder is a file): the job does not start, nothing is queued and
// the orientation is back.
void PrintCupsTest::jobThatCannotStart()
{
    CupsPrintDevice printer(QPrinterInfo::printerInfo("Q"));
    const int jobs = allJobs();
    const QByteArray tmp = qgetenv("TMPDIR");
    QTemporaryFile notAFolder;
    QVERIFY(notAFolder.open());
    qputenv("TMPDIR", QFile::encodeName(notAFolder.fileName()));
    std::optional<std::string> failure;
    try {
        printPicture(printer, chequeredPicture());
    } catch (const Exception& e) {
        failure = e.what();
    }
    qputenv("TMPDIR", tmp);
    QCOMPARE(failure.value_or("printed"),
             std::string("L'impression n'a pas pu commencer sur l'imprimante sélectionnée"));
    QVERIFY(!printer.printing());
    QCOMPARE(printer.orientation(), PageOrientation::Portrait);
    QCOMPARE(allJobs(), jobs);
}

// Through the window's own command: no default printer is reported and the
// program goes on; once a default exists the same window prints on it, and
// printing changes neither the picture, its mark, the file nor the caption.
void PrintCupsTest::printCommandKeepsDocument()
{
    setPrintDeviceFactory(makeDefaultCupsPrinter);
    QStringList shown;
    testSeams().failureDisplay = [&](const QString& text) { shown << text; };
    MainWindow form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.engine.picture = chequeredPicture();
    const QString caption = form.windowTitle();
    const QString file = form.currentFile;
    QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(shown, QStringList{"Aucune imprimante par défaut sélectionnée."});

    run("lpadmin", {"-d", "Q"});
    const QSet<QString> before = pdfFiles();
    QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(newPdfs(before, 1).size(), 1);
    // The same printer object prints again.
    QTest::keyClick(&form, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(newPdfs(before, 2).size(), 2);
    QCOMPARE(shown.size(), 1);
    QVERIFY(!form.engine.picture.modified);
    QVERIFY(samePixels(form.engine.picture, chequeredPicture()));
    QCOMPARE(form.currentFile, file);
    QCOMPARE(form.windowTitle(), caption);
    testSeams().failureDisplay = nullptr;
}

// The program's own application object, whose failure handler shows the
// messages of the window's commands.
int main(int argc, char** argv)
{
    Application app(argc, argv);
    PrintCupsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "print_cups_test.moc"

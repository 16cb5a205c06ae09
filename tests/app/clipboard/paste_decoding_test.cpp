// Paste of another program's image through the real X11 clipboard: the
// bytes come from another client owning the CLIPBOARD selection (xclip, or
// a python3-xlib owner sending in parts) and are decoded by the decoding
// process, with the size limit and the messages of Fichier > Ouvrir.

#include "../document/document_fixture.h"

#include "bitmap_image.h"
#include "picture_bytes.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QProcess>

#include <optional>

using namespace fixture;
using trazolo::Bitmap;

namespace {

// incr_owner.py's parts.
constexpr qint64 kPart = 200 * 1024;

// As the failure box shows it.
const QString kUnsupported = QStringLiteral("Format Presse-papiers non supporté.");

// `picture` with `image` pasted on it at (0, 0), as a user would expect it.
Bitmap withPasted(const Bitmap& picture, const QImage& image)
{
    Bitmap expected = picture;
    trazolo::Canvas canvas(expected);
    canvas.draw(0, 0, trazolo::bitmapOf(image, picture.width(), picture.height()));
    return expected;
}

// Colours that change along both sides, so that a shifted, scaled or
// recoloured paste shows; smooth enough to compress well.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, ((x >> 8) * 16 + (y >> 8) * 8) & 0xFF);
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(image) ? bytes : QByteArray();
}

// A bitmap file whose header claims `width` x `height` at 24 bits a pixel,
// followed by only `pixelBytes` bytes of pixels.
QByteArray lyingBitmap(int width, int height, int pixelBytes)
{
    QByteArray b(54 + pixelBytes, '\0');
    auto put = [&b](int at, quint32 value, int n) {
        for (int i = 0; i < n; ++i)
            b[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put(2, static_cast<quint32>(b.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<quint32>(width), 4);
    put(22, static_cast<quint32>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return b;
}

// One figure of /proc/self/status, in kB.
qint64 statusKb(const char* field)
{
    const QList<QByteArray> lines = contents(QStringLiteral("/proc/self/status")).split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

int clipboardMemoryFiles()
{
    int n = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System))
        n += fd.symLinkTarget().contains(QLatin1String("trazolo-clipboard")) ? 1 : 0;
    return n;
}

} // namespace

class PasteDecodingTest : public QObject, private ScriptedWindow {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        isolateHome();
        QApplication::setQuitOnLastWindowClosed(false);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }
    void init() { setUp(); }
    void cleanup()
    {
        stopOwner();
        tearDown();
    }

    void paste_data();
    void paste();
    void aSecondPasteWhilePendingIsTheSamePaste();
    void aPasteOnItsWayIsDroppedByNew();
    void transferBeyondTheCapIsRefusedAndFreed_data();
    void transferBeyondTheCapIsRefusedAndFreed();

private:
    // Another client takes the clipboard with `bytes` offered as `mime`.
    bool offer(const QString& mime, const QByteArray& bytes)
    {
        const QString file = path(QStringLiteral("offered"));
        if (!writeFile(file, bytes))
            return false;
        return startOwner(QStringLiteral("xclip"),
                          {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                           QStringLiteral("clipboard"), QStringLiteral("-t"), mime, QStringLiteral("-i"),
                           file},
                          mime);
    }

    bool startOwner(const QString& program, const QStringList& arguments, const QString& mime)
    {
        stopOwner();
        owner_.emplace();
        owner_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        owner_->start(program, arguments);
        return owner_->waitForStarted() &&
               QTest::qWaitFor([&mime] { return offered().contains(mime); }, 20000);
    }

    static QStringList offered()
    {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                     QStringLiteral("TARGETS"), QStringLiteral("-o")});
        xclip.waitForFinished(5000);
        return QString::fromLatin1(xclip.readAllStandardOutput()).split(QLatin1Char('\n'));
    }

    void stopOwner()
    {
        if (!owner_)
            return;
        owner_->kill();
        owner_->waitForFinished();
        owner_.reset();
    }

    // Paste as the user asks for it, to its end.
    bool pasteAndWait()
    {
        form_->paste();
        return QTest::qWaitFor([this] { return !form_->pastePending(); }, 120000);
    }

    std::optional<QProcess> owner_;
};

void PasteDecodingTest::paste_data()
{
    QTest::addColumn<QString>("mime");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("failure"); // empty: none
    QTest::addColumn<QImage>("pasted");   // null: the picture is left as it was

    // Inside the program's limit (Qt's own reader stops at 128 MB): a
    // picture file of this size opens, and so it pastes.
    const QImage large = pattern(8000, 8000);
    QTest::newRow("PNG 8000 x 8000 inside the limit")
        << "image/png" << encoded(large, "PNG") << QString() << large;
    const QImage small = pattern(300, 200);
    QTest::newRow("BMP 300 x 200 through the program's reader")
        << "image/bmp" << encoded(small, "BMP") << QString() << small;
    const QImage wider = pattern(800, 600);
    QTest::newRow("BMP 800 x 600 larger than the picture")
        << "image/bmp" << encoded(wider, "BMP") << QString() << wider;
    // Lossy: the pixels are those Qt's reader gives for the same bytes.
    const QByteArray jpeg = encoded(small, "JPEG");
    QTest::newRow("JPEG 300 x 200") << "image/jpeg" << jpeg << QString() << QImage::fromData(jpeg, "JPEG");
    QTest::newRow("PPM 300 x 200") << "image/x-portable-pixmap" << encoded(small, "PPM") << QString()
                                   << small;
    // One bit a pixel: small files whose headers announce large pictures.
    const QImage wide(10000, 7000, QImage::Format_Mono);
    QTest::newRow("PNG 10000 x 7000 beyond the pixel limit")
        << "image/png" << encoded(wide, "PNG")
        << "Image trop grande (10000 x 7000 pixels, au plus 67108864 pixels)" << QImage();
    const QImage longSide(40000, 16, QImage::Format_Mono);
    QTest::newRow("PNG 40000 x 16 beyond the side limit")
        << "image/png" << encoded(longSide, "PNG")
        << "Image trop grande (40000 x 16 pixels, au plus 32768 pixels de côté)" << QImage();
    QTest::newRow("BMP whose header claims 6000 x 5000 over 100 bytes")
        << "image/bmp" << lyingBitmap(6000, 5000, 100) << kUnsupported << QImage();
    QTest::newRow("text offered as an image")
        << "image/png" << QByteArray("bonjour") << kUnsupported << QImage();
    QTest::newRow("image offered, nothing sent") << "image/png" << QByteArray() << kUnsupported << QImage();
    // No image offered: nothing happens and nothing is said.
    QTest::newRow("text only") << "text/plain" << QByteArray("bonjour") << QString() << QImage();
}

void PasteDecodingTest::paste()
{
    QFETCH(QString, mime);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, failure);
    QFETCH(QImage, pasted);
    const Bitmap before = form_->engine.picture;
    QVERIFY(offer(mime, bytes));

    QVERIFY(pasteAndWait());

    QCOMPARE(script_->failures, failure.isEmpty() ? QStringList() : QStringList{failure});
    const Bitmap& now = form_->engine.picture;
    if (pasted.isNull()) {
        QVERIFY(samePixels(now, before));
        return;
    }
    QVERIFY(samePixels(now, withPasted(before, pasted)));
    // One step: Undo brings back the picture from before.
    form_->undo();
    QVERIFY(samePixels(form_->engine.picture, before));
}

void PasteDecodingTest::aSecondPasteWhilePendingIsTheSamePaste()
{
    const Bitmap before = form_->engine.picture;
    const QImage image = pattern(4000, 3000);
    QVERIFY(offer(QStringLiteral("image/png"), encoded(image, "PNG")));
    form_->paste();
    QVERIFY(form_->pastePending());
    form_->paste();
    QVERIFY(QTest::qWaitFor([this] { return !form_->pastePending(); }, 120000));
    QVERIFY(script_->failures.isEmpty());
    const Bitmap& now = form_->engine.picture;
    QVERIFY(samePixels(now, withPasted(before, image)));
    form_->undo();
    QVERIFY(samePixels(form_->engine.picture, before));
}

void PasteDecodingTest::aPasteOnItsWayIsDroppedByNew()
{
    QVERIFY(offer(QStringLiteral("image/png"), encoded(pattern(4000, 3000), "PNG")));
    form_->paste();
    QVERIFY(form_->pastePending());
    form_->newPicture();
    // Nothing left to land later on the new drawing.
    QVERIFY(!form_->pastePending());
    QVERIFY(script_->failures.isEmpty());
    const Bitmap& now = form_->engine.picture;
    int coloured = 0;
    for (int y = 1; y < now.height() - 2; ++y)
        for (int x = 1; x < now.width() - 2; ++x)
            coloured += now.pixel(x, y) != trazolo::kWhite;
    QCOMPARE(coloured, 0);
}

void PasteDecodingTest::transferBeyondTheCapIsRefusedAndFreed_data()
{
    QTest::addColumn<qint64>("announced");
    QTest::addColumn<qint64>("sent");
    // What the owner got to send before the program stopped reading.
    QTest::addColumn<qint64>("leastSent");
    QTest::addColumn<qint64>("mostSent");
    const qint64 cap = qint64(trazolo::picture::kMaxClipboardBytes);
    // Refused from the announcement: the first part, asked for by taking
    // the announcement, is never read.
    QTest::newRow("300 MB announced") << qint64(300'000'000) << qint64(300'000'000) << qint64(0) << kPart;
    // The announced size proves nothing: the bytes are counted as they come,
    // taken up to the cap however long they take, and not beyond.
    QTest::newRow("1 kB announced, 800 MB sent")
        << qint64(1024) << qint64(800'000'000) << cap << cap + 2 * kPart;
}

void PasteDecodingTest::transferBeyondTheCapIsRefusedAndFreed()
{
    QFETCH(qint64, announced);
    QFETCH(qint64, sent);
    QFETCH(qint64, leastSent);
    QFETCH(qint64, mostSent);
    const Bitmap before = form_->engine.picture;
    const QString sentFile = path(QStringLiteral("sent"));
    const QString ready = path(QStringLiteral("ready"));
    QVERIFY(startOwner(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral(TRAZOLO_CLIPBOARD_TESTS "/incr_owner.py"), ready, sentFile,
                        QString::number(announced), QString::number(sent)},
                       QStringLiteral("image/png")));
    [[maybe_unused]] const qint64 rssBefore = statusKb("VmRSS:");
    // From here the peak is measured afresh.
    QVERIFY(writeFile(QStringLiteral("/proc/self/clear_refs"), "5"));

    QVERIFY(pasteAndWait());

    QCOMPARE(script_->failures, QStringList{kUnsupported});
    QVERIFY(samePixels(form_->engine.picture, before));
    const qint64 sentBeforeStop = contents(sentFile).toLongLong();
    QVERIFY2(sentBeforeStop >= leastSent && sentBeforeStop <= mostSent, contents(sentFile).constData());
    QCOMPARE(clipboardMemoryFiles(), 0);
#if !defined(__SANITIZE_ADDRESS__)
    // Never read into the program's memory, and nothing of it kept. (The
    // address sanitizer holds up to 256 MB of freed blocks in quarantine, the
    // X replies among them: there resident memory measures the sanitizer.)
    const qint64 peak = statusKb("VmHWM:");
    QVERIFY2(peak - rssBefore < 64 * 1024,
             qPrintable(QStringLiteral("peak %1 kB from %2 kB").arg(peak).arg(rssBefore)));
    QVERIFY(statusKb("VmRSS:") - rssBefore < 16 * 1024);
#endif
}

QTEST_MAIN(PasteDecodingTest)
#include "paste_decoding_test.moc"

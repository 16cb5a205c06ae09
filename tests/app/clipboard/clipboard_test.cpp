/*
 * Checks copy, cut and paste of the picture, both through Qt's real clipboard and through a fake
 * port that can refuse or lose an image. Small pictures are written as letter grids, turned into a
 * Bitmap or a QImage, pasted, and turned back into letters, so that a mismatch can be read row by
 * row. For the full-size picture a test builds two identical drawings, runs the command on one and
 * compares it with the other. Refusals are caught as exception text and compared with the French
 * message, and the last test drives the same commands through the window's actions.
 */
#include "bitmap_image.h"
#include "engine.h"
#include "errors.h"
#include "platform/application.h"
#include "platform/clipboard.h"
#include "platform/test_seams.h"
#include "window/main_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

#include <optional>

using namespace trazolo;

namespace {

// Pixel grids: one character a pixel, rows top to bottom.
// '.' white, 'K' black, 'R' red, 'G' green, 'B' blue, 'Y' yellow.
Colour colorOf(char c)
{
    switch (c) {
    case 'K':
        return kBlack;
    case 'R':
        return kRed;
    case 'G':
        return kLime;
    case 'B':
        return kBlue;
    case 'Y':
        return kYellow;
    default:
        // Takes '.' and every letter not listed above, so a mistyped letter in a grid reads as
        // white.
        return kWhite;
    }
}

// The inverse of colorOf, found by trying each letter, so a new colour has to be added to this
// list as well as to the switch.
char charOf(Colour c)
{
    for (char ch : QByteArray("KRGBY."))
        if (colorOf(ch) == c)
            return ch;
    // No expected grid contains '?', so a colour outside the palette makes the comparison fail
    // instead of passing for a near one.
    return '?';
}

// The first row sets the width: the grid needs at least one row, and the others must be no
// shorter.
Bitmap bitmapOf(const QStringList& grid)
{
    Bitmap b(static_cast<int>(grid.first().size()), static_cast<int>(grid.size()));
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            b.setPixel(x, y, colorOf(grid[y][x].toLatin1()));
    // Cleared after the drawing, so that a mark found later comes from what the test did to the
    // bitmap.
    b.modified = false;
    return b;
}

QStringList gridOf(const Bitmap& b)
{
    QStringList rows;
    for (int y = 0; y < b.height(); ++y) {
        QString row;
        for (int x = 0; x < b.width(); ++x)
            row += QLatin1Char(charOf(b.pixel(x, y)));
        rows << row;
    }
    return rows;
}

// The grid as another program might offer it, in `format`; ' ' is a fully
// transparent pixel (only in formats with alpha).
QImage imageOfGrid(const QStringList& grid, QImage::Format format)
{
    // Drawn in 32-bit colour first and converted at the end, because setPixel on an indexed image
    // expects a palette index, not a colour.
    QImage image(static_cast<int>(grid.first().size()), static_cast<int>(grid.size()), QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const char ch = grid[y][x].toLatin1();
            const Colour c = colorOf(ch);
            // A transparent pixel has black beneath it, so a paste that merely dropped the alpha
            // would show 'K' where the tests expect '.'.
            image.setPixel(x, y, ch == ' ' ? qRgba(0, 0, 0, 0) : qRgb(redOf(c), greenOf(c), blueOf(c)));
        }
    return image.convertToFormat(format);
}

// QImage's equality also compares the pixel format, so the clipboard's image is converted before
// it is compared with the copy.
bool sameImage(const QImage& a, const Bitmap& b)
{
    return a.size() == QSize(b.width(), b.height()) &&
           a.convertToFormat(QImage::Format_RGBX8888) == copyOf(b);
}

// A clipboard that can refuse the picture or lose its image between the
// question and the read.
class FakeClipboard : public ClipboardPort {
public:
    bool refuses = false;
    // hasImage still says yes while this is set, but image returns a null image: the owner changed
    // between the two calls.
    bool imageVanishes = false;
    std::optional<QImage> held;
    bool setImage(const QImage& image) override
    {
        // A refusal leaves whatever was held before in place.
        if (refuses)
            return false;
        held = image;
        return true;
    }
    bool hasImage() override { return held.has_value(); }
    QImage image() override { return imageVanishes ? QImage() : held.value_or(QImage()); }
};

// Gives the message of a failed command, or nullopt when it went through. Only the program's
// Exception is caught; anything else passes on to the caller.
std::optional<std::string> run(const std::function<void()>& command)
{
    try {
        command();
    } catch (const Exception& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// A picture as the program starts with it, with some drawing on it.
struct DrawnPicture {
    Engine engine;
    // Each construction draws the same pixels, which lets a test keep one picture untouched as the
    // reference for another.
    DrawnPicture()
    {
        engine.start();
        engine.canvas.pen.colour = kRed;
        engine.canvas.moveTo(10, 10);
        engine.canvas.lineTo(300, 200);
        // Drawing is done, so from here a set mark means that the command under test changed the
        // picture.
        engine.picture.modified = false;
    }
};

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name. The system clipboard
// outlives a single test, so a test that reads it first puts its own content there, or clears it.
class ClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void paste_data();
    void paste();
    void pasteWithoutImageDoesNothing_data();
    void pasteWithoutImageDoesNothing();
    void pasteRefusalLosesNothing_data();
    void pasteRefusalLosesNothing();
    void copyPutsWholeBitmap_data();
    void copyPutsWholeBitmap();
    void cutThenPasteRestores();
    void refusedClipboardLosesNothing_data();
    void refusedClipboardLosesNothing();
    void copyThenPasteOnlySetsMark();
    void windowCommandsKeepDocument();
};

void ClipboardTest::paste_data()
{
    QTest::addColumn<QStringList>("picture");
    QTest::addColumn<QStringList>("image");
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QStringList>("expected");

    // Yellow occurs in none of the pasted images, so every pixel that the paste left alone can be
    // told from one it wrote.
    const QStringList picture{"YYYYYY", "YYYYYY", "YYYYYY", "YYYYYY"};
    QTest::newRow("smaller, 32-bit") << picture << QStringList{"RGB", "K.R"} << QImage::Format_RGB32
                                     << QStringList{"RGBYYY", "K.RYYY", "YYYYYY", "YYYYYY"};
    QTest::newRow("smaller, indexed") << picture << QStringList{"RGB", "K.R"} << QImage::Format_Indexed8
                                      << QStringList{"RGBYYY", "K.RYYY", "YYYYYY", "YYYYYY"};
    // Three pixels take 9 bytes, but QImage pads each row to 12, so a reader that ignored the
    // padding would shift the second row.
    QTest::newRow("smaller, 24-bit") << picture << QStringList{"RGB", "K.R"} << QImage::Format_RGB888
                                     << QStringList{"RGBYYY", "K.RYYY", "YYYYYY", "YYYYYY"};
    // Grey keeps only black and white intact, hence a grid without colours.
    QTest::newRow("smaller, grey") << picture << QStringList{"K.K", ".K."} << QImage::Format_Grayscale8
                                   << QStringList{"K.KYYY", ".K.YYY", "YYYYYY", "YYYYYY"};
    // The image is 8 x 5 on a picture of 6 x 4. The green column and the blue row lie wholly
    // outside, so they would show up if the image were scaled or shifted instead of clipped.
    QTest::newRow("larger: clipped, size kept")
        << picture << QStringList{"RRRRRRRG", "RRRRRRRG", "RRRRRRRG", "RRRRRRRG", "BBBBBBBB"}
        << QImage::Format_RGB32 << QStringList{"RRRRRR", "RRRRRR", "RRRRRR", "RRRRRR"};
    // The second row is transparent throughout and still covers the yellow: transparency does not
    // let the old picture through.
    QTest::newRow("transparent pixels paste as paper white")
        << picture << QStringList{"R R", "   "} << QImage::Format_ARGB32
        << QStringList{"R.RYYY", "...YYY", "YYYYYY", "YYYYYY"};
    QTest::newRow("premultiplied alpha")
        << picture << QStringList{"B G"} << QImage::Format_ARGB32_Premultiplied
        << QStringList{"B.GYYY", "YYYYYY", "YYYYYY", "YYYYYY"};
}

void ClipboardTest::paste()
{
    QFETCH(QStringList, picture);
    QFETCH(QStringList, image);
    QFETCH(QImage::Format, format);
    QFETCH(QStringList, expected);

    Bitmap bitmap = bitmapOf(picture);
    // The canvas draws into this bitmap, which is why the result is read from the bitmap below.
    Canvas canvas(bitmap);
    SystemClipboard clipboard;
    // Set through Qt and not through the port, as an image from elsewhere would arrive.
    QGuiApplication::clipboard()->setImage(imageOfGrid(image, format));
    pastePicture(clipboard, canvas);
    QCOMPARE(gridOf(bitmap), expected);
    QVERIFY(bitmap.modified);
}

void ClipboardTest::pasteWithoutImageDoesNothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("text only") << QStringLiteral("bonjour");
    QTest::newRow("empty clipboard") << QString();
}

void ClipboardTest::pasteWithoutImageDoesNothing()
{
    QFETCH(QString, text);
    QGuiApplication::clipboard()->clear();
    // An empty row leaves the clipboard cleared; setting an empty text would still put an entry
    // there.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
    DrawnPicture before;
    DrawnPicture p;
    SystemClipboard clipboard;
    QCOMPARE(run([&] { pastePicture(clipboard, p.engine.canvas); }), std::nullopt);
    QCOMPARE(copyOf(p.engine.picture), copyOf(before.engine.picture));
    QVERIFY(!p.engine.picture.modified);
}

namespace {

// A PNG chunk: length, type, data and the CRC that libpng checks.
QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray chunk;
    // The length goes out highest byte first and counts the data alone, without the type: a
    // 13-byte header gives 00 00 00 0D.
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(static_cast<char>(data.size() >> shift));
    // The checksum covers type and data but not the length.
    const QByteArray body = type + data;
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : body) {
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed. A side
        // of 40000 is 00 00 9C 40, and its 9C would otherwise flip the upper 24 bits.
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    chunk += body;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(static_cast<char>(crc >> shift));
    return chunk;
}

// What another program may leave on the clipboard: a PNG whose header
// announces `width` x `height` and whose pixels are cut off, beside the image
// flavour that makes the clipboard offer an image Qt cannot build.
QMimeData* undecodablePng(quint32 width, quint32 height)
{
    QByteArray header;
    for (quint32 side : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(static_cast<char>(side >> shift));
    // The explicit length is needed because the bytes include zeros, at the first of which a plain
    // string would end. With the two sides this makes 13 bytes.
    header.append(QByteArray("\x08\x02\0\0\0", 5));
    // The checksums are right, so the announced size can be read, but sixteen 'x' are no
    // compressed pixels and decoding fails.
    const QByteArray png =
        QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", QByteArray(16, 'x'));
    // Handed over to QClipboard::setMimeData, which takes ownership.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    data->setData(QStringLiteral("application/x-qt-image"), png);
    return data;
}

} // namespace

void ClipboardTest::pasteRefusalLosesNothing_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("message");
    QTest::newRow("image gone before it was read") << "vanished"
                                                   << "Format Presse-papiers non supporté";
    // One pixel beyond the limit, and one row high to keep the image small.
    QTest::newRow("side beyond the limit")
        << "32769x1"
        << "Image trop grande (32769 x 1 pixels, au plus 32768 pixels de côté)";
    // At 4 bytes a pixel this would take 6.4 GB, so the size in the message has to come from the
    // PNG's header.
    QTest::newRow("too large for Qt to build")
        << "png 40000x40000"
        << "Image trop grande (40000 x 40000 pixels, au plus 32768 pixels de côté)";
    QTest::newRow("broken image of a size within the limit") << "png 9x9"
                                                             << "Format Presse-papiers non supporté";
}

void ClipboardTest::pasteRefusalLosesNothing()
{
    QFETCH(QString, offered);
    QFETCH(QString, message);
    DrawnPicture before;
    DrawnPicture p;
    FakeClipboard fake;
    SystemClipboard system;
    ClipboardPort* clipboard = &fake;
    if (offered == "vanished") {
        // An image must be held, or hasImage would say no and the paste would end silently.
        fake.held = QImage(10, 10, QImage::Format_RGB32);
        fake.imageVanishes = true;
    } else if (offered == "32769x1") {
        fake.held = QImage(32769, 1, QImage::Format_RGB32);
        fake.held->fill(Qt::blue);
    } else {
        // Drops "png " and splits the rest: "png 9x9" gives "9" and "9".
        const QStringList size = offered.mid(4).split(QLatin1Char('x'));
        QGuiApplication::clipboard()->setMimeData(undecodablePng(size[0].toUInt(), size[1].toUInt()));
        clipboard = &system;
    }
    QCOMPARE(run([&] { pastePicture(*clipboard, p.engine.canvas); }),
             std::optional<std::string>(message.toStdString()));
    QCOMPARE(copyOf(p.engine.picture), copyOf(before.engine.picture));
    QVERIFY(!p.engine.picture.modified);
}

void ClipboardTest::copyPutsWholeBitmap_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("fresh 561 x 417 picture") << QSize(kPictureWidth, kPictureHeight);
    QTest::newRow("larger picture opened from a file") << QSize(900, 700);
}

void ClipboardTest::copyPutsWholeBitmap()
{
    QFETCH(QSize, size);
    Engine engine;
    engine.start(); // white, in a one-pixel black frame
    if (size != QSize(kPictureWidth, kPictureHeight)) {
        engine.picture = Bitmap(size.width(), size.height(), kBlue);
        // The last pixel differs from the rest, so a copy that missed the right or bottom edge
        // would show.
        engine.picture.setPixel(size.width() - 1, size.height() - 1, kRed);
    }
    engine.picture.modified = false;
    SystemClipboard clipboard;
    copyPicture(clipboard, engine.picture);
    const QImage held = QGuiApplication::clipboard()->image();
    QVERIFY(sameImage(held, engine.picture));
    QVERIFY(!engine.picture.modified);
    if (size == QSize(kPictureWidth, kPictureHeight)) {
        QCOMPARE(held.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(held.pixel(1, 1), qRgb(255, 255, 255));
        // The far corner of 561 x 417, counted from 0: the frame is copied on that side too.
        QCOMPARE(held.pixel(560, 416), qRgb(0, 0, 0));
    }
}

void ClipboardTest::cutThenPasteRestores()
{
    DrawnPicture before;
    DrawnPicture p;
    SystemClipboard clipboard;
    cutPicture(clipboard, p.engine.canvas);
    QVERIFY(p.engine.picture.modified);
    // White throughout: Cut clears the black frame along with the drawing.
    QImage white(kPictureWidth, kPictureHeight, QImage::Format_RGBX8888);
    white.fill(Qt::white);
    QCOMPARE(copyOf(p.engine.picture), white);
    // The paste below uses the same canvas, so the whitening must not leave another copy mode
    // behind.
    QCOMPARE(p.engine.canvas.copyMode, CopyMode::SourceCopy);

    // Cut has set the mark; it is cleared to show that Paste sets it by itself.
    p.engine.picture.modified = false;
    pastePicture(clipboard, p.engine.canvas);
    QCOMPARE(copyOf(p.engine.picture), copyOf(before.engine.picture));
    QVERIFY(p.engine.picture.modified);
}

void ClipboardTest::refusedClipboardLosesNothing_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("copy") << false;
    QTest::newRow("cut") << true;
}

// When the clipboard does not take the picture the user is told so, and Cut
// does not whiten: the drawing stays, as its only copy.
void ClipboardTest::refusedClipboardLosesNothing()
{
    QFETCH(bool, cut);
    DrawnPicture before;
    DrawnPicture p;
    FakeClipboard clipboard;
    clipboard.refuses = true;
    const auto failure = run([&] {
        if (cut)
            cutPicture(clipboard, p.engine.canvas);
        else
            copyPicture(clipboard, p.engine.picture);
    });
    // Stops the test when there was no failure, so the message below is never read from an empty
    // optional.
    QVERIFY(failure.has_value());
    QVERIFY(failure->find("presse-papiers n'a pas pu recevoir le dessin") != std::string::npos);
    QCOMPARE(copyOf(p.engine.picture), copyOf(before.engine.picture));
    QVERIFY(!p.engine.picture.modified);
}

void ClipboardTest::copyThenPasteOnlySetsMark()
{
    DrawnPicture before;
    DrawnPicture p;
    SystemClipboard clipboard;
    copyPicture(clipboard, p.engine.picture);
    pastePicture(clipboard, p.engine.canvas);
    QCOMPARE(copyOf(p.engine.picture), copyOf(before.engine.picture));
    // Paste marks the picture as modified even when every pixel it writes is the one already
    // there.
    QVERIFY(p.engine.picture.modified);
    QCOMPARE(p.engine.picture.width(), kPictureWidth);
}

// Through the window's menu: the caption, the file and the picture's size
// stay; a failure reaches the user as a message.
void ClipboardTest::windowCommandsKeepDocument()
{
    QStringList shown;
    // The lambda refers to the local list above, so it is taken out again at the end of the test.
    testSeams().failureDisplay = [&](const QString& text) { shown << text; };
    MainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString caption = form.windowTitle();
    const QString file = form.currentFile;
    // A copy by value, which the commands below must leave alone.
    const Bitmap before = form.engine.picture;

    form.cutAction->trigger();
    // This corner belongs to the black frame, so white here proves that the cut ran.
    QCOMPARE(form.engine.picture.pixel(0, 0), kWhite);
    // Twelve red pixels stretched to 2000 x 1000 cover the whole picture and reach well beyond it.
    QGuiApplication::clipboard()->setImage(
        imageOfGrid({"RRRRRRRRRRRR"}, QImage::Format_RGB32).scaled(2000, 1000));
    form.pasteAction->trigger();
    // Read straight after the trigger, without waiting, so this paste has to be finished when
    // trigger returns.
    QCOMPARE(form.engine.picture.pixel(560, 416), kRed);
    QCOMPARE(form.engine.picture.width(), kPictureWidth);
    QCOMPARE(form.engine.picture.height(), kPictureHeight);
    form.copyAction->trigger();
    // The copy has the picture's size, not that of the 2000 x 1000 image that was on the clipboard
    // before.
    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(kPictureWidth, kPictureHeight));
    QVERIFY(shown.isEmpty());
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(form.currentFile, file);
    QCOMPARE(before.pixel(0, 0), kBlack);
    testSeams().failureDisplay = nullptr;
}

// Creates the application object before the first slot runs; the clipboard and the window cannot
// be used without it.
QTEST_MAIN(ClipboardTest)
#include "clipboard_test.moc"

/*
 * Checks the fonts, the style and the display platform the program chooses. The desktop look is
 * applied once, to the application object, before the first test; the font and style tests then
 * read the result back from QApplication or ask for a face by surface format. Glyph counts stand
 * in for looking at the screen: a joined pair of letters yields fewer glyphs than letters. The
 * platform test works on an environment variable instead and puts its value back before it
 * compares.
 */
#include "look/desktop_look.h"

#include <QApplication>
#include <QProxyStyle>
#include <QSlider>
#include <QStyle>
#include <QTextLayout>
#include <QtTest>

#include <optional>

using namespace trazolo;

// Lets the optional serve as a test data column, where an unset variable must differ from an empty
// one.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class LookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void oneGlyphPerLetter_data();
    void oneGlyphPerLetter();
    void faceDrawsRightOnEverySurface_data();
    void faceDrawsRightOnEverySurface();
    void windowsStyle();
    void displayPlatform_data();
    void displayPlatform();
};

namespace {

// Lays the text out as one line and adds up the glyphs of every run, since font fallback can split
// a text into several runs. "HTML" gives 4 when no letters are joined.
int glyphsOf(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    // The line is given no width, so it takes in the whole text.
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs += int(run.glyphIndexes().size());
    return glyphs;
}

} // namespace

void LookTest::initTestCase()
{
    applyDesktopLook(*qApp);
}

void LookTest::oneGlyphPerLetter_data()
{
    QTest::addColumn<QByteArray>("widgetClass");
    QTest::addColumn<QString>("text");

    // Texts the program shows whose letters the face would join.
    for (const char* widgetClass : {"QWidget", "QMenu", "QMenuBar", "QTipLabel", "QMessageBox", "QLabel",
                                    "QPushButton", "QToolButton"}) {
        QTest::newRow(QByteArray(widgetClass).append(", HTML").constData())
            << QByteArray(widgetClass) << "HTML";
        QTest::newRow(QByteArray(widgetClass).append(", ...").constData())
            << QByteArray(widgetClass) << "...";
    }
    QTest::newRow("About caption") << QByteArray("QWidget") << "A propos de ...";
    QTest::newRow("tool-tip") << QByteArray("QTipLabel") << "Aide au format HTML";
}

void LookTest::oneGlyphPerLetter()
{
    QFETCH(QByteArray, widgetClass);
    QFETCH(QString, text);
    const QFont font = QApplication::font(widgetClass.constData());
    QCOMPARE(glyphsOf(text, font), int(text.size()));
}

void LookTest::faceDrawsRightOnEverySurface_data()
{
    QTest::addColumn<QImage::Format>("surface");
    QTest::addColumn<bool>("wineFace");

    // The face of the layout wherever it draws right; a 32-bit surface is
    // the reference it is compared with.
    QTest::newRow("24 and 32 bits") << QImage::Format_RGB32 << true;
    // With false the family goes unchecked; drawing and glyph count are still tested.
    QTest::newRow("16 bits") << QImage::Format_RGB16 << false;
    QTest::newRow("15 bits") << QImage::Format_RGB555 << false;
}

void LookTest::faceDrawsRightOnEverySurface()
{
    QFETCH(QImage::Format, surface);
    QFETCH(bool, wineFace);
    const QFont font = desktopFont(surface);
    QVERIFY(drawsAlike(font, surface));
    // Where the wine face draws right on 16 bits too, it is kept there.
    if (wineFace)
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("MS Sans Serif"));
    // Four letters and three dots, each with a glyph of its own.
    QCOMPARE(glyphsOf(QStringLiteral("HTML..."), font), 7);
}

// The program's style is Qt's "Windows" style behind a proxy that defers one
// picture; every widget draws through it.
void LookTest::windowsStyle()
{
    const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
    QVERIFY(style);
    QCOMPARE(style->baseStyle()->name(), QStringLiteral("windows"));
    // The slider's thumb points down at the ticks below it.
    QSlider slider(Qt::Horizontal);
    slider.setTickPosition(QSlider::TicksBelow);
    QCOMPARE(slider.style(), QApplication::style());
    // The menu bar's overflow button still gets its picture, once it is drawn.
    const QIcon overflow = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    // Icons have no equality, so the drawn 16 x 16 pictures are compared.
    QCOMPARE(overflow.pixmap(16, 16).toImage(),
             style->baseStyle()
                 ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                 .pixmap(16, 16)
                 .toImage());
    // Two null images would compare equal above, so the picture must also exist.
    QVERIFY(!overflow.pixmap(16, 16).isNull());
}

void LookTest::displayPlatform_data()
{
    QTest::addColumn<std::optional<QByteArray>>("set");
    QTest::addColumn<QByteArray>("used");

    // Qt tries the platforms in a semicolon list from left to right.
    QTest::newRow("unset: X11, Wayland without an X server")
        << std::optional<QByteArray>() << QByteArray("xcb;wayland");
    QTest::newRow("empty: as unset") << std::optional<QByteArray>("") << QByteArray("xcb;wayland");
    QTest::newRow("the user's Wayland") << std::optional<QByteArray>("wayland") << QByteArray("wayland");
    QTest::newRow("the user's offscreen")
        << std::optional<QByteArray>("offscreen") << QByteArray("offscreen");
}

void LookTest::displayPlatform()
{
    QFETCH(std::optional<QByteArray>, set);
    QFETCH(QByteArray, used);
    const QByteArray before = qgetenv("QT_QPA_PLATFORM");
    if (set)
        qputenv("QT_QPA_PLATFORM", *set);
    else
        qunsetenv("QT_QPA_PLATFORM");
    chooseDisplayPlatform();
    const QByteArray after = qgetenv("QT_QPA_PLATFORM");
    // Restored before the comparison, because a failing QCOMPARE returns from the function at
    // once.
    qputenv("QT_QPA_PLATFORM", before);
    QCOMPARE(after, used);
}

QTEST_MAIN(LookTest)
#include "look_test.moc"

// The command line: what it asks for, and a file named on it opening exactly
// as Fichier > Ouvrir would open it.
#include "document_fixture.h"

#include "document/command_line.h"

#include <QWindow>

using namespace fixture;
using trazolo::Bitmap;
using trazolo::CommandLine;

// Test tables hold their values in QVariant, so the enumeration is declared as a meta type here,
// at global scope, before addColumn and QFETCH use it with CommandLine::Action.
Q_DECLARE_METATYPE(CommandLine::Action)

class CommandLineTest : public QObject, private ScriptedWindow {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        isolateHome();
        // Windows are shown and closed during the run; with Qt's default, closing the last one
        // would ask the application itself to quit.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void parse_data();
    void parse();
    void namedFileOpensAsOpenWould_data();
    void namedFileOpensAsOpenWould();
    void refusedFileLeavesTheStartUpPicture();
};

// The rows fix the reading order as well as the options. Arguments count from left to right and
// the first decisive one wins: "-x --help" is refused, while "--help -x" gives the help. A file
// name is not decisive, so "chat.bmp --version" still gives the version. After "--" even "--help"
// is a file name.
void CommandLineTest::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<QString>("result"); // the file, or the error's first line
    using A = CommandLine::Action;
    QTest::newRow("nothing") << QStringList{} << A::Run << "";
    QTest::newRow("a file") << QStringList{"chat.bmp"} << A::Run << "chat.bmp";
    QTest::newRow("a lone dash is a file") << QStringList{"-"} << A::Run << "-";
    QTest::newRow("after --, a dash starts a file")
        << QStringList{"--", "-chat.bmp"} << A::Run << "-chat.bmp";
    QTest::newRow("--help") << QStringList{"--help"} << A::Help << "";
    QTest::newRow("-h") << QStringList{"-h"} << A::Help << "";
    QTest::newRow("--version") << QStringList{"--version"} << A::Version << "";
    QTest::newRow("-V") << QStringList{"-V"} << A::Version << "";
    QTest::newRow("an option after the file") << QStringList{"chat.bmp", "--version"} << A::Version << "";
    QTest::newRow("unknown option") << QStringList{"--couleur"} << A::Refuse
                                    << "trazolo : option inconnue « --couleur »";
    QTest::newRow("toolkit option") << QStringList{"-platform", "xcb"} << A::Refuse
                                    << "trazolo : option inconnue « -platform »";
    // The identifier belongs to -session and must be consumed with it. Were "10abc" taken for a
    // file, "chat.bmp" would be a second one and the line would be refused.
    QTest::newRow("a session manager's identifier")
        << QStringList{"-session", "10abc", "chat.bmp"} << A::Run << "chat.bmp";
    QTest::newRow("-session without its identifier")
        << QStringList{"-session"} << A::Refuse << "trazolo : l'option « -session » demande un identifiant";
    QTest::newRow("unknown before --help")
        << QStringList{"-x", "--help"} << A::Refuse << "trazolo : option inconnue « -x »";
    QTest::newRow("--help before unknown") << QStringList{"--help", "-x"} << A::Help << "";
    QTest::newRow("--help after --") << QStringList{"--", "--help"} << A::Run << "--help";
    QTest::newRow("two files") << QStringList{"a.bmp", "b.bmp"} << A::Refuse
                               << "trazolo : un seul fichier à la fois";
}

// The result column has two meanings: the error text in a refused row, the file name in the
// others. Both branches also check that the field not concerned stays empty, so a caller may rely
// on a refusal carrying no file.
void CommandLineTest::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(QString, result);
    const CommandLine line = trazolo::parseCommandLine(arguments);
    QCOMPARE(line.action, action);
    if (action == CommandLine::Action::Refuse) {
        // The table leaves out the line end, which is added here; the error is therefore exactly
        // one line, closed by a line break.
        QCOMPARE(line.error, result + "\n");
        QVERIFY(line.file.isEmpty());
    } else {
        QCOMPARE(line.file, result);
        QVERIFY(line.error.isEmpty());
        // The expected identifier comes from the row's own arguments: "-session 10abc chat.bmp"
        // must give "10abc", the other rows an empty string. value() returns an empty string past
        // the end, so the row without arguments needs no special case.
        QCOMPARE(line.session, arguments.value(0) == "-session" ? arguments.value(1) : QString());
    }
}

void CommandLineTest::namedFileOpensAsOpenWould_data()
{
    QTest::addColumn<QString>("name");    // the file, in the test's folder
    QTest::addColumn<QString>("source");  // copied from the test data; "" none, "@dir" a folder
    QTest::addColumn<QString>("message"); // %1 the full path; "" none
    QTest::newRow("bitmap") << "chat.bmp"
                            << "bmp/good/pal8.bmp"
                            << "";
    QTest::newRow("icon") << "icone.ico"
                          << "ico/16x16_one_entry_4bit.ico"
                          << "";
    QTest::newRow("enhanced metafile") << "dessin.emf"
                                       << "emf/drawing.emf"
                                       << "";
    QTest::newRow("upper-case extension") << "CHAT.BMP"
                                          << "bmp/good/pal8.bmp"
                                          << "";
    QTest::newRow("missing") << "absent.bmp"
                             << ""
                             << "Ne peut ouvrir le fichier %1";
    QTest::newRow("folder") << "dossier.bmp"
                            << "@dir"
                            << "Ne peut ouvrir le fichier %1";
    // The content is a valid bitmap, so the refusal can come from the extension alone.
    QTest::newRow("unknown extension") << "dessin.xyz"
                                       << "bmp/good/pal8.bmp"
                                       << "Extension de fichier graphique inconnue (.xyz)";
    // The reverse case: a valid icon under a bitmap's name. The extension chooses the reader, and
    // that reader then refuses the content.
    QTest::newRow("not a bitmap") << "faux.bmp"
                                  << "ico/16x16_one_entry_4bit.ico"
                                  << "Image bitmap incorrecte";
}

// The same file through the dialog in one window and named on the command
// line, by a path relative to the current folder, in another: the same
// outcome, caption, picture and mark.
void CommandLineTest::namedFileOpensAsOpenWould()
{
    QFETCH(QString, name);
    QFETCH(QString, source);
    QFETCH(QString, message);
    // With an empty source nothing is put at this path, which makes the "missing" row. The folder
    // has a bitmap's name, so it passes the extension test and fails on opening.
    const QString file = path(name);
    if (source == "@dir")
        QVERIFY(QDir().mkdir(file));
    else if (!source.isEmpty())
        QVERIFY(QFile::copy(kTestData + "/" + source, file));

    script_->paths = {file};
    const QString throughDialog = openOutcome([&] { form_->open(); });
    QCOMPARE(throughDialog, trazolo::failureText(message.arg(file)));

    MainWindow named;
    // The window must be shown before its caption is compared: windowHandle() is null until the
    // native window exists.
    named.show();
    const QString before = QDir::currentPath();
    // The relative name is resolved against the current folder, which belongs to the whole
    // process. It is put back before the comparisons, since a QCOMPARE that fails leaves the
    // function at once and later tests would start in the wrong folder.
    QVERIFY(QDir::setCurrent(dir_->path()));
    // The detour checks that the name is made absolute and tidied: "./sous/../chat.bmp" has to end
    // as the same full path that the dialog gives, in currentFile as in the message.
    const QString fromCommandLine = openOutcome(named, [&] { named.openNamedFile("./sous/../" + name); });
    QDir::setCurrent(before);

    QCOMPARE(fromCommandLine, throughDialog);
    QCOMPARE(named.currentFile, form_->currentFile);
    QCOMPARE(named.windowHandle()->title(), form_->windowHandle()->title());
    QCOMPARE(named.engine.picture.modified, form_->engine.picture.modified);
    QVERIFY(samePixels(named.engine.picture, form_->engine.picture));
    if (message.isEmpty())
        QCOMPARE(named.currentFile, file);
}

// What start-up does with a file it refuses: the box with the message over
// the untitled start-up picture, no question on closing.
void CommandLineTest::refusedFileLeavesTheStartUpPicture()
{
    MainWindow fresh;
    fresh.show();
    // The fixture's own window has opened nothing yet, so its picture serves as the model of the
    // start-up picture.
    const Bitmap startUp = form_->engine.picture;
    const QString file = path("absent.bmp");
    // The failure ends in the message box, whose text the script records in failures; there the
    // message has a final full stop.
    trazolo::runGuarded([&] { fresh.openNamedFile(file); });
    QVERIFY(settled(fresh));
    QCOMPARE(script_->failures, QStringList{"Ne peut ouvrir le fichier " + file + "."});
    QCOMPARE(fresh.windowHandle()->title(), QStringLiteral("Trazolo : Sans titre"));
    QCOMPARE(fresh.currentFile, QStringLiteral("Sans titre"));
    QVERIFY(!fresh.engine.picture.modified);
    QVERIFY(samePixels(fresh.engine.picture, startUp));
}

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"

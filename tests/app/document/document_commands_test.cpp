/*
 * Drives the main window through New, Open, Save, Save as, Close and Quit, and checks what remains
 * in the window and on disk. A test first queues file names and answers in script_, then calls the
 * command on form_; the dialogs and questions met on the way take from those queues and are
 * recorded in dialogs and asked. The order of the queues must therefore follow the order in which
 * the program asks. Results are read back from the files themselves, through their bit count and
 * pixels, as well as from the window's name, caption and modified mark.
 */
#include "document_fixture.h"

#include "platform/app_paths.h"

#include <QAction>
#include <QWindow>

using namespace fixture;
using trazolo::Answer;
using trazolo::Bitmap;

class DocumentCommandsTest : public QObject, private ScriptedWindow {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        isolateHome();
        QApplication::setQuitOnLastWindowClosed(false);
    }
    // Qt Test calls init and cleanup around each row of a table as well as around each plain test,
    // so a row does not inherit the picture, names or queued answers of the one before.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void caption_data();
    void caption();
    void freshStartAsksNothing();
    void question_data();
    void question();
    void newWhitens_data();
    void newWhitens();
    void openThenSaveKeepsThePixelFormat_data();
    void openThenSaveKeepsThePixelFormat();
    void saveOfIconOrMetafileGoesThroughSaveAs_data();
    void saveOfIconOrMetafileGoesThroughSaveAs();
    void saveAsFinalName_data();
    void saveAsFinalName();
    void saveAsOverwriteQuestion_data();
    void saveAsOverwriteQuestion();
    void saveAsPixelFormat_data();
    void saveAsPixelFormat();
    void dialogsStartInThePicturesFolder();

private:
    QString copyOf(const QString& testFile, const QString& name = {});
};

// Puts a copy of a test picture in the test's own folder, so that Save writes over the copy and
// not over the shared data. Without a name the copy keeps its own: "bmp/good/pal8.bmp" becomes
// "pal8.bmp" there.
QString DocumentCommandsTest::copyOf(const QString& testFile, const QString& name)
{
    const QString target = path(name.isEmpty() ? QFileInfo(testFile).fileName() : name);
    QFile::copy(kTestData + QLatin1Char('/') + testFile, target);
    return target;
}

// The caption shows what follows the last slash. Colons and backslashes are ordinary characters in
// a Linux file name and must not be taken for separators.
void DocumentCommandsTest::caption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("untitled") << "Sans titre"
                              << "Trazolo : Sans titre";
    QTest::newRow("full path") << "/home/léa/Dessins/chat.bmp"
                               << "Trazolo : chat.bmp";
    QTest::newRow("colon is part of a Linux name") << "/tmp/a:b.bmp"
                                                   << "Trazolo : a:b.bmp";
    QTest::newRow("backslash is part of a Linux name") << "/tmp/x\\y.bmp"
                                                       << "Trazolo : x\\y.bmp";
    // In a widget's title Qt replaces "[*]" with its modified mark or removes it, so a file name
    // that contains it has to be protected before it gets there.
    QTest::newRow("Qt's placeholder shown as typed") << "/tmp/x[*].bmp"
                                                     << "Trazolo : x[*].bmp";
    QTest::newRow("no folder") << "chat.bmp"
                               << "Trazolo : chat.bmp";
}

void DocumentCommandsTest::caption()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    form_->setDocumentName(name);
    QCOMPARE(form_->currentFile, name);
    // This reads the native window's title, the text handed to the window system after Qt has
    // dealt with placeholders. The widget's own title property could still hold an escaped form.
    QCOMPARE(form_->windowHandle()->title(), shown);
}

void DocumentCommandsTest::freshStartAsksNothing()
{
    QCOMPARE(form_->windowHandle()->title(), QStringLiteral("Trazolo : Sans titre"));
    QCOMPARE(form_->currentFile, QStringLiteral("Sans titre"));
    QVERIFY(!form_->engine.picture.modified);
    // An empty path makes the scripted dialog behave as if it had been cancelled.
    script_->paths = {""};
    form_->open();
    form_->newPicture();
    // askToClose answers through its reference argument; with no unsaved drawing it must leave
    // permission to close and ask nothing.
    bool canClose = true;
    form_->askToClose(canClose);
    QVERIFY(canClose);
    QVERIFY(script_->asked.isEmpty());
}

// Each command that would lose the drawing asks first; the table crosses the
// commands with the ways the question can be answered.
void DocumentCommandsTest::question_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<QStringList>("dialogNames"); // "" cancels the dialog
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<QString>("writtenTo"); // "" when nothing is written
    const QList<Answer> oui{Answer::Oui}, non{Answer::Non}, annuler{Answer::Annuler};
    // Four commands times six ways of answering make 24 rows. The goesOn column says whether the
    // command is carried out after the question, and a save that does not take place must stop it
    // just as "Annuler" does.
    for (const char* command : {"new", "open", "close", "quit"}) {
        QTest::addRow("%s: Non", command) << command << false << non << QStringList{} << true << "";
        QTest::addRow("%s: Annuler", command) << command << false << annuler << QStringList{} << false << "";
        QTest::addRow("%s: Oui, untitled, saved", command)
            << command << false << oui << QStringList{"sauve.bmp"} << true << "sauve.bmp";
        QTest::addRow("%s: Oui, untitled, save dialog cancelled", command)
            << command << false << oui << QStringList{""} << false << "";
        // Two answers are used here: Oui to saving the changes, then Non to overwriting
        // existe.bmp. Refusing the overwrite means the drawing is still unsaved, so the command
        // must not go on.
        QTest::addRow("%s: Oui, untitled, overwrite refused", command)
            << command << false << QList<Answer>{Answer::Oui, Answer::Non} << QStringList{"existe.bmp"}
            << false << "";
        // With a title, Save writes straight to that name, hence no dialog name in this row.
        QTest::addRow("%s: Oui, titled, rewritten", command)
            << command << true << oui << QStringList{} << true << "titre.bmp";
    }
}

void DocumentCommandsTest::question()
{
    QFETCH(QString, command);
    QFETCH(bool, titled);
    QFETCH(QList<Answer>, answers);
    QFETCH(QStringList, dialogNames);
    QFETCH(bool, goesOn);
    QFETCH(QString, writtenTo);

    // This file is the witness for the overwrite rows. It exists in the other rows too, and its
    // text must still be "ancien" at the end of each.
    QVERIFY(writeFile(path("existe.bmp"), "ancien"));
    if (titled)
        form_->setDocumentName(path("titre.bmp"));
    // The name is taken before the command runs, because New changes it. The question quotes it in
    // full, a path for a titled picture and "Sans titre" otherwise.
    const QString before = form_->currentFile;
    // Drawing sets the modified mark; without it the commands would ask nothing.
    drawSomething(*form_);
    const Bitmap drawing = form_->engine.picture;
    script_->answers.assign(answers.begin(), answers.end());
    for (const QString& name : dialogNames)
        script_->paths.push_back(name.isEmpty() ? QString() : path(name));
    // The save dialog comes before the open dialog, so this cancellation has to be queued after
    // the save names. When the question stops the command it is simply left unused.
    if (command == "open")
        script_->paths.push_back(QString()); // the open dialog itself is cancelled

    // New and Open report a stop to their caller, seen here as "abort". Close and Quit report
    // nothing that way, so result stays empty for them and closed tells what happened.
    QString result;
    bool closed = false;
    if (command == "new") {
        result = outcome([&] { form_->newPicture(); });
    } else if (command == "open") {
        result = outcome([&] { form_->open(); });
    } else if (command == "close") {
        closed = form_->close();
    } else {
        form_->quitAction->trigger();
        closed = !form_->isVisible();
    }

    QCOMPARE(script_->asked.value(0), QStringLiteral("Enregistrer les modifications dans %1?").arg(before));
    QCOMPARE(result, QString(goesOn || command == "close" || command == "quit" ? "" : "abort"));
    QVERIFY(script_->failures.isEmpty());
    QCOMPARE(contents(path("existe.bmp")), QByteArray("ancien"));
    if (writtenTo.isEmpty()) {
        QVERIFY(!QFile::exists(path("sauve.bmp")) && !QFile::exists(path("titre.bmp")));
    } else {
        QVERIFY(samePixels(readBack(path(writtenTo)).picture, drawing));
    }

    // The open dialog is the last one shown exactly when Open got past the question. With the save
    // dialog cancelled, dialogs holds just an AcceptSave entry and this is false.
    const bool openDialogShown =
        !script_->dialogs.empty() && script_->dialogs.back().mode == QFileDialog::AcceptOpen;
    // Each command has its own sign of having gone on: for New, the drawn pixel at (2, 2) has
    // turned white; for Open, its dialog appeared; for the other two, the window is closed.
    if (command == "new")
        QCOMPARE(form_->engine.picture.pixel(2, 2) == trazolo::kWhite, goesOn);
    else if (command == "open")
        QCOMPARE(openDialogShown, goesOn);
    else
        QCOMPARE(closed, goesOn);
    // A command that stops must leave the drawing as it was, still marked as modified, so that the
    // user can try again.
    if (!goesOn) {
        QCOMPARE(form_->currentFile, before);
        QVERIFY(form_->engine.picture.modified);
        QVERIFY(samePixels(form_->engine.picture, drawing));
    }
}

// New paints white the inside of pictureView's 561 x 417 rectangle less a
// one-pixel edge on the left and top and two on the right and bottom,
// whatever the size of the picture, and keeps that size.
void DocumentCommandsTest::newWhitens_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("picture of the window's size") << QSize(561, 417);
    QTest::newRow("larger picture opened earlier") << QSize(640, 480);
    QTest::newRow("smaller picture") << QSize(100, 50);
    QTest::newRow("one pixel") << QSize(1, 1);
}

void DocumentCommandsTest::newWhitens()
{
    QFETCH(QSize, size);
    // Navy differs from the white that New paints, so a pixel left alone can be told from a
    // repainted one.
    form_->engine.picture = Bitmap(size.width(), size.height(), trazolo::kNavy);
    form_->setDocumentName(path("avant.bmp"));
    script_->answers = {Answer::Non};
    // The drawing makes New ask its question, answered Non above. Its marks must fall inside the
    // repainted rectangle, since a pixel outside that is no longer navy counts as wrong.
    drawSomething(*form_);
    form_->newPicture();

    const Bitmap& p = form_->engine.picture;
    QCOMPARE(QSize(p.width(), p.height()), size);
    int wrong = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            // Columns run from 0 to 560: less one on the left and two on the right, 1 to 558
            // remain; rows 0 to 416 give 1 to 414 in the same way. A 640 x 480 picture keeps navy
            // beyond those limits, a 100 x 50 one keeps only row 0 and column 0, and the single
            // pixel at (0, 0) stays navy.
            const bool inside = x >= 1 && x <= 558 && y >= 1 && y <= 414;
            const bool white = p.pixel(x, y) == trazolo::kWhite;
            const bool kept = p.pixel(x, y) == trazolo::kNavy;
            if (inside ? !white : !kept)
                ++wrong;
        }
    QCOMPARE(wrong, 0);
    QCOMPARE(form_->currentFile, QStringLiteral("Sans titre"));
    QCOMPARE(form_->windowHandle()->title(), QStringLiteral("Trazolo : Sans titre"));
    QVERIFY(!p.modified);
    // Whatever New does to paint, the canvas must be back in plain copying afterwards, or later
    // drawing would combine with the picture differently.
    QCOMPARE(form_->engine.canvas.copyMode, trazolo::CopyMode::SourceCopy);
}

// The bits column is the depth read from the file on disk, before opening and after each save. An
// empty name keeps the test file's own; the last row renames the copy to check an extension in
// capitals.
void DocumentCommandsTest::openThenSaveKeepsThePixelFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("bits");
    QTest::newRow("1 bit") << "bmp/good/pal1.bmp"
                           << "" << 1;
    QTest::newRow("4 bits") << "bmp/good/pal4.bmp"
                            << "" << 4;
    QTest::newRow("4 bits RLE") << "bmp/good/pal4rle.bmp"
                                << "" << 4;
    QTest::newRow("8 bits") << "bmp/good/pal8.bmp"
                            << "" << 8;
    QTest::newRow("8 bits OS/2") << "bmp/good/pal8os2.bmp"
                                 << "" << 8;
    QTest::newRow("8 bits top-down") << "bmp/good/pal8topdown.bmp"
                                     << "" << 8;
    QTest::newRow("16 bits 5-5-5") << "bmp/good/rgb16.bmp"
                                   << "" << 16;
    QTest::newRow("16 bits 5-6-5") << "bmp/good/rgb16-565.bmp"
                                   << "" << 16;
    QTest::newRow("24 bits") << "bmp/good/rgb24.bmp"
                             << "" << 24;
    QTest::newRow("32 bits") << "bmp/good/rgb32.bmp"
                             << "" << 32;
    QTest::newRow("32 bits bit fields") << "bmp/good/rgb32bf.bmp"
                                        << "" << 32;
    QTest::newRow("extension in capitals") << "bmp/good/pal8.bmp"
                                           << "DESSIN.BMP" << 8;
}

void DocumentCommandsTest::openThenSaveKeepsThePixelFormat()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(int, bits);
    const QString copy = copyOf(file, name);
    // Checks the table against the file first, so that a wrong test picture is not mistaken for a
    // format changed by Save.
    QCOMPARE(bitCountOnDisk(copy), bits);
    // The reference pixels are read before the program has a chance to rewrite the file.
    const Bitmap expected = readBack(copy).picture;

    script_->paths = {copy};
    QCOMPARE(openOutcome([&] { form_->open(); }), QString());
    QCOMPARE(form_->currentFile, copy);
    QCOMPARE(form_->windowHandle()->title(), "Trazolo : " + QFileInfo(copy).fileName());
    QVERIFY(!form_->engine.picture.modified);
    QVERIFY(samePixels(form_->engine.picture, expected));

    // Unchanged, the picture comes back pixel for pixel in its own format.
    form_->save();
    QCOMPARE(bitCountOnDisk(copy), bits);
    QVERIFY(samePixels(readBack(copy).picture, expected));

    drawSomething(*form_);
    form_->save();
    QCOMPARE(bitCountOnDisk(copy), bits);
    QVERIFY(!form_->engine.picture.modified);
    QCOMPARE(form_->currentFile, copy);
    QCOMPARE(form_->windowHandle()->title(), "Trazolo : " + QFileInfo(copy).fileName());
    QVERIFY(script_->asked.isEmpty());
    // The one dialog is that of Open: neither Save asked for a name.
    QCOMPARE(script_->dialogs.size(), std::size_t(1));
}

void DocumentCommandsTest::saveOfIconOrMetafileGoesThroughSaveAs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("icon") << "ico/48x48_one_entry_1bit.ico" << true;
    QTest::newRow("enhanced metafile") << "emf/drawing.emf" << true;
    QTest::newRow("metafile") << "wmf/arrow01.wmf" << true;
    QTest::newRow("icon, dialog cancelled") << "ico/48x48_one_entry_1bit.ico" << false;
}

// Icons and metafiles can be read but are not written back, so Save has to turn into Save as and
// propose a bitmap beside the original. The original's bytes must stay the same whether the dialog
// is confirmed or cancelled.
void DocumentCommandsTest::saveOfIconOrMetafileGoesThroughSaveAs()
{
    QFETCH(QString, file);
    QFETCH(bool, confirm);
    const QString original = copyOf(file);
    const QByteArray originalBytes = contents(original);
    // The extensions in the table have three letters, so cutting three characters and adding "bmp"
    // turns "drawing.emf" into "drawing.bmp".
    const QString proposed = original.chopped(3) + "bmp";
    // The first path answers the open dialog, the second the save dialog; a null string cancels
    // the latter.
    script_->paths = {original, confirm ? proposed : QString()};
    QCOMPARE(openOutcome([&] { form_->open(); }), QString());
    QCOMPARE(form_->currentFile, original);
    drawSomething(*form_);
    const Bitmap drawing = form_->engine.picture;

    form_->save();
    QCOMPARE(script_->dialogs.size(), std::size_t(2));
    QCOMPARE(script_->dialogs[1].mode, QFileDialog::AcceptSave);
    QCOMPARE(script_->dialogs[1].proposed, QStringList{proposed});
    QCOMPARE(contents(original), originalBytes);
    if (!confirm) {
        QVERIFY(!QFile::exists(proposed));
        QCOMPARE(form_->currentFile, original);
        QVERIFY(form_->engine.picture.modified);
        return;
    }
    // The new bitmap has 24 bits even when it comes from a 1-bit icon: the depth of an icon is not
    // carried over.
    QCOMPARE(bitCountOnDisk(proposed), 24);
    QVERIFY(samePixels(readBack(proposed).picture, drawing));
    QCOMPARE(form_->currentFile, proposed);
    QVERIFY(!form_->engine.picture.modified);

    // The picture now belongs to a bitmap file: Save rewrites it directly.
    drawSomething(*form_);
    form_->save();
    QCOMPARE(script_->dialogs.size(), std::size_t(2));
    QVERIFY(!form_->engine.picture.modified);
}

// The rows give the naming rule: a .bmp extension is kept in either case, that of another readable
// format is replaced, an unknown one is kept and followed by .bmp, and final dots are dropped.
// Dots in the folder's name do not count, so "v1.2/chat" has no extension.
void DocumentCommandsTest::saveAsFinalName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("final");
    QTest::newRow("bitmap name kept") << "chat.bmp"
                                      << "chat.bmp";
    QTest::newRow("capital BMP kept") << "chat.BMP"
                                      << "chat.BMP";
    QTest::newRow("no extension") << "chat"
                                  << "chat.bmp";
    QTest::newRow("icon name") << "chat.ico"
                               << "chat.bmp";
    QTest::newRow("enhanced metafile name") << "chat.EMF"
                                            << "chat.bmp";
    QTest::newRow("metafile name") << "chat.wmf"
                                   << "chat.bmp";
    QTest::newRow("name the program cannot read") << "chat.png"
                                                  << "chat.png.bmp";
    QTest::newRow("dotted folder, bare name") << "v1.2/chat"
                                              << "v1.2/chat.bmp";
    QTest::newRow("final dot") << "point."
                               << "point.bmp";
    QTest::newRow("final dots") << "point.."
                                << "point.bmp";
    QTest::newRow("dotted folder, final dot") << "v1.2/chat."
                                              << "v1.2/chat.bmp";
    // 246 letters and ".bmp" make 250 bytes, five short of the usual Linux limit of 255. Writing
    // first to a neighbouring file with a longer suffix would fail on such a name.
    QTest::newRow("name of 250 bytes")
        << QString(246, QLatin1Char('n')) + ".bmp" << QString(246, QLatin1Char('n')) + ".bmp";
}

void DocumentCommandsTest::saveAsFinalName()
{
    QFETCH(QString, typed);
    QFETCH(QString, final);
    QDir(dir_->path()).mkdir("v1.2");
    drawSomething(*form_);
    script_->paths = {path(typed)};
    form_->saveAs();
    QCOMPARE(form_->currentFile, path(final));
    QCOMPARE(bitCountOnDisk(path(final)), 24);
    // The typed name must not be left behind as an empty or second file: "chat.ico" yields
    // chat.bmp alone.
    if (typed != final)
        QVERIFY(!QFile::exists(path(typed)));
    QVERIFY(!form_->engine.picture.modified);
    QVERIFY(script_->asked.isEmpty());
}

void DocumentCommandsTest::saveAsOverwriteQuestion_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<Answer>("answer");
    QTest::newRow("Oui writes") << "la.bmp"
                                << "la.bmp" << Answer::Oui;
    QTest::newRow("Non keeps the file") << "la.bmp"
                                        << "la.bmp" << Answer::Non;
    QTest::newRow("Annuler keeps the file") << "la.bmp"
                                            << "la.bmp" << Answer::Annuler;
    // The question has to concern the file that will be written. Typing la.ico leads to la.bmp,
    // which exists, so asking about la.ico would lose it without warning.
    QTest::newRow("asked for the final name") << "la.ico"
                                              << "la.bmp" << Answer::Non;
}

void DocumentCommandsTest::saveAsOverwriteQuestion()
{
    QFETCH(QString, typed);
    QFETCH(QString, existing);
    QFETCH(Answer, answer);
    QVERIFY(writeFile(path(existing), "ancien"));
    form_->setDocumentName(path("avant.bmp"));
    drawSomething(*form_);
    script_->paths = {path(typed)};
    script_->answers = {answer};
    // For Save as on its own, declining to overwrite is an ordinary end and reports nothing. The
    // same refusal during New or Open gives "abort" in question(), because there a command is
    // waiting for the save.
    QCOMPARE(outcome([&] { form_->saveAs(); }), QString());
    QCOMPARE(script_->asked, QStringList{path(existing) + " existe déjà. Ecraser ?"});
    if (answer == Answer::Oui) {
        QCOMPARE(bitCountOnDisk(path(existing)), 24);
        QCOMPARE(form_->currentFile, path(existing));
        QVERIFY(!form_->engine.picture.modified);
    } else {
        QCOMPARE(contents(path(existing)), QByteArray("ancien"));
        QCOMPARE(form_->currentFile, path("avant.bmp"));
        QVERIFY(form_->engine.picture.modified);
    }
}

// Save as keeps the depth of the bitmap the picture was opened from and uses 24 bits for one begun
// here. New must forget the remembered depth, hence 24 in the last row although 8 bits had been
// opened.
void DocumentCommandsTest::saveAsPixelFormat_data()
{
    QTest::addColumn<QString>("opened"); // "" for a picture begun in the program
    QTest::addColumn<bool>("thenNew");
    QTest::addColumn<int>("bits");
    QTest::newRow("begun in the program") << "" << false << 24;
    QTest::newRow("opened from 8 bits") << "bmp/good/pal8.bmp" << false << 8;
    QTest::newRow("opened from 16 bits") << "bmp/good/rgb16-565.bmp" << false << 16;
    QTest::newRow("opened from 8 bits, then New") << "bmp/good/pal8.bmp" << true << 24;
}

void DocumentCommandsTest::saveAsPixelFormat()
{
    QFETCH(QString, opened);
    QFETCH(bool, thenNew);
    QFETCH(int, bits);
    // openPicture takes the path directly, without a dialog, so the queue filled below needs just
    // the name for Save as.
    if (!opened.isEmpty())
        QCOMPARE(openOutcome([&] { form_->openPicture(copyOf(opened)); }), QString());
    // New comes before the drawing, while the picture is unmodified; the other way round it would
    // ask a question for which no answer is queued.
    if (thenNew)
        form_->newPicture();
    drawSomething(*form_);
    script_->paths = {path("copie.bmp")};
    form_->saveAs();
    QCOMPARE(bitCountOnDisk(path("copie.bmp")), bits);
}

void DocumentCommandsTest::dialogsStartInThePicturesFolder()
{
    const QString folder = trazolo::picturesFolder();
    // canonicalPath() is empty for a folder that does not exist, so without this test two missing
    // folders would compare as equal.
    if (!QFileInfo(folder).isDir())
        QSKIP("no pictures folder beside this test program");
    script_->paths = {"", ""};
    form_->open();
    form_->saveAs();
    QCOMPARE(script_->dialogs.size(), std::size_t(2));
    // Canonical paths are compared because the same folder may be reached through a link or
    // written differently.
    for (const DialogSeen& seen : script_->dialogs)
        QCOMPARE(QDir(seen.directory).canonicalPath(), QDir(folder).canonicalPath());
}

QTEST_MAIN(DocumentCommandsTest)
#include "document_commands_test.moc"

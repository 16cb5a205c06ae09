/*
 * Makes opening and saving fail in real ways and checks that the drawing, its name and the files
 * around it come through unchanged. The tests start from openAndDraw or a name set directly,
 * arrange the obstacle (a damaged file, missing permissions, a full or read-only file system), run
 * the command, then compare with what was noted beforehand. The order matters: the picture has to
 * be in place before its folder is filled or locked. Some obstacles need root to mount a file
 * system while others have no effect on root, so one run skips part of the rows.
 */
#include "document_fixture.h"

#include <QProcess>
#include <QWindow>

#include <unistd.h>

using namespace fixture;
using trazolo::Answer;
using trazolo::Bitmap;

namespace {

// A small file system of our own, mounted for one test and gone after it.
class Mount {
public:
    // Mounting usually needs privileges. A failure is only recorded, and the caller asks mounted()
    // and skips its row instead of filling or locking the real disk.
    Mount(const QString& where, const QString& options) : where_(where)
    {
        QDir().mkpath(where);
        mounted_ = QProcess::execute("mount", {"-t", "tmpfs", "-o", options, "tmpfs", where}) == 0;
    }
    // Unmounts nothing unless the mount succeeded. The lazy option detaches the file system even
    // if something in it is still in use, so a test that ends early does not leave it in place.
    ~Mount()
    {
        if (mounted_)
            QProcess::execute("umount", {"-l", where_});
    }
    // A copy would unmount the same folder a second time, so the object has one owner.
    Mount(const Mount&) = delete;
    Mount& operator=(const Mount&) = delete;

    bool mounted() const { return mounted_; }
    // Remounting keeps the content, so a file saved while the system was writable remains there to
    // be tested.
    bool makeReadOnly() const { return QProcess::execute("mount", {"-o", "remount,ro", where_}) == 0; }

private:
    QString where_;
    bool mounted_ = false;
};

// Fills the file system holding `folder` to the last byte.
void fill(const QString& folder)
{
    QFile filler(QDir(folder).filePath("remplissage"));
    if (!filler.open(QIODevice::WriteOnly))
        return;
    const QByteArray block(4096, 'x');
    // QFile buffers its writes, so a full disk may show only at flush(), which is why both are
    // tested. Whole blocks go first for speed; once one no longer fits, single bytes take up what
    // is left.
    while (filler.write(block) == block.size() && filler.flush()) {}
    const QByteArray byte(1, 'x');
    while (filler.write(byte) == 1 && filler.flush()) {}
}

} // namespace

class DocumentFailuresTest : public QObject, private ScriptedWindow {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        isolateHome();
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void openFailureChangesNothing_data();
    void openFailureChangesNothing();
    void writeFailureChangesNothing_data();
    void writeFailureChangesNothing();
    void closeKeepsTheWindowWhenTheSaveFails();
    void readOnlyFolderStillSavesItsFile();
    void saveAsRefusesControlCharacters_data();
    void saveAsRefusesControlCharacters();

private:
    // Opens a copy of an 8-bit test bitmap placed in `folder` and draws on it.
    QString openAndDraw(const QString& folder);
};

// Leaves the window with avant.bmp as its name, the modified mark set and 8 bits as the remembered
// format. The tests below rely on these three facts when they check that a failure changed
// nothing.
QString DocumentFailuresTest::openAndDraw(const QString& folder)
{
    const QString file = QDir(folder).filePath("avant.bmp");
    QFile::copy(kTestData + "/bmp/good/pal8.bmp", file);
    // The test data is read-only; a picture of the user's own is not.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    form_->openPicture(file);
    settled(*form_);
    drawSomething(*form_);
    return file;
}

void DocumentFailuresTest::openFailureChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    // "@dir" a folder, "@none" no file, "@noperm" an unreadable copy of a
    // bitmap, "@head:N" the N first bytes of one; else the text written.
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("message"); // %1 the full path
    QTest::newRow("unknown extension") << "dessin.xyz"
                                       << "@head:9999"
                                       << "Extension de fichier graphique inconnue (.xyz)";
    QTest::newRow("missing file") << "absent.bmp"
                                  << "@none"
                                  << "Ne peut ouvrir le fichier %1";
    QTest::newRow("folder") << "dossier.bmp"
                            << "@dir"
                            << "Ne peut ouvrir le fichier %1";
    // avant.bmp is the ordinary file that openAndDraw has just created, so it cannot serve as a
    // folder.
    QTest::newRow("path through a file") << "avant.bmp/x.bmp"
                                         << "@none"
                                         << "Ne peut ouvrir le fichier %1";
    QTest::newRow("not a bitmap") << "texte.bmp"
                                  << "pas une image"
                                  << "Image bitmap incorrecte";
    QTest::newRow("zero length") << "vide.bmp"
                                 << ""
                                 << "Image bitmap incorrecte";
    // The first 2000 bytes hold a valid header, so the file is accepted as a bitmap and the
    // reading fails later, with a different message from that of the "not a bitmap" row.
    QTest::newRow("truncated") << "court.bmp"
                               << "@head:2000"
                               << "Erreur de lecture du flux";
    QTest::newRow("not an icon") << "faux.ico"
                                 << "pas une image"
                                 << "Image icône incorrecte";
    QTest::newRow("not an enhanced metafile") << "faux.emf"
                                              << "pas une image"
                                              << "MetaFichier incorrect";
    QTest::newRow("not a metafile") << "faux.wmf"
                                    << "pas une image"
                                    << "MetaFichier incorrect";
    QTest::newRow("unreadable file") << "secret.bmp"
                                     << "@noperm"
                                     << "Ne peut ouvrir le fichier %1";
}

void DocumentFailuresTest::openFailureChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, content);
    QFETCH(QString, message);
    const QString before = openAndDraw(dir_->path());
    const Bitmap drawing = form_->engine.picture;
    const QString target = path(name);
    if (content == "@dir") {
        QVERIFY(QDir().mkdir(target));
    } else if (content.startsWith("@head:")) {
        // Six characters are cut for "@head:", so "@head:2000" gives 2000. left() returns the
        // whole content when the file is shorter than the number asked for.
        QVERIFY(writeFile(target, contents(kTestData + "/bmp/good/pal8.bmp").left(content.mid(6).toInt())));
    } else if (content == "@noperm") {
        if (geteuid() == 0)
            QSKIP("permission bits do not stop root");
        QVERIFY(writeFile(target, contents(before)));
        // An empty set of flags removes all permissions, even the owner's; the file exists but
        // cannot be opened.
        QFile::setPermissions(target, {});
    } else if (content != "@none") {
        QVERIFY(writeFile(target, content.toUtf8()));
    }

    // The drawing is unsaved, so Open asks about it first. Non lets it go on to the failing file,
    // and the drawing must survive even though the user agreed to lose it.
    script_->answers = {Answer::Non};
    script_->paths = {target};
    QCOMPARE(openOutcome([&] { form_->open(); }), trazolo::failureText(message.arg(target)));
    QVERIFY(script_->failures.isEmpty());
    QCOMPARE(form_->currentFile, before);
    QCOMPARE(form_->windowHandle()->title(), QStringLiteral("Trazolo : avant.bmp"));
    QVERIFY(form_->engine.picture.modified);
    QVERIFY(samePixels(form_->engine.picture, drawing));
    // The failed read left the remembered file format alone too.
    form_->save();
    // Still 8 bits: had the failed opening cleared or replaced the remembered format, this save
    // would have changed the file's depth.
    QCOMPARE(bitCountOnDisk(before), 8);
}

void DocumentFailuresTest::writeFailureChangesNothing_data()
{
    QTest::addColumn<QString>("where");   // "full", "readonly", "file-parent", "chmod"
    QTest::addColumn<bool>("saveAs");     // Save as a new name rather than Save over the file
    QTest::addColumn<QString>("message"); // %1 the full path written
    QTest::newRow("full disk, Save") << "full" << false << "Erreur d'écriture dans le flux";
    QTest::newRow("full disk, Save as") << "full" << true << "Erreur d'écriture dans le flux";
    QTest::newRow("read-only file system, Save") << "readonly" << false << "Ne peut créer le fichier %1";
    QTest::newRow("read-only file system, Save as") << "readonly" << true << "Ne peut créer le fichier %1";
    QTest::newRow("folder that is a file, Save as") << "file-parent" << true << "Ne peut créer le fichier %1";
    QTest::newRow("read-only file, Save") << "chmod" << false << "Ne peut créer le fichier %1";
}

void DocumentFailuresTest::writeFailureChangesNothing()
{
    QFETCH(QString, where);
    QFETCH(bool, saveAs);
    QFETCH(QString, message);
    const QString folder = path("dossier");
    QVERIFY(QDir().mkpath(folder));
    // Held for the whole function, so the file system is also unmounted when a check fails and
    // returns early.
    std::unique_ptr<Mount> mount;
    if (where == "full" || where == "readonly") {
        // 64 KB hold the test bitmap and are quickly filled; the read-only case needs no filling.
        mount = std::make_unique<Mount>(folder, where == "full" ? "size=64k" : "size=1m");
        if (!mount->mounted())
            QSKIP("cannot mount a small file system here");
    }
    if (where == "chmod" && geteuid() == 0)
        QSKIP("permission bits do not stop root; checked in the unprivileged run");

    // The picture must be copied and opened while the folder can still be written; the obstacle
    // comes afterwards.
    const QString file = openAndDraw(folder);
    const QByteArray bytes = contents(file);
    const Bitmap drawing = form_->engine.picture;
    if (where == "full")
        fill(folder);
    if (where == "readonly")
        QVERIFY(mount->makeReadOnly());
    if (where == "chmod")
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // Listed after the filler file has been made, so that equality at the end means the failed
    // save left no partial or temporary file behind.
    const QStringList entries = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);

    QString target = file;
    if (saveAs) {
        // In the "file-parent" row the target is avant.bmp/neuf.bmp, whose folder is in fact a
        // file. This fails for root too, so it needs neither a mount nor permissions.
        target = where == "file-parent" ? file + "/neuf.bmp" : QDir(folder).filePath("neuf.bmp");
        script_->paths = {target};
    }
    QCOMPARE(outcome([&] { saveAs ? form_->saveAs() : form_->save(); }), message.arg(target));

    // The old file must be intact byte for byte. A save that emptied it before finding the disk
    // full would lose both versions.
    QCOMPARE(contents(file), bytes);
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), entries);
    QCOMPARE(form_->currentFile, file);
    QVERIFY(form_->engine.picture.modified);
    QVERIFY(samePixels(form_->engine.picture, drawing));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Closing with "Oui" whose save fails keeps the window and the drawing, and
// says why; "Annuler" keeps it without a word.
void DocumentFailuresTest::closeKeepsTheWindowWhenTheSaveFails()
{
    // An ordinary file stands where the picture's folder should be, so creating the picture fails
    // whoever runs the test.
    QVERIFY(writeFile(path("fichier"), "x"));
    form_->setDocumentName(path("fichier/dessin.bmp"));
    drawSomething(*form_);
    // One answer for each of the two calls to close() below: the first tries to save and fails,
    // the second cancels.
    script_->answers = {Answer::Oui, Answer::Annuler};
    QVERIFY(!form_->close());
    QVERIFY(form_->isVisible());
    QCOMPARE(script_->failures, QStringList{"Ne peut créer le fichier " + path("fichier/dessin.bmp") + "."});
    QVERIFY(!form_->close());
    QVERIFY(form_->isVisible());
    // Still the single message of the first attempt: cancelling adds none.
    QCOMPARE(script_->failures.size(), 1);
    QVERIFY(form_->engine.picture.modified);
}

// A folder the user may not write holds a file they may: Save rewrites that
// file where it stands and makes nothing beside it.
void DocumentFailuresTest::readOnlyFolderStillSavesItsFile()
{
    if (geteuid() == 0)
        QSKIP("permission bits do not stop root; checked in the unprivileged run");
    const QString folder = path("dossier");
    QVERIFY(QDir().mkpath(folder));
    const QString file = openAndDraw(folder);
    const QByteArray before = contents(file);
    // Without write permission on the folder no file can be created, renamed or removed in it, but
    // the bitmap has its own permission and can be rewritten. A save that goes through a temporary
    // file beside it has to manage without one here.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const QStringList entries = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);

    QCOMPARE(outcome([&] { form_->save(); }), QString());

    // Write permission returns before the remaining checks, so that the folder can be emptied
    // afterwards even if one of them fails.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), entries);
    QVERIFY(!form_->engine.picture.modified);
    QCOMPARE(bitCountOnDisk(file), 8);
    // The drawing changes pixels, so different bytes prove that the file was really rewritten.
    QVERIFY(contents(file) != before);
}

// The refused characters go beyond the ASCII controls: U+0085 and U+2028 also break a line, so
// testing for codes under 32 would not be enough. Accents, spaces, backslashes and colons remain
// allowed.
void DocumentFailuresTest::saveAsRefusesControlCharacters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("line break") << QStringLiteral("ligne\nsuivante.bmp") << true;
    QTest::newRow("carriage return at the end") << QStringLiteral("dessin.bmp\r") << true;
    QTest::newRow("tab") << QStringLiteral("a\tb") << true;
    QTest::newRow("escape") << QStringLiteral("\x1b[31mrouge.bmp") << true;
    QTest::newRow("delete") << QStringLiteral("efface\x7f.bmp") << true;
    QTest::newRow("C1 next line") << QStringLiteral("a\u0085b.bmp") << true;
    QTest::newRow("line separator") << QStringLiteral("a\u2028b.bmp") << true;
    QTest::newRow("accents, spaces and signs") << QStringLiteral("Été à la mer ~ n°2.bmp") << false;
    QTest::newRow("backslash and colon") << QStringLiteral("a\\b:c.bmp") << false;
}

// A name the caption and the messages could not show is refused with the
// program's message; the drawing, its name and the folder stay as they were.
void DocumentFailuresTest::saveAsRefusesControlCharacters()
{
    QFETCH(QString, name);
    QFETCH(bool, refused);
    const QString folder = path("dossier");
    QVERIFY(QDir().mkpath(folder));
    const QString file = openAndDraw(folder);
    const Bitmap drawing = form_->engine.picture;
    const QStringList entries = QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    const QString target = QDir(folder).filePath(name);
    script_->paths = {target};

    // The refusal must come before anything is written, which is why the folder's listing is
    // compared below. An accepted name goes through unaltered and is shown as typed in the
    // caption.
    QCOMPARE(outcome([&] { form_->saveAs(); }),
             refused ? QStringLiteral("Nom de fichier incorrect") : QString());

    if (refused) {
        QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), entries);
        QCOMPARE(form_->currentFile, file);
        QCOMPARE(form_->windowHandle()->title(), QStringLiteral("Trazolo : avant.bmp"));
        QVERIFY(form_->engine.picture.modified);
        QVERIFY(samePixels(form_->engine.picture, drawing));
    } else {
        QCOMPARE(form_->currentFile, target);
        QCOMPARE(form_->windowHandle()->title(), "Trazolo : " + name);
        QVERIFY(!form_->engine.picture.modified);
        QVERIFY(QFileInfo(target).isFile());
    }
}

QTEST_MAIN(DocumentFailuresTest)
#include "document_failures_test.moc"

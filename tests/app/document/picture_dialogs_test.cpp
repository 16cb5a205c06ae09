/*
 * Checks the picture dialogs and their preview pane against real files, with decoding done in
 * separate processes. Most dialog tests place a callback in the process-wide test seams; exec()
 * hands it the dialog, and its return value stands for confirming (true) or cancelling (false).
 * One test leaves the seam empty and drives the dialog through its modal loop with real key
 * presses. Preview tests call showFile() and let the event loop run until the preview is no longer
 * busy before reading its result. The seam, the decoder program, the font and the pixmap cache are
 * shared by the whole process, so changes to them can reach later tests.
 */
#include "document/picture_dialogs.h"

#include "look/desktop_look.h"
#include "platform/app_paths.h"
#include "platform/application.h"
#include "platform/test_seams.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using trazolo::PictureDialog;
using Purpose = trazolo::PictureDialog::Purpose;
// Lets a QVariant carry the enum, which the data tables below need for their Purpose columns. The
// macro has to stand at global scope, outside the namespace of the type.
Q_DECLARE_METATYPE(trazolo::PictureDialog::Purpose)

class PictureDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    // Runs after each test function and each data row. Callbacks left in the seam often capture
    // locals of the finished test by reference, so they must be gone before another dialog is
    // shown. The decoder is put back because one test swaps it for a misbehaving one.
    void cleanup()
    {
        trazolo::testSeams().pictureDialog = nullptr;
        trazolo::setDecoderProgram(QStringLiteral(TRAZOLO_DECODER));
    }
    void settings_data();
    void settings();
    void typedNames_data();
    void typedNames();
    void remembersTheLastConfirmedChoice();
    void cancelKeepsTheLastChoice();
    void proposedNameWins();
    void fullPathTypedAndEnter_data();
    void fullPathTypedAndEnter();
    void preview_data();
    void preview();
    void previewFollowsTheSelection();
    void previewOfAnUnchangedFileIsNotDecodedAgain_data();
    void previewOfAnUnchangedFileIsNotDecodedAgain();
    void movingOnEndsTheDecodingUnderWay();
    void previewStaysNarrowInTheProgramsFont();
    void closingReleasesWhatItDrewFromThePixmapCache();
    void showingAgainForgetsWhatACancelLeft();

private:
    // One folder for the whole run: files written by one test or row are still there for the next.
    // Rows that need a missing file therefore use names nothing else here creates, such as
    // absent.bmp.
    QTemporaryDir dir_;
};

namespace {

const QString kTestData = QStringLiteral(TRAZOLO_TESTDATA);

// Types `typed` in the name field as a person would and confirms.
std::function<bool(QFileDialog&)> typing(const QString& typed)
{
    // Captures the name by value, since the callback is called after typing() has returned and its
    // argument may be gone.
    return [typed](QFileDialog& dialog) {
        dialog.selectFile(typed);
        return true;
    };
}

// The preview once its decoding is over.
bool previewSettled(const trazolo::PicturePreview& preview)
{
    // Waiting runs the event loop, which the decoding needs in order to finish. The result is
    // false if the preview is still busy after 60 seconds.
    return QTest::qWaitFor([&preview] { return !preview.isBusy(); }, 60000);
}

// Decoding processes of this test still alive (ended ones are not counted).
QSet<QString> liveChildren()
{
    QSet<QString> live;
    // The listing also holds folders that are not processes. They drop out below: either they have
    // no stat file to open, or its text lacks the expected fields.
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // The line reads like "1234 (name) S 567 ...". Cutting at the closing bracket first keeps
        // spaces in the name from shifting the fields: the rest is "S 567 ...", so field 0 is the
        // state and field 1 the parent's pid.
        const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
        // State Z is a process that has ended but has not been reaped by its parent yet, so it
        // does not count as alive.
        if (fields.size() > 1 && fields[1].toLongLong() == QCoreApplication::applicationPid() &&
            fields[0] != "Z")
            live.insert(pid);
    }
    return live;
}

} // namespace

// Runs before each test function and each data row; a failure here keeps that row from running.
void PictureDialogsTest::init()
{
    QVERIFY(dir_.isValid());
    trazolo::setDecoderProgram(QStringLiteral(TRAZOLO_DECODER));
}

void PictureDialogsTest::settings_data()
{
    QTest::addColumn<Purpose>("purpose");
    QTest::addColumn<int>("acceptMode");
    QTest::newRow("open") << Purpose::Open << int(QFileDialog::AcceptOpen);
    QTest::newRow("save") << Purpose::Save << int(QFileDialog::AcceptSave);
}

void PictureDialogsTest::settings()
{
    QFETCH(Purpose, purpose);
    QFETCH(int, acceptMode);
    PictureDialog picture(purpose);
    auto dialog = picture.create(nullptr, dir_.path());
    QCOMPARE(int(dialog->acceptMode()), acceptMode);
    // Qt's own dialog is required: the preview and the fileNameEdit field are found as child
    // widgets, which a native dialog would not offer.
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    QVERIFY(!dialog->testOption(QFileDialog::ReadOnly));
    // AnyFile accepts names that do not exist yet, even when opening; the caller then has to deal
    // with a missing file.
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(dialog->nameFilters(),
             (QStringList{"Tout (*.bmp *.ico *.emf *.wmf)", "Bitmaps (*.bmp)", "Icônes (*.ico)",
                          "MétaFichiers améliorés (*.emf)", "MetaFichiers (*.wmf)"}));
    QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Bitmaps (*.bmp)"));
    QCOMPARE(dialog->defaultSuffix(), QStringLiteral("bmp"));
    // Canonical paths on both sides, so a temporary folder reached through a symbolic link still
    // compares equal.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir_.path()).canonicalPath());
    QVERIFY(dialog->findChild<trazolo::PicturePreview*>());
}

void PictureDialogsTest::typedNames_data()
{
    QTest::addColumn<Purpose>("purpose");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen"); // relative to the starting folder
    // Both purposes go through the same four names, giving eight rows: opening completes a bare
    // name just as saving does.
    for (Purpose p : {Purpose::Open, Purpose::Save}) {
        const char* tag = p == Purpose::Open ? "open" : "save";
        QTest::addRow("%s: no extension gets .bmp", tag) << p << "chat"
                                                         << "chat.bmp";
        QTest::addRow("%s: extension in capitals kept", tag) << p << "CHAT.BMP"
                                                             << "CHAT.BMP";
        QTest::addRow("%s: other extension kept", tag) << p << "chat.ico"
                                                       << "chat.ico";
        QTest::addRow("%s: name with spaces", tag) << p << "mon chat"
                                                   << "mon chat.bmp";
    }
}

void PictureDialogsTest::typedNames()
{
    QFETCH(Purpose, purpose);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    PictureDialog picture(purpose);
    trazolo::testSeams().pictureDialog = typing(typed);
    // The name is typed without a folder, so the result also shows that it is resolved against the
    // starting folder: "chat" comes back as <dir>/chat.bmp.
    QCOMPARE(picture.exec(nullptr, dir_.path()), QDir(dir_.path()).filePath(chosen));
}

void PictureDialogsTest::remembersTheLastConfirmedChoice()
{
    PictureDialog open(Purpose::Open);
    PictureDialog save(Purpose::Save);
    const QString chosen = QDir(dir_.path()).filePath("dessin.bmp");
    trazolo::testSeams().pictureDialog = [&](QFileDialog& dialog) {
        // The filter and the extension disagree on purpose: with the icon filter chosen,
        // dessin.bmp must still come back unchanged.
        dialog.selectNameFilter(QStringLiteral("Icônes (*.ico)"));
        dialog.selectFile(chosen);
        return true;
    };
    QCOMPARE(open.exec(nullptr, dir_.path()), chosen);
    QCOMPARE(open.nameFilter(), QStringLiteral("Icônes (*.ico)"));

    // Starts in another folder than the first showing, so finding the chosen file selected shows
    // that the remembered path outweighs the folder passed in.
    auto again = open.create(nullptr, QDir::tempPath());
    QCOMPARE(again->selectedFiles(), QStringList{chosen});
    QCOMPARE(again->selectedNameFilter(), QStringLiteral("Icônes (*.ico)"));

    // The other dialog has a memory of its own.
    auto other = save.create(nullptr, dir_.path());
    QCOMPARE(other->selectedNameFilter(), QStringLiteral("Bitmaps (*.bmp)"));
    QVERIFY(save.fileName().isEmpty());
}

void PictureDialogsTest::cancelKeepsTheLastChoice()
{
    PictureDialog open(Purpose::Open);
    trazolo::testSeams().pictureDialog = typing("premier.bmp");
    open.exec(nullptr, dir_.path());
    // Changes both the filter and the name before cancelling, so that either one leaking into the
    // memory would show below.
    trazolo::testSeams().pictureDialog = [](QFileDialog& dialog) {
        dialog.selectNameFilter(QStringLiteral("MetaFichiers (*.wmf)"));
        dialog.selectFile(QStringLiteral("second.wmf"));
        return false;
    };
    QVERIFY(open.exec(nullptr, dir_.path()).isEmpty());
    QCOMPARE(open.fileName(), QDir(dir_.path()).filePath("premier.bmp"));
    QCOMPARE(open.nameFilter(), QStringLiteral("Bitmaps (*.bmp)"));
}

void PictureDialogsTest::proposedNameWins()
{
    PictureDialog save(Purpose::Save);
    const QString proposed = QDir(dir_.path()).filePath("icone.bmp");
    // The proposal lies outside the starting folder; its full path must win over that folder.
    auto dialog = save.create(nullptr, QDir::tempPath(), proposed);
    QCOMPARE(dialog->selectedFiles(), QStringList{proposed});
}

void PictureDialogsTest::fullPathTypedAndEnter_data()
{
    QTest::addColumn<Purpose>("purpose");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("open an existing file") << Purpose::Open << "la.bmp" << true;
    QTest::newRow("open a missing file goes through") << Purpose::Open << "absent.bmp" << false;
    QTest::newRow("save onto an existing file, no question of its own") << Purpose::Save << "la.bmp" << true;
    QTest::newRow("save a new file") << Purpose::Save << "neuf.bmp" << false;
}

void PictureDialogsTest::fullPathTypedAndEnter()
{
    QFETCH(Purpose, purpose);
    QFETCH(QString, name);
    QFETCH(bool, exists);
    const QString path = QDir(dir_.path()).filePath(name);
    if (exists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("BM");
    }
    // Queued before exec() because exec() blocks: the timer fires once the modal loop runs, when
    // the dialog is the active modal widget. The path is captured by value for that later call.
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        edit->setFocus();
        QTest::keyClicks(edit, path);
        QTest::keyClick(edit, Qt::Key_Return);
        // Should the dialog still be up, close it so that the test ends.
        QTimer::singleShot(200, dialog, &QDialog::reject);
    });
    PictureDialog picture(purpose);
    // The starting folder differs from the file's, so the typed path must be taken as absolute. If
    // Return had not confirmed, the later reject would make exec() return an empty string and this
    // comparison would fail.
    QCOMPARE(picture.exec(nullptr, QDir::tempPath()), path);
}

void PictureDialogsTest::preview_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sizeText");
    QTest::newRow("bitmap") << kTestData + "/bmp/good/pal8.bmp"
                            << "127 x 64 pixels";
    QTest::newRow("icon") << kTestData + "/ico/48x48_one_entry_1bit.ico"
                          << "48 x 48 pixels";
    QTest::newRow("not a bitmap") << kTestData + "/bmp/bad/badbitcount.bmp"
                                  << "";
    QTest::newRow("folder") << kTestData + "/bmp"
                            << "";
    QTest::newRow("missing") << kTestData + "/absent.bmp"
                             << "";
    // Reading this device never reaches an end, so the preview has to give it up rather than wait
    // for the whole content.
    QTest::newRow("device") << "/dev/zero"
                            << "";
    QTest::newRow("nothing") << ""
                             << "";
}

void PictureDialogsTest::preview()
{
    QFETCH(QString, path);
    QFETCH(QString, sizeText);
    trazolo::PicturePreview preview;
    preview.showFile(kTestData + "/bmp/good/rgb24.bmp"); // a previous picture must go
    QVERIFY(previewSettled(preview));
    preview.showFile(path);
    QVERIFY(previewSettled(preview));
    QCOMPARE(preview.sizeText(), sizeText);
    QCOMPARE(preview.hasPicture(), !sizeText.isEmpty());
}

void PictureDialogsTest::previewFollowsTheSelection()
{
    PictureDialog open(Purpose::Open);
    auto dialog = open.create(nullptr, kTestData + "/bmp/good");
    auto* preview = dialog->findChild<trazolo::PicturePreview*>();
    QVERIFY(preview);
    // Emitted directly to test the link between the dialog's selection and the preview without
    // depending on the file list having been read.
    emit dialog->currentChanged(kTestData + "/bmp/good/pal8w124.bmp");
    QVERIFY(previewSettled(*preview));
    QCOMPARE(preview->sizeText(), QStringLiteral("124 x 61 pixels"));
}

// What a file gave its preview, a picture or a refusal, is shown again at
// once while the file is unchanged; a file written since is decoded again.
void PictureDialogsTest::previewOfAnUnchangedFileIsNotDecodedAgain_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sizeText");
    QTest::newRow("picture") << "bmp/good/pal8.bmp"
                             << "127 x 64 pixels";
    QTest::newRow("refused") << "bmp/bad/badbitcount.bmp"
                             << "";
}

void PictureDialogsTest::previewOfAnUnchangedFileIsNotDecodedAgain()
{
    QFETCH(QString, source);
    QFETCH(QString, sizeText);
    const QString path = QDir(dir_.path()).filePath(QString(QTest::currentDataTag()) + ".bmp");
    // QFile::copy() does not replace an existing file, so a leftover of the same name has to go
    // first.
    QFile::remove(path);
    QVERIFY(QFile::copy(kTestData + "/" + source, path));
    trazolo::PicturePreview preview;
    preview.showFile(path);
    // Busy straight after the call means a real decoding has begun; the later check for not being
    // busy relies on this contrast.
    QVERIFY(preview.isBusy());
    QVERIFY(previewSettled(preview));
    QCOMPARE(preview.sizeText(), sizeText);

    // Moves to another file without waiting for it. Coming back must drop that decoding and answer
    // from memory within the same call, with no turn of the event loop.
    preview.showFile(kTestData + "/bmp/good/pal8w124.bmp");
    preview.showFile(path);
    QVERIFY(!preview.isBusy());
    QCOMPARE(preview.sizeText(), sizeText);
    QCOMPARE(preview.hasPicture(), !sizeText.isEmpty());

    QFile file(path);
    // Same path, new content: a memory that looked at the path alone would still answer 127 x 64,
    // or no picture in the refused row, instead of 124 x 61.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write([] {
        QFile in(kTestData + "/bmp/good/pal8w124.bmp");
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }());
    // Closing flushes the buffered bytes, so the decoder reads the complete new file.
    file.close();
    preview.showFile(path);
    QVERIFY(preview.isBusy());
    QVERIFY(previewSettled(preview));
    QCOMPARE(preview.sizeText(), QStringLiteral("124 x 61 pixels"));
}

// A file that takes long to decode is dropped as soon as another is
// selected: its process ends and the other file is shown.
void PictureDialogsTest::movingOnEndsTheDecodingUnderWay()
{
    trazolo::setDecoderProgram(QStringLiteral(TRAZOLO_MISBEHAVING_DECODER));
    const QString slow = QDir(dir_.path()).filePath("lent.bmp");
    const QString quick = QDir(dir_.path()).filePath("rapide.bmp");
    // The files hold plain words rather than pictures. With the decoder set above, the first is
    // expected to keep its process running and the second to yield a 2 x 2 picture.
    for (const auto& [name, text] : {std::pair{slow, "sleep"}, std::pair{quick, "picture"}}) {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    trazolo::PicturePreview preview;
    preview.showFile(slow);
    QVERIFY(preview.isBusy());
    // The slow one, and perhaps one started ahead for the next file.
    const QSet<QString> during = liveChildren();
    // Without this check an empty set would make the final test pass trivially, as nothing
    // intersects an empty set.
    QVERIFY(!during.isEmpty());
    preview.showFile(quick);
    QVERIFY(previewSettled(preview));
    QCOMPARE(preview.sizeText(), QStringLiteral("2 x 2 pixels"));
    // Processes started ahead since then may live on; the slow one may not.
    QTRY_VERIFY(!liveChildren().intersects(during));
}

// The program's font gives empty labels a width of hundreds of pixels; the
// preview must not pass that on to the dialog.
void PictureDialogsTest::previewStaysNarrowInTheProgramsFont()
{
    // The look is applied to the whole application, so the font is saved here and put back at the
    // end for the tests that follow.
    const QFont before = QApplication::font();
    trazolo::applyDesktopLook(*qApp);
    trazolo::PicturePreview preview;
    // Measured first while the labels are still empty, the case where the font asks for the most
    // room, then again with a picture shown.
    QVERIFY2(preview.minimumSizeHint().width() <= 200,
             qPrintable(QString::number(preview.minimumSizeHint().width())));
    preview.showFile(kTestData + "/bmp/good/pal8.bmp");
    QVERIFY(previewSettled(preview));
    QVERIFY(preview.hasPicture());
    QVERIFY(preview.minimumSizeHint().width() <= 200);
    QApplication::setFont(before);
}

// Opened many times in a long session, the dialog must not leave what the
// style drew for it in the shared pixmap cache.
void PictureDialogsTest::closingReleasesWhatItDrewFromThePixmapCache()
{
    const QString before = QStringLiteral("trazolo-test-before");
    // An entry made before the dialog exists, to see how far the release on closing reaches.
    QPixmapCache::insert(before, QPixmap(8, 8));
    QString drawn;
    trazolo::testSeams().pictureDialog = [&drawn](QFileDialog& dialog) {
        dialog.resize(640, 400);
        // Grabbing renders the dialog off screen, so the style really draws its parts before the
        // dialog closes.
        QPixmap shot = dialog.grab();
        drawn = QStringLiteral("trazolo-test-drawn");
        QPixmapCache::insert(drawn, shot);
        return false;
    };
    PictureDialog picture(Purpose::Open);
    picture.exec(nullptr, dir_.path());
    QPixmap found;
    // Proves the callback ran; otherwise the missing cache entry below would mean nothing.
    QVERIFY(!drawn.isEmpty());
    QVERIFY(!QPixmapCache::find(drawn, &found));
    // The older entry must be gone too: closing empties the whole shared cache, not just what was
    // added while the dialog was up. Code that keeps pixmaps there has to be ready to draw them
    // again.
    QVERIFY(!QPixmapCache::find(before, &found));
}

// One dialog is shown again and again in a session (building one for each
// showing left the program larger every time); what a cancelled showing left
// in it must not come back, and the proposed picture is previewed.
void PictureDialogsTest::showingAgainForgetsWhatACancelLeft()
{
    const QString folder = QDir(kTestData + "/bmp/good").absolutePath();
    PictureDialog open(Purpose::Open);
    QFileDialog* first = nullptr;
    bool listed = false;
    // First of three showings: it leaves a selected file and a half-typed name behind, then
    // cancels.
    trazolo::testSeams().pictureDialog = [&](QFileDialog& dialog) {
        first = &dialog;
        dialog.selectFile(folder + "/pal8.bmp");
        // Pointed at in the list, once the folder is read.
        listed = QTest::qWaitFor([&dialog] {
            for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
                if (view->selectionModel() && view->selectionModel()->hasSelection())
                    return true;
            return false;
        });
        dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText("brouillon");
        return false;
    };
    QVERIFY(open.exec(nullptr, folder).isEmpty());
    QVERIFY(listed);

    QFileDialog* second = nullptr;
    QString typed;
    // Both flags start at the value that fails, so the checks below cannot pass if the second
    // callback is never called.
    bool previewShown = true;
    bool selected = true;
    trazolo::testSeams().pictureDialog = [&](QFileDialog& dialog) {
        second = &dialog;
        typed = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        previewShown = dialog.findChild<trazolo::PicturePreview*>()->hasPicture();
        selected = false;
        // A current index counts as well as a selection, since a view can keep its current item
        // after the selection is cleared.
        for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>())
            if (view->selectionModel() &&
                (view->selectionModel()->hasSelection() || view->selectionModel()->currentIndex().isValid()))
                selected = true;
        // Confirmed this time, so this file becomes the remembered choice that the third showing
        // must propose.
        dialog.selectFile(folder + "/pal8w124.bmp");
        return true;
    };
    QCOMPARE(open.exec(nullptr, folder), folder + "/pal8w124.bmp");
    QVERIFY(first != nullptr);
    // The same address for both showings means exec() reuses its dialog, which is why leftovers
    // have to be cleared explicitly.
    QCOMPARE(second, first);
    QCOMPARE(typed, QString());
    QVERIFY(!previewShown);
    QVERIFY(!selected);

    QString previewed;
    trazolo::testSeams().pictureDialog = [&](QFileDialog& dialog) {
        const auto* preview = dialog.findChild<trazolo::PicturePreview*>();
        // Nothing is selected here: the preview must have started on the remembered file by
        // itself, and only needs time to finish decoding.
        previewSettled(*preview);
        previewed = preview->sizeText();
        return false;
    };
    open.exec(nullptr, folder);
    QCOMPARE(previewed, QStringLiteral("124 x 61 pixels"));
}

// Creates a QApplication, which the widgets need. The .moc file is included because the Q_OBJECT
// class is defined in this source file rather than in a header.
QTEST_MAIN(PictureDialogsTest)
#include "picture_dialogs_test.moc"

// Where the program finds its help and where the picture dialogs start, for
// the layouts it meets: build tree or portable copy (folders beside the
// program), an install under <prefix>/bin with shared files in
// <prefix>/share/trazolo, and broken or read-only variants of both.
#include "platform/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace trazolo;

namespace {

enum class Place { None, Beside, Installed, Both };
enum class Folder { Missing, Writable, ReadOnly };

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Root ignores permission bits; those rows then run again in the unprivileged
// run of this same test.
bool makeReadOnly(const QString& path)
{
    // Undone by restoreWritable() so the temporary folders can be removed.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::ExeOther);
    return !QFileInfo(path).isWritable();
}

void restoreWritable(const QString& path)
{
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class AppPathsTest : public QObject {
    Q_OBJECT

private slots:
    void shippedFolderIsFoundBesideThenInstalled_data();
    void shippedFolderIsFoundBesideThenInstalled();
    void picturesFolderChoice_data();
    void picturesFolderChoice();
    void userFilesAreNeverOverwritten();
    void unusableHomeFallsBackWithoutCrash();
    void unreadableExamplesAreSkipped();
    void buildTreeIsLaidOutLikeAPortableCopy();
};

void AppPathsTest::shippedFolderIsFoundBesideThenInstalled_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<bool>("besideIsFile");
    QTest::addColumn<QString>("expected"); // relative to the prefix

    QTest::newRow("build tree / portable") << Place::Beside << false << "bin/aide";
    QTest::newRow("installed") << Place::Installed << false << "share/trazolo/aide";
    QTest::newRow("both: beside wins") << Place::Both << false << "bin/aide";
    QTest::newRow("missing everywhere") << Place::None << false << "bin/aide";
    QTest::newRow("beside is a file") << Place::Installed << true << "share/trazolo/aide";
}

void AppPathsTest::shippedFolderIsFoundBesideThenInstalled()
{
    QFETCH(Place, place);
    QFETCH(bool, besideIsFile);
    QFETCH(QString, expected);

    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const QString bin = prefix.filePath("bin");
    QDir().mkpath(bin);
    if (place == Place::Beside || place == Place::Both)
        writeFile(bin + "/aide/Index.htm", "<p>beside</p>");
    if (place == Place::Installed || place == Place::Both)
        writeFile(prefix.filePath("share/trazolo/aide/Index.htm"), "<p>installed</p>");
    if (besideIsFile)
        writeFile(bin + "/aide", "not a folder");

    QCOMPARE(QDir::cleanPath(shippedFolder(bin, "aide")), QDir::cleanPath(prefix.filePath(expected)));
}

void AppPathsTest::picturesFolderChoice_data()
{
    QTest::addColumn<Folder>("beside");          // <prefix>/bin/Images
    QTest::addColumn<bool>("installedExamples"); // <prefix>/share/trazolo/Images
    QTest::addColumn<bool>("userRootExists");
    QTest::addColumn<QString>("expected");      // "beside" or "user"
    QTest::addColumn<QStringList>("userFiles"); // in <home>/Pictures/Trazolo afterwards

    const QStringList none;
    const QStringList examples{"maison.bmp", "soleil.wmf"};
    QTest::newRow("portable copy, writable") << Folder::Writable << true << true << "beside" << none;
    QTest::newRow("installed, first use") << Folder::Missing << true << true << "user" << examples;
    QTest::newRow("installed, no pictures folder yet")
        << Folder::Missing << true << false << "user" << examples;
    QTest::newRow("installed without examples") << Folder::Missing << false << true << "user" << none;
    QTest::newRow("read-only copy beside") << Folder::ReadOnly << false << true << "user" << examples;
}

void AppPathsTest::picturesFolderChoice()
{
    QFETCH(Folder, beside);
    QFETCH(bool, installedExamples);
    QFETCH(bool, userRootExists);
    QFETCH(QString, expected);
    QFETCH(QStringList, userFiles);

    QTemporaryDir prefix;
    QTemporaryDir home;
    QVERIFY(prefix.isValid() && home.isValid());
    const QString bin = prefix.filePath("bin");
    const QString besideDir = bin + "/Images";
    QDir().mkpath(bin);
    const QString examplesDir =
        beside == Folder::Missing ? prefix.filePath("share/trazolo/Images") : besideDir;
    if (beside != Folder::Missing || installedExamples) {
        writeFile(examplesDir + "/maison.bmp", "BM house");
        writeFile(examplesDir + "/soleil.wmf", "sun");
        // Installed files are read-only; the user's copies must still be editable.
        QFile::setPermissions(examplesDir + "/maison.bmp",
                              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    const auto unlock = qScopeGuard([&] { restoreWritable(besideDir); });
    if (beside == Folder::ReadOnly && !makeReadOnly(besideDir))
        QSKIP("running as root: permission bits do not bind; covered by the unprivileged run");
    const QString userRoot = home.filePath("Pictures");
    if (userRootExists)
        QDir().mkpath(userRoot);

    const QString chosen = choosePicturesFolder(bin, userRoot);

    const QString userDir = userRoot + "/Trazolo";
    QCOMPARE(chosen, expected == "beside" ? besideDir : userDir);
    QCOMPARE(QFileInfo(userDir).isDir(), expected == "user");
    QCOMPARE(entries(userDir), userFiles);
    for (const QString& name : userFiles) {
        QCOMPARE(readFile(userDir + "/" + name), readFile(examplesDir + "/" + name));
        QVERIFY2(QFileInfo(userDir + "/" + name).isWritable(), qPrintable(name));
    }
    QCOMPARE(entries(examplesDir).size(), beside != Folder::Missing || installedExamples ? 2 : 0);
}

// A folder the user already has is theirs: a file carrying an example's name
// keeps its content, and examples they deleted do not come back.
void AppPathsTest::userFilesAreNeverOverwritten()
{
    QTemporaryDir prefix;
    QTemporaryDir home;
    const QString bin = prefix.filePath("bin");
    QDir().mkpath(bin);
    writeFile(prefix.filePath("share/trazolo/Images/maison.bmp"), "BM house");
    writeFile(prefix.filePath("share/trazolo/Images/soleil.wmf"), "sun");
    const QString userDir = home.filePath("Pictures/Trazolo");
    writeFile(userDir + "/maison.bmp", "BM my own drawing");

    for (int run = 0; run < 2; ++run)
        QCOMPARE(choosePicturesFolder(bin, home.filePath("Pictures")), userDir);

    QCOMPARE(readFile(userDir + "/maison.bmp"), QByteArray("BM my own drawing"));
    QCOMPARE(entries(userDir), QStringList{"maison.bmp"});
}

// A home that cannot take the folder (read-only, or the pictures "folder" is
// a file): the dialogs start on the shipped examples or on the root given,
// and nothing crashes or throws.
void AppPathsTest::unusableHomeFallsBackWithoutCrash()
{
    QTemporaryDir prefix;
    QTemporaryDir home;
    const QString bin = prefix.filePath("bin");
    QDir().mkpath(bin);

    writeFile(home.filePath("Pictures"), "a file where a folder should be");
    QCOMPARE(choosePicturesFolder(bin, home.filePath("Pictures")), home.filePath("Pictures"));

    writeFile(prefix.filePath("share/trazolo/Images/maison.bmp"), "BM house");
    QCOMPARE(QDir::cleanPath(choosePicturesFolder(bin, home.filePath("Pictures"))),
             prefix.filePath("share/trazolo/Images"));

    const QString lockedRoot = home.filePath("locked");
    QDir().mkpath(lockedRoot);
    const auto unlock = qScopeGuard([&] { restoreWritable(lockedRoot); });
    if (!makeReadOnly(lockedRoot))
        QSKIP("running as root: permission bits do not bind; covered by the unprivileged run");
    QCOMPARE(QDir::cleanPath(choosePicturesFolder(bin, lockedRoot)), prefix.filePath("share/trazolo/Images"));
    QVERIFY(entries(lockedRoot).isEmpty());
}

// Examples that cannot be read (a damaged install) are left out; the user's
// folder is still made and the dialogs start there.
void AppPathsTest::unreadableExamplesAreSkipped()
{
    QTemporaryDir prefix;
    QTemporaryDir home;
    const QString bin = prefix.filePath("bin");
    const QString shared = prefix.filePath("share/trazolo/Images");
    QDir().mkpath(bin);
    writeFile(shared + "/maison.bmp", "BM house");
    writeFile(shared + "/secret.bmp", "BM unreadable");
    QFile::setPermissions(shared + "/secret.bmp", QFileDevice::Permissions());
    const auto unlock = qScopeGuard(
        [&] { QFile::setPermissions(shared + "/secret.bmp", QFile::ReadOwner | QFile::WriteOwner); });
    if (QFile(shared + "/secret.bmp").open(QIODevice::ReadOnly))
        QSKIP("running as root: permission bits do not bind; covered by the unprivileged run");

    const QString userDir = home.filePath("Pictures/Trazolo");
    QCOMPARE(choosePicturesFolder(bin, home.filePath("Pictures")), userDir);
    QCOMPARE(entries(userDir), QStringList{"maison.bmp"});
}

// The build puts aide/ and Images/ beside the real program; this test binary
// lives elsewhere, so look at the program's own folder.
void AppPathsTest::buildTreeIsLaidOutLikeAPortableCopy()
{
    const QString programDir = QStringLiteral(TRAZOLO_PROGRAM_DIR);
    QCOMPARE(shippedFolder(programDir, "aide"), programDir + "/aide");
    QVERIFY2(QFileInfo::exists(programDir + "/aide/Index.htm"), qPrintable(programDir));
    QVERIFY(QFileInfo(programDir + "/Images").isDir());
}

QTEST_GUILESS_MAIN(AppPathsTest)
#include "app_paths_test.moc"

// The help page handed to whatever the machine has to show it: the desktop's
// opener, a browser named by $BROWSER, or nothing at all, in which case the
// helper is told where the page is. A missing page says nothing.
#include "platform/application.h"
#include "platform/help_launcher.h"
#include "platform/test_seams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace trazolo;

namespace {

// A program of the stubs folder that records its argument and exits with `code`.
void writeStub(const QString& path, const QString& record, int code)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$*\" >> '%1'\nexit %2\n").arg(record).arg(code).toUtf8());
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool noOpenerRunning()
{
    return QCoreApplication::instance()->findChildren<QProcess*>().isEmpty();
}

} // namespace

class HelpLauncherTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        testSeams().failureDisplay = nullptr;
        qputenv("PATH", path_);
        qunsetenv("BROWSER");
    }

    void launch_data();
    void launch();

private:
    QByteArray path_ = qgetenv("PATH");
};

void HelpLauncherTest::launch_data()
{
    QTest::addColumn<bool>("pagePresent");
    QTest::addColumn<int>("opener");       // exit code of the stub xdg-open; -1 none on PATH
    QTest::addColumn<QString>("browser");  // $BROWSER: "stub", a missing command, or unset
    QTest::addColumn<QString>("launched"); // what the stubs record, %1 the page's URL
    QTest::addColumn<bool>("told");
    QTest::newRow("opener shows it") << true << 0 << ""
                                     << "xdg-open %1" << false;
    QTest::newRow("opener finds no browser") << true << 3 << ""
                                             << "xdg-open %1" << true;
    QTest::newRow("opener fails") << true << 4 << ""
                                  << "xdg-open %1" << true;
    QTest::newRow("no opener, a browser") << true << -1 << "/nonexistent/web:stub"
                                          << "browser %1" << false;
    QTest::newRow("no opener, no browser") << true << -1 << ""
                                           << "" << true;
    QTest::newRow("no opener, browser missing") << true << -1 << "/nonexistent/web"
                                                << "" << true;
    QTest::newRow("page missing") << false << 0 << "stub"
                                  << "" << false;
    QTest::newRow("page missing, nothing to show it") << false << -1 << ""
                                                      << "" << false;
}

void HelpLauncherTest::launch()
{
    QFETCH(bool, pagePresent);
    QFETCH(int, opener);
    QFETCH(QString, browser);
    QFETCH(QString, launched);
    QFETCH(bool, told);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString stubs = dir.filePath("stubs");
    const QString record = dir.filePath("record");
    QVERIFY(QDir().mkpath(stubs));
    if (opener >= 0)
        writeStub(stubs + "/xdg-open", record + "-xdg-open", opener);
    writeStub(stubs + "/browser", record + "-browser", 0);
    // The stubs need nothing from the path: their shell is named in full
    // and printf is built in.
    qputenv("PATH", QFile::encodeName(stubs));
    if (!browser.isEmpty())
        qputenv("BROWSER", browser.replace("stub", stubs + "/browser").toUtf8());

    const QString page = dir.filePath("aide/Index.htm");
    if (pagePresent) {
        QVERIFY(QDir().mkpath(dir.filePath("aide")));
        QFile f(page);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QStringList messages;
    testSeams().failureDisplay = [&messages](const QString& text) { messages << text; };

    launchFile(page);
    QTRY_VERIFY(noOpenerRunning());
    QString recorded;
    for (const QString& who : {QStringLiteral("xdg-open"), QStringLiteral("browser")}) {
        // A detached browser may still be writing: wait for its line.
        const QString file = record + "-" + who;
        if (launched.startsWith(who))
            QTRY_VERIFY(readAll(file).endsWith('\n'));
        if (QFile::exists(file))
            recorded += who + " " + readAll(file).trimmed();
    }
    const QString url = QUrl::fromLocalFile(page).toString();
    QCOMPARE(recorded, launched.arg(url));
    const QStringList expected{"Aucun programme ne peut afficher l'aide. Ouvrez la page " + page +
                               " dans un navigateur."};
    QCOMPARE(messages, told ? expected : QStringList{});
}

QTEST_MAIN(HelpLauncherTest)
#include "help_launcher_test.moc"

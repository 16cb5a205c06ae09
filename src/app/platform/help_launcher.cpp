#include "platform/help_launcher.h"

#include "platform/application.h"
#include "platform/shell_messages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace trazolo {

namespace {

void tellWhere(const QString& file)
{
    showFailure(messages::noHelpViewer(file));
}

// $BROWSER may list several commands separated by colons.
bool startBrowserFromEnvironment(const QUrl& url)
{
    const QString browsers = qEnvironmentVariable("BROWSER");
    for (const QString& browser : browsers.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QProcess::startDetached(browser, {url.toString()}))
            return true;
    }
    return false;
}

} // namespace

void launchFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    const QString file = QFileInfo(path).absoluteFilePath();
    const QUrl url = QUrl::fromLocalFile(file);
    // The desktop's opener is run as our child rather than detached: only
    // its exit status tells whether anything could show the page (it exits
    // 3 when it finds no browser). Its own messages go to our stderr.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!startBrowserFromEnvironment(url))
            tellWhere(file);
        return;
    }
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process,
                     [process, file](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if (status == QProcess::NormalExit && code != 0)
                             tellWhere(file);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, file](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         process->deleteLater();
                         tellWhere(file);
                     });
    process->start(opener, {url.toString()});
}

} // namespace trazolo

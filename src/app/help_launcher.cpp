/*
 * Turns the path of an existing file into an absolute file URL and offers it to the desktop first,
 * then to each $BROWSER command until one starts.
 */
#include "help_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace trazolo {

void LaunchFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (QDesktopServices::openUrl(url))
        return;
    // $BROWSER may list several commands separated by colons.
    const QString browsers = qEnvironmentVariable("BROWSER");
    // Empty entries are skipped: "a::b" tries a, then b.
    for (const QString& browser : browsers.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QProcess::startDetached(browser, {url.toString()}))
            return;
    }
}

} // namespace trazolo

/*
 * Works on the last component of a path: checks its characters, shows it in the window title and
 * gives it a bitmap extension.
 */
#include "document/document_names.h"

#include <QFileInfo>

#include <algorithm>

namespace trazolo {

QString fileNamePart(const QString& name)
{
    // Without a slash lastIndexOf gives -1, so the whole name is kept; a trailing slash gives an
    // empty part.
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

bool fileNameAllowed(const QString& name)
{
    const QString part = fileNamePart(name);
    return std::none_of(part.begin(), part.end(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
}

QString documentCaption(const QString& name)
{
    QString part = fileNamePart(name);
    // Qt reads "[*]" in a window title as the modified marker; doubling it shows it literally.
    part.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return QStringLiteral("Trazolo : ") + part;
}

QString bitmapFileName(const QString& chosen)
{
    const QString suffix = QFileInfo(chosen).suffix();
    if (suffix.compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
        return chosen;
    // Only the suffix is cut, its dot stays: "photo.ico" becomes "photo.bmp". Other suffixes are
    // kept, so "v1.2" becomes "v1.2.bmp".
    for (const char* other : {"ico", "emf", "wmf"})
        if (suffix.compare(QLatin1String(other), Qt::CaseInsensitive) == 0)
            return chosen.chopped(suffix.size()) + QStringLiteral("bmp");
    // A name typed with a final dot ("point.") asks for no extension of its
    // own: the dot is not doubled.
    QString name = chosen;
    // Stops before the file name part would become empty.
    while (name.endsWith(QLatin1Char('.')) && !fileNamePart(name.chopped(1)).isEmpty())
        name.chop(1);
    return name + QStringLiteral(".bmp");
}

} // namespace trazolo

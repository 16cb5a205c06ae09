#include "look/translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace trazolo {

void installTranslations(QApplication& app)
{
    // Dates and sizes in the file dialog follow the default locale, not the
    // translator: set both so the dialog speaks one language.
    const QLocale french(QLocale::French, QLocale::France);
    QLocale::setDefault(french);

    // qtbase_fr.qm holds every text of the widgets and print support we use;
    // Debian ships it in qt6-translations-l10n.
    auto* translator = new QTranslator(&app);
    if (translator->load(french, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    else
        delete translator;
}

} // namespace trazolo

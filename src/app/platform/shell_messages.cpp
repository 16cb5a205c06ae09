/*
 * Builds the French messages that carry a caller's text, inserted unchanged.
 */
#include "platform/shell_messages.h"

namespace trazolo::messages {

QString overwriteQuestion(const QString& path)
{
    // Plain joining, so a "%1" inside the path stays as it is.
    return path + QStringLiteral(" existe déjà. Ecraser ?");
}

QString saveChangesQuestion(const QString& document)
{
    return QStringLiteral("Enregistrer les modifications dans ") + document + QStringLiteral("?");
}

QString noHelpViewer(const QString& page)
{
    return QStringLiteral("Aucun programme ne peut afficher l'aide. Ouvrez la page ") + page +
           QStringLiteral(" dans un navigateur");
}

} // namespace trazolo::messages

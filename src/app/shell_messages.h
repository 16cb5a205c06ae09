#pragma once

#include <QString>

// Every French message of the window, the clipboard and printing, in one
// place; the picture files keep theirs in picture_messages.h, with the
// message of a clipboard image that is not one. The texts are
// the program's own, shown as they stand.
namespace trazolo::messages {

inline constexpr const char* UnknownError = "Erreur inconnue";
inline constexpr const char* BadFileName = "Nom de fichier incorrect";

inline constexpr const char* NotCopied = "Le presse-papiers n'a pas pu recevoir le dessin.";
inline constexpr const char* NotCut =
    "Le presse-papiers n'a pas pu recevoir le dessin : il n'a pas été effacé.";

inline constexpr const char* PrintInProgress = "Impression en cours";
inline constexpr const char* PrinterUnsupported = "Opération non supportée par l'imprimante sélectionnée";
inline constexpr const char* PrinterIncorrect = "Imprimante sélectionnée incorrecte";
inline constexpr const char* PrintCannotStart =
    "L'impression n'a pas pu commencer sur l'imprimante sélectionnée";
inline constexpr const char* PrintPageNotPrepared =
    "La page n'a pas pu être préparée pour l'impression (disque plein ?)";
inline constexpr const char* NoDefaultPrinter = "Aucune imprimante par défaut sélectionnée";
inline constexpr const char* PrintModuleMissing =
    "L'impression n'est pas disponible : le module d'impression trazolo-print.so n'a pas pu être chargé";
// Followed by one of the reasons below, CUPS's own French text or "erreur CUPS <name>".
inline constexpr const char* PrintRefused = "L'imprimante sélectionnée a refusé l'impression : ";
inline constexpr const char* PrinterGone = "l'imprimante n'existe pas ou plus";
inline constexpr const char* PrinterNotAccepting = "l'imprimante n'accepte pas de travaux";
inline constexpr const char* PrinterDeactivated = "l'imprimante est désactivée";
inline constexpr const char* PrinterBusy = "l'imprimante est occupée, réessayez plus tard";
inline constexpr const char* PrintNotAllowed = "impression non autorisée";
inline constexpr const char* PrintServiceSilent = "le service d'impression ne répond pas";
inline constexpr const char* PageTooLarge = "la page est trop volumineuse";
inline constexpr const char* PageNotSupported = "l'imprimante ne prend pas en charge cette page";
inline constexpr const char* PrinterFault = "l'imprimante signale une panne";
inline constexpr const char* PrintServiceFault = "erreur interne du service d'impression";
inline constexpr const char* CupsErrorNamed = "erreur CUPS ";

QString overwriteQuestion(const QString& path);
QString saveChangesQuestion(const QString& document);
QString noHelpViewer(const QString& page);

} // namespace trazolo::messages

#pragma once

#include <QString>

// Every French message of the window, the clipboard and printing, in one
// place; the picture files keep theirs in picture_messages.h, with the
// message of a clipboard image that is not one. The texts are
// the program's own, shown as they stand.
namespace trazolo::messages {

inline constexpr const char* kUnknownError = "Erreur inconnue";
inline constexpr const char* kBadFileName = "Nom de fichier incorrect";

inline constexpr const char* kNotCopied = "Le presse-papiers n'a pas pu recevoir le dessin.";
inline constexpr const char* kNotCut =
    "Le presse-papiers n'a pas pu recevoir le dessin : il n'a pas été effacé.";

inline constexpr const char* kPrintInProgress = "Impression en cours";
inline constexpr const char* kPrinterUnsupported = "Opération non supportée par l'imprimante sélectionnée";
inline constexpr const char* kPrinterIncorrect = "Imprimante sélectionnée incorrecte";
inline constexpr const char* kPrintCannotStart =
    "L'impression n'a pas pu commencer sur l'imprimante sélectionnée";
inline constexpr const char* kPrintPageNotPrepared =
    "La page n'a pas pu être préparée pour l'impression (disque plein ?)";
inline constexpr const char* kNoDefaultPrinter = "Aucune imprimante par défaut sélectionnée";
inline constexpr const char* kPrintModuleMissing =
    "L'impression n'est pas disponible : le module d'impression trazolo-print.so n'a pas pu être chargé";
// Followed by one of the reasons below, CUPS's own French text or "erreur CUPS <name>".
inline constexpr const char* kPrintRefused = "L'imprimante sélectionnée a refusé l'impression : ";
inline constexpr const char* kPrinterGone = "l'imprimante n'existe pas ou plus";
inline constexpr const char* kPrinterNotAccepting = "l'imprimante n'accepte pas de travaux";
inline constexpr const char* kPrinterDeactivated = "l'imprimante est désactivée";
inline constexpr const char* kPrinterBusy = "l'imprimante est occupée, réessayez plus tard";
inline constexpr const char* kPrintNotAllowed = "impression non autorisée";
inline constexpr const char* kPrintServiceSilent = "le service d'impression ne répond pas";
inline constexpr const char* kPageTooLarge = "la page est trop volumineuse";
inline constexpr const char* kPageNotSupported = "l'imprimante ne prend pas en charge cette page";
inline constexpr const char* kPrinterFault = "l'imprimante signale une panne";
inline constexpr const char* kPrintServiceFault = "erreur interne du service d'impression";
inline constexpr const char* kCupsErrorNamed = "erreur CUPS ";

QString overwriteQuestion(const QString& path);
QString saveChangesQuestion(const QString& document);
QString noHelpViewer(const QString& page);

} // namespace trazolo::messages

/*
 * Turns the arguments into one CommandLine value, then prints whatever that value asks for.
 * Parsing itself prints nothing: a refusal carries its message in the value until it is answered.
 * The answer is either an exit status or -1, which tells the caller to go on and start the
 * program.
 */
#include "document/command_line.h"

#include <cstdio>
#include <iterator>

namespace trazolo {

namespace {

void print(std::FILE* stream, const QString& text)
{
    // The program's texts are French whatever the locale: always UTF-8.
    std::fputs(text.toUtf8().constData(), stream);
}

// The message is complete with its prefix and newline, so the usage text can follow it directly.
CommandLine refuse(const QString& why)
{
    return {CommandLine::Action::Refuse, {}, QStringLiteral("trazolo : ") + why + QLatin1Char('\n'), {}};
}

} // namespace

// Help, version and errors return at once, so whatever follows them is not examined. Files are
// only counted after the loop: "a.bmp b.bmp --help" gives the help, not a refusal.
CommandLine parseCommandLine(const QStringList& arguments)
{
    QStringList files;
    QString session;
    bool optionsEnded = false;
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        const QString& argument = *it;
        // A lone "-" is a file name, as for most programs.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            files << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            return {CommandLine::Action::Help, {}, {}, {}};
        } else if (argument == QLatin1String("-V") || argument == QLatin1String("--version")) {
            return {CommandLine::Action::Version, {}, {}, {}};
        } else if (argument == QLatin1String("-session")) {
            // The identifier must exist before the iterator steps onto it. It is taken as it
            // stands, even when it begins with a dash, and a repeated option keeps the last one.
            if (std::next(it) == arguments.end())
                return refuse(QStringLiteral("l'option « -session » demande un identifiant"));
            session = *++it;
        } else {
            return refuse(QStringLiteral("option inconnue « ") + argument + QStringLiteral(" »"));
        }
    }
    if (files.size() > 1)
        return refuse(QStringLiteral("un seul fichier à la fois"));
    // With no file named, value(0) yields an empty string instead of failing on the empty list.
    return {CommandLine::Action::Run, files.value(0), {}, session};
}

QString usageText()
{
    return QStringLiteral("Utilisation : trazolo [OPTION] [FICHIER]\n"
                          "Dessiner avec un seul contacteur.\n"
                          "\n"
                          "Sans FICHIER, le programme s'ouvre sur un dessin sans titre. Avec FICHIER,\n"
                          "une image BMP, ICO, EMF ou WMF, il l'ouvre comme Fichier > Ouvrir ; s'il ne\n"
                          "peut pas l'ouvrir, il le dit et garde le dessin sans titre.\n"
                          "\n"
                          "Options :\n"
                          "  -h, --help      afficher cette aide et quitter\n"
                          "  -V, --version   afficher la version et quitter\n"
                          "  --              ce qui suit est le nom du fichier, même s'il commence par -\n"
                          "\n"
                          "Code de sortie : 0 si tout va bien, 2 pour une ligne de commande incorrecte.\n"
                          "Le manuel : man trazolo\n");
}

QString versionText()
{
    // TRAZOLO_VERSION has to be a string literal, because it is joined to its neighbours at
    // compile time.
    return QStringLiteral("Trazolo " TRAZOLO_VERSION "\n"
                          "Licence GPL version 2 ou ultérieure.\n"
                          "Ceci est un logiciel libre : vous pouvez le modifier et le redistribuer.\n"
                          "Il n'y a AUCUNE GARANTIE, dans la mesure de ce que permet la loi.\n");
}

int answerCommandLine(const CommandLine& line)
{
    switch (line.action) {
    case CommandLine::Action::Help:
        print(stdout, usageText());
        return 0;
    case CommandLine::Action::Version:
        print(stdout, versionText());
        return 0;
    case CommandLine::Action::Refuse:
        print(stderr, line.error + usageText());
        return 2;
    case CommandLine::Action::Run:
        break;
    }
    // Reached only for Run; -1 cannot be confused with the exit statuses 0 and 2.
    return -1;
}

} // namespace trazolo

#pragma once

#include <QString>
#include <QStringList>

namespace trazolo {

// What the command line asks for. Read before the application object exists,
// so that --help and --version work without a display.
struct CommandLine {
    enum class Action {
        Run,     // start, opening `file` when one is named
        Help,    // print the usage on standard output, exit 0
        Version, // print the version on standard output, exit 0
        Refuse,  // print `error` and the usage on standard error, exit 2
    };
    Action action = Action::Run;
    QString file;
    QString error;
    // The identifier a session manager gave the program when it saved the
    // session; handed to the toolkit, which reconnects under it.
    QString session;
};

// `arguments` without the program name. Options: -h/--help, -V/--version and
// "--", after which every argument is a file name. At most one file; an
// option is acted on where it stands, so an unknown one before --help wins.
// Toolkit options (-platform, -style...) are not taken: the environment
// variables do the same. The one exception is "-session ID", which a session
// manager adds when it starts the program again at log-in.
CommandLine parseCommandLine(const QStringList& arguments);

QString usageText();
QString versionText();

// Prints what `line` asks for and returns the exit status; -1 for Run.
int answerCommandLine(const CommandLine& line);

} // namespace trazolo

#pragma once
// oidwright-cli: converts MIB files into an .oidlib library from a terminal,
// the way the window's import command does.

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace oidcli {

// Exit statuses.
enum texitcode {
    exitOk = 0,       // every import returned true
    exitPartial = 1,  // an import returned false (objects not resolved); the library was written
    exitError = 2,    // parse error, missing import module, unreadable file, refused library,
                      // unwritable output or a wrong command line; nothing was written
    exitSkipped = 3,  // with --keep-going: a file failed and was left out; the library was written
};

// Where stdmib/ and replacelist.txt are looked for: $OIDWRIGHT_HOME when set,
// otherwise the folder of the running program.
QString programfolder();

// Runs the command line `args` (without the program name). out gets reports,
// status lines, help and version; err gets errors, warnings and, when
// showprogress is set, a one-line progress display. endsprocess: the
// process ends once runcli returns, so the libraries are left for the
// system to free with the rest of the process instead of string by string.
int runcli(const QStringList &args, const QString &programfolder, QTextStream &out, QTextStream &err,
           bool showprogress, bool endsprocess = false);

} // namespace oidcli

/*
 * Turns one library file into a web page. The command line is checked in full before the library
 * is loaded, and the page is written only after a load without error. Wrong usage, a failed load
 * and a failed write each print to err and end with exitError, while success prints nothing.
 */
#include "cli/htmlcommand.h"

#include "cli/arguments.h"
#include "cli/cli.h"
#include "cli/diffcommand.h"
#include "htmlexport/htmlpage.h"
#include "oidlibrary/toidfile.h"
#include "textfile/textfile.h"

#include <exception>

namespace oidcli {

namespace {

const char *const htmlhelp =
    "Usage: oidwright-cli html --output PAGE LIB\n"
    "\n"
    "Writes the OID library LIB as a web page PAGE: per agent an introduction\n"
    "with links to its groups, then a table with each entry's name and\n"
    "description. Texts from the library are HTML-escaped. PAGE is written in\n"
    "Windows-1252 with CR LF line breaks and replaced only by a complete page.\n"
    "\n"
    "Exit status: 0 the page was written; 2 nothing was written (an unreadable\n"
    "or refused library, an unwritable PAGE or a wrong command line). Errors\n"
    "are printed to standard error as PATH:LINE: MESSAGE.\n";

} // namespace

int runhtml(const QStringList &args, QTextStream &out, QTextStream &err)
{
    auto usage = [&](const QString &message) {
        err << "oidwright-cli: " << message << "\nTry 'oidwright-cli html --help' for more information.\n";
        err.flush();
        return int(exitError);
    };
    QCommandLineParser parser;
    // Must be added before readarguments runs, since the parser only knows options registered by
    // then.
    const QCommandLineOption outputoption(QStringLiteral("output"), QString(), QStringLiteral("PAGE"));
    parser.addOption(outputoption);
    const targuments read = readarguments(parser, args, {QStringLiteral("-h"), QStringLiteral("--help")}, true);
    if (!read.error.isEmpty())
        return usage(read.error);
    if (read.help) {
        out << htmlhelp;
        out.flush();
        return exitOk;
    }
    const QString output = parser.value(outputoption);
    const QStringList files = parser.positionalArguments();
    // A missing --output and one with an empty value both arrive here as empty text. This test
    // comes before the file count, so when both are wrong only --output is reported.
    if (output.isEmpty())
        return usage(QStringLiteral("--output is required"));
    if (files.size() != 1)
        return usage(QStringLiteral("html needs exactly one library"));

    auto fail = [&](const QString &line) {
        err << line << "\n";
        err.flush();
        return int(exitError);
    };
    const QString &libfile = files.first();
    TOidFile lib;
    if (const QString line = loadlibrary(lib, libfile); !line.isEmpty())
        return fail(line);
    try {
        htmlexport::writehtmlpage(lib, output);
    } catch (const textfile::efileerror &e) {
        // A write error carries no line number, so a fixed 1 keeps the PATH:LINE: MESSAGE form.
        // The path printed is the one held by the exception. Other exception types are not caught
        // here and pass to the caller.
        return fail(QStringLiteral("%1:1: %2").arg(e.filename(), e.message()));
    }
    return exitOk;
}

} // namespace oidcli

#include "cli/htmlcommand.h"

#include "cli/cli.h"
#include "htmlexport/htmlpage.h"
#include "oidlibrary/toidfile.h"
#include "proptables/zelproperty.h"
#include "textfile/textfile.h"
#include "xml/xmldocument.h"

#include <exception>
#include <optional>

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
    std::optional<QString> output;
    QStringList files;
    bool optionsended = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (optionsended || !arg.startsWith(u'-') || arg == QStringLiteral("-")) {
            files << arg;
        } else if (arg == QStringLiteral("--")) {
            optionsended = true;
        } else if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            out << htmlhelp;
            out.flush();
            return exitOk;
        } else if (arg == QStringLiteral("--output")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("option --output needs a value"));
            output = args[++i];
        } else if (arg.startsWith(QStringLiteral("--output="))) {
            output = arg.mid(9);
        } else {
            return usage(QStringLiteral("unknown option \"%1\"").arg(arg));
        }
    }
    if (!output || output->isEmpty())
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
    try {
        const QString message = lib.loadfromfile(libfile);
        if (!message.isEmpty())
            return fail(QStringLiteral("%1:1: %2").arg(libfile, message));
    } catch (const textfile::efileerror &e) {
        return fail(QStringLiteral("%1:1: %2").arg(libfile, e.message()));
    } catch (const exmlerror &e) {
        return fail(QStringLiteral("%1:%2: %3").arg(libfile).arg(qMax(e.line(), 1)).arg(e.description()));
    } catch (const epropertyerror &e) {
        return fail(QStringLiteral("%1:1: %2").arg(libfile, e.message()));
    } catch (const std::exception &e) {
        return fail(QStringLiteral("%1:1: %2").arg(libfile, QString::fromUtf8(e.what())));
    }
    try {
        htmlexport::writehtmlpage(lib, *output);
    } catch (const textfile::efileerror &e) {
        return fail(QStringLiteral("%1:1: %2").arg(e.filename(), e.message()));
    }
    return exitOk;
}

} // namespace oidcli

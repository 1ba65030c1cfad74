/*
 * Compares two library files and prints their differences, with the exit status telling whether
 * there were any. rundiff settles the command line first, then loads both files through
 * loadlibrary and compares them only when both have loaded, so a failed load puts nothing on
 * standard output. loadlibrary is shared with the html command, which gives both commands the same
 * form of error line.
 */
#include "cli/diffcommand.h"

#include "cli/arguments.h"
#include "cli/cli.h"
#include "oidlibrary/librarydiff.h"
#include "oidlibrary/libraryload.h"
#include "oidlibrary/toidfile.h"


namespace oidcli {

namespace {

const char *const diffhelp =
    "Usage: oidwright-cli diff OLD NEW\n"
    "\n"
    "Compares the OID libraries OLD and NEW. Entries are paired by name, then\n"
    "the entries left on both sides by OID; lookup tables are paired by name.\n"
    "One line per difference, on standard output:\n"
    "  + NAME                  an entry only in NEW\n"
    "  - NAME                  an entry only in OLD\n"
    "  ~ NAME                  an entry in both whose fields differ\n"
    "  = OLDNAME -> NEWNAME    an entry of OLD whose OID NEW holds under another name\n"
    "  + lookup NAME           a lookup table only in NEW\n"
    "  - lookup NAME           a lookup table only in OLD\n"
    "  ~ lookup NAME           a lookup table in both whose rows differ\n"
    "Each \"~\" and \"=\" line is followed by one line per differing field,\n"
    "\"  FIELD: OLD -> NEW\", with the field's name and values as the library file\n"
    "holds them; for a table, \"  VALUE: OLDLABEL -> NEWLABEL\" per row value,\n"
    "\"(none)\" for a value only one side has. Backslash, line feed, carriage\n"
    "return and tab in names and values are written \\\\, \\n, \\r and \\t.\n"
    "\n"
    "Exit status: 0 the libraries hold the same entries and tables; 1 they\n"
    "differ; 2 an error (an unreadable or refused library, or a wrong command\n"
    "line). Errors are printed to standard error as PATH:LINE: MESSAGE.\n";

} // namespace

QString loadlibrary(TOidFile &lib, const QString &path)
{
    if (const std::optional<tlibraryfault> f = loadlibraryfile(lib, path))
        return QStringLiteral("%1:%2: %3").arg(path).arg(f->line).arg(f->description);
    return QString();
}

int rundiff(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // Hands back the status as well as printing, so a wrong command line ends in a single return
    // statement. int() makes the lambda return a plain int like rundiff.
    auto usage = [&](const QString &message) {
        err << "oidwright-cli: " << message << "\nTry 'oidwright-cli diff --help' for more information.\n";
        err.flush();
        return int(exitError);
    };
    QCommandLineParser parser;
    const targuments read = readarguments(parser, args, {QStringLiteral("-h"), QStringLiteral("--help")}, true);
    if (!read.error.isEmpty())
        return usage(read.error);
    // Answered before the files are counted, so "diff --help" works without any library named.
    if (read.help) {
        out << diffhelp;
        out.flush();
        return exitOk;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return usage(QStringLiteral("diff needs exactly two libraries"));

    TOidFile older, newer;
    // The bindings are const, so the pair carries a pointer through which the library can still be
    // filled. OLD goes first: if both files are bad, only OLD's error is printed and NEW is not
    // loaded.
    for (const auto &[lib, path] : {std::pair<TOidFile *, QString>{&older, files[0]}, {&newer, files[1]}}) {
        const QString error = loadlibrary(*lib, path);
        if (!error.isEmpty()) {
            err << error << "\n";
            err.flush();
            return exitError;
        }
    }
    const tlibrarydiff diff = difflibraries(older, newer);
    for (const QString &line : difflines(diff))
        out << line << "\n";
    out.flush();
    // Here 1 means "the libraries differ", as the help text promises, not the exitPartial of an
    // import.
    return diff.isEmpty() ? 0 : 1;
}

} // namespace oidcli

/*
 * Runs the oidwright-cli commands: html and diff are handed on with their arguments, and import is
 * carried out here. runcli turns the arguments into toptions, answers help or version, loads the
 * --into library, imports the files in the order given, merges for --keep-edits and saves last, so
 * that an error on the way leaves OUT unwritten. Reports and status lines go to out, errors and
 * the progress line to err; the two may share a terminal, so the progress line is cleared before
 * other text follows it. Usage errors travel as eusage, failed imports as timportfailure, and both
 * end in an exit status.
 */
#include "cli/cli.h"
#include "cli/arguments.h"
#include "cli/diffcommand.h"
#include "cli/htmlcommand.h"
#include "common/folders.h"

#include "import/importcache.h"
#include "import/importer.h"
#include "import/importoutcome.h"
#include "mibreader/tmibfile.h"
#include "oidlibrary/libraryupdate.h"
#include "oidlibrary/toidfile.h"
#include "textfile/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace oidcli {

namespace {

// Written out as it stands by answerInfo. The options, defaults and exit statuses told here are
// set by parseArguments, searchFolders and runcli, so a change there needs its change here.
const char *const helptext =
    "Usage: oidwright-cli import [options] --output OUT [FILE...]\n"
    "       oidwright-cli html --output PAGE LIB   (see oidwright-cli html --help)\n"
    "       oidwright-cli diff OLD NEW             (see oidwright-cli diff --help)\n"
    "       oidwright-cli --help | --version\n"
    "\n"
    "Imports MIB files into an OID library for the Orvane Network Monitor, as the\n"
    "import command of the Oidwright window does: each FILE is read with the\n"
    "standard module and every module it imports, and its objects become entries\n"
    "and lookup tables of one library, which is written to OUT.\n"
    "\n"
    "Options:\n"
    "  --into LIB          load the library LIB first and import into it\n"
    "  --keep-edits        with --into: update LIB from the FILEs, keeping what was\n"
    "                      edited in it, and print what changed (see below)\n"
    "  --user-folder DIR   folder searched first for imported modules\n"
    "                      (default: the folder of the first FILE)\n"
    "  --mib-folder DIR    folder searched after the user folder and before the\n"
    "                      standard folder; repeatable, searched in the order given\n"
    "  --std-folder DIR    folder searched last\n"
    "                      (default: stdmib/ in the program folder)\n"
    "  --keep-going        report a file that fails and go on with the next; OUT is\n"
    "                      written with the rest, and a summary of the failures,\n"
    "                      grouped by cause, ends standard error\n"
    "  --report            print each file's import report to standard output\n"
    "  --verbose           print the import's status lines to standard output\n"
    "  --output OUT        the .oidlib file to write (required); it is written also\n"
    "                      when no FILE is given, so --into A --output B re-saves A\n"
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "Options also take their value as --option=VALUE.\n"
    "\n"
    "Keeping a library up to date:\n"
    "  With --into LIB --keep-edits the FILEs are imported into a library of their\n"
    "  own, which is then merged into LIB by OID. An entry whose OID LIB holds\n"
    "  keeps its name, unit type, units, indicator, scale, multiply and\n"
    "  description, and takes type, max, is64bit, isunsigned, isfloat and its\n"
    "  lookup table from the new import; an entry of a new OID is added after the\n"
    "  last entry of its Agent and Group (else at the end), under a name of its\n"
    "  own when LIB holds its name for another OID; an entry of an imported module\n"
    "  whose OID the import no longer has is kept. The report on standard output\n"
    "  gives the counts (\"Added: N\", \"Changed: N\", \"No longer in the MIB: N\"),\n"
    "  then \"+ NAME\" per added entry, \"~ NAME\" per changed entry followed by\n"
    "  \"  FIELD: OLD -> NEW\" per changed field, and \"! NAME\" per entry no longer\n"
    "  in the MIB.\n"
    "\n"
    "Environment:\n"
    "  OIDWRIGHT_HOME      replaces the program folder, where\n"
    "                      stdmib/ZELQUOR-STANDARD-MIB.mib, stdmib/ and\n"
    "                      replacelist.txt are looked for\n"
    "\n"
    "Exit status:\n"
    "  0  every import succeeded\n"
    "  1  an import could not resolve every object; OUT is written all the same\n"
    "  2  an error stopped the run and OUT was not written: a parse error, a\n"
    "     missing import module, an unreadable file, a refused library, an\n"
    "     unwritable OUT or a wrong command line\n"
    "  3  with --keep-going: a file failed and was left out; OUT is written\n"
    "\n"
    "Errors are printed to standard error as PATH:LINE: MESSAGE, where PATH is the\n"
    "file the error lies in (it can be an imported module) and LINE its line;\n"
    "an error that has no position in the file (an unreadable or refused file)\n"
    "names line 1. With --keep-going, an error in an imported module is followed\n"
    "by \"  while importing FILE\", FILE being the file given. PATH is written as\n"
    "FILE was: relative to the working folder when FILE was given relative,\n"
    "else absolute. A missing standard folder is reported with\n"
    "\"Missing directory with standard mib files: \" and the folder, and the\n"
    "import goes on. Progress is shown on standard error when it is a terminal.\n";

// The import command line as read. The optionals tell an option that was not given from one given
// with an empty value: only the former gets its default in searchFolders.
struct toptions {
    bool help = false;
    bool version = false;
    bool report = false;
    bool verbose = false;
    bool keepgoing = false;
    bool keepedits = false;
    QStringList mibfolders;
    std::optional<QString> into;
    std::optional<QString> userfolder;
    std::optional<QString> stdfolder;
    std::optional<QString> output;
    QStringList files;
};

// A wrong command line. The text is carried in fmessage and what() is not overridden, so a handler
// for std::exception alone would lose it; runcli catches this type by name.
class eusage : public std::exception {
public:
    explicit eusage(QString message) : fmessage(std::move(message)) {}
    QString fmessage;
};

// Reads the command word by hand and leaves the rest to readarguments. Throws eusage for the first
// fault, so a returned toptions has an output unless help or version was asked for.
toptions parseArguments(const QStringList &args)
{
    toptions o;
    if (args.isEmpty())
        throw eusage(QStringLiteral("a command is required"));
    const QString command = args[0];
    // As the first word, help or version ends the reading at once: "--help --bogus" shows the
    // help, while "import --help --bogus" is an error.
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h")) {
        o.help = true;
        return o;
    }
    if (command == QStringLiteral("--version")) {
        o.version = true;
        return o;
    }
    if (command != QStringLiteral("import"))
        throw eusage(QStringLiteral("unknown command \"%1\"").arg(command));

    // Without a value name fromLatin1(nullptr) gives a null string, and QCommandLineOption takes
    // an option with an empty value name as a plain switch.
    const auto option = [](const char *name, const char *value = nullptr) {
        return QCommandLineOption(QString::fromLatin1(name), QString(), QString::fromLatin1(value));
    };
    const QCommandLineOption into = option("into", "LIB"), userfolder = option("user-folder", "DIR"),
                             mibfolder = option("mib-folder", "DIR"), stdfolder = option("std-folder", "DIR"),
                             output = option("output", "OUT"), keepgoing = option("keep-going"),
                             keepedits = option("keep-edits"),
                             report = option("report"), verbose = option("verbose"), help = option("help"),
                             version = option("version");
    QCommandLineParser parser;
    parser.addOptions({into, userfolder, mibfolder, stdfolder, output, keepgoing, keepedits, report, verbose, help, version});
    // The command word is dropped, as the parser knows only options and files. "-h" goes in as a
    // help word because readarguments wants no single-letter options registered. With helpstops
    // false the words behind it are still checked, so "import -h --bogus" reports the unknown
    // option.
    const targuments read = readarguments(parser, args.mid(1), {QStringLiteral("-h")}, false);
    if (!read.error.isEmpty())
        throw eusage(read.error);
    // For an option given more than once value() returns the last one, so "--output A --output B"
    // writes B. --mib-folder is read with values() instead, which keeps them all in order.
    const auto optional = [&parser](const QCommandLineOption &o) {
        return parser.isSet(o) ? std::optional(parser.value(o)) : std::nullopt;
    };
    o.help = read.help || parser.isSet(help);
    o.version = parser.isSet(version);
    o.report = parser.isSet(report);
    o.verbose = parser.isSet(verbose);
    o.keepgoing = parser.isSet(keepgoing);
    o.keepedits = parser.isSet(keepedits);
    o.mibfolders = parser.values(mibfolder);
    o.into = optional(into);
    o.userfolder = optional(userfolder);
    o.stdfolder = optional(stdfolder);
    o.output = optional(output);
    o.files = parser.positionalArguments();
    // The checks on required options are passed over for help and version, so that "import --help"
    // works without --output.
    if (!o.help && !o.version && !o.output)
        throw eusage(QStringLiteral("--output is required"));
    if (!o.help && !o.version && o.keepedits && !o.into)
        throw eusage(QStringLiteral("--keep-edits needs --into"));
    return o;
}

QString folderOfFile(const QString &path)
{
    // The path is made absolute first: with the working folder /work, "mibs/A.mib" gives the
    // folder /work/mibs. A bare file name gives the working folder itself.
    return asprefix(QFileInfo(path).absolutePath());
}

// One-line progress on a terminal, redrawn in place.
class tprogressline {
public:
    tprogressline(QTextStream &err, bool enabled) : ferr(err), fenabled(enabled) {}

    // Draws one step of the progress, or takes the line away when msg is empty. counterProgress
    // marks a step of the value counter, with the count in detail; any other msg is the module
    // being searched for, with the file in detail when there is one.
    void show(const QString &msg, const QString &detail)
    {
        if (!fenabled)
            return;
        QString text;
        if (msg.isEmpty()) {
            clear();
            return;
        }
        if (msg == counterProgress) {
            // The counter moves once per value assignment; redrawing every
            // step would cost more than the import.
            if (++fcounter % 256 != 0)
                return;
            text = QStringLiteral("Processing: ") + detail;
        } else {
            text = QStringLiteral("Searching for module: ") + msg;
            if (!detail.isEmpty())
                text += QStringLiteral(" in file: ") + detail;
        }
        // The carriage return goes back to the start of the row and the escape sequence erases to
        // its end, so a shorter text leaves no rest of a longer one. The cut at 150 characters
        // limits wrapping: the return reaches only the last row of a wrapped line.
        ferr << "\r\x1b[K" << text.left(150);
        ferr.flush();
        fshown = true;
    }

    // Has to run before anything else is printed, or that text would go on behind the progress
    // text. It writes nothing when no line stands, so output that is not a terminal gets no escape
    // sequences.
    void clear()
    {
        if (fenabled && fshown) {
            ferr << "\r\x1b[K";
            ferr.flush();
            fshown = false;
        }
    }

private:
    QTextStream &ferr;
    bool fenabled;
    bool fshown = false;
    // Counts over the whole run and is not reset per file: the line is drawn at steps 256, 512 and
    // so on, and a file with few values may not show a count at all.
    quint64 fcounter = 0;
};

// The failure of the import of `file` for the exception being handled, its
// paths written the way the user wrote the file: as given for the file
// itself, and for a module it imports relative to the working folder when
// the file was given relative, else absolute. The module search finds
// imported modules under absolute folders, which would mix the two.
mibimport::timportfailure importfailure(const QString &file)
{
    // Reads the exception in flight, so this function may be called only from inside a catch
    // block.
    mibimport::timportfailure failure = mibimport::currentimportfailure(file);
    // With the working folder /work and the file given as "mibs/A.mib", a fault in /work/std/B.mib
    // is reported as "std/B.mib"; had the file been given as /work/mibs/A.mib, the path would stay
    // absolute.
    if (mibimport::inimportedmodule(failure)) {
        const QString absolute = QFileInfo(failure.path).absoluteFilePath();
        failure.path = QFileInfo(file).isRelative() ? QDir::current().relativeFilePath(absolute) : absolute;
    } else {
        failure.path = file;
    }
    return failure;
}

// The end of a run that went on past failures: each failed file with its
// error, then the causes, most frequent first, so that one missing module
// is fixed once.
void printsummary(QTextStream &err, const QList<mibimport::timportfailure> &failures, qsizetype filecount)
{
    err << "\nFailed: " << failures.size() << " of " << filecount << " files\n";
    for (const mibimport::timportfailure &f : failures)
        err << "  " << f.file << ": " << f.message << "\n";
    err << "Failures by cause:\n";
    // The qualifier on mibimport::filecount is needed: the parameter of the same name hides the
    // function here.
    for (const auto &[cause, count] : mibimport::groupedcauses(failures))
        err << "  " << cause << QStringLiteral(" \u2014 ") << mibimport::filecount(count) << "\n";
    err.flush();
}

// Help or version, when asked for: what runcli returns; nullopt otherwise.
std::optional<int> answerInfo(const toptions &o, QTextStream &out)
{
    // Help is looked at first, so it wins when both are given.
    if (o.help) {
        out << helptext;
        out.flush();
        return exitOk;
    }
    if (o.version) {
        out << "oidwright-cli " << OIDWRIGHT_VERSION << "\n";
        out.flush();
        return exitOk;
    }
    return std::nullopt;
}

// The folders an import searches, as prefixes.
struct tsearchfolders {
    QString user;
    QString std;
    QStringList extra; // --mib-folder
};

tsearchfolders searchFolders(const toptions &o, const QString &programfolder)
{
    tsearchfolders folders;
    // The default is the folder of the first file for the whole run, not each file's own: for
    // "a/X.mib b/Y.mib" it is a/ for both. It stays empty without files, when there is nothing to
    // import.
    folders.user = o.userfolder ? asprefix(*o.userfolder)
                   : o.files.isEmpty() ? QString()
                                       : folderOfFile(o.files.first());
    folders.std =
        o.stdfolder ? asprefix(*o.stdfolder) : asprefix(QDir(programfolder).filePath(QStringLiteral("stdmib")));
    for (const QString &folder : std::as_const(o.mibfolders))
        folders.extra << asprefix(folder);
    return folders;
}

// What importing the files came to.
struct trunoutcome {
    // Turns false when an import returns without having resolved everything. A file that throws
    // leaves it alone and is recorded in failures or stopline instead.
    bool allok = true;
    QList<mibimport::timportfailure> failures;
    std::optional<QString> stopline; // the error that ended the run early
};

// Imports the files into lib as one run, printing the reports and, with
// --keep-going, each failure.
trunoutcome importFiles(TOidFile &lib, const toptions &o, const tsearchfolders &folders,
                        const QString &programfolder, tprogressline &progressline, QTextStream &out,
                        QTextStream &err)
{
    trunoutcome outcome;
    const QString &userfolder = folders.user;
    const QString &stdfolder = folders.std;
    const QStringList &mibfolders = folders.extra;
    // The files are one run: folders are read and modules parsed once for
    // all of them. A single file has no later file to parse ahead.
    mibimport::timportcache cache;
    if (o.files.size() > 1) {
        // One list of folders per file, in the order of o.files, which prefetch receives beside
        // it.
        QList<QStringList> searchfolders;
        for (const QString &file : std::as_const(o.files))
            searchfolders << importSearchFolders(file, userfolder, stdfolder, mibfolders);
        // The verbosity and whether a status receiver is set are handed over here, so runcli has
        // to set both on lib before it calls importFiles.
        cache.prefetch(o.files, searchfolders, lib.verbose, bool(lib.onstatus));
    }
    for (qsizetype f = 0; f < o.files.size(); ++f) {
        const QString &file = o.files.at(f);
        // A missing folder is only reported, since a module may be found in the other folders. The
        // check stands inside the loop, so the message comes once per file.
        if (!QFileInfo(stdfolder).isDir()) {
            err << "Missing directory with standard mib files: " << stdfolder << "\n";
            err.flush();
        }
        try {
            const bool ok = importfrommib(lib, file, userfolder, stdfolder, programfolder, mibfolders, &cache);
            progressline.clear();
            if (!ok)
                outcome.allok = false;
            if (o.report) {
                QStringList lines;
                lib.importstat.report(lines);
                for (const QString &l : lines)
                    out << l << "\n";
            }
            out.flush();
        } catch (const std::exception &) {
            progressline.clear();
            // Flushed before the error is written, so that on a shared terminal the reports of
            // earlier files stand above it.
            out.flush();
            const mibimport::timportfailure failure = importfailure(file);
            if (!o.keepgoing) {
                // Not printed here: runcli prints the line through fail() and returns before it
                // merges or saves.
                outcome.stopline = mibimport::errorline(failure);
                return outcome;
            }
            // Printed as soon as the file fails and also kept for printsummary, which repeats the
            // failures at the end of the run.
            for (const QString &line : mibimport::failurelines(failure))
                err << line << "\n";
            err.flush();
            outcome.failures << failure;
        }
    }
    return outcome;
}

// --keep-edits: the freshly imported library `imported` updates `kept`,
// keeping the user's edits, and the update is reported.
void mergeKeptEdits(TOidFile &kept, const TOidFile &imported, QTextStream &out)
{
    // The plan has to be made and resolved before applyedits changes kept. The report is drawn
    // from the plan, as a new comparison afterwards would no longer find the differences.
    const tupdateplan plan = planupdate(kept, imported);
    applyedits(kept, resolveupdate(kept, plan));
    for (const QString &line : updatereportlines(plan))
        out << line << "\n";
    out.flush();
}

} // namespace

QString programfolder()
{
    // A variable set to an empty string counts as not set. The fallback needs a QCoreApplication
    // to exist already.
    const QString home = qEnvironmentVariable("OIDWRIGHT_HOME");
    if (!home.isEmpty())
        return home;
    return QCoreApplication::applicationDirPath();
}

namespace {

// The libraries of a run.
struct tlibraries {
    TOidFile lib;
    // With --keep-edits the files are imported into `lib` on their own and
    // merged into the library they update at the end.
    TOidFile kept;
};

// The libraries of a run that ended the process. Taking the library of a
// large module apart, entry by entry, was most of the work of the
// process's end (powernet: 2.6 million instructions, over 1 % of the run's
// time) for memory the system takes back as a whole anyway. Held here, they
// are still reachable for leak checkers; volatile, as nothing reads it.
const tlibraries *volatile leftatexit = nullptr;

} // namespace

int runcli(const QStringList &args, const QString &programfolder, QTextStream &out, QTextStream &err,
           bool showprogress, bool endsprocess)
{
    // Dispatched before parseArguments, which knows import alone and would refuse these commands.
    // An empty list falls through to it and becomes a usage error.
    if (!args.isEmpty() && args.first() == QStringLiteral("html"))
        return runhtml(args.mid(1), out, err);
    if (!args.isEmpty() && args.first() == QStringLiteral("diff"))
        return rundiff(args.mid(1), out, err);
    toptions o;
    try {
        o = parseArguments(args);
    } catch (const eusage &e) {
        err << "oidwright-cli: " << e.fmessage << "\nTry 'oidwright-cli --help' for more information.\n";
        err.flush();
        return exitError;
    }
    if (const std::optional<int> answered = answerInfo(o, out))
        return *answered;

    // Returns the status along with printing, so that a caller can end the run with "return
    // fail(line)".
    auto fail = [&](const QString &line) {
        err << line << "\n";
        err.flush();
        return exitError;
    };

    auto libraries = std::make_unique<tlibraries>();
    // Runs on every return from here on, errors included. It is declared after libraries and so
    // runs before that pointer is destroyed: once released, the pointer has nothing left to
    // delete. Without endsprocess the libraries are freed as usual.
    const auto leave = qScopeGuard([&libraries, endsprocess] {
        if (endsprocess)
            leftatexit = libraries.release();
    });
    TOidFile &lib = libraries->lib;
    TOidFile &kept = libraries->kept;
    if (o.into) {
        // loadlibrary returns the error line, empty on success. With --keep-edits the old library
        // goes into kept, so that lib starts empty and holds only what the files bring.
        if (const QString line = loadlibrary(o.keepedits ? kept : lib, *o.into); !line.isEmpty())
            return fail(line);
    }

    const tsearchfolders folders = searchFolders(o, programfolder);

    tprogressline progressline(err, showprogress);
    lib.verbose = 2;
    // Receivers are set only when something is shown: the import builds its
    // status and progress texts only for a receiver.
    if (o.verbose) {
        // The receivers refer to locals of this function, so lib must not import anything after
        // runcli has returned.
        lib.onstatus = [&](const void *, const QString &text) {
            progressline.clear();
            out << text << "\n";
        };
    }
    if (showprogress)
        lib.onprogress = [&](const void *, const QString &msg, const QString &detail) { progressline.show(msg, detail); };

    const trunoutcome outcome = importFiles(lib, o, folders, programfolder, progressline, out, err);
    if (outcome.stopline)
        return fail(*outcome.stopline);
    if (!outcome.failures.isEmpty())
        printsummary(err, outcome.failures, o.files.size());

    // Merged once, after the last file, so the plan sees the import as a whole. The report is
    // printed before the save and so appears even when the save then fails.
    if (o.keepedits)
        mergeKeptEdits(kept, lib, out);
    try {
        (o.keepedits ? kept : lib).savetofile(*o.output);
    } catch (const textfile::efileerror &e) {
        return fail(QStringLiteral("%1:1: %2").arg(e.filename(), e.message()));
    }
    // Files left out outweigh unresolved objects: when one file failed and another resolved only
    // in part, the status is exitSkipped, not exitPartial.
    if (!outcome.failures.isEmpty())
        return exitSkipped;
    return outcome.allok ? exitOk : exitPartial;
}

} // namespace oidcli

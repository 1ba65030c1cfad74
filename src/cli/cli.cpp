#include "cli/cli.h"

#include "import/importcache.h"
#include "import/importer.h"
#include "mibreader/tmibfile.h"
#include "oidlibrary/toidfile.h"
#include "platform/keepuntilexit.h"
#include "proptables/zelproperty.h"
#include "textfile/textfile.h"
#include "xml/xmldocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <exception>
#include <memory>
#include <optional>

namespace oidcli {

namespace {

const char *const helptext =
    "Usage: oidwright-cli import [options] --output OUT [FILE...]\n"
    "       oidwright-cli --help | --version\n"
    "\n"
    "Imports MIB files into an OID library for the Orvane Network Monitor, as the\n"
    "import command of the Oidwright window does: each FILE is read with the\n"
    "standard module and every module it imports, and its objects become entries\n"
    "and lookup tables of one library, which is written to OUT.\n"
    "\n"
    "Options:\n"
    "  --into LIB          load the library LIB first and import into it\n"
    "  --user-folder DIR   folder searched first for imported modules\n"
    "                      (default: the folder of the first FILE)\n"
    "  --std-folder DIR    folder searched second\n"
    "                      (default: stdmib/ in the program folder)\n"
    "  --report            print each file's import report to standard output\n"
    "  --verbose           print the import's status lines to standard output\n"
    "  --output OUT        the .oidlib file to write (required); it is written also\n"
    "                      when no FILE is given, so --into A --output B re-saves A\n"
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "Options also take their value as --option=VALUE.\n"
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
    "\n"
    "Errors are printed to standard error as PATH:LINE: MESSAGE, where PATH is the\n"
    "file the error lies in (it can be an imported module) and LINE its line;\n"
    "an error that has no position in the file (an unreadable or refused file)\n"
    "names line 1. A missing standard folder is reported with\n"
    "\"Missing directory with standard mib files: \" and the folder, and the\n"
    "import goes on. Progress is shown on standard error when it is a terminal.\n";

struct toptions {
    bool help = false;
    bool version = false;
    bool report = false;
    bool verbose = false;
    std::optional<QString> into;
    std::optional<QString> userfolder;
    std::optional<QString> stdfolder;
    std::optional<QString> output;
    QStringList files;
};

class eusage : public std::exception {
public:
    explicit eusage(QString message) : fmessage(std::move(message)) {}
    QString fmessage;
};

toptions parseArguments(const QStringList &args)
{
    toptions o;
    if (args.isEmpty())
        throw eusage(QStringLiteral("a command is required"));
    qsizetype i = 0;
    const QString command = args[0];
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
    ++i;

    bool optionsended = false;
    for (; i < args.size(); ++i) {
        const QString arg = args[i];
        if (optionsended || !arg.startsWith(QStringLiteral("-")) || arg == QStringLiteral("-")) {
            o.files << arg;
            continue;
        }
        if (arg == QStringLiteral("--")) {
            optionsended = true;
            continue;
        }
        QString name = arg;
        std::optional<QString> inlinevalue;
        const qsizetype eq = arg.indexOf(u'=');
        if (arg.startsWith(QStringLiteral("--")) && eq > 0) {
            name = arg.left(eq);
            inlinevalue = arg.mid(eq + 1);
        }
        auto value = [&]() -> QString {
            if (inlinevalue)
                return *inlinevalue;
            if (i + 1 >= args.size())
                throw eusage(QStringLiteral("option %1 needs a value").arg(name));
            return args[++i];
        };
        auto flag = [&](bool &target) {
            if (inlinevalue)
                throw eusage(QStringLiteral("option %1 takes no value").arg(name));
            target = true;
        };
        if (name == QStringLiteral("--into"))
            o.into = value();
        else if (name == QStringLiteral("--user-folder"))
            o.userfolder = value();
        else if (name == QStringLiteral("--std-folder"))
            o.stdfolder = value();
        else if (name == QStringLiteral("--output"))
            o.output = value();
        else if (name == QStringLiteral("--report"))
            flag(o.report);
        else if (name == QStringLiteral("--verbose"))
            flag(o.verbose);
        else if (name == QStringLiteral("--help") || name == QStringLiteral("-h"))
            flag(o.help);
        else if (name == QStringLiteral("--version"))
            flag(o.version);
        else
            throw eusage(QStringLiteral("unknown option \"%1\"").arg(arg));
    }
    if (!o.help && !o.version && !o.output)
        throw eusage(QStringLiteral("--output is required"));
    return o;
}

// A folder path as a prefix: ends with a separator.
QString asPrefix(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

QString folderOfFile(const QString &path)
{
    return asPrefix(QFileInfo(path).absolutePath());
}

// One-line progress on a terminal, redrawn in place.
class tprogressline {
public:
    tprogressline(QTextStream &err, bool enabled) : ferr(err), fenabled(enabled) {}

    void show(const QString &msg, const QString &detail)
    {
        if (!fenabled)
            return;
        QString text;
        if (msg.isEmpty()) {
            clear();
            return;
        }
        if (msg == QStringLiteral("counterprog")) {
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
        ferr << "\r\x1b[K" << text.left(150);
        ferr.flush();
        fshown = true;
    }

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
    quint64 fcounter = 0;
};

} // namespace

QString programfolder()
{
    const QString home = qEnvironmentVariable("OIDWRIGHT_HOME");
    if (!home.isEmpty())
        return home;
#ifdef Q_OS_LINUX
    if (!QCoreApplication::instance())
        return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
#endif
    return QCoreApplication::applicationDirPath();
}

QString positionedError(const QString &path, int position, const QString &message)
{
    int line = 1;
    try {
        const QString text = textfile::readText(path);
        const qsizetype end = qMin<qsizetype>(qMax(position - 1, 0), text.size());
        line += int(QStringView(text).left(end).count(u'\n'));
    } catch (const textfile::efileerror &) {
        // The file that held the error can't be read back; name its first line.
    }
    return QStringLiteral("%1:%2: %3").arg(path).arg(line).arg(message);
}

int runcli(const QStringList &args, const QString &programfolder, QTextStream &out, QTextStream &err,
           bool showprogress, bool endsprocess)
{
    toptions o;
    try {
        o = parseArguments(args);
    } catch (const eusage &e) {
        err << "oidwright-cli: " << e.fmessage << "\nTry 'oidwright-cli --help' for more information.\n";
        err.flush();
        return exitError;
    }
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

    auto fail = [&](const QString &line) {
        err << line << "\n";
        err.flush();
        return exitError;
    };

    auto ownedlib = std::make_unique<TOidFile>();
    TOidFile &lib = *ownedlib;
    const auto keep = qScopeGuard([&] {
        if (endsprocess)
            platform::keepuntilexit(std::move(ownedlib));
    });
    if (o.into) {
        try {
            const QString message = lib.loadfromfile(*o.into);
            if (!message.isEmpty())
                return fail(QStringLiteral("%1:1: %2").arg(*o.into, message));
        } catch (const textfile::efileerror &e) {
            return fail(QStringLiteral("%1:1: %2").arg(*o.into, e.message()));
        } catch (const exmlerror &e) {
            return fail(QStringLiteral("%1:%2: %3").arg(*o.into).arg(qMax(e.line(), 1)).arg(e.description()));
        } catch (const epropertyerror &e) {
            return fail(QStringLiteral("%1:1: %2").arg(*o.into, e.message()));
        } catch (const std::exception &e) {
            return fail(QStringLiteral("%1:1: %2").arg(*o.into, QString::fromUtf8(e.what())));
        }
    }

    const QString userfolder = o.userfolder ? asPrefix(*o.userfolder)
                               : o.files.isEmpty() ? QString()
                                                   : folderOfFile(o.files.first());
    const QString stdfolder =
        o.stdfolder ? asPrefix(*o.stdfolder) : asPrefix(QDir(programfolder).filePath(QStringLiteral("stdmib")));

    tprogressline progressline(err, showprogress);
    lib.verbose = 2;
    // Receivers are set only when something is shown: the import builds its
    // status and progress texts only for a receiver.
    if (o.verbose) {
        lib.onstatus = [&](const void *, const QString &text) {
            progressline.clear();
            out << text << "\n";
        };
    }
    if (showprogress)
        lib.onprogress = [&](const void *, const QString &msg, const QString &detail) { progressline.show(msg, detail); };

    bool allok = true;
    // The files are one run: folders are read and modules parsed once for
    // all of them. A single file has nothing to share.
    mibimport::timportcache cache;
    mibimport::timportcache *const runcache = o.files.size() > 1 ? &cache : nullptr;
    for (qsizetype f = 0; f < o.files.size(); ++f) {
        const QString &file = o.files.at(f);
        const bool lastwork = endsprocess && f == o.files.size() - 1;
        if (!QFileInfo(stdfolder).isDir()) {
            err << "Missing directory with standard mib files: " << stdfolder << "\n";
            err.flush();
        }
        try {
            const bool ok = importfrommib(lib, file, userfolder, stdfolder, programfolder, lastwork, runcache);
            progressline.clear();
            if (!ok)
                allok = false;
            if (o.report) {
                QStringList lines;
                lib.importstat.report(lines);
                for (const QString &l : lines)
                    out << l << "\n";
            }
            out.flush();
        } catch (const eparseexception &e) {
            progressline.clear();
            out.flush();
            return fail(positionedError(e.filename(), e.position(), e.message()));
        } catch (const textfile::efileerror &e) {
            progressline.clear();
            out.flush();
            return fail(QStringLiteral("%1:1: %2").arg(e.filename(), e.message()));
        } catch (const eimporterror &e) {
            progressline.clear();
            out.flush();
            return fail(QStringLiteral("%1:1: %2").arg(e.filename(), e.message()));
        } catch (const std::exception &e) {
            progressline.clear();
            out.flush();
            return fail(QStringLiteral("%1:1: %2").arg(file, QString::fromUtf8(e.what())));
        }
    }

    try {
        lib.savetofile(*o.output);
    } catch (const textfile::efileerror &e) {
        return fail(QStringLiteral("%1:1: %2").arg(e.filename(), e.message()));
    }
    return allok ? exitOk : exitPartial;
}

} // namespace oidcli

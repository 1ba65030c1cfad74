/*
 * Turns the command line into console text, a split without a window, or the running window, and
 * returns the process exit status. A raw scan of argv first decides which application object to
 * build; the Qt parser then reads the arguments through that object. Help is tested before
 * version, version before the split, and the window comes last. The split goes through
 * TModuleSplitter directly, while the window route hands the file to TForm1.
 */
#include "splitter/headless.h"

#include "common/display.h"
#include "splitter/tform1.h"
#include "splitter/tmodulesplitter.h"
#include "textfile/textfile.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <memory>

namespace modcleaver {

int splitheadless(const QString &path, QTextStream &out, QTextStream &err)
{
    TModuleSplitter splitter;
    // Starting from ssNotSplit covers both a refused analysis and an exception while reading. Once
    // split() returns, the status becomes 0 or 2; a file with a single module makes AnalyseFile
    // return false and leaves it at 1.
    int status = ssNotSplit;
    try {
        if (splitter.AnalyseFile(path))
            status = splitter.split() == tsplitoutcome::soSplit ? ssSplit : ssFailed;
    } catch (const textfile::efileerror &e) {
        err << "modcleaver: " << e.message() << Qt::endl;
    } catch (const std::exception &e) {
        err << "modcleaver: cannot read " << path << ": " << e.what() << Qt::endl;
    }
    // This runs after a failed read too. AnalyseFile empties the messages before it reads, so in
    // that case out gets no lines and the error stands on err alone.
    for (const QString &line : splitter.messages())
        out << line << '\n';
    out.flush();
    return status;
}

namespace {

// Laid out as the importer's programs lay out theirs, with the program's own
// name rather than the path it was started from.
const char *const helptext =
    "Usage: modcleaver [FILE]\n"
    "       modcleaver --split FILE\n"
    "       modcleaver --help | --version\n"
    "\n"
    "Opens the Zelquor Modcleaver window, which writes every module of a MIB file\n"
    "that holds several into a file of its own (module name + \".mib\") beside it\n"
    "and moves the file into the subfolder splitMIBs. FILE is a MIB file to read\n"
    "at start. With --split the file is split without a window.\n"
    "\n"
    "Options:\n"
    "  --split FILE        split FILE without opening the window: print the\n"
    "                      messages the window would show and exit\n"
    "  -h, --help          show this help and exit (-? and --help-all do the same)\n"
    "  -v, --version       show the version and exit\n"
    "Options also take their value as --option=VALUE.\n"
    "\n"
    "Exit status:\n"
    "  0  the file was split, or the window was closed\n"
    "  1  nothing was split: a missing or unreadable file, a single module,\n"
    "     counts of headers and END lines that differ, a module name that cannot\n"
    "     be a file name; a wrong command line; or no display for the window\n"
    "  2  an error stopped the split after it began (the steps done before it\n"
    "     stay done)\n";

// A wrong command line: nothing is split.
int usageerror(const QString &message)
{
    QTextStream err(stderr);
    err << "modcleaver: " << message << "\nTry 'modcleaver --help' for more information.\n";
    err.flush();
    return ssNotSplit;
}

// Works on plain argv because no application object exists yet. It decides only the kind of
// application; what the options mean is left to the parser.
bool wantsconsole(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        // What follows "--" is a file name, so "modcleaver -- --help" asks for the window with a
        // file called "--help".
        if (std::strcmp(a, "--") == 0)
            return false;
        // Comparing seven characters matches "--split" and "--split=FILE" alike. A longer word
        // such as "--splitter" matches as well, and the parser then rejects it as unknown.
        if (std::strncmp(a, "--split", 7) == 0 || std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0
            || std::strcmp(a, "-?") == 0 || std::strcmp(a, "--help-all") == 0 || std::strcmp(a, "--version") == 0
            || std::strcmp(a, "-v") == 0)
            return true;
    }
    return false;
}

} // namespace

int runmodcleaver(int argc, char **argv)
{
    // The split without a window must run where no display is: only the
    // window needs a QApplication.
    // Without a display the command line is still read (help, version, wrong
    // options), and only the window is refused, with a word on what to do.
    std::unique_ptr<QCoreApplication> app;
    if (wantsconsole(argc, argv) || common::nodisplay()) {
        // Qt keeps a reference to argc and uses argv for as long as the application lives. Both
        // belong to the caller or this function's parameters, so they outlast app.
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
        // Ties the window to its menu entry (icon and name in the task bar).
        QGuiApplication::setDesktopFileName(QStringLiteral("com.zelquor.Modcleaver"));
    }
    QCoreApplication::setApplicationName(QStringLiteral("modcleaver"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.3"));

    // The options carry no descriptions because helptext is printed instead of Qt's own help. The
    // value name FILE is what makes --split demand a value.
    QCommandLineParser parser;
    const QCommandLineOption splitoption(QStringLiteral("split"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption helpoption(
        QStringList{QStringLiteral("h"), QStringLiteral("?"), QStringLiteral("help"), QStringLiteral("help-all")});
    const QCommandLineOption versionoption(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOptions({splitoption, helpoption, versionoption});
    // parse() reports an error back, where process() would print it and exit by itself; this way
    // the message and status come from usageerror. It also precedes the help test, so "--help
    // --split" with no file is an error.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageerror(parser.errorText());
    if (parser.isSet(helpoption)) {
        std::fputs(helptext, stdout);
        return 0;
    }
    if (parser.isSet(versionoption)) {
        std::printf("modcleaver %s\n", qPrintable(QCoreApplication::applicationVersion()));
        return 0;
    }

    if (parser.isSet(splitoption)) {
        if (!parser.positionalArguments().isEmpty())
            return usageerror(QStringLiteral("--split takes one file and no other argument"));
        QTextStream out(stdout), err(stderr);
        return splitheadless(parser.value(splitoption), out, err);
    }
    if (parser.positionalArguments().size() > 1)
        return usageerror(QStringLiteral("give at most one file"));

    // The console options have returned by now, so a plain QCoreApplication here means that no
    // display was found. Widgets cannot be created without a QApplication.
    if (!qobject_cast<QApplication *>(app.get())) {
        std::fputs("modcleaver: no display to show the window on (DISPLAY and WAYLAND_DISPLAY name none); "
                   "split without a window with modcleaver --split FILE.\n",
                   stderr);
        return ssNotSplit;
    }
    // Declared after app, so the window is destroyed before the application object it depends on.
    TForm1 window;
    window.show();
    // Shown first, so that an error box about the file appears over a visible window.
    if (!parser.positionalArguments().isEmpty())
        window.AnalyseFile(parser.positionalArguments().constFirst());
    return app->exec();
}

} // namespace modcleaver

#include "splitter/headless.h"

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
    int status = ssNotSplit;
    try {
        if (splitter.AnalyseFile(path))
            status = splitter.split() == tsplitoutcome::soSplit ? ssSplit : ssFailed;
    } catch (const textfile::efileerror &e) {
        err << "modcleaver: " << e.message() << Qt::endl;
    } catch (const std::exception &e) {
        err << "modcleaver: cannot read " << path << ": " << e.what() << Qt::endl;
    }
    for (const QString &line : splitter.messages())
        out << line << '\n';
    out.flush();
    return status;
}

namespace {

void describe(QCommandLineParser &parser, QCommandLineOption &splitoption)
{
    parser.setApplicationDescription(QStringLiteral(
        "Zelquor Modcleaver: writes every module of a MIB file that holds several\n"
        "into a file of its own (module name + \".mib\") beside it, and moves the\n"
        "file into the subfolder splitMIBs.\n\n"
        "Without --split the window opens, with FILE already read when given.\n"
        "--split prints the messages and exits with 0 when the file was split,\n"
        "1 when it was not (missing file, a single module, counts of headers and\n"
        "END lines that differ, a module name that cannot be a file name), and 2\n"
        "when an error stopped the split (the steps done before it stay done)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(splitoption);
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The MIB file to read."),
                                 QStringLiteral("[FILE]"));
}

bool wantsconsole(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--") == 0)
            return false;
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
    std::unique_ptr<QCoreApplication> app;
    if (wantsconsole(argc, argv)) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        app = std::make_unique<QApplication>(argc, argv);
        // Ties the window to its menu entry (icon and name in the task bar).
        QGuiApplication::setDesktopFileName(QStringLiteral("com.zelquor.Modcleaver"));
    }
    QCoreApplication::setApplicationName(QStringLiteral("modcleaver"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.3"));

    QCommandLineParser parser;
    QCommandLineOption splitoption(QStringLiteral("split"),
                                   QStringLiteral("Split FILE without opening the window."), QStringLiteral("FILE"));
    describe(parser, splitoption);
    parser.process(*app);

    if (parser.isSet(splitoption)) {
        if (!parser.positionalArguments().isEmpty()) {
            std::fputs("modcleaver: --split takes one file and no other argument\n", stderr);
            return ssNotSplit;
        }
        QTextStream out(stdout), err(stderr);
        return splitheadless(parser.value(splitoption), out, err);
    }
    if (parser.positionalArguments().size() > 1) {
        std::fputs("modcleaver: give at most one file\n", stderr);
        return ssNotSplit;
    }

    TForm1 window;
    window.show();
    if (!parser.positionalArguments().isEmpty())
        window.AnalyseFile(parser.positionalArguments().constFirst());
    return app->exec();
}

} // namespace modcleaver

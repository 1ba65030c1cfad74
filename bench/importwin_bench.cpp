// The window's import next to oidwright-cli importing the same files.
//
// The window side runs "Import MIB File..." the way the window does,
// offscreen: progress window shown and updated, the summary put into the log
// window (closed again at once) and the run's status lines left there. The
// command-line side is `oidwright-cli import --output OUT FILE...` as a
// process of its own, started the same number of times; both use the
// standard folder laid beside oidwright-cli. Runs alternate, and the medians
// and the best runs are compared (target: window / cli at most 1.2).
//
//   oidwright_importwin_bench [--objects N] [--files N] [--runs N] [FILE...]
//   (FILE...: import these instead of generated modules)
//   oidwright_importwin_bench [--objects N] [--files N] --write DIR
//   (only writes the generated modules into DIR)
//   oidwright_importwin_bench --once [--windows] [FILE...]
//   (one window-side import, without or with the windows, and no timing: for
//   running under a profiler)

#include "bench/mibgen.h"
#include "editor/mibprogress.h"
#include "editor/showlogv2.h"
#include "editor/teditordialogs.h"
#include "editor/timportcommand.h"
#include "editor/timportwindows.h"
#include "editor/tlogsaver.h"
#include "oidlibrary/toidfile.h"
#include "platform/heap.h"
#include "platform/simd.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace oidwright;

namespace {

// Nothing asks the user anything during these runs.
struct tsilentdialogs : TEditorDialogs {
    TAnswer askwarning(const QString &) override { return TAnswer::cancel; }
    TAnswer askconfirmation(const QString &) override { return TAnswer::cancel; }
    void showinformation(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void showerror(const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    QString chooseopenfile(const TFileDialogSetup &) override { return QString(); }
    QStringList chooseopenfiles(const TFileDialogSetup &) override { return QStringList(); }
    QString choosesavefile(const TFileDialogSetup &) override { return QString(); }
    bool opendocument(const QString &) override { return false; }
};

// The real windows; the modal summary closes as soon as it is up.
class tclosingwindows : public TImportWindows {
public:
    tclosingwindows(QWidget *main, TProgressForm *progress, Tlogwindow &log, TEditorDialogs &dialogs)
        : TImportWindows(main, progress, log, dialogs), flog(log)
    {
    }
    void showlogmodal() override
    {
        QTimer::singleShot(0, &flog, &QDialog::accept);
        TImportWindows::showlogmodal();
    }
    TParseErrorAnswer askparseerror(const TParseErrorReport &report) override
    {
        std::fprintf(stderr, "parse error: %s:%d: %s\n", qPrintable(report.filename), report.line,
                     qPrintable(report.message));
        return TParseErrorAnswer::cancel;
    }

private:
    Tlogwindow &flog;
};

// No windows at all: what the import run itself costs.
struct tnowindows : TImportUi {
    void showprogress() override {}
    void hideprogress() override {}
    void setprogresscaption(const QString &) override {}
    void setprogresslabel(const QString &) override {}
    void setprogresscount(const QString &) override {}
    void processevents() override {}
    void showmessage(const QString &) override {}
    TParseErrorAnswer askparseerror(const TParseErrorReport &) override { return TParseErrorAnswer::cancel; }
    void setlogtext(const QStringList &) override {}
    void showlogmodal() override {}
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    platform::tunesimd();
    platform::tuneheap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int objects = 10000;
    int filecount = 3;
    int runs = 5;
    QStringList files;
    QString writeto;
    bool once = false;
    bool oncewithwindows = false;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--objects") && i + 1 < args.size())
            objects = args[++i].toInt();
        else if (args[i] == QStringLiteral("--files") && i + 1 < args.size())
            filecount = args[++i].toInt();
        else if (args[i] == QStringLiteral("--runs") && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == QStringLiteral("--once"))
            once = true;
        else if (args[i] == QStringLiteral("--windows"))
            oncewithwindows = true;
        else if (args[i] == QStringLiteral("--write") && i + 1 < args.size())
            writeto = args[++i];
        else
            files << QDir().absoluteFilePath(args[i]);
    }

    const QString cli = QStringLiteral(OIDWRIGHT_CLI);
    const QString programfolder = QFileInfo(cli).absolutePath();
    QTemporaryDir work;
    const QDir target(writeto.isEmpty() ? work.path() : writeto);
    if (files.isEmpty()) {
        for (int f = 1; f <= filecount; ++f) {
            const QString name = QStringLiteral("BENCH-WIN%1-MIB").arg(f);
            const QString path = target.filePath(name + QStringLiteral(".mib"));
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(mibgen::module(objects, name).toLatin1()) < 0)
                return 2;
            files << path;
        }
    }

    if (!writeto.isEmpty())
        return 0;

    QWidget main;
    main.resize(1000, 700);
    main.show();
    tsilentdialogs dialogs;
    TLogSaver saver(dialogs, programfolder);
    TProgressForm progress(&main);
    Tlogwindow log(saver, &main);
    tclosingwindows windows(&main, &progress, log, dialogs);

    tnowindows nowindows;
    auto windowrun = [&](bool withwindows = true) {
        TOidFile lib;
        TImportCommand command(lib, withwindows ? static_cast<TImportUi &>(windows) : nowindows, programfolder);
        QElapsedTimer t;
        t.start();
        const TImportResult result = command.run(files);
        const double s = t.nsecsElapsed() / 1e9;
        if (result == TImportResult::aborted || result == TImportResult::refused)
            std::fprintf(stderr, "window import did not finish\n");
        return std::make_pair(s, lib.count());
    };
    auto clirun = [&](bool verbose = false) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.setStandardOutputFile(QProcess::nullDevice());
        QStringList a{QStringLiteral("import"), QStringLiteral("--output"), work.filePath(QStringLiteral("out.oidlib"))};
        if (verbose)
            a << QStringLiteral("--verbose") << QStringLiteral("--report");
        a << files;
        QElapsedTimer t;
        t.start();
        p.start(cli, a);
        p.waitForFinished(-1);
        const double s = t.nsecsElapsed() / 1e9;
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() == 2)
            std::fprintf(stderr, "oidwright-cli failed (%d)\n", p.exitCode());
        return s;
    };

    if (once) {
        std::printf("entries: %d\n", windowrun(oncewithwindows).second);
        return 0;
    }

    // One of each first, to warm the file cache and the heap.
    const int entries = windowrun().second;
    clirun();
    std::vector<double> w, c, n, v;
    for (int r = 0; r < runs; ++r) {
        w.push_back(windowrun().first);
        c.push_back(clirun());
        n.push_back(windowrun(false).first);
        v.push_back(clirun(true));
    }
    const double wm = median(w), cm = median(c);
    const double wb = *std::min_element(w.begin(), w.end()), cb = *std::min_element(c.begin(), c.end());
    std::printf("files: %lld, entries: %d, runs: %d\n", qlonglong(files.size()), entries, runs);
    std::printf("window import   median %8.3f s   best %8.3f s\n", wm, wb);
    std::printf("  of it without windows  median %8.3f s\n", median(n));
    std::printf("oidwright-cli   median %8.3f s   best %8.3f s\n", cm, cb);
    const double vm = median(v), vb = *std::min_element(v.begin(), v.end());
    std::printf("oidwright-cli --verbose --report   median %8.3f s   best %8.3f s\n", vm, vb);
    std::printf("ratio window/cli: median %.2f, best %.2f (target at most 1.2): %s\n", wm / cm, wb / cb,
                wm / cm <= 1.2 ? "ok" : "OVER");
    // The window keeps every status line at the highest detail, which the
    // command line builds only with --verbose.
    std::printf("ratio window/cli --verbose --report: median %.2f, best %.2f\n", wm / vm, wb / vb);
    return 0;
}

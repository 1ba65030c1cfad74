#include "editor/timportcommand.h"

#include "common/folders.h"
#include "import/importcache.h"
#include "import/importer.h"
#include "mibreader/tmibfile.h"
#include "oidlibrary/toidfile.h"
#include "textfile/textfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>

namespace oidwright {

namespace {

const QString counterprog = QStringLiteral("counterprog");

QString progresslabel(const QString &msg, const QString &detail)
{
    if (msg == counterprog)
        return QStringLiteral("<p align=\"center\">Processing: <b>") + detail + QStringLiteral("</b>");
    QString label = QStringLiteral("<p align=\"center\">Searching for module: <b>") + msg + QStringLiteral("</b>");
    if (!detail.isEmpty())
        label += QStringLiteral("\r\n<br><center>in file: ") + detail + QStringLiteral("</p>");
    else
        label += QStringLiteral("\r\n</p>");
    return label;
}

} // namespace

eimportcancelled::eimportcancelled(QString message) : fmessage(std::move(message)), fwhat(fmessage.toUtf8())
{
}

int LineOfPosition(const QString &text, int position)
{
    const qsizetype before = qMin<qsizetype>(qMax(position - 1, 0), qMax<qsizetype>(text.size() - 1, 0));
    return 1 + int(QStringView(text).left(before).count(u'\n'));
}

TFileDialogSetup mibfiledialogsetup(const QString &mibpath)
{
    TFileDialogSetup setup;
    setup.startfolder = mibpath;
    setup.filters = QStringList{
        QStringLiteral("MIB Files (*.mib,*.my,*.txt) (*.mib *.my *.txt)"),
        QStringLiteral("mib File (*.mib) (*.mib)"),
        QStringLiteral("my File (*.my) (*.my)"),
        // "*.*" of the platform: files without an extension too.
        QStringLiteral("Any File (*)"),
    };
    setup.defaultsuffix = QStringLiteral("mib");
    return setup;
}

QString folderprefix(const QString &file)
{
    return withseparator(QFileInfo(file).absolutePath());
}

TImportCommand::TImportCommand(TOidFile &lib, TImportUi &ui, QString programfolder)
    : flib(lib), fui(ui), fprogramfolder(std::move(programfolder))
{
    setclock(nullptr);
}

// The library may be gone by now (the window frees its children last); its
// callbacks were unbound when the last file was done.
TImportCommand::~TImportCommand() = default;

void TImportCommand::setclock(std::function<qint64()> clock)
{
    if (clock) {
        fclock = std::move(clock);
        return;
    }
    QElapsedTimer timer;
    timer.start();
    fclock = [timer] { return timer.elapsed(); };
}

QString TImportCommand::standardmibfolder() const
{
    return asprefix(fprogramfolder) + QStringLiteral("stdmib/");
}

TImportResult TImportCommand::run(const QStringList &files)
{
    if (running())
        return TImportResult::refused;
    floglines.emplace();
    fstatlines.emplace();
    fcache = std::make_unique<mibimport::timportcache>();
    // Each file's import shows its status lines (ImportMibFile).
    if (files.size() > 1) {
        QList<QStringList> searchfolders;
        for (const QString &file : files)
            searchfolders << importSearchFolders(file, folderprefix(file), standardmibfolder());
        fcache->prefetch(files, searchfolders, 2, true);
    }
    TImportResult result = TImportResult::succeeded;
    const auto end = qScopeGuard([&] {
        fcache.reset();
        fui.hideprogress();
        fpending = false;
        fui.setlogtext(*floglines);
        floglines.reset();
        fstatlines.reset();
    });

    const QString stdfolder = standardmibfolder();
    for (const QString &file : files) {
        fcurrentmibfile = QFileInfo(file).fileName();
        fui.showprogress();
        QString failure;
        try {
            if (!ImportMibFile(file, folderprefix(file), true, stdfolder))
                result = TImportResult::failed;
            // The window stays up for the next file, which shows it again at
            // once: hidden here, it would be taken off the screen and put
            // back for every file (150 files: a fifth of the window's import
            // on an X display). The run hides it when it ends.
            continue;
        } catch (const eimportcancelled &e) {
            failure = e.message();
        } catch (const textfile::efileerror &e) {
            failure = e.message();
        } catch (const eimporterror &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            failure = QStringLiteral("Unknown error");
        }
        fui.hideprogress();
        try {
            showfailure(failure);
        } catch (...) {
        }
        return TImportResult::aborted;
    }
    try {
        showsummary(result == TImportResult::failed);
    } catch (...) {
        // A summary that cannot be shown ends the command quietly.
    }
    return result;
}

void TImportCommand::showfailure(const QString &message)
{
    QStringList lines = *fstatlines;
    lines << QString() << QString::fromLatin1(importfailednotice) << message << QStringLiteral("Adding Importlog:");
    lines << *floglines;
    lines << QString();
    fui.setlogtext(lines);
    fui.showlogmodal();
}

void TImportCommand::showsummary(bool failed)
{
    QStringList lines;
    if (failed) {
        lines = *fstatlines;
        lines << QString() << QString::fromLatin1(importfailednotice) << QStringLiteral("Adding Importlog:");
        lines << *floglines;
        lines << QString();
    } else {
        lines << QStringLiteral("Import successful!");
        lines << *fstatlines;
    }
    fui.setlogtext(lines);
    fui.showlogmodal();
}

bool TImportCommand::ImportMibFile(const QString &file, const QString &userfolder, bool reportwanted,
                                   const QString &stdfolder)
{
    if (!QFileInfo(stdfolder).isDir())
        fui.showmessage(QStringLiteral("Missing directory with standard mib files: ") + stdfolder);

    flib.onstatus = [this](const void *sender, const QString &text) { ImportStatus(sender, text); };
    flib.onprogress = [this](const void *sender, const QString &msg, const QString &detail) {
        ImportProgress(sender, msg, detail);
    };
    flib.verbose = 2;
    const auto unbind = qScopeGuard([this] {
        flib.onstatus = nullptr;
        flib.onprogress = nullptr;
    });

    TParseErrorReport report;
    int position = 0;
    try {
        const bool ok = importfile(file, userfolder, stdfolder);
        if (reportwanted && fstatlines)
            flib.importstat.report(*fstatlines);
        return ok;
    } catch (const eparseexception &e) {
        report.filename = e.filename();
        report.message = e.message();
        position = e.position();
    }

    fpending = false;
    fui.setprogresslabel(QStringLiteral(
        "<p align=\"center\"><font size=\"2\">One moment please, loading and analysing file...</font></p>"));
    fui.processevents();
    try {
        report.text = textfile::readText(report.filename);
    } catch (const textfile::efileerror &) {
        // Gone or unreadable since it was parsed: the dialog still tells the
        // error, with an empty view.
    }
    report.line = LineOfPosition(report.text, position);
    fui.hideprogress();
    if (fui.askparseerror(report) == TParseErrorAnswer::retry) {
        fui.showprogress();
        return false;
    }
    throw eimportcancelled(report.message);
}

bool TImportCommand::importfile(const QString &file, const QString &userfolder, const QString &stdfolder)
{
    return importfrommib(flib, file, userfolder, stdfolder, fprogramfolder, {}, fcache.get());
}

void TImportCommand::ImportStatus(const void *, const QString &text)
{
    if (floglines)
        floglines->append(text);
    // A module search held back by the interval is shown before the module
    // is parsed, which can take a while without further progress.
    tick(fpending && fpendingsearch);
}

void TImportCommand::ImportProgress(const void *, const QString &msg, const QString &detail)
{
    if (msg.isEmpty()) {
        fpending = false;
        fui.hideprogress();
        return;
    }
    if (!fcurrentmibfile.isEmpty() && fcurrentmibfile != fcaptionfile) {
        fui.setprogresscaption(QStringLiteral("Importing ") + fcurrentmibfile);
        fcaptionfile = fcurrentmibfile;
    }
    fpending = true;
    fpendingsearch = msg != counterprog;
    fpendingmsg = msg;
    fpendingdetail = detail;
    tick(false);
}

void TImportCommand::tick(bool force)
{
    const qint64 now = fclock();
    // A run of many files finds most modules read already: showing each
    // search before its module is taken would repaint the window a thousand
    // times and more in a second (150 files: the window's import took twice
    // as long as the command line's), so forced updates keep a shorter
    // interval of their own. A module that takes long to read is shown soon
    // all the same, by the status lines its parse sends.
    if (flastupdate && now - *flastupdate < (force ? finterval / 3 : finterval))
        return;
    flastupdate = now;
    if (fpending) {
        fpending = false;
        fui.setprogresslabel(progresslabel(fpendingmsg, fpendingdetail));
    }
    fui.processevents();
}

} // namespace oidwright

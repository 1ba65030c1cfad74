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

QString progresslabel(const QString &msg, const QString &detail)
{
    if (msg == counterProgress)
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

void TImportCommand::startcache(const QStringList &files)
{
    fcache = std::make_unique<mibimport::timportcache>();
    if (files.size() > 1) {
        QList<QStringList> searchfolders;
        for (const QString &file : files)
            searchfolders << importSearchFolders(file, folderprefix(file), standardmibfolder());
        fcache->prefetch(files, searchfolders, 2, true);
    }
}

mibimport::timportfailure TImportCommand::recordfailure(const QString &file)
{
    mibimport::timportfailure failure = mibimport::currentimportfailure(file);
    if (running())
        ffailures << failure;
    return failure;
}

QStringList TImportCommand::outcomelines() const
{
    const qsizetype failed = ffailures.size();
    QStringList lines{QStringLiteral("Imported %1 of %2 files; %3 failed, %4 cancelled")
                          .arg(fimported)
                          .arg(ffilecount)
                          .arg(failed)
                          .arg(qMax<qsizetype>(ffilecount - fimported - failed, 0))};
    for (const mibimport::timportfailure &f : ffailures)
        lines << mibimport::failurelines(f);
    const auto causes = mibimport::groupedcauses(ffailures);
    if (!causes.isEmpty()) {
        lines << QStringLiteral("Failures by cause:");
        for (const auto &[cause, count] : causes)
            lines << QStringLiteral("  ") + cause + QStringLiteral(": ") + mibimport::filecount(count);
    }
    return lines;
}

TImportResult TImportCommand::run(const QStringList &files)
{
    if (running())
        return TImportResult::refused;
    floglines.emplace();
    fstatlines.emplace();
    ffiles = files;
    findex = 0;
    fskipall = false;
    ffilecount = files.size();
    fimported = 0;
    ffailures.clear();
    // Each file's import shows its status lines (ImportMibFile).
    startcache(files);
    TImportResult result = TImportResult::succeeded;
    const auto end = qScopeGuard([&] {
        fcache.reset();
        fui.hideprogress();
        fpending = false;
        // What "Show Import Log..." shows afterwards: the outcome, then the
        // run's status lines.
        fui.setlogtext(outcomelines() + QStringList{QString()} + *floglines);
        floglines.reset();
        fstatlines.reset();
        ffiles.clear();
    });

    const QString stdfolder = standardmibfolder();
    for (findex = 0; findex < files.size(); ++findex) {
        const QString &file = files.at(findex);
        fcurrentmibfile = QFileInfo(file).fileName();
        // The caption and the count change together as the file begins: a
        // file whose modules the run has read already may report no progress.
        if (fcurrentmibfile != fcaptionfile) {
            fui.setprogresscaption(QStringLiteral("Importing ") + fcurrentmibfile);
            fcaptionfile = fcurrentmibfile;
        }
        fui.setprogresscount(QStringLiteral("file %1 of %2").arg(findex + 1).arg(files.size()));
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
            // Recorded as failed by ImportMibFile.
            failure = e.message();
        } catch (...) {
            failure = recordfailure(file).message;
        }
        fui.hideprogress();
        try {
            showfailure(failure);
        } catch (...) {
        }
        return TImportResult::aborted;
    }
    fui.hideprogress();
    try {
        showsummary(result == TImportResult::failed);
    } catch (...) {
        // A summary that cannot be shown ends the command quietly.
    }
    return result;
}

void TImportCommand::showfailure(const QString &message)
{
    QStringList lines = outcomelines();
    lines << QString();
    lines << *fstatlines;
    lines << QString() << QString::fromLatin1(importfailednotice) << message << QStringLiteral("Adding Importlog:");
    lines << *floglines;
    lines << QString();
    fui.setlogtext(lines);
    fui.showlogmodal();
}

void TImportCommand::showsummary(bool failed)
{
    QStringList lines = outcomelines();
    lines << QString();
    if (failed) {
        lines << *fstatlines;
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

    for (;;) {
        TParseErrorReport report;
        int position = 0;
        try {
            const bool ok = importfile(file, userfolder, stdfolder);
            if (reportwanted && fstatlines)
                flib.importstat.report(*fstatlines);
            if (running())
                ++fimported;
            return ok;
        } catch (const eparseexception &e) {
            report.filename = e.filename();
            report.message = e.message();
            position = e.position();
            recordfailure(file);
            if (fskipall)
                return false;
        }

        fpending = false;
        fui.setprogresslabel(QStringLiteral(
            "<p align=\"center\"><font size=\"2\">One moment please, loading and analysing file...</font></p>"));
        fui.processevents();
        try {
            report.text = textfile::readText(report.filename);
        } catch (const textfile::efileerror &) {
            // Gone or unreadable since it was parsed: the dialog still tells
            // the error, with an empty view.
        }
        report.line = LineOfPosition(report.text, position);
        fui.hideprogress();
        const TParseErrorAnswer answer = fui.askparseerror(report);
        if (answer == TParseErrorAnswer::cancel)
            throw eimportcancelled(report.message);
        fui.showprogress();
        if (answer == TParseErrorAnswer::retry) {
            // Counted again if the retry fails too.
            if (running())
                ffailures.removeLast();
            if (fcache)
                startcache(ffiles.mid(findex));
            continue;
        }
        fskipall = answer == TParseErrorAnswer::skipall;
        return false;
    }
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
    fpendingsearch = msg != counterProgress;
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

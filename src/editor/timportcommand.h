#pragma once
// "Import MIB File..." without widgets: imports the chosen files one after the
// other into the window's library, collects the run's status and report
// lines, drives the progress window, asks about parse errors and fills the
// log window. The windows it drives sit behind TImportUi, so that tests
// answer with a recording fake.

#include "editor/teditordialogs.h"

#include "import/importoutcome.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace mibimport {
class timportcache;
}

class TOidFile;

namespace oidwright {

// What the parse error dialog shows.
struct TParseErrorReport {
    QString filename;  // the file the error lies in: the chosen file or one of its imports
    QString message;
    int line = 1;      // 1-based line of the error in text
    QString text;      // that file's lines joined with CR LF; empty when it could not be read again
};

// The answer to a parse error: import the same file again, searching
// afresh; go on with the next file; go on and skip every later failure of
// the run without asking; end the run.
enum class TParseErrorAnswer { retry, skip, skipall, cancel };

// How a run ended.
enum class TImportResult {
    refused,   // another run was going on: nothing was done
    succeeded, // every file imported and every object resolved
    failed,    // a file returned false or was skipped after a parse error
    aborted,   // a parse error was cancelled or another error stopped the run
};

// The windows an import run drives.
class TImportUi {
public:
    virtual ~TImportUi() = default;

    // The progress window: shown centred on the main window and in front.
    virtual void showprogress() = 0;
    virtual void hideprogress() = 0;
    virtual void setprogresscaption(const QString &caption) = 0;
    virtual void setprogresslabel(const QString &html) = 0;
    // Which file of the run is being imported ("file 2 of 5").
    virtual void setprogresscount(const QString &text) = 0;
    // Lets pending user-interface events run, so that the windows repaint.
    virtual void processevents() = 0;

    // A plain message with OK.
    virtual void showmessage(const QString &text) = 0;
    // The parse error dialog, modal.
    virtual TParseErrorAnswer askparseerror(const TParseErrorReport &report) = 0;

    // Replaces the log window's text.
    virtual void setlogtext(const QStringList &lines) = 0;
    // Shows the log window modally with the text it holds.
    virtual void showlogmodal() = 0;
};

// The notice of every failed run's summary.
inline constexpr const char *importfailednotice =
    "Something went wrong. Please check if all needed include/import files are in the stdmib or working path.";

// The line number of a 1-based character position in text: one more than
// the number of line feeds before it (the last character never counts).
int LineOfPosition(const QString &text, int position);

// The import dialog of MIB files, opening in mibpath.
TFileDialogSetup mibfiledialogsetup(const QString &mibpath);

// The folder of a file, with a trailing separator.
QString folderprefix(const QString &file);

class TImportCommand {
public:
    // lib: the window's library; programfolder: where stdmib/ and
    // replacelist.txt are.
    TImportCommand(TOidFile &lib, TImportUi &ui, QString programfolder);
    ~TImportCommand();
    TImportCommand(const TImportCommand &) = delete;
    TImportCommand &operator=(const TImportCommand &) = delete;

    // Imports files in order, each with its own folder as the user folder,
    // shows the summary in the log window and leaves the run's outcome and
    // status lines there. The progress window is hidden when the run ends,
    // whatever happened, before the log or any message shows.
    // Refuses (and shows nothing) while a run is going on: the progress
    // steps let user input through, which may ask for another import.
    TImportResult run(const QStringList &files);
    bool running() const { return floglines.has_value(); }

    // Imports one file; false when an object did not resolve or the file was
    // skipped after a parse error. "Retry" imports it again. A cancelled
    // parse error throws eimportcancelled; other errors pass on.
    bool ImportMibFile(const QString &file, const QString &userfolder, bool reportwanted, const QString &stdfolder);
    // The library's status channel: one line of the run's log.
    void ImportStatus(const void *sender, const QString &text);
    // The library's progress channel, also used by the tree rebuild.
    void ImportProgress(const void *sender, const QString &msg, const QString &detail);

    // What the log starts with: the totals of the last run ("Imported 3 of
    // 5 files; 1 failed, 1 cancelled"), each failed file's error lines as
    // oidwright-cli --keep-going prints them, and the causes grouped, most
    // frequent first. Kept until the next run starts.
    QStringList outcomelines() const;
    const QList<mibimport::timportfailure> &failures() const { return ffailures; }

    // File name (without folder) of the file being imported, kept after
    // the run for the progress caption of later tree rebuilds.
    const QString &currentmibfile() const { return fcurrentmibfile; }
    void clearcurrentmibfile() { fcurrentmibfile.clear(); }
    // "stdmib" under the program folder, with a trailing separator.
    QString standardmibfolder() const;

    // The progress window changes at most once per interval (milliseconds);
    // a big import reports every value assignment. A module search held back
    // by the interval is shown before its module is read, but no sooner than
    // a third of the interval after the last change. clock gives milliseconds
    // (tests pass their own).
    void setprogressinterval(qint64 ms) { finterval = ms; }
    void setclock(std::function<qint64()> clock);

private:
    // The one place a file is handed to the import.
    bool importfile(const QString &file, const QString &userfolder, const QString &stdfolder);
    // A new cache for the run from the current file on: "Retry" searches
    // afresh, and the run's cache would keep serving the folder listings and
    // parses that made the file fail.
    void startcache(const QStringList &files);
    // Records the failure of file for the exception being handled.
    mibimport::timportfailure recordfailure(const QString &file);
    void showfailure(const QString &message);
    void showsummary(bool failed);
    // Puts a held-back label into the progress window and lets events run,
    // when the interval has passed (with force, a third of it).
    void tick(bool force);

    TOidFile &flib;
    TImportUi &fui;
    QString fprogramfolder;
    QString fcurrentmibfile;
    std::optional<QStringList> floglines;
    std::optional<QStringList> fstatlines;
    // What the files of the running import share (folders read, modules
    // parsed); made when a run starts and dropped when it ends.
    std::unique_ptr<mibimport::timportcache> fcache;
    // The running import: its files and the index of the one being imported.
    QStringList ffiles;
    qsizetype findex = 0;
    bool fskipall = false; // "Skip all": later failures are skipped unasked
    // The outcome of the running or last run.
    qsizetype ffilecount = 0;
    int fimported = 0;
    QList<mibimport::timportfailure> ffailures;

    std::function<qint64()> fclock;
    qint64 finterval = 30;
    std::optional<qint64> flastupdate;
    QString fcaptionfile; // the file the progress caption names
    // The last progress report not shown yet.
    bool fpending = false;
    bool fpendingsearch = false; // it names a module being searched for
    QString fpendingmsg;
    QString fpendingdetail;
};

// "Cancel import" in the parse error dialog: ends the run with the parse
// error's message.
class eimportcancelled : public std::exception {
public:
    explicit eimportcancelled(QString message);
    QString message() const { return fmessage; }
    const char *what() const noexcept override { return fwhat.constData(); }

private:
    QString fmessage;
    QByteArray fwhat;
};

} // namespace oidwright

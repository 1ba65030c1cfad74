/*
 * Runs the MIB import on small fixture modules and checks its effect on the library, the windows
 * and the log. TImportCommand works on a TOidFile and reports through TImportUi; the fake behind
 * that interface records the calls and answers parse errors from a queue. A test therefore fills
 * the queue before run() and compares the recorded events, reports and log texts afterwards. The
 * ImportCommand tests drive imports of one or more files, while the ImportProgress tests put a
 * variable in place of the clock, so that the pacing of window updates can be checked without
 * waiting.
 */
#include "editor/timportcommand.h"
#include "importwintest.h"

#include "oidlibrary/toidfile.h"
#include "textfile/textfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace oidwright;
using namespace importwintest;

namespace {

// Records what the import run does to its windows and answers parse errors
// from a queue (cancel when it runs dry).
struct trecordingui : TImportUi {
    // One list for the calls whose order matters: show, hide, message, parse error and summary.
    // Captions, labels and counts have lists of their own and do not appear here, so neighbours in
    // this list need not be neighbouring calls.
    QStringList events;
    QList<TParseErrorReport> reports;
    QList<TParseErrorAnswer> answers;
    // A copy of the log text for each time the log was shown. logtext alone is not enough, because
    // the run sets it again after the log has closed.
    QList<QStringList> summaries;
    QStringList logtext;
    QStringList labels;
    QStringList captions;
    QStringList messages;
    QStringList counts;
    int processed = 0;
    // Called from inside processevents(), so a test can act in the middle of a run, as a user
    // could while events are handled.
    std::function<void()> onprocess;
    // Called while the question is open, before the answer is taken from the queue. A test can
    // change files here and have the following retry see them.
    std::function<void(const TParseErrorReport &)> onask;

    void showprogress() override { events << QStringLiteral("show"); }
    void hideprogress() override { events << QStringLiteral("hide"); }
    void setprogresscaption(const QString &caption) override { captions << caption; }
    void setprogresslabel(const QString &html) override { labels << html; }
    void setprogresscount(const QString &text) override { counts << text; }
    void processevents() override
    {
        ++processed;
        if (onprocess)
            onprocess();
    }
    void showmessage(const QString &text) override
    {
        messages << text;
        events << QStringLiteral("message");
    }
    TParseErrorAnswer askparseerror(const TParseErrorReport &report) override
    {
        reports << report;
        events << QStringLiteral("parseerror");
        if (onask)
            onask(report);
        return answers.isEmpty() ? TParseErrorAnswer::cancel : answers.takeFirst();
    }
    void setlogtext(const QStringList &lines) override { logtext = lines; }
    void showlogmodal() override
    {
        summaries << logtext;
        events << QStringLiteral("summary");
    }
};

QStringList entrynames(const TOidFile &lib)
{
    QStringList names;
    for (const TOidData *d : lib.Data())
        names << d->name;
    return names;
}

// Entry names start with the module and a bar. Comparing with the bar included keeps a module from
// matching another one whose name merely begins the same way.
bool hasentryof(const TOidFile &lib, const QString &module)
{
    for (const TOidData *d : lib.Data()) {
        if (d->name.startsWith(module + u'|'))
            return true;
    }
    return false;
}

class ImportCommand : public ::testing::Test {
protected:
    // The application object before any run: a run of several files parses
    // ahead on a thread of its own, which opens files, and Qt takes the first
    // thread that makes an object of its for its main thread. Were that the
    // parsing thread, the window tests after these would find the main
    // window's application-wide event filter ignored.
    void SetUp() override { ensureapplication(); }

    // The order of these three matters: command is built with lib and ui, members are initialised
    // in the order of declaration, and they are destroyed in reverse, so command goes first.
    TOidFile lib;
    trecordingui ui;
    TImportCommand command{lib, ui, programfolder()};
};

// The line that parts the reports from the failure details. The tests look up its index and check
// the lines after it by their distance from it.
const QString notice = QString::fromLatin1(importfailednotice);

// The text after the run's outcome and the empty line that ends it, which
// the log starts with.
QStringList afteroutcome(const QStringList &lines, const QStringList &outcome)
{
    EXPECT_EQ(lines.mid(0, outcome.size()), outcome);
    // value() gives "(none)" past the end, so a log that stops right after the outcome fails here
    // and does not pass for one with an empty line.
    EXPECT_EQ(lines.value(outcome.size(), QStringLiteral("(none)")), QString());
    return lines.mid(outcome.size() + 1);
}

} // namespace

TEST(LineOfPosition, CountsLineFeedsBeforeThePosition)
{
    struct {
        const char *text;
        int position;
        int line;
    } const rows[] = {
        {"", 1, 1},
        {"abc", 0, 1},
        {"abc", 3, 1},
        {"a\r\nb", 3, 1},  // on the line feed itself
        {"a\r\nb", 4, 2},
        {"a\r\nb\r\nc", 7, 3},
        {"a\r\n", 9, 1},   // the last character never counts
        {"a\r\n\r\n", 99, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.text) + " @" + std::to_string(row.position));
        EXPECT_EQ(LineOfPosition(QString::fromLatin1(row.text), row.position), row.line);
    }
}

TEST(MibFileDialog, OffersTheFourFileTypesInOrder)
{
    const TFileDialogSetup setup = mibfiledialogsetup(QStringLiteral("/mibs/"));
    EXPECT_EQ(setup.startfolder, QStringLiteral("/mibs/"));
    EXPECT_EQ(setup.defaultsuffix, QStringLiteral("mib"));
    // In the first three filters the last parentheses hold the patterns, separated by spaces as
    // Qt's file dialogs expect; the parentheses before them are part of the label.
    EXPECT_EQ(setup.filters, (QStringList{"MIB Files (*.mib,*.my,*.txt) (*.mib *.my *.txt)",
                                         "mib File (*.mib) (*.mib)", "my File (*.my) (*.my)", "Any File (*)"}));
}

TEST_F(ImportCommand, SuccessfulRunShowsTheReportsThenKeepsTheStatusLines)
{
    const QString one = mib("ZQ-ONE-MIB.mib");
    const QString three = mib("ZQ-THREE-MIB.mib");
    EXPECT_EQ(command.run({one, three}), TImportResult::succeeded);

    EXPECT_TRUE(hasentryof(lib, QStringLiteral("ZQ-ONE-MIB")));
    EXPECT_TRUE(hasentryof(lib, QStringLiteral("ZQ-THREE-MIB")));
    EXPECT_EQ(lib.verbose, 2);
    // The library must not keep callbacks once the run is over: it can outlive the command, and a
    // later call would then reach an object that is gone.
    EXPECT_FALSE(lib.onstatus);
    EXPECT_FALSE(lib.onprogress);

    ASSERT_EQ(ui.summaries.size(), 1);
    EXPECT_EQ(command.outcomelines(), QStringList{"Imported 2 of 2 files; 0 failed, 0 cancelled"});
    const QStringList summary = afteroutcome(ui.summaries[0], command.outcomelines());
    ASSERT_GE(summary.size(), 3);
    // After a success a headline and an empty line come before the reports. A run with a skipped
    // file has only the empty line there, as the next test shows.
    EXPECT_EQ(summary[0], QStringLiteral("Import successful!"));
    EXPECT_EQ(summary[1], QString());
    EXPECT_EQ(summary[2], QStringLiteral("Report for %1:").arg(one));
    EXPECT_TRUE(summary.contains(QStringLiteral("Report for %1:").arg(three)));
    EXPECT_FALSE(summary.contains(notice));

    // Afterwards the window holds the outcome and the run's status lines.
    const QStringList logtext = afteroutcome(ui.logtext, command.outcomelines());
    ASSERT_FALSE(logtext.isEmpty());
    EXPECT_EQ(logtext.first(), QStringLiteral("Load: ") + one);
    EXPECT_TRUE(logtext.contains(QStringLiteral("Load: ") + three));
    EXPECT_TRUE(logtext.contains(QStringLiteral("MIB: ZQ-THREE-MIB")));
    // The reports belong to the summary alone; the text left in the window afterwards is the
    // outcome and the status lines.
    for (const QString &line : logtext)
        EXPECT_FALSE(line.startsWith(QStringLiteral("Report for"))) << line.toStdString();

    EXPECT_EQ(command.currentmibfile(), QStringLiteral("ZQ-THREE-MIB.mib"));
    EXPECT_TRUE(ui.captions.contains(QStringLiteral("Importing ZQ-ONE-MIB.mib")));
    EXPECT_EQ(ui.captions.last(), QStringLiteral("Importing ZQ-THREE-MIB.mib"));
    // The progress window stays up from one file to the next, and goes when
    // the run ends, before the log shows.
    EXPECT_EQ(ui.events, (QStringList{"show", "show", "hide", "summary", "hide"}));
    EXPECT_EQ(ui.counts, (QStringList{"file 1 of 2", "file 2 of 2"}));
    EXPECT_FALSE(command.running());
}

TEST_F(ImportCommand, ParseErrorAnsweredSkipGoesOnWithTheNextFile)
{
    const QString one = mib("ZQ-ONE-MIB.mib");
    const QString two = mib("ZQ-TWO-MIB.mib");
    const QString three = mib("ZQ-THREE-MIB.mib");
    ui.answers << TParseErrorAnswer::skip;
    // The result is "failed" when the run went through all its files and at least one did not
    // import. A run that stops early gives "aborted" instead.
    EXPECT_EQ(command.run({one, two, three}), TImportResult::failed);

    EXPECT_TRUE(hasentryof(lib, QStringLiteral("ZQ-ONE-MIB")));
    EXPECT_FALSE(hasentryof(lib, QStringLiteral("ZQ-TWO-MIB")));
    EXPECT_TRUE(hasentryof(lib, QStringLiteral("ZQ-THREE-MIB")));

    ASSERT_EQ(ui.reports.size(), 1);
    EXPECT_EQ(ui.reports[0].filename, two);
    EXPECT_EQ(ui.reports[0].message, QStringLiteral("\"{\" or number expected."));
    EXPECT_EQ(ui.reports[0].line, 5);
    EXPECT_EQ(ui.reports[0].text, textfile::readText(two));
    // The progress window hides for the dialog and comes back after "Skip".
    const qsizetype asked = ui.events.indexOf(QStringLiteral("parseerror"));
    EXPECT_EQ(ui.events.at(asked - 1), QStringLiteral("hide"));
    EXPECT_EQ(ui.events.at(asked + 1), QStringLiteral("show"));
    EXPECT_TRUE(ui.labels.contains(QStringLiteral(
        "<p align=\"center\"><font size=\"2\">One moment please, loading and analysing file...</font></p>")));

    // The summary: the outcome, the reports of the first and third file, the
    // notice, the status lines.
    ASSERT_EQ(ui.summaries.size(), 1);
    // The counts come first, then a line "file:line: message" for the failed file, then the causes
    // with the number of files each one stopped.
    EXPECT_EQ(command.outcomelines(),
              (QStringList{"Imported 2 of 3 files; 1 failed, 0 cancelled", two + ":5: \"{\" or number expected.",
                           "Failures by cause:", "  \"{\" or number expected.: 1 file"}));
    const QStringList summary = afteroutcome(ui.summaries[0], command.outcomelines());
    const QStringList logtext = afteroutcome(ui.logtext, command.outcomelines());
    EXPECT_EQ(summary[0], QString());
    EXPECT_EQ(summary[1], QStringLiteral("Report for %1:").arg(one));
    EXPECT_TRUE(summary.contains(QStringLiteral("Report for %1:").arg(three)));
    EXPECT_FALSE(summary.contains(QStringLiteral("Report for %1:").arg(two)));
    const qsizetype at = summary.indexOf(notice);
    ASSERT_GT(at, 0);
    EXPECT_EQ(summary[at - 1], QString());
    EXPECT_EQ(summary[at + 1], QStringLiteral("Adding Importlog:"));
    EXPECT_EQ(summary[at + 2], QStringLiteral("Load: ") + one);
    EXPECT_EQ(summary.mid(at + 2, logtext.size()), logtext);
    // Adds up as at lines before the notice, 2 for the notice and the heading, the status lines,
    // and 1 for the empty line at the end.
    EXPECT_EQ(summary.size(), at + 2 + logtext.size() + 1);
    EXPECT_EQ(summary.last(), QString());
    EXPECT_TRUE(logtext.contains(QStringLiteral("Load: ") + two));
    EXPECT_TRUE(logtext.contains(QStringLiteral("Load: ") + three));
}

TEST_F(ImportCommand, ParseErrorAnsweredCancelEndsTheRun)
{
    const QString one = mib("ZQ-ONE-MIB.mib");
    const QString two = mib("ZQ-TWO-MIB.mib");
    const QString three = mib("ZQ-THREE-MIB.mib");
    ui.answers << TParseErrorAnswer::cancel;
    // Cancel stops the run at the second file. What the first file brought in stays in the
    // library; the run is not undone.
    EXPECT_EQ(command.run({one, two, three}), TImportResult::aborted);

    EXPECT_TRUE(hasentryof(lib, QStringLiteral("ZQ-ONE-MIB")));
    EXPECT_FALSE(hasentryof(lib, QStringLiteral("ZQ-THREE-MIB")));
    ASSERT_EQ(ui.summaries.size(), 1);
    // The cancelled file failed; the one after it was never tried.
    EXPECT_EQ(command.outcomelines().value(0), QStringLiteral("Imported 1 of 3 files; 1 failed, 1 cancelled"));
    const QStringList summary = afteroutcome(ui.summaries[0], command.outcomelines());
    const QStringList logtext = afteroutcome(ui.logtext, command.outcomelines());
    EXPECT_EQ(summary[1], QStringLiteral("Report for %1:").arg(one));
    const qsizetype at = summary.indexOf(notice);
    ASSERT_GT(at, 0);
    // After a cancel the message itself follows the notice, which moves the heading and the status
    // lines down by one compared with a skipped file.
    EXPECT_EQ(summary[at + 1], QStringLiteral("\"{\" or number expected."));
    EXPECT_EQ(summary[at + 2], QStringLiteral("Adding Importlog:"));
    EXPECT_EQ(summary.mid(at + 3, logtext.size()), logtext);
    EXPECT_EQ(summary.last(), QString());
    EXPECT_FALSE(logtext.contains(QStringLiteral("Load: ") + three));
    // The progress window does not come back after the dialog.
    EXPECT_EQ(ui.events.mid(ui.events.indexOf(QStringLiteral("parseerror"))),
              (QStringList{"parseerror", "hide", "summary", "hide"}));
}

TEST_F(ImportCommand, ParseErrorsShowTheFileTheyLieIn)
{
    // The chosen file and the file the error lies in can differ. ZQ-USES-MIB fails because of a
    // module it imports, so report, line and text have to be those of ZQ-BROKEN-TC; pairing that
    // line with the chosen file would point at the wrong place.
    struct {
        const char *chosen;
        const char *errorfile;
        int line;
        const char *message;
    } const rows[] = {
        {"ZQ-LONG-MIB.mib", "ZQ-LONG-MIB.mib", 40, "\"{\" or number expected."},
        // a module the chosen one imports
        {"ZQ-USES-MIB.mib", "ZQ-BROKEN-TC.mib", 6, "\"{\" or number expected."},
        // an import found nowhere: the IMPORTS clause that names it
        {"ZQ-LOST-MIB.mib", "ZQ-LOST-MIB.mib", 7, "Missing import module: ZQ-NOWHERE-MIB"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.chosen);
        // The row gets its own library, recorder and command, so that entries, reports and unused
        // answers of one row cannot affect the next.
        TOidFile library;
        trecordingui recording;
        recording.answers << TParseErrorAnswer::skip;
        TImportCommand importer(library, recording, programfolder());
        EXPECT_EQ(importer.run({mib(row.chosen)}), TImportResult::failed);
        ASSERT_EQ(recording.reports.size(), 1);
        const TParseErrorReport &report = recording.reports[0];
        EXPECT_EQ(report.filename, mib(row.errorfile));
        EXPECT_EQ(report.line, row.line);
        EXPECT_EQ(report.message, QString::fromLatin1(row.message));
        EXPECT_EQ(report.text, textfile::readText(mib(row.errorfile)));
    }
}

// A copy of the fixture module name in dir; its path.
QString copymib(const QTemporaryDir &dir, const char *name)
{
    const QString to = dir.filePath(QString::fromLatin1(name));
    QFile::copy(mib(name), to);
    return to;
}

TEST_F(ImportCommand, RunSteeredThroughAMissingModuleFixedBeforeRetryAndSyntaxErrors)
{
    // Works on copies, because the test adds a module to the folder during the run and must leave
    // the fixtures as they are.
    QTemporaryDir dir;
    const QString one = copymib(dir, "ZQ-ONE-MIB.mib");
    const QString lost = copymib(dir, "ZQ-LOST-MIB.mib");
    const QString two = copymib(dir, "ZQ-TWO-MIB.mib");
    const QString uses = copymib(dir, "ZQ-USES-MIB.mib");
    // Not passed to run() itself: ZQ-USES-MIB imports this module, so it has to lie in the same
    // folder to be found and to fail there.
    const QString broken = copymib(dir, "ZQ-BROKEN-TC.mib");
    const QString three = copymib(dir, "ZQ-THREE-MIB.mib");
    // The missing module turns up in the folder while the dialog is open;
    // "Retry" finds it although the run has listed the folder already.
    ui.onask = [&](const TParseErrorReport &report) {
        // Acts on this one message and lets the two syntax errors pass. The file is on disk before
        // askparseerror() returns "Retry", so the second attempt has to look at the folder again
        // and not rely on an earlier listing.
        if (report.message == QStringLiteral("Missing import module: ZQ-NOWHERE-MIB")) {
            textfile::writeAnsiLines(dir.filePath(QStringLiteral("ZQ-NOWHERE-MIB.mib")),
                                     {"ZQ-NOWHERE-MIB DEFINITIONS ::= BEGIN", "IMPORTS zelquor FROM ZELQUOR-STANDARD-MIB;",
                                      "ZqNowhere ::= INTEGER", "END"});
        }
    };
    // Used up in the order of the failures: retry for the missing module, skip for ZQ-TWO-MIB,
    // skip for the broken module behind ZQ-USES-MIB.
    ui.answers << TParseErrorAnswer::retry << TParseErrorAnswer::skip << TParseErrorAnswer::skip;
    EXPECT_EQ(command.run({one, lost, two, uses, three}), TImportResult::failed);

    ASSERT_EQ(ui.reports.size(), 3);
    EXPECT_EQ(ui.reports[0].filename, lost);
    EXPECT_EQ(ui.reports[1].filename, two);
    EXPECT_EQ(ui.reports[2].filename, broken);
    EXPECT_TRUE(hasentryof(lib, QStringLiteral("ZQ-ONE-MIB")));
    EXPECT_TRUE(hasentryof(lib, QStringLiteral("ZQ-THREE-MIB")));
    // ZQ-LOST-MIB is tried twice but counted once: a retry does not report "file 2 of 5" again or
    // shift the numbers after it.
    EXPECT_EQ(ui.counts, (QStringList{"file 1 of 5", "file 2 of 5", "file 3 of 5", "file 4 of 5", "file 5 of 5"}));

    // The log starts with the outcome: the retried file counts as imported.
    const QStringList outcome{
        "Imported 3 of 5 files; 2 failed, 0 cancelled",
        two + ":5: \"{\" or number expected.",
        broken + ":6: \"{\" or number expected.",
        "  while importing " + uses,
        "Failures by cause:",
        "  \"{\" or number expected.: 2 files",
    };
    // Three imported are one, lost and three; two failed are two and uses. The failure of uses is
    // listed at the place of the error in the broken module, with the chosen file on the line
    // below. Both failures share one message, so they form a single cause with 2 files.
    EXPECT_EQ(command.outcomelines(), outcome);
    ASSERT_EQ(ui.summaries.size(), 1);
    const QStringList summary = afteroutcome(ui.summaries[0], outcome);
    EXPECT_TRUE(summary.contains(QStringLiteral("Report for %1:").arg(lost)));
    EXPECT_TRUE(summary.contains(notice));
    // Called for its checks alone: the text kept in the window has to start with the same outcome
    // as the summary.
    afteroutcome(ui.logtext, outcome);
}

TEST_F(ImportCommand, SkipAllSkipsEveryLaterFailureWithoutAsking)
{
    const QString one = mib("ZQ-ONE-MIB.mib");
    const QString two = mib("ZQ-TWO-MIB.mib");
    const QString lost = mib("ZQ-LOST-MIB.mib");
    const QString uses = mib("ZQ-USES-MIB.mib");
    // A single answer for three failures. If a second question came up, the empty queue would
    // answer cancel and the run would end as aborted, not failed.
    ui.answers << TParseErrorAnswer::skipall;
    EXPECT_EQ(command.run({two, one, lost, uses}), TImportResult::failed);

    EXPECT_EQ(ui.reports.size(), 1);
    EXPECT_EQ(ui.events.count(QStringLiteral("parseerror")), 1);
    EXPECT_TRUE(hasentryof(lib, QStringLiteral("ZQ-ONE-MIB")));
    // Each skipped file is in the log; the causes are grouped, most
    // frequent first.
    EXPECT_EQ(command.outcomelines(), (QStringList{
                                          "Imported 1 of 4 files; 3 failed, 0 cancelled",
                                          two + ":5: \"{\" or number expected.",
                                          lost + ":7: Missing import module: ZQ-NOWHERE-MIB",
                                          mib("ZQ-BROKEN-TC.mib") + ":6: \"{\" or number expected.",
                                          "  while importing " + uses,
                                          "Failures by cause:",
                                          "  \"{\" or number expected.: 2 files",
                                          "  Missing import module: ZQ-NOWHERE-MIB: 1 file",
                                      }));
    // A later run asks again.
    ui.answers << TParseErrorAnswer::skip;
    // The recorder is the same as before, so the second report in its list is the one from this
    // run. "Skip all" did not carry over.
    EXPECT_EQ(command.run({two}), TImportResult::failed);
    EXPECT_EQ(ui.reports.size(), 2);
}

TEST_F(ImportCommand, ProgressIsHiddenBeforeTheLogShowsInEveryOutcome)
{
    QTemporaryDir dir;
    const QString gone = dir.filePath(QStringLiteral("GONE-MIB.mib"));
    struct {
        const char *name;
        QStringList files;
        QList<TParseErrorAnswer> answers;
        TImportResult result;
    } const rows[] = {
        {"succeeded", {mib("ZQ-ONE-MIB.mib"), mib("ZQ-THREE-MIB.mib")}, {}, TImportResult::succeeded},
        {"skipped", {mib("ZQ-TWO-MIB.mib"), mib("ZQ-ONE-MIB.mib")}, {TParseErrorAnswer::skip}, TImportResult::failed},
        {"skip all", {mib("ZQ-TWO-MIB.mib"), mib("ZQ-LOST-MIB.mib")}, {TParseErrorAnswer::skipall}, TImportResult::failed},
        {"cancelled", {mib("ZQ-ONE-MIB.mib"), mib("ZQ-TWO-MIB.mib")}, {TParseErrorAnswer::cancel}, TImportResult::aborted},
        {"unreadable", {mib("ZQ-ONE-MIB.mib"), gone}, {}, TImportResult::aborted},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TOidFile library;
        trecordingui recording;
        recording.answers = row.answers;
        TImportCommand importer(library, recording, programfolder());
        EXPECT_EQ(importer.run(row.files), row.result);
        const QStringList &events = recording.events;
        // The index is -1 without a summary, and 0 would leave no event before it to look at,
        // hence the assertion that it is greater than 0.
        const qsizetype summary = events.indexOf(QStringLiteral("summary"));
        ASSERT_GT(summary, 0);
        EXPECT_EQ(events.count(QStringLiteral("summary")), 1);
        EXPECT_EQ(events.at(summary - 1), QStringLiteral("hide"));
        EXPECT_FALSE(events.mid(summary).contains(QStringLiteral("show")));
    }
}

TEST_F(ImportCommand, UnreadableFileEndsTheRunWithThePlatformMessage)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("GONE-MIB.mib"));
    // A file that cannot be read is not offered as a parse error, so there is no choice to skip
    // it. The run ends at once, and the good file behind it stays unimported.
    EXPECT_EQ(command.run({missing, mib("ZQ-ONE-MIB.mib")}), TImportResult::aborted);

    EXPECT_EQ(lib.count(), 0);
    ASSERT_EQ(ui.summaries.size(), 1);
    const QStringList &summary = ui.summaries[0];
    const qsizetype at = summary.indexOf(notice);
    ASSERT_GE(at, 0);
    EXPECT_TRUE(summary[at + 1].contains(missing)) << summary[at + 1].toStdString();
    EXPECT_TRUE(summary[at + 1].contains(QStringLiteral("No such file"))) << summary[at + 1].toStdString();
    EXPECT_TRUE(ui.reports.isEmpty());
}

TEST_F(ImportCommand, MissingStandardFolderIsToldAndTheImportGoesOn)
{
    // ImportMibFile on its own, with a standard folder that does not exist
    // (the standard module itself comes from the program folder, and the
    // user folder holds the module's import).
    QTemporaryDir dir;
    const QString nowhere = dir.filePath(QStringLiteral("stdmib/"));
    EXPECT_TRUE(command.ImportMibFile(mib("ZQ-ONE-MIB.mib"), programfolder() + "/stdmib/", false, nowhere));
    EXPECT_EQ(ui.messages, QStringList{QStringLiteral("Missing directory with standard mib files: ") + nowhere});
    EXPECT_TRUE(hasentryof(lib, QStringLiteral("ZQ-ONE-MIB")));
}

TEST_F(ImportCommand, ProgramWithoutStandardFolderFailsOnTheStandardModule)
{
    // Without stdmib beside the program the standard module cannot be read
    // either: the message, then the failure summary; later files are not tried.
    QTemporaryDir program;
    trecordingui recording;
    // An empty temporary folder takes the place of the program folder, so there is no stdmib below
    // it.
    TImportCommand importer(lib, recording, program.path());
    EXPECT_EQ(importer.run({mib("ZQ-ONE-MIB.mib"), mib("ZQ-THREE-MIB.mib")}), TImportResult::aborted);
    // One message although two files were given: the run has ended before it gets to the second.
    EXPECT_EQ(recording.messages,
              QStringList{QStringLiteral("Missing directory with standard mib files: ") + program.path() + "/stdmib/"});
    ASSERT_EQ(recording.summaries.size(), 1);
    EXPECT_TRUE(recording.summaries[0].contains(notice));
    EXPECT_EQ(lib.count(), 0);
}

TEST_F(ImportCommand, RefusesASecondRunWhileOneRuns)
{
    std::optional<TImportResult> inner;
    ui.onprocess = [&] {
        // The outer run lets events through more than once, and the nested run is wanted a single
        // time. inner stays empty until the nested run() returns, so a refused run has to return
        // before it handles events itself; otherwise this hook would call itself again.
        if (!inner)
            inner = command.run({mib("ZQ-THREE-MIB.mib")});
    };
    EXPECT_EQ(command.run({mib("ZQ-ONE-MIB.mib")}), TImportResult::succeeded);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(*inner, TImportResult::refused);
    EXPECT_FALSE(hasentryof(lib, QStringLiteral("ZQ-THREE-MIB")));
    // The refused run showed no log of its own; the one summary is that of the outer run.
    EXPECT_EQ(ui.summaries.size(), 1);
    // A run after the first one ends is not refused.
    ui.onprocess = nullptr;
    EXPECT_EQ(command.run({mib("ZQ-THREE-MIB.mib")}), TImportResult::succeeded);
    EXPECT_TRUE(hasentryof(lib, QStringLiteral("ZQ-THREE-MIB")));
}

TEST_F(ImportCommand, ImportingTheSameFileTwiceReplacesItsEntries)
{
    command.run({mib("ZQ-ONE-MIB.mib")});
    const QStringList first = entrynames(lib);
    command.run({mib("ZQ-ONE-MIB.mib")});
    // The lists are compared with their order, so the second import may neither double the entries
    // nor move them.
    EXPECT_EQ(entrynames(lib), first);
}

class ImportProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock reads the variable at the time of each call, so a test moves time by changing
        // now. It is installed here, when now has its value; command is declared before now and is
        // therefore built earlier.
        command.setclock([this] { return now; });
        // In milliseconds, like now. The numbers in the tests below rest on it: 30 for counters,
        // and a third of it, 10, for a module search that was held back.
        command.setprogressinterval(30);
    }
    TOidFile lib;
    trecordingui ui;
    TImportCommand command{lib, ui, programfolder()};
    qint64 now = 1000;
};

TEST_F(ImportProgress, LabelsSayWhatIsBeingDone)
{
    // The message "counterprog" announces a count, which the detail holds. The other two rows give
    // a module name, with the file being looked at in the detail; an empty detail leaves out the
    // file line.
    struct {
        const char *msg;
        const char *detail;
        const char *label;
    } const rows[] = {
        {"counterprog", "raw counter 3/9", "<p align=\"center\">Processing: <b>raw counter 3/9</b>"},
        {"IF-MIB", "", "<p align=\"center\">Searching for module: <b>IF-MIB</b>\r\n</p>"},
        {"IF-MIB", "if.my", "<p align=\"center\">Searching for module: <b>IF-MIB</b>\r\n<br><center>in file: if.my</p>"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        // Far more than the interval of 30, so the report of each row is shown at once and none is
        // held back.
        now += 1000;
        command.ImportProgress(nullptr, QString::fromLatin1(row.msg), QString::fromLatin1(row.detail));
        ASSERT_FALSE(ui.labels.isEmpty());
        EXPECT_EQ(ui.labels.last(), QString::fromLatin1(row.label));
    }
    // No file imported yet: the caption stays as it is.
    EXPECT_TRUE(ui.captions.isEmpty());
    command.ImportProgress(nullptr, QString(), QString());
    EXPECT_EQ(ui.events.last(), QStringLiteral("hide"));
}

TEST_F(ImportProgress, UpdatesAtMostOncePerInterval)
{
    auto counter = [&](int n) {
        command.ImportProgress(nullptr, QStringLiteral("counterprog"), QStringLiteral("raw counter %1/100").arg(n));
    };
    counter(1); // first report: shown at once
    EXPECT_EQ(ui.labels.size(), 1);
    EXPECT_EQ(ui.processed, 1);
    // Nine reports 3 ms apart bring the clock to 27 ms after the first one, still short of the
    // interval, so all of them are held back.
    for (int n = 2; n <= 10; ++n) {
        now += 3;
        counter(n);
    }
    EXPECT_EQ(ui.labels.size(), 1);
    EXPECT_EQ(ui.processed, 1);
    now += 3; // 30 ms after the first
    // The limit itself is enough: at exactly 30 ms the window changes. It shows the newest count,
    // 11; the counts 2 to 10 never appear.
    counter(11);
    EXPECT_EQ(ui.labels.size(), 2);
    EXPECT_EQ(ui.processed, 2);
    EXPECT_TRUE(ui.labels.last().contains(QStringLiteral("raw counter 11/100")));

    // Status lines let events run at the same pace, showing what was held back.
    now += 10;
    counter(12);
    // Only 10 ms after the last change, which is too early for a counter that was held back.
    command.ImportStatus(nullptr, QStringLiteral("x"));
    EXPECT_EQ(ui.labels.size(), 2);
    now += 20;
    // 10 + 20 = 30 ms after the last change. The status line serves as the occasion, but the label
    // gets the counter 12 held back before it and not the text "y".
    command.ImportStatus(nullptr, QStringLiteral("y"));
    EXPECT_EQ(ui.labels.size(), 3);
    EXPECT_TRUE(ui.labels.last().contains(QStringLiteral("raw counter 12/100")));
    // Three labels and three rounds of event handling: the two go together, so held-back reports
    // do not cost a round of events either.
    EXPECT_EQ(ui.processed, 3);
}

TEST_F(ImportProgress, HeldBackModuleSearchIsShownBeforeTheModuleIsRead)
{
    command.ImportProgress(nullptr, QStringLiteral("counterprog"), QStringLiteral("raw counter 1/1"));
    now += 1;
    // Comes 1 ms after the first label and is held back like a counter. It only differs in how
    // long it has to wait.
    command.ImportProgress(nullptr, QStringLiteral("IF-MIB"), QStringLiteral("IF-MIB.my"));
    EXPECT_EQ(ui.labels.size(), 1);
    // "Load: ..." comes before the module is parsed; it shows the search a
    // third of the interval (10 ms) after the last change, not sooner.
    command.ImportStatus(nullptr, QStringLiteral("Load: /mibs/IF-MIB.my"));
    EXPECT_EQ(ui.labels.size(), 1);
    // 1 + 9 = 10 ms after the first label. A held-back counter was still waiting at that age in
    // the test before; a module search is let through earlier so that it can show before the
    // module is read.
    now += 9;
    command.ImportStatus(nullptr, QStringLiteral("Type: x"));
    ASSERT_EQ(ui.labels.size(), 2);
    EXPECT_TRUE(ui.labels.last().contains(QStringLiteral("in file: IF-MIB.my")));
    // An empty message hides the window and drops what was held back.
    now += 1;
    command.ImportProgress(nullptr, QStringLiteral("counterprog"), QStringLiteral("raw counter 1/1"));
    command.ImportProgress(nullptr, QString(), QString());
    now += 100;
    command.ImportStatus(nullptr, QStringLiteral("later"));
    EXPECT_EQ(ui.labels.size(), 2);
}

TEST_F(ImportProgress, LargeImportChangesTheWindowRarely)
{
    // A module with many objects reports every value assignment; with a
    // clock that stands still only the first report reaches the window.
    QTemporaryDir dir;
    QString text = QStringLiteral(
        "ZQ-MANY-MIB DEFINITIONS ::= BEGIN\nIMPORTS OBJECT-TYPE, Counter32, zelquor FROM ZELQUOR-STANDARD-MIB;\n"
        "zqmany OBJECT IDENTIFIER ::= { zelquor 9 }\n");
    // arg() puts the number in both places of %1, so each object gets its own name and its own OID
    // below zqmany.
    for (int i = 1; i <= 300; ++i)
        text += QStringLiteral("zqmany%1 OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current "
                               "DESCRIPTION \"n\" ::= { zqmany %1 }\n")
                    .arg(i);
    text += QStringLiteral("END\n");
    const QString path = dir.filePath(QStringLiteral("ZQ-MANY-MIB.mib"));
    textfile::writeAnsiLines(path, textfile::splitLines(text));

    EXPECT_EQ(command.run({path}), TImportResult::succeeded);
    // One entry for each of the 300 objects; the node zqmany itself adds none. The pacing holds
    // back window updates, not the import.
    EXPECT_EQ(lib.count(), 300);
    // Module searches held back are still shown once each before the module
    // is read.
    EXPECT_LE(ui.labels.size(), 4);
    // The clock stays at 1000 for the whole run, so the interval never passes. The limit of 4
    // leaves room for the module searches while 300 objects are reported; an update for each
    // report would exceed it many times over.
    EXPECT_LE(ui.processed, 4);
}

#include "editor/timportcommand.h"
#include "importwintest.h"

#include "oidlibrary/toidfile.h"
#include "textfile/textfile.h"

#include <QTemporaryDir>
#include <functional>

using namespace oidwright;
using namespace importwintest;

namespace {

// Records what the import run does to its windows and answers parse errors
// from a queue (cancel when it runs dry).
struct trecordingui : TImportUi {
    QStringList events;
    QList<TParseErrorReport> reports;
    QList<TParseErrorAnswer> answers;
    QList<QStringList> summaries;
    QStringList logtext;
    QStringList labels;
    QStringList captions;
    QStringList messages;
    int processed = 0;
    std::function<void()> onprocess;

    void showprogress() override { events << QStringLiteral("show"); }
    void hideprogress() override { events << QStringLiteral("hide"); }
    void setprogresscaption(const QString &caption) override { captions << caption; }
    void setprogresslabel(const QString &html) override { labels << html; }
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

    TOidFile lib;
    trecordingui ui;
    TImportCommand command{lib, ui, programfolder()};
};

const QString notice = QString::fromLatin1(importfailednotice);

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
    EXPECT_FALSE(lib.onstatus);
    EXPECT_FALSE(lib.onprogress);

    ASSERT_EQ(ui.summaries.size(), 1);
    const QStringList &summary = ui.summaries[0];
    ASSERT_GE(summary.size(), 3);
    EXPECT_EQ(summary[0], QStringLiteral("Import successful!"));
    EXPECT_EQ(summary[1], QString());
    EXPECT_EQ(summary[2], QStringLiteral("Report for %1:").arg(one));
    EXPECT_TRUE(summary.contains(QStringLiteral("Report for %1:").arg(three)));
    EXPECT_FALSE(summary.contains(notice));

    // Afterwards the window holds only the run's status lines.
    ASSERT_FALSE(ui.logtext.isEmpty());
    EXPECT_EQ(ui.logtext.first(), QStringLiteral("Load: ") + one);
    EXPECT_TRUE(ui.logtext.contains(QStringLiteral("Load: ") + three));
    EXPECT_TRUE(ui.logtext.contains(QStringLiteral("MIB: ZQ-THREE-MIB")));
    for (const QString &line : ui.logtext)
        EXPECT_FALSE(line.startsWith(QStringLiteral("Report for"))) << line.toStdString();

    EXPECT_EQ(command.currentmibfile(), QStringLiteral("ZQ-THREE-MIB.mib"));
    EXPECT_TRUE(ui.captions.contains(QStringLiteral("Importing ZQ-ONE-MIB.mib")));
    EXPECT_EQ(ui.captions.last(), QStringLiteral("Importing ZQ-THREE-MIB.mib"));
    // The progress window stays up from one file to the next, and goes when
    // the run ends.
    EXPECT_EQ(ui.events, (QStringList{"show", "show", "summary", "hide"}));
    EXPECT_FALSE(command.running());
}

TEST_F(ImportCommand, ParseErrorAnsweredRetryGoesOnWithTheNextFile)
{
    const QString one = mib("ZQ-ONE-MIB.mib");
    const QString two = mib("ZQ-TWO-MIB.mib");
    const QString three = mib("ZQ-THREE-MIB.mib");
    ui.answers << TParseErrorAnswer::retry;
    EXPECT_EQ(command.run({one, two, three}), TImportResult::failed);

    EXPECT_TRUE(hasentryof(lib, QStringLiteral("ZQ-ONE-MIB")));
    EXPECT_FALSE(hasentryof(lib, QStringLiteral("ZQ-TWO-MIB")));
    EXPECT_TRUE(hasentryof(lib, QStringLiteral("ZQ-THREE-MIB")));

    ASSERT_EQ(ui.reports.size(), 1);
    EXPECT_EQ(ui.reports[0].filename, two);
    EXPECT_EQ(ui.reports[0].message, QStringLiteral("\"{\" or number expected."));
    EXPECT_EQ(ui.reports[0].line, 5);
    EXPECT_EQ(ui.reports[0].text, textfile::readText(two));
    // The progress window hides for the dialog and comes back after "Retry".
    const qsizetype asked = ui.events.indexOf(QStringLiteral("parseerror"));
    EXPECT_EQ(ui.events.at(asked - 1), QStringLiteral("hide"));
    EXPECT_EQ(ui.events.at(asked + 1), QStringLiteral("show"));
    EXPECT_TRUE(ui.labels.contains(QStringLiteral(
        "<p align=\"center\"><font size=\"2\">One moment please, loading and analysing file...</font></p>")));

    // The summary: the reports of the first and third file, the notice, the
    // status lines.
    ASSERT_EQ(ui.summaries.size(), 1);
    const QStringList &summary = ui.summaries[0];
    EXPECT_EQ(summary[0], QString());
    EXPECT_EQ(summary[1], QStringLiteral("Report for %1:").arg(one));
    EXPECT_TRUE(summary.contains(QStringLiteral("Report for %1:").arg(three)));
    EXPECT_FALSE(summary.contains(QStringLiteral("Report for %1:").arg(two)));
    const qsizetype at = summary.indexOf(notice);
    ASSERT_GT(at, 0);
    EXPECT_EQ(summary[at - 1], QString());
    EXPECT_EQ(summary[at + 1], QStringLiteral("Adding Importlog:"));
    EXPECT_EQ(summary[at + 2], QStringLiteral("Load: ") + one);
    EXPECT_EQ(summary.mid(at + 2, ui.logtext.size()), ui.logtext);
    EXPECT_EQ(summary.size(), at + 2 + ui.logtext.size() + 1);
    EXPECT_EQ(summary.last(), QString());
    EXPECT_TRUE(ui.logtext.contains(QStringLiteral("Load: ") + two));
    EXPECT_TRUE(ui.logtext.contains(QStringLiteral("Load: ") + three));
}

TEST_F(ImportCommand, ParseErrorAnsweredCancelEndsTheRun)
{
    const QString one = mib("ZQ-ONE-MIB.mib");
    const QString two = mib("ZQ-TWO-MIB.mib");
    const QString three = mib("ZQ-THREE-MIB.mib");
    ui.answers << TParseErrorAnswer::cancel;
    EXPECT_EQ(command.run({one, two, three}), TImportResult::aborted);

    EXPECT_TRUE(hasentryof(lib, QStringLiteral("ZQ-ONE-MIB")));
    EXPECT_FALSE(hasentryof(lib, QStringLiteral("ZQ-THREE-MIB")));
    ASSERT_EQ(ui.summaries.size(), 1);
    const QStringList &summary = ui.summaries[0];
    EXPECT_EQ(summary[1], QStringLiteral("Report for %1:").arg(one));
    const qsizetype at = summary.indexOf(notice);
    ASSERT_GT(at, 0);
    EXPECT_EQ(summary[at + 1], QStringLiteral("\"{\" or number expected."));
    EXPECT_EQ(summary[at + 2], QStringLiteral("Adding Importlog:"));
    EXPECT_EQ(summary.mid(at + 3, ui.logtext.size()), ui.logtext);
    EXPECT_EQ(summary.last(), QString());
    EXPECT_FALSE(ui.logtext.contains(QStringLiteral("Load: ") + three));
    // The progress window does not come back after the dialog.
    EXPECT_EQ(ui.events.mid(ui.events.indexOf(QStringLiteral("parseerror"))),
              (QStringList{"parseerror", "hide", "summary", "hide"}));
}

TEST_F(ImportCommand, ParseErrorsShowTheFileTheyLieIn)
{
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
        TOidFile library;
        trecordingui recording;
        recording.answers << TParseErrorAnswer::retry;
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

TEST_F(ImportCommand, UnreadableFileEndsTheRunWithThePlatformMessage)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("GONE-MIB.mib"));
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
    TImportCommand importer(lib, recording, program.path());
    EXPECT_EQ(importer.run({mib("ZQ-ONE-MIB.mib"), mib("ZQ-THREE-MIB.mib")}), TImportResult::aborted);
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
        if (!inner)
            inner = command.run({mib("ZQ-THREE-MIB.mib")});
    };
    EXPECT_EQ(command.run({mib("ZQ-ONE-MIB.mib")}), TImportResult::succeeded);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(*inner, TImportResult::refused);
    EXPECT_FALSE(hasentryof(lib, QStringLiteral("ZQ-THREE-MIB")));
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
    EXPECT_EQ(entrynames(lib), first);
}

class ImportProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        command.setclock([this] { return now; });
        command.setprogressinterval(30);
    }
    TOidFile lib;
    trecordingui ui;
    TImportCommand command{lib, ui, programfolder()};
    qint64 now = 1000;
};

TEST_F(ImportProgress, LabelsSayWhatIsBeingDone)
{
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
    for (int n = 2; n <= 10; ++n) {
        now += 3;
        counter(n);
    }
    EXPECT_EQ(ui.labels.size(), 1);
    EXPECT_EQ(ui.processed, 1);
    now += 3; // 30 ms after the first
    counter(11);
    EXPECT_EQ(ui.labels.size(), 2);
    EXPECT_EQ(ui.processed, 2);
    EXPECT_TRUE(ui.labels.last().contains(QStringLiteral("raw counter 11/100")));

    // Status lines let events run at the same pace, showing what was held back.
    now += 10;
    counter(12);
    command.ImportStatus(nullptr, QStringLiteral("x"));
    EXPECT_EQ(ui.labels.size(), 2);
    now += 20;
    command.ImportStatus(nullptr, QStringLiteral("y"));
    EXPECT_EQ(ui.labels.size(), 3);
    EXPECT_TRUE(ui.labels.last().contains(QStringLiteral("raw counter 12/100")));
    EXPECT_EQ(ui.processed, 3);
}

TEST_F(ImportProgress, HeldBackModuleSearchIsShownBeforeTheModuleIsRead)
{
    command.ImportProgress(nullptr, QStringLiteral("counterprog"), QStringLiteral("raw counter 1/1"));
    now += 1;
    command.ImportProgress(nullptr, QStringLiteral("IF-MIB"), QStringLiteral("IF-MIB.my"));
    EXPECT_EQ(ui.labels.size(), 1);
    // "Load: ..." comes before the module is parsed; it shows the search a
    // third of the interval (10 ms) after the last change, not sooner.
    command.ImportStatus(nullptr, QStringLiteral("Load: /mibs/IF-MIB.my"));
    EXPECT_EQ(ui.labels.size(), 1);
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
    for (int i = 1; i <= 300; ++i)
        text += QStringLiteral("zqmany%1 OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only STATUS current "
                               "DESCRIPTION \"n\" ::= { zqmany %1 }\n")
                    .arg(i);
    text += QStringLiteral("END\n");
    const QString path = dir.filePath(QStringLiteral("ZQ-MANY-MIB.mib"));
    textfile::writeAnsiLines(path, textfile::splitLines(text));

    EXPECT_EQ(command.run({path}), TImportResult::succeeded);
    EXPECT_EQ(lib.count(), 300);
    // Module searches held back are still shown once each before the module
    // is read.
    EXPECT_LE(ui.labels.size(), 4);
    EXPECT_LE(ui.processed, 4);
}

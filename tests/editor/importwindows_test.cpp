/*
 * Checks the import's windows as the user meets them: the progress window, the parse error dialog
 * with its source view, the log window with its saver, and the About box; the last test drives a
 * whole import through the real ones. A modal window keeps the test inside its own event loop, so
 * a tmodalanswerer has to exist before the call that opens the window; its timer then finds the
 * window and answers it. File dialogs and messages go to a recording object, which hands out
 * prepared file names and keeps what was asked and told.
 */
#include "editor/about.h"
#include "editor/mibprogress.h"
#include "editor/parseerror.h"
#include "editor/showlogv2.h"
#include "editor/timportwindows.h"
#include "editor/tlogsaver.h"
#include "importwintest.h"

#include "oidlibrary/toidfile.h"
#include "textfile/textfile.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace oidwright;
using namespace importwintest;

namespace {

// Builds the report by hand, so the dialog can be tested without running an import. The text is
// the whole fixture file and line counts from 1, as the block number + 1 checks below show.
TParseErrorReport reportfor(const char *file, int line)
{
    TParseErrorReport report;
    report.filename = mib(file);
    // The quotes matter: the label shows rich text, so the dialog test expects them back as
    // &quot;.
    report.message = QStringLiteral("\"{\" or number expected.");
    report.line = line;
    report.text = textfile::readText(report.filename);
    return report;
}

class Windows : public ::testing::Test {
protected:
    // Qt needs the application object before the first widget is constructed, so it is made ahead
    // of each test body.
    void SetUp() override { ensureapplication(); }
};

} // namespace

TEST_F(Windows, ProgressWindowIsSmallOnTopAndCentredOnTheMainWindow)
{
    QWidget main;
    main.setGeometry(100, 80, 900, 600);
    main.show();
    // The main window already has its place and is shown, because showcentred is measured against
    // its frame below.
    TProgressForm progress(&main);
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Importing..."));
    EXPECT_EQ(progress.size(), QSize(320, 71));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(progress.minimumSize(), progress.maximumSize());
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(progress.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(progress.Label1->textFormat(), Qt::RichText);
    EXPECT_TRUE(progress.Label1->alignment() & Qt::AlignVCenter);

    progress.showcentred();
    EXPECT_TRUE(progress.isVisible());
    // Centres are whole pixels, so halving an odd size such as the height 71 can shift one by a
    // pixel. A distance of 2 allows one pixel on each axis.
    EXPECT_LE((progress.frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);
}

TEST_F(Windows, ParseErrorDialogShowsTheFileAtTheErrorLine)
{
    struct {
        const char *file;
        int line;
        int topline;
    } const rows[] = {
        {"ZQ-TWO-MIB.mib", 5, 1},
        {"ZQ-LONG-MIB.mib", 11, 1},
        {"ZQ-LONG-MIB.mib", 12, 3},
        {"ZQ-LONG-MIB.mib", 40, 31},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.file) + ":" + std::to_string(row.line));
        Tperror dialog;
        dialog.showreport(reportfor(row.file, row.line));
        dialog.show();
        // Delivers the pending show and layout events before the scroll position is read from the
        // view.
        QApplication::processEvents();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Parse Error"));
        EXPECT_EQ(dialog.FileLabel->text(), QStringLiteral("<b>File:</b> <b>%1</b>").arg(mib(row.file)));
        EXPECT_EQ(dialog.ErrorLabel->text(), QStringLiteral("<b>Error:</b> <b>&quot;{&quot; or number expected.</b>"));
        EXPECT_EQ(dialog.LineLabel->text(), QStringLiteral("Line: %1").arg(row.line));

        TSourceView &view = *dialog.AdvMemo1;
        // One block for each line of the file, without wrapping or merging, is what lets block
        // number + 1 stand for the file's line number in the checks below.
        EXPECT_EQ(view.document()->blockCount(), textfile::readLines(mib(row.file)).size());
        EXPECT_EQ(view.activeline(), row.line);
        EXPECT_EQ(view.textCursor().blockNumber() + 1, row.line);
        EXPECT_EQ(view.textCursor().positionInBlock(), 0);
        EXPECT_EQ(view.topline(), row.topline);
        // An assertion that ends the test, since the next line reads element 0 and must not do so
        // on an empty list.
        ASSERT_EQ(view.extraSelections().size(), 1);
        EXPECT_EQ(view.extraSelections()[0].cursor.blockNumber() + 1, row.line);
    }
}

TEST_F(Windows, SourceViewIsAReadOnlyFixedPitchViewWithLineNumbers)
{
    Tperror dialog;
    const TSourceView &view = *dialog.AdvMemo1;
    EXPECT_TRUE(view.isReadOnly());
    EXPECT_EQ(view.lineWrapMode(), QPlainTextEdit::NoWrap);
    // The font depends on what the machine has installed, so a failure prints the family that was
    // really chosen.
    EXPECT_TRUE(isfixedpitch(view.font())) << QFontInfo(view.font()).family().toStdString();
    EXPECT_EQ(view.tabStopDistance(), 4 * view.fontMetrics().horizontalAdvance(u' '));
    EXPECT_GT(view.gutterwidth(), 0);
    EXPECT_EQ(dialog.RetryButton->text(), QStringLiteral("Retry"));
    EXPECT_EQ(dialog.SkipButton->text(), QStringLiteral("Skip"));
    EXPECT_EQ(dialog.SkipAllButton->text(), QStringLiteral("Skip all"));
    EXPECT_EQ(dialog.CancelButton->text(), QStringLiteral("Cancel import"));
    // Skip as the default button is what makes Enter skip the file, which ParseErrorAnswers tries
    // out.
    EXPECT_TRUE(dialog.SkipButton->isDefault());
}

TEST_F(Windows, ParseErrorAnswers)
{
    // The text in how is either the caption of a button, which is then clicked, or one of the four
    // special words that the callback below handles itself: close, Enter, Enter on Cancel import
    // and Escape.
    struct {
        const char *how;
        TParseErrorAnswer answer;
    } const rows[] = {
        {"Retry", TParseErrorAnswer::retry},
        {"Skip", TParseErrorAnswer::skip},
        {"Skip all", TParseErrorAnswer::skipall},
        {"Cancel import", TParseErrorAnswer::cancel},
        {"close", TParseErrorAnswer::cancel},
        // Enter skips the file, also with the focus on another button.
        {"Enter", TParseErrorAnswer::skip},
        {"Enter on Cancel import", TParseErrorAnswer::skip},
        {"Escape", TParseErrorAnswer::cancel},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.how);
        const QString how = QString::fromLatin1(row.how);
        // Has to be in place before askparseerror, which does not return until its dialog is
        // answered. For a window of another class the callback returns false and the polling goes
        // on.
        importwintest::tmodalanswerer answerer([&](QWidget *w) {
            auto *dialog = qobject_cast<Tperror *>(w);
            if (!dialog)
                return false;
            if (how == QStringLiteral("close"))
                dialog->close();
            else if (how == QStringLiteral("Enter"))
                QTest::keyClick(dialog, Qt::Key_Return);
            else if (how == QStringLiteral("Enter on Cancel import")) {
                // Focus and key both go to the Cancel button, yet the row expects skip: Enter must
                // not press the button that happens to have the focus.
                dialog->CancelButton->setFocus();
                QTest::keyClick(dialog->CancelButton, Qt::Key_Return);
            } else if (how == QStringLiteral("Escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else {
                // Finds the button by its caption, so a changed caption leaves the dialog
                // unanswered and the test waiting.
                for (QPushButton *b : {dialog->RetryButton, dialog->SkipButton, dialog->SkipAllButton,
                                       dialog->CancelButton}) {
                    if (b->text() == how)
                        b->click();
                }
            }
            // Stops the polling; each row has its own answerer for its one dialog.
            return true;
        });
        EXPECT_EQ(askparseerror(nullptr, reportfor("ZQ-TWO-MIB.mib", 5)), row.answer);
    }
}

TEST_F(Windows, LogWindowControls)
{
    editortest::TRecordingDialogs dialogs;
    // Locals are destroyed in reverse order, so the window goes before the saver and the saver
    // before the dialogs it was given.
    TLogSaver saver(dialogs, QString());
    Tlogwindow log(saver);
    EXPECT_EQ(log.windowTitle(), QStringLiteral("Import Log"));
    EXPECT_EQ(log.minimumSize(), QSize(200, 200));
    EXPECT_EQ(log.Button2->text(), QStringLiteral("Save..."));
    EXPECT_EQ(log.Button1->text(), QStringLiteral("Close"));
    EXPECT_TRUE(log.Button1->isDefault());
    // The user may edit the log before saving it; the next test relies on this.
    EXPECT_FALSE(log.Memo1->isReadOnly());
    EXPECT_EQ(log.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(log.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(log.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // Empty until the first import.
    EXPECT_EQ(log.text(), QString());
    log.showorraise();
    EXPECT_TRUE(log.isVisible());
    // Shown from outside an import the window does not block the program. At the end of a run the
    // same window comes up modally, as the last test shows.
    EXPECT_FALSE(log.isModal());
    log.Button1->click();
    EXPECT_FALSE(log.isVisible());
}

TEST_F(Windows, LogIsSavedAsWindowsTextBesideTheProgram)
{
    QTemporaryDir program;
    editortest::TRecordingDialogs dialogs;
    TLogSaver saver(dialogs, program.path());
    // A fixed clock makes the suggested name predictable: 15 March 2016, 14:25:01 becomes
    // 20160315-142501.
    saver.setclock([] { return QDateTime(QDate(2016, 3, 15), QTime(14, 25, 1)); });
    Tlogwindow log(saver);
    // An accented letter and an empty line, to check the encoding and the line ends in the saved
    // bytes.
    log.setlines({QStringLiteral("Load: caf\u00e9.mib"), QString(), QStringLiteral("end")});
    const QString target = program.filePath(QStringLiteral("out.log"));

    // Cancelled: nothing written, but the folder is there.
    log.Button2->click();
    ASSERT_EQ(dialogs.savedialogs.size(), 1u);
    // A copy, not a reference: the second save adds to savedialogs, which may move its elements,
    // and setup is still compared after that.
    const TFileDialogSetup setup = dialogs.savedialogs[0];
    EXPECT_EQ(setup.startfolder, program.filePath(QStringLiteral("logs")));
    EXPECT_TRUE(QFileInfo(setup.startfolder).isDir());
    EXPECT_EQ(setup.suggestedname, QStringLiteral("MIB-Import-20160315-142501"));
    EXPECT_EQ(setup.filters, QStringList{QStringLiteral("Oidwright log files (*.log)")});
    EXPECT_EQ(setup.defaultsuffix, QStringLiteral("log"));
    EXPECT_FALSE(QFile::exists(target));

    // The user's edits are saved as they stand; an existing file is replaced.
    textfile::writeAnsiLines(target, {QStringLiteral("old")});
    // The text set by setlines ends with a line break, so what is inserted at the end stands on a
    // line of its own, after "end".
    log.Memo1->moveCursor(QTextCursor::End);
    log.Memo1->insertPlainText(QStringLiteral("edited"));
    // The answer for the next file dialog. The first click had no name prepared and so counted as
    // cancelled.
    dialogs.files << target;
    log.Button2->click();
    // The accented letter is the single byte E9, each line ends with CR LF including the edited
    // last one, and nothing of the "old" file is left.
    EXPECT_EQ(textfile::readBytes(target), QByteArray("Load: caf\xe9.mib\r\n\r\nend\r\nedited\r\n"));
    EXPECT_TRUE(dialogs.errors.isEmpty());
    // Within the same second the same name is suggested.
    ASSERT_EQ(dialogs.savedialogs.size(), 2u);
    EXPECT_EQ(dialogs.savedialogs[1].suggestedname, setup.suggestedname);
}

TEST_F(Windows, LogFolderFallsBackToTheUsersDataFolder)
{
    // Sends the standard locations to Qt's test folders, so that the fallback does not create
    // anything in the real data folder of whoever runs the test.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir program;
    // "logs" cannot be made beside this program.
    textfile::writeAnsiLines(program.filePath(QStringLiteral("logs")), {QStringLiteral("a file")});
    // A plain file already has the name "logs", so a folder of that name cannot be created here
    // and the other place must be chosen.
    const QString folder = logsfolder(program.path());
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    EXPECT_EQ(folder, QDir::cleanPath(QDir(data).filePath(QStringLiteral("logs"))));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The mode holds for the whole process, so it is switched back for the tests that follow.
    QStandardPaths::setTestModeEnabled(false);
}

TEST_F(Windows, FailedLogSaveIsShownAndWritesNothing)
{
    QTemporaryDir program;
    editortest::TRecordingDialogs dialogs;
    TLogSaver saver(dialogs, program.path());
    // The folders on the way to this file do not exist, so opening it for writing fails.
    const QString target = program.filePath(QStringLiteral("no/such/folder/x.log"));
    dialogs.files << target;
    // Calls the saver without a log window: the result and the recorded error must come from save
    // itself.
    EXPECT_FALSE(saver.save(QStringLiteral("text")));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(target)) << dialogs.errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(Windows, AboutBoxShowsTheTitleLine)
{
    const QString title = QStringLiteral("Zelquor Oidwright V3.5.6 for Orvane 12 and later");
    EXPECT_TRUE(QString::fromLatin1(abouttemplate).startsWith(
        QStringLiteral("<b><FONT size=\"10\">*version*</FONT></b><br><br>")));
    EXPECT_TRUE(abouttext(title).startsWith(QStringLiteral("<b><FONT size=\"10\">") + title + "</FONT></b><br><br>"));
    // Counts in any letter case, so no spelling of the placeholder may be left after the title has
    // been put in.
    EXPECT_EQ(abouttext(QStringLiteral("T")).count(QStringLiteral("*version*"), Qt::CaseInsensitive), 0);

    TAboutdlg box(title);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Oidwright for Orvane Network Monitor"));
    EXPECT_EQ(box.size(), QSize(399, 142));
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_EQ(box.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(box.HTMLabel1->text().contains(title));
    // The pixmap would be null if the picture could not be loaded.
    EXPECT_FALSE(box.Image1->pixmap().isNull());
    EXPECT_EQ(box.Button1->text(), QStringLiteral("Close"));
    EXPECT_TRUE(box.Button1->isDefault());

    importwintest::tmodalanswerer answerer([](QWidget *w) {
        auto *about = qobject_cast<TAboutdlg *>(w);
        if (about)
            about->Button1->click();
        return about != nullptr;
    });
    // Blocks until the answerer has clicked Close, so the title has been recorded by the time the
    // call returns.
    showabout(nullptr, title);
    // value(0) gives an empty string if no window was seen, so the test then fails here instead of
    // reading past the end of the list.
    EXPECT_EQ(answerer.fseen.value(0), QStringLiteral("About Oidwright for Orvane Network Monitor"));
}

TEST_F(Windows, ImportRunDrivesTheRealWindows)
{
    // Three files, the second broken and answered with "Skip": the summary
    // appears modally in the log window, which afterwards holds the status
    // lines of the run.
    QWidget main;
    main.resize(800, 600);
    main.show();
    editortest::TRecordingDialogs dialogs;
    TLogSaver saver(dialogs, QString());
    // Both this and the log window have main as their parent but live on the stack. They are
    // declared after it and so destroyed first, which takes them off its list of children before
    // main would delete them.
    TProgressForm progress(&main);
    Tlogwindow log(saver, &main);
    TImportWindows windows(&main, &progress, log, dialogs);
    TOidFile lib;
    TImportCommand command(lib, windows, programfolder());

    QString summary;
    // Both flags start with the value that fails the checks below, so a callback that never runs
    // cannot pass for a good result.
    bool progresshidden = false;
    bool progressatlog = true;
    importwintest::tmodalanswerer answerer([&](QWidget *w) {
        if (auto *dialog = qobject_cast<Tperror *>(w)) {
            progresshidden = !progress.isVisible();
            dialog->SkipButton->click();
            // Skipping does not end the run, so the polling must go on until the log window
            // appears.
            return false;
        }
        if (w == &log) {
            // The run has ended: the progress window is gone before the log shows.
            progressatlog = progress.isVisible();
            summary = log.text();
            // Closing the log ends its modal loop; only then can run return.
            log.Button1->click();
            return true;
        }
        return false;
    });
    // One skipped file makes the whole run count as failed, although the others are read.
    EXPECT_EQ(command.run({mib("ZQ-ONE-MIB.mib"), mib("ZQ-TWO-MIB.mib"), mib("ZQ-THREE-MIB.mib")}),
              TImportResult::failed);
    EXPECT_TRUE(answerer.fseen.contains(QStringLiteral("Parse Error")));
    EXPECT_TRUE(answerer.fseen.contains(QStringLiteral("Import Log")));
    EXPECT_TRUE(progresshidden);
    EXPECT_FALSE(progressatlog);
    EXPECT_EQ(progress.count(), QStringLiteral("file 3 of 3"));
    // The outcome lines, the break that ends the last of them, and one empty line.
    const QString outcome = command.outcomelines().join(u'\n') + QStringLiteral("\n\n");
    EXPECT_TRUE(summary.startsWith(outcome));
    EXPECT_TRUE(summary.mid(outcome.size()).startsWith(QStringLiteral("\nReport for ")));
    EXPECT_TRUE(summary.contains(QString::fromLatin1(importfailednotice) + "\nAdding Importlog:\nLoad: "));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_FALSE(log.isVisible());
    EXPECT_TRUE(log.text().startsWith(outcome));
    // After the run the log's own lines follow the outcome directly. The report that stood there
    // while the window was modal is gone, which is why summary was taken inside the callback.
    EXPECT_TRUE(log.text().mid(outcome.size()).startsWith(QStringLiteral("Load: ") + mib("ZQ-ONE-MIB.mib") + "\n"));
    EXPECT_FALSE(log.text().contains(QStringLiteral("Report for")));
    EXPECT_EQ(progress.windowTitle(), QStringLiteral("Importing ZQ-THREE-MIB.mib"));
    // The failure is told in the log window and not in a message as well.
    EXPECT_TRUE(dialogs.informations.isEmpty());
}

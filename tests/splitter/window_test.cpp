/*
 * Drives the splitter's window as a user would, by clicking its buttons, and reads the result from
 * its controls. The file dialog and the error box are replaced by a recorder that is handed to the
 * form, so no test waits for a person. A choice runs from the queued answer through the analysis
 * into the memo and switches the split button, which then runs the split on the files of a
 * temporary folder.
 */
#include "splitter/tform1.h"
#include "splittertesthelpers.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using modcleaver::TForm1;
using namespace splittertest;

namespace {

// Answers the file dialog from a queue and records what the window asked
// and showed.
struct trecordingdialogs : modcleaver::TSplitterDialogs {
    // Paths handed out from the front, one per dialog. An empty queue counts as a cancelled
    // dialog.
    QStringList answers;
    QStringList startfolders;
    QStringList filters;
    // Problems the window reports by a message box. What the splitter itself reports goes to the
    // memo and leaves this list empty.
    QStringList errors;
    QString chooseopenfile(const QString &startfolder, const QString &filter) override
    {
        startfolders << startfolder;
        filters << filter;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    void showerror(const QString &message) override { errors << message; }
};

class Window : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Has to come before the form: Qt widgets cannot be made without a QApplication.
        ensureapplication();
        auto owned = std::make_unique<trecordingdialogs>();
        // Keeps a plain pointer before ownership moves to the form. It must not be used after the
        // form is gone.
        dialogs = owned.get();
        form = std::make_unique<TForm1>(std::move(owned));
        form->show();
    }
    // One entry per line. An empty memo would give one empty entry, not an empty list.
    QStringList memo() const { return form->Memo1->toPlainText().split(u'\n'); }
    QString put(const QString &name, const char *text)
    {
        const QString path = dir.filePath(name);
        writefile(path, crlfbytes(text));
        return path;
    }

    QTemporaryDir dir;
    trecordingdialogs *dialogs = nullptr;
    // Declared last and so destroyed first, before the temporary folder is removed.
    std::unique_ptr<TForm1> form;
};

const char *twomodules = "A-MIB DEFINITIONS ::= BEGIN\nEND\nB-MIB DEFINITIONS ::= BEGIN\nEND\n";

} // namespace

TEST_F(Window, StartsWithItsControls)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Zelquor Modcleaver"));
    EXPECT_EQ(form->size(), QSize(432, 262));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Please choose the MIB file you want to split"));
    EXPECT_EQ(form->Button1->text(), QStringLiteral("..."));
    EXPECT_EQ(form->OkButton->text(), QStringLiteral("Split it!"));
    EXPECT_FALSE(form->OkButton->isEnabled());
    EXPECT_EQ(form->Button3->text(), QStringLiteral("Close"));
    EXPECT_TRUE(form->Memo1->isReadOnly());
    EXPECT_EQ(form->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The two greeting lines; the first choice of a file replaces them.
    EXPECT_EQ(memo(), (QStringList{"Zelquor Modcleaver V1.3", "*** Use only if you have backups of your MIB files! ***"}));
}

TEST_F(Window, CancelledDialogChangesNothing)
{
    form->Button1->click();
    // Proves that the click reached the dialog; without it the test would also pass for a button
    // that does nothing.
    ASSERT_EQ(dialogs->filters.size(), 1);
    EXPECT_EQ(dialogs->filters[0],
              QStringLiteral("MIB files(*.mib;*.my;*.txt)|*.mib;*.my;*.txt|all files (*.*)|*.*"));
    EXPECT_EQ(memo().size(), 2);
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Please choose the MIB file you want to split"));
    EXPECT_FALSE(form->OkButton->isEnabled());
}

TEST_F(Window, ChooseSplitAndChooseAgain)
{
    const QString chosen = put(QStringLiteral("pair.mib"), twomodules);
    const QString shown = QDir::toNativeSeparators(chosen);
    dialogs->answers << chosen;
    form->Button1->click();
    EXPECT_EQ(form->Edit1->text(), shown);
    EXPECT_TRUE(form->OkButton->isEnabled());
    // Four lines from the analysis; the split below adds its six after them.
    EXPECT_EQ(memo(), (QStringList{"Try to split " + shown + " into:", "", "A-MIB", "B-MIB"}));

    form->OkButton->click();
    EXPECT_TRUE(QFile::exists(dir.filePath("A-MIB.mib")));
    EXPECT_TRUE(QFile::exists(dir.filePath("splitMIBs/pair.mib")));
    EXPECT_EQ(memo().mid(4), (QStringList{"", QString(47, u'*'), "", shown, "has been successfully split and moved to:",
                                          QDir::toNativeSeparators(dir.filePath("splitMIBs/"))}));
    EXPECT_FALSE(form->OkButton->isEnabled()) << "Split it! waits for a file to be chosen again";
    // click() on a disabled button does nothing, so the memo stays at 4 + 6 = 10 lines.
    form->OkButton->click();
    EXPECT_EQ(memo().size(), 10);
    EXPECT_TRUE(dialogs->errors.isEmpty());

    // The dialog opens in the folder of the last file; the file is gone now.
    dialogs->answers << chosen;
    form->Button1->click();
    EXPECT_EQ(dialogs->startfolders.last(), QDir::toNativeSeparators(dir.path()));
    // The new analysis replaces the ten old lines.
    EXPECT_EQ(memo(), QStringList{"File " + shown + " does not exist"});
    EXPECT_FALSE(form->OkButton->isEnabled());
    EXPECT_EQ(form->Edit1->text(), shown);
    // A file that is gone counts as a message of the splitter, not as an error for the message
    // box.
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

TEST_F(Window, FilesThatCannotBeSplitKeepTheButtonOff)
{
    struct row {
        const char *what;
        const char *text;
        QString lastline;
    };
    // The rows fail for different reasons: one header with one END, one header with two ENDs, and
    // two complete modules of which one has a "|" in its name.
    const row rows[] = {
        {"one module", "A-MIB DEFINITIONS ::= BEGIN\nEND\n",
         "Only one module definition in MIB file. No splitting necessary."},
        {"counts differ", "A-MIB DEFINITIONS ::= BEGIN\nEND\nEND\n",
         "Number of DEFINITIONS ::= BEGIN does not match number of END. Please use another MIB file."},
        {"refused name", "A|B DEFINITIONS ::= BEGIN\nEND\nB-MIB DEFINITIONS ::= BEGIN\nEND\n",
         "Splitting refused: no file has been written or moved."},
    };
    // A splittable file first, so that each row has to switch the button off.
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Called directly, without the dialog, so the queue holds just the answer for the click
        // that follows.
        form->AnalyseFile(put(QStringLiteral("pair.mib"), twomodules));
        ASSERT_TRUE(form->OkButton->isEnabled());
        dialogs->answers << put(QStringLiteral("other.mib"), r.text);
        form->Button1->click();
        EXPECT_FALSE(form->OkButton->isEnabled());
        EXPECT_EQ(memo().last(), r.lastline);
    }
}

TEST_F(Window, SplitErrorIsShownInTheMessages)
{
    const QString chosen = put(QStringLiteral("pair.mib"), twomodules);
    // A file named splitMIBs keeps the folder from being created, so the split fails at its first
    // step.
    writefile(dir.filePath("splitMIBs"), "in the way");
    form->AnalyseFile(chosen);
    form->OkButton->click();
    EXPECT_EQ(memo().last(), QStringLiteral("Error: Cannot create folder \"%1\".")
                                 .arg(QDir::toNativeSeparators(dir.filePath("splitMIBs/"))));
    // The failed split has not moved the chosen file.
    EXPECT_TRUE(QFile::exists(chosen));
}

TEST_F(Window, UnreadableFileShowsTheError)
{
    QString path = put(QStringLiteral("locked.mib"), twomodules);
    QFile::setPermissions(path, QFileDevice::Permissions());
    // Some users, root among them, can open the file even without permissions. Linux then offers
    // /proc/self/mem, which opens but fails when read from its start.
    if (QFile(path).open(QIODevice::ReadOnly)) {
        path = QStringLiteral("/proc/self/mem");
        // On systems without that file there is nothing left to try.
        if (!QFileInfo(path).isFile())
            GTEST_SKIP() << "no unreadable file to try";
    }
    dialogs->answers << path;
    form->Button1->click();
    // Here the problem reaches the message box, and exactly once, unlike a missing file.
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains(path)) << str(dialogs->errors[0]);
    EXPECT_FALSE(form->OkButton->isEnabled());
}

TEST_F(Window, CloseButtonClosesTheWindow)
{
    // Makes sure that the last check sees a change and not a window that was never shown.
    ASSERT_TRUE(form->isVisible());
    form->Button3->click();
    // The form is still used after closing, and later deleted by its unique_ptr, so it must not
    // delete itself on close.
    EXPECT_FALSE(form->isVisible());
}

TEST(FileFilter, QtFormKeepsTheNamesAndListsThePatterns)
{
    // The "|" form holds names and patterns in turn. Each pair becomes "name (patterns)", the ";"
    // between patterns turns into a blank, and ";;" joins the pairs. "*.*" becomes "*", which also
    // takes in names without a dot.
    EXPECT_EQ(modcleaver::qtfilefilter(QString::fromLatin1(modcleaver::mibfilefilter)),
              QStringLiteral("MIB files(*.mib;*.my;*.txt) (*.mib *.my *.txt);;all files (*.*) (*)"));
}

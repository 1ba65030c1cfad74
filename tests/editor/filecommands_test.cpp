// The window's file commands, settings and start-up, with the recording
// dialog fake and settings files in a temporary folder.
#include "editortesthelpers.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QWindow>
#include <unistd.h>

using namespace oidwright;
using namespace editortest;

namespace {

// The tests append the file name and "[*]", Qt's placeholder for the modified mark. windowTitle()
// returns the placeholder as it was set, whether or not the window is modified.
const QString caption = QStringLiteral("Zelquor Oidwright V3.5.6 for Orvane 12 and later - ");
const QString unsaved = QStringLiteral("Your latest changes have not been saved yet.\n\rDo you want to save them before proceeding?");

// A file that cannot be opened yields "<missing>", so a comparison tells it apart from a file that
// exists but is empty.
QByteArray bytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Reads the file back through the library's own loader, which returns an empty string on success.
// A written file that cannot be loaded again therefore fails the calling test too.
QStringList namesin(const QString &file)
{
    TOidFile lib;
    EXPECT_EQ(lib.loadfromfile(file), QString());
    return names(lib);
}

} // namespace

class FileCommands : public WindowTest {};

TEST_F(FileCommands, FirstStartUsesTheProgramAndHomeFoldersAndHidesTheServerCommand)
{
    EXPECT_EQ(form->mibpath, TForm1::programfolder());
    // The library dialogs never start in the program's folder.
    EXPECT_EQ(form->oidpath, QDir::homePath() + u'/');
    EXPECT_EQ(form->orvanepath, QString());
    EXPECT_FALSE(form->SaveForServerAction->isVisible());
    EXPECT_FALSE(QFileInfo::exists(importerini())); // reading creates nothing
}

TEST_F(FileCommands, SettingsAreReadWithSeparators)
{
    {
        // The inner block matters: QSettings writes its pending values at the latest when it is
        // destroyed, and both files have to be on disk before makeform() builds the window that
        // reads them.
        QSettings importer(importerini(), QSettings::IniFormat);
        importer.setValue("oidpath", "/libs");
        QSettings server(serverini(), QSettings::IniFormat);
        server.setValue("Server/Core/exepath", "/opt/orvane");
    }
    // The window made by SetUp() was built before these files existed, so a new one is needed.
    // makeform() also replaces the dialogs fake, which starts again with empty queues and records.
    makeform();
    EXPECT_EQ(form->oidpath, QStringLiteral("/libs/"));
    // The key exists without "mibpath" (it holds the window's size, say):
    // the program's folder, not the bare separator.
    EXPECT_EQ(form->mibpath, TForm1::programfolder());
    EXPECT_EQ(form->orvanepath, QStringLiteral("/opt/orvane/"));
    EXPECT_TRUE(form->SaveForServerAction->isVisible());
}

TEST_F(FileCommands, OpenLoadsRemembersFolderAndTitles)
{
    const QString file = libraryfile("lib.oidlib", {"A|G|x", "A|G|y"});
    dialogs->files = {file};
    form->OpenAction->trigger();
    ASSERT_EQ(dialogs->opendialogs.size(), 1u);
    EXPECT_EQ(dialogs->opendialogs[0].filters, QStringList{"Zelquor SNMP Library (*.oidlib)"});
    EXPECT_EQ(dialogs->opendialogs[0].startfolder, QDir::homePath() + u'/');
    EXPECT_EQ(form->document().filename, file);
    EXPECT_EQ(form->windowTitle(), caption + file + "[*]");
    EXPECT_FALSE(form->isWindowModified());
    // Both entries lie under A|G, so they count as two OIDs but one group.
    EXPECT_EQ(form->statustext(), QStringLiteral("2 OIDs in 1 Groups"));
    EXPECT_EQ(form->oidpath, dir.path() + u'/');
    // Read through a separate QSettings while the window is still open: the folder is stored when
    // the library is opened, not first at exit.
    EXPECT_EQ(QSettings(importerini(), QSettings::IniFormat).value("oidpath").toString(), dir.path() + u'/');
    EXPECT_FALSE(form->document().changed());
    EXPECT_EQ(form->editor().currentstate, TEditorState::none);
}

TEST_F(FileCommands, RefusedOrUnreadableLibraryLeavesTheOpenOne)
{
    struct tcase {
        const char *what;
        QByteArray content; // empty: the file is missing
        QString message;    // part of the information text
    } cases[] = {
        {"not xml", "garbage", "Can not open encrypted oid file."},
        {"broken xml", "<?xml version=\"1.0\"?><oidlist><list>", "lib.oidlib"},
        {"missing", {}, "lib.oidlib"},
    };
    for (const tcase &c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each row empties the recorded boxes, so the count of one warning below
        // belongs to this row alone.
        makeform();
        library({"A|G|x"});
        form->document().filename = path("old.oidlib");
        // Name and changed flag are set by hand to values that a load would replace, so a load
        // that fails halfway and has already touched them is noticed.
        form->document().setchanged(true);
        form->updatetitle();
        const QString file = path("lib.oidlib");
        // The temporary folder belongs to the fixture and outlives makeform(). Without the removal
        // the "missing" row would find the broken XML written by the row before it.
        QFile::remove(file);
        if (!c.content.isEmpty()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        form->LoadLibrary(file);
        // A warning box, not an information.
        ASSERT_EQ(dialogs->shownwarnings.size(), 1);
        EXPECT_TRUE(dialogs->informations.isEmpty());
        EXPECT_TRUE(dialogs->shownwarnings[0].contains(c.message)) << dialogs->shownwarnings[0].toStdString();
        // Every refusal names the file.
        EXPECT_TRUE(dialogs->shownwarnings[0].contains(file)) << dialogs->shownwarnings[0].toStdString();
        // The open library, its file and its unsaved changes stay.
        EXPECT_EQ(names(form->document().oidlist), QStringList{"A|G|x"});
        EXPECT_EQ(form->document().filename, path("old.oidlib"));
        EXPECT_TRUE(form->document().changed());
        EXPECT_EQ(form->windowTitle(), caption + path("old.oidlib") + "[*]");
        EXPECT_EQ(form->statustext(), QStringLiteral("1 OIDs in 1 Groups"));
        // The library counts as changed, yet calling LoadLibrary() directly raises no question
        // about saving. That question comes with the Open command, as UnsavedChangesGuardOpen
        // shows.
        EXPECT_TRUE(dialogs->warnings.isEmpty());
    }
}

TEST_F(FileCommands, StartFileIsOpened)
{
    const QString file = libraryfile("start.oidlib", {"A|G|x"});
    // The list is laid out like the program's arguments: its own name first, then the file to
    // open.
    form->openstartfile({"oidwright", file});
    EXPECT_EQ(form->windowTitle(), caption + file + "[*]");
    EXPECT_EQ(form->document().oidlist.count(), 1);
    makeform();
    form->openstartfile({"oidwright", path("nothere.oidlib")});
    EXPECT_EQ(dialogs->shownwarnings.size(), 1);
    EXPECT_EQ(form->document().oidlist.count(), 0);
}

TEST_F(FileCommands, UnsavedChangesGuardOpen)
{
    const QString other = libraryfile("other.oidlib", {"B|H|y"});
    library({"A|G|x"});
    form->document().setchanged(true);

    dialogs->answers = {TAnswer::cancel};
    // The file is queued although the dialog must not appear: if the guard let the command
    // through, the other library would be loaded and the checks below would fail.
    dialogs->files = {other};
    form->OpenAction->trigger();
    EXPECT_EQ(dialogs->warnings, QStringList{unsaved});
    EXPECT_TRUE(dialogs->opendialogs.empty());
    EXPECT_EQ(names(form->document().oidlist), QStringList{"A|G|x"});
    EXPECT_TRUE(form->document().changed());

    // Yes without a file name: the save dialog first; cancelled, nothing goes on.
    dialogs->answers = {TAnswer::yes};
    // The name queued above was not used up, because the open dialog never came. Left there, the
    // save dialog would take it and the save would overwrite other.oidlib.
    dialogs->files.clear();
    form->OpenAction->trigger();
    EXPECT_EQ(dialogs->savedialogs.size(), 1u);
    EXPECT_TRUE(dialogs->opendialogs.empty());
    EXPECT_TRUE(form->document().changed());

    // No: discards and goes on.
    dialogs->answers = {TAnswer::no};
    dialogs->files = {other};
    form->OpenAction->trigger();
    EXPECT_EQ(names(form->document().oidlist), QStringList{"B|H|y"});
}

TEST_F(FileCommands, CloseAsksWithExitingWords)
{
    library({"A|G|x"});
    form->document().setchanged(true);
    dialogs->answers = {TAnswer::cancel};
    // QWidget::close() returns false when the window refuses the close event, which is how Cancel
    // shows here.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(dialogs->warnings,
              QStringList{"Your latest changes have not been saved yet.\n\rDo you want to save them before exiting?"});
    // "Exit" closes the same way.
    dialogs->answers = {TAnswer::no};
    form->ExitAction->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(dialogs->warnings.size(), 2);
    // Answering No drops the changed flag together with the changes.
    EXPECT_FALSE(form->document().changed());
}

TEST_F(FileCommands, SaveOnANeverSavedLibraryAsksForANameAndAddsTheExtension)
{
    library({"A|G|x"});
    form->document().setchanged(true);
    // Typed without an extension. The fake returns the name as it stands and does not apply
    // defaultsuffix, so the window itself has to turn "typed" into "typed.oidlib".
    dialogs->files = {path("typed")};
    form->SaveAction->trigger();
    ASSERT_EQ(dialogs->savedialogs.size(), 1u);
    EXPECT_EQ(dialogs->savedialogs[0].defaultsuffix, QStringLiteral("oidlib"));
    EXPECT_EQ(form->document().filename, path("typed.oidlib"));
    EXPECT_EQ(form->windowTitle(), caption + path("typed.oidlib") + "[*]");
    EXPECT_FALSE(form->document().changed());
    EXPECT_EQ(namesin(path("typed.oidlib")), QStringList{"A|G|x"});
    // Briefly where it went (then the count again).
    EXPECT_EQ(form->statustext(), QStringLiteral("Saved to ") + path("typed.oidlib"));
    EXPECT_EQ(QSettings(importerini(), QSettings::IniFormat).value("oidpath").toString(), dir.path() + u'/');
}

TEST_F(FileCommands, SaveWithANameLeavesPendingEditsInThePanel)
{
    library({"A|G|x"});
    form->document().filename = path("lib.oidlib");
    form->selectnode(node("A|G|x"));
    form->OidEdit->setText(QStringLiteral("1.2.3"));
    // Marked by hand, because QLineEdit::setText() does not emit textEdited as typing would.
    form->MarkEntryChanged();
    form->SaveAction->trigger();
    EXPECT_TRUE(dialogs->savedialogs.empty());
    EXPECT_TRUE(form->editor().entrychanged);
    EXPECT_EQ(form->OidEdit->text(), QStringLiteral("1.2.3"));
    // The file holds the entry's stored OID, the helper's default 1.3.6.1.4.1.1.0, which does not
    // contain the text 1.2.3.
    EXPECT_FALSE(bytes(path("lib.oidlib")).contains("1.2.3"));
    // Save As applies them first.
    dialogs->files = {path("as.oidlib")};
    form->SaveAsAction->trigger();
    EXPECT_FALSE(form->editor().entrychanged);
    EXPECT_TRUE(bytes(path("as.oidlib")).contains("1.2.3"));
}

TEST_F(FileCommands, FailedSaveKeepsLibraryStateAndOldFile)
{
    // A file name of 255 bytes exists, but the temporary file the save
    // writes first, whose name is longer, cannot be made.
    const long namemax = pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX);
    // pathconf() also returns -1 when there is no fixed limit or the call fails, so those cases
    // skip the test as well.
    if (namemax != 255)
        GTEST_SKIP() << "file names here are not limited to 255 bytes";
    // 255 one-byte characters fill the limit exactly: the target itself can exist, while a
    // temporary name even one byte longer is refused.
    const QString file = path(QString(255, u'n'));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            GTEST_SKIP() << "this file system does not take 255-byte names";
        f.write("old content");
    }
    library({"A|G|x"});
    form->document().filename = file;
    form->updatetitle();
    form->document().setchanged(true);
    form->SaveAction->trigger();
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].contains(file)) << dialogs->errors[0].toStdString();
    EXPECT_TRUE(form->document().changed());
    EXPECT_EQ(form->document().filename, file);
    EXPECT_EQ(names(form->document().oidlist), QStringList{"A|G|x"});
    // The target is replaced only once the new content has been written in full, so a save that
    // fails at the temporary file leaves the old bytes in place.
    EXPECT_EQ(bytes(file), QByteArray("old content"));
    // The count is still shown and not "Saved to ...", which is kept for a save that worked.
    EXPECT_EQ(form->statustext(), QStringLiteral("1 OIDs in 1 Groups"));

    // Save As into a folder that does not exist: the window's file and
    // title stay those of the old file.
    dialogs->files = {path("no/such/folder/x.oidlib")};
    // The new name may be taken over only after the write succeeded. Otherwise the window would
    // name a file that does not exist, and the next Save would go there.
    form->SaveAsAction->trigger();
    EXPECT_EQ(dialogs->errors.size(), 2);
    EXPECT_EQ(form->document().filename, file);
    EXPECT_EQ(form->windowTitle(), caption + file + "[*]");
    EXPECT_TRUE(form->document().changed());

    // Closing after a failed save that was asked for stays open.
    dialogs->answers = {TAnswer::yes};
    // Yes leads to a save that fails again, the third error in this test. Closing anyway would
    // lose the changes the user asked to keep.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(dialogs->errors.size(), 3);
}

TEST_F(FileCommands, SaveForTheServerBesideAnExistingFile)
{
    {
        QSettings server(serverini(), QSettings::IniFormat);
        server.setValue("Server/Core/exepath", path("orvane"));
    }
    makeform();
    const QString file = libraryfile("my.oidlib", {"A|G|x"});
    form->LoadLibrary(file);
    // Availability is worked out when the window is idle, and Qt ignores trigger() on an action
    // that has been disabled.
    idle();
    form->document().setchanged(true);
    form->SaveForServerAction->trigger();
    // Nothing in the test creates orvane/snmplibs, so the folder has to be made on the way to this
    // file.
    EXPECT_EQ(namesin(path("orvane/snmplibs/my.oidlib")), QStringList{"A|G|x"});
    EXPECT_EQ(form->document().filename, file);
    EXPECT_EQ(form->windowTitle(), caption + file + "[*]");
    EXPECT_EQ(form->statustext(), "Saved for Orvane Network Monitor to " + path("orvane/snmplibs/my.oidlib"));
    // With a file name of its own the library is only copied to the server. The copy does not
    // count as saving, so name, title and changed flag stay as they were.
    EXPECT_TRUE(form->document().changed());
    EXPECT_TRUE(dialogs->savedialogs.empty());

    // Without a file name: asked in snmplibs; from then on that is the file.
    form->NewAction->trigger(); // answered cancel: nothing happens
    dialogs->answers = {TAnswer::no};
    form->NewAction->trigger();
    library({"B|H|y"});
    dialogs->files = {path("orvane/snmplibs/new")};
    form->SaveForServerAction->trigger();
    ASSERT_EQ(dialogs->savedialogs.size(), 1u);
    EXPECT_EQ(dialogs->savedialogs[0].startfolder, path("orvane/snmplibs"));
    EXPECT_EQ(form->document().filename, path("orvane/snmplibs/new.oidlib"));
    EXPECT_FALSE(form->document().changed());
    // Neither the direct LoadLibrary() nor the dialog opened in snmplibs moves the remembered
    // library folder; it is still the one from the first start.
    EXPECT_EQ(form->oidpath, QDir::homePath() + u'/');
}

TEST_F(FileCommands, PartialSaveWritesCheckedEntriesAndSharedTablesOnce)
{
    const QString file = path("lib.oidlib");
    {
        TOidFile lib;
        fill(lib, {"A|G|x", "A|G|y", "B|H|z"});
        // Entries 0 and 1 refer to one lookup table by name, and both are among the entries
        // written below. That is the case in which a table could be written twice.
        for (int i = 0; i < 2; ++i)
            lib.GetOidData(i)->lookupname = QStringLiteral("shared");
        TZelProperty *t = lib.Lookups.getitem(QStringLiteral("shared"));
        t->AddRow();
        t->SetStrings(0, QStringLiteral("1"));
        t->SetDescriptions(0, QStringLiteral("up"));
        lib.savetofile(file, false);
    }
    form->LoadLibrary(file);
    idle();
    form->POPrepareAction->trigger();
    // Checking the agent node takes in everything below it: x and y are written, while z under
    // agent B is left out.
    form->treemodel().setData(form->treemodel().indexof(node("A")), Qt::Checked, Qt::CheckStateRole);
    dialogs->files = {path("part/Partial lib.oidlib")};
    QDir().mkpath(path("part"));
    form->POSaveButton->click();
    ASSERT_EQ(dialogs->savedialogs.size(), 1u);
    EXPECT_EQ(dialogs->savedialogs[0].suggestedname, QStringLiteral("Partial lib.oidlib"));
    const QString written = path("part/Partial lib.oidlib");
    EXPECT_EQ(namesin(written), (QStringList{"A|G|x", "A|G|y"}));
    // Counts opening tags, since "</shared" does not match. One hit means the table was written
    // once for its two entries.
    EXPECT_EQ(bytes(written).count("<shared"), 1);
    EXPECT_FALSE(form->FPartialActive);
    EXPECT_EQ(form->document().filename, file);
    // Partial saves remember a folder of their own, and the library keeps its file name.
    EXPECT_EQ(form->PartialFilepath, path("part") + u'/');

    // The next suggestion starts in the last partial folder; no box checked
    // writes a library without entries.
    form->POPrepareAction->trigger();
    // The successful save above ended the partial mode, so it was switched on again first. No box
    // is checked this time.
    dialogs->files = {path("part/empty")};
    form->MenuSavePartialAction->trigger();
    EXPECT_EQ(dialogs->savedialogs[1].suggestedname, path("part/Partial lib.oidlib"));
    EXPECT_EQ(namesin(path("part/empty.oidlib")), QStringList());

    // Cancelled: the mode stays on.
    form->POPrepareAction->trigger();
    // The queue of files is empty by now, so the fake returns no name, which stands for a
    // cancelled dialog.
    form->POSaveButton->click();
    EXPECT_TRUE(form->FPartialActive);
}

TEST_F(FileCommands, FirstPartialSaveOpensInTheLibraryFolder)
{
    // Not in the folder the program happened to be started from.
    form->oidpath = path("libs") + u'/';
    library({"A|G|x"});
    form->POPrepareAction->trigger();
    form->POSaveButton->click();
    ASSERT_EQ(dialogs->savedialogs.size(), 1u);
    EXPECT_EQ(dialogs->savedialogs[0].startfolder, path("libs") + u'/');
    // The suggestion is "Partial " followed by the library's file name. This library has none, so
    // the prefix stands alone.
    EXPECT_EQ(dialogs->savedialogs[0].suggestedname, QStringLiteral("Partial "));
}

TEST_F(FileCommands, TitleShowsAFileNameAsWritten)
{
    // The name contains Qt's modified placeholder itself. Unless it is escaped, Qt would treat
    // that part of the name as the place for the mark and cut it from the title.
    const QString file = libraryfile("odd [*] name.oidlib", {"A|G|x"});
    form->LoadLibrary(file);
    // What the title bar shows (the window system's title).
    ASSERT_NE(form->windowHandle(), nullptr);
    // The window handle carries the title after Qt has dealt with the placeholder. The library is
    // unmodified, so only the "[*]" that belongs to the file name may remain.
    EXPECT_EQ(form->windowHandle()->title(), caption + file);
}

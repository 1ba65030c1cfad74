// "Update from MIB File..." and "Compare with Library..." in the main
// window: the review answered as a user would, and what the library and its
// history look like afterwards.

#include "editor/showlogv2.h"
#include "editor/timportcommand.h"
#include "editor/tupdatereviewdlg.h"
#include "editor/updatecommand.h"
#include "import/importer.h"
#include "importwintest.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QUndoStack>

using namespace oidwright;
using namespace importwintest;

namespace {

// Runs the update and compare commands in the main window with the real review window. SetUp opens
// a library made from the first version of a module and keeps its saved bytes, and the tests save
// again after a command and compare bytes. The commands wait for the windows they open, so a test
// first sets the files the file dialog returns and creates an answerer, which must live until the
// command is done. Results seen while the review was open are kept in the fixture's fields.
QString importfixture(const QString &relative)
{
    return QDir(QStringLiteral(IMPORT_FIXTURES)).filePath(relative);
}
QString version(int n) { return importfixture(QStringLiteral("update/v%1/ZQ-UPDATE-MIB.mib").arg(n)); }

class UpdateWindow : public editortest::WindowTest {
protected:
    void SetUp() override
    {
        // The scratch import finds stdmib/ through the program folder.
        fhome = qgetenv("OIDWRIGHT_HOME");
        // Set before the base class's SetUp, so the variable is already in place when the window
        // comes up.
        qputenv("OIDWRIGHT_HOME", importfixture(QStringLiteral("program")).toUtf8());
        WindowTest::SetUp();
        // The window opens a library made from the first version of the module.
        TOidFile lib;
        ASSERT_TRUE(importfrommib(lib, version(1), importfixture(QStringLiteral("update/v1/")),
                                  importfixture(QStringLiteral("program/stdmib/")),
                                  importfixture(QStringLiteral("program"))));
        // With an empty library, the comparisons of counts and bytes would pass without showing
        // anything.
        ASSERT_TRUE(lib.count() > 0);
        libfile = path(QStringLiteral("v1.oidlib"));
        lib.savetofile(libfile, false);
        form->LoadLibrary(libfile);
        ASSERT_EQ(form->document().oidlist.count(), lib.count());
        // Loading must leave the flag clear, or the later checks of it could not tell what a
        // command did.
        ASSERT_FALSE(form->document().changed());
        // Saved through the window like the files it is compared with, so a difference can only
        // come from the library's content.
        original = saved(QStringLiteral("original.oidlib"));
    }
    void TearDown() override
    {
        // The base class cleans up while the test's own value is still set.
        WindowTest::TearDown();
        // qgetenv returns an empty array for an unset variable as well, so a variable that was set
        // but empty ends up unset.
        if (fhome.isEmpty())
            qunsetenv("OIDWRIGHT_HOME");
        else
            qputenv("OIDWRIGHT_HOME", fhome);
    }
    // The window's library as a file holds it (a copy: name and flag stay).
    QByteArray saved(const QString &name)
    {
        const QString file = path(name);
        // save() returns the error text, which is empty on success. These checks are EXPECTs
        // because gtest's ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(form->document().save(file, false), QString());
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    // Answers the import's summary with OK and the review with `apply`
    // (Apply, else Cancel or Close); records the review's title.
    std::unique_ptr<tmodalanswerer> answerreview(bool apply)
    {
        // The function returns false after the import's log window, because the review is still to
        // come, and true once the review is answered.
        return std::make_unique<tmodalanswerer>([this, apply](QWidget *w) {
            if (auto *log = qobject_cast<Tlogwindow *>(w)) {
                log->Button1->click();
                return false;
            }
            if (auto *review = qobject_cast<TUpdateReviewDlg *>(w)) {
                reviewtitles << review->windowTitle();
                // Has to be read while the window is open, since a closed window makes its buttons
                // invisible too.
                applyshown = review->applybutton->isVisible();
                // While the review is open the window starts no other import.
                const size_t dialogsbefore = dialogs->opendialogs.size();
                // Either command would begin with a file dialog if it ran. An unchanged number of
                // recorded dialogs therefore means that both were turned away.
                form->importmibfiles();
                form->updatefrommib();
                secondrun = dialogs->opendialogs.size() != dialogsbefore;
                (apply ? review->applybutton : review->cancelbutton)->click();
                return true;
            }
            return false;
        });
    }

    QByteArray fhome;
    QString libfile;
    QByteArray original;
    QStringList reviewtitles;
    bool applyshown = false;
    bool secondrun = false;
};

TEST_F(UpdateWindow, TheFileMenuOffersUpdateAndCompareAfterImport)
{
    const QList<QAction *> actions = form->FileMenu->actions();
    const qsizetype import = actions.indexOf(form->ImportMibAction);
    // indexOf gives -1 for an action that is not in the menu. This check and the next keep the two
    // accesses below inside the list.
    ASSERT_GE(import, 0);
    ASSERT_GT(actions.size(), import + 2);
    EXPECT_EQ(actions[import + 1], form->UpdateMibAction);
    EXPECT_EQ(actions[import + 2], form->CompareLibraryAction);
    EXPECT_EQ(form->UpdateMibAction->text(), QStringLiteral("&Update from MIB File..."));
    EXPECT_EQ(form->CompareLibraryAction->text(), QStringLiteral("&Compare with Library..."));
    EXPECT_EQ(form->UpdateMibAction->objectName(), QStringLiteral("UpdateMibAction"));
    EXPECT_EQ(form->CompareLibraryAction->objectName(), QStringLiteral("CompareLibraryAction"));
}

TEST_F(UpdateWindow, AppliedUpdateIsOneStepThatUndoTakesBackByteForByte)
{
    // A folder unlike any the test uses, so its return as start folder shows that the dialog took
    // it from mibpath.
    form->mibpath = QStringLiteral("/somewhere/");
    dialogs->files = QStringList{version(2)};
    const auto answerer = answerreview(true);
    form->updatefrommib();

    // The import's file dialog, remembering its folder.
    ASSERT_EQ(dialogs->opendialogs.size(), 1u);
    EXPECT_EQ(dialogs->opendialogs[0].startfolder, QStringLiteral("/somewhere/"));
    EXPECT_EQ(dialogs->opendialogs[0].filters, mibfiledialogsetup(QString()).filters);
    // absolutePath() gives no slash at the end, but the remembered folder has one.
    const QString folder = QFileInfo(version(2)).absolutePath() + u'/';
    EXPECT_EQ(form->mibpath, folder);
    // The folder goes into the importer settings as well as the field.
    EXPECT_EQ(form->settings().readimporter(QStringLiteral("mibpath")), folder);
    EXPECT_EQ(reviewtitles, QStringList{QString::fromLatin1(updatereviewtitle)});
    EXPECT_TRUE(applyshown);
    EXPECT_FALSE(secondrun);

    const QByteArray updated = saved(QStringLiteral("updated.oidlib"));
    EXPECT_NE(updated, original);
    EXPECT_TRUE(form->document().changed());
    // The tree has been rebuilt when it shows one name for each entry of the updated library.
    EXPECT_EQ(form->treemodel().namecount(), form->document().oidlist.count());
    EXPECT_EQ(form->UndoAction->text(), QStringLiteral("&Undo Update from MIB"));
    EXPECT_TRUE(form->ShowLogAction->isEnabled());

    form->undo();
    // Equal bytes after a single undo show that the whole update was one step and that the order
    // of the entries came back too.
    EXPECT_EQ(saved(QStringLiteral("undone.oidlib")), original);
    // Undoing to the state that was loaded also clears the flag.
    EXPECT_FALSE(form->document().changed());
    EXPECT_EQ(form->treemodel().namecount(), form->document().oidlist.count());
    form->redo();
    // Redo has to give the same bytes as the first run, without the review being answered again.
    EXPECT_EQ(saved(QStringLiteral("redone.oidlib")), updated);
}

TEST_F(UpdateWindow, CancelledReviewOrFileDialogChangesNothing)
{
    // No file chosen: no run.
    form->updatefrommib();
    // No files have been set for the file dialog yet, so the command ends right after it.
    EXPECT_TRUE(reviewtitles.isEmpty());

    dialogs->files = QStringList{version(2)};
    const auto answerer = answerreview(false);
    form->updatefrommib();
    // The review did open, so the unchanged library below is due to Cancel and not to a run that
    // ended early.
    EXPECT_EQ(reviewtitles.size(), 1);
    EXPECT_EQ(saved(QStringLiteral("after.oidlib")), original);
    EXPECT_FALSE(form->document().changed());
    // A refused update must not leave an empty step for the user to undo.
    EXPECT_FALSE(form->document().undostack().canUndo());
    EXPECT_EQ(form->treemodel().namecount(), form->document().oidlist.count());
}

TEST_F(UpdateWindow, CompareShowsTheDifferencesReadOnly)
{
    TOidFile newer;
    ASSERT_TRUE(importfrommib(newer, version(2), importfixture(QStringLiteral("update/v2/")),
                              importfixture(QStringLiteral("program/stdmib/")), importfixture(QStringLiteral("program"))));
    const QString other = path(QStringLiteral("other/v2.oidlib"));
    // The file goes into a folder of its own, which has to exist before the save.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).absolutePath()));
    newer.savetofile(other, false);

    // The dialog for a comparison starts in the libraries' folder, not in mibpath.
    form->oidpath = QStringLiteral("/libraries/");
    dialogs->files = QStringList{other};
    // Even "Apply", were it there, changes nothing.
    const auto answerer = answerreview(true);
    form->comparewithlibrary();
    ASSERT_EQ(dialogs->opendialogs.size(), 1u);
    EXPECT_EQ(dialogs->opendialogs[0].startfolder, QStringLiteral("/libraries/"));
    EXPECT_EQ(reviewtitles, QStringList{QString::fromLatin1(comparereviewtitle)});
    // click() looks at whether a button is enabled, not whether it is visible, so the answerer's
    // press on Apply does not depend on it being shown.
    EXPECT_FALSE(applyshown);
    EXPECT_EQ(saved(QStringLiteral("after.oidlib")), original);
    EXPECT_FALSE(form->document().changed());
    EXPECT_FALSE(form->document().undostack().canUndo());

    // A file that is no library: a message naming it, nothing else.
    QFile bad(path(QStringLiteral("bad.oidlib")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The text is no library, so reading it has to fail before any review opens.
    bad.write("not a library\n");
    bad.close();
    dialogs->files = QStringList{bad.fileName()};
    form->comparewithlibrary();
    // Still the title from the first comparison.
    EXPECT_EQ(reviewtitles.size(), 1);
    // The failure is reported as an information, and the only one so far, so the comparison that
    // worked gave none.
    ASSERT_EQ(dialogs->informations.size(), 1);
    EXPECT_TRUE(dialogs->informations[0].startsWith(bad.fileName())) << dialogs->informations[0].toStdString();
    EXPECT_EQ(saved(QStringLiteral("after2.oidlib")), original);
    EXPECT_FALSE(form->document().changed());
}

} // namespace

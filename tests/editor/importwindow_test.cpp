// The import, log and About commands of the main window.

#include "editor/about.h"
#include "editor/importdrop.h"
#include "editor/parseerror.h"
#include "editor/showlogv2.h"
#include "importwintest.h"

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

using namespace oidwright;
using namespace importwintest;

namespace {

// Fixture for tests that need the main window: it points OIDWRIGHT_HOME at the program folder for
// as long as the window lives and puts the caller's value back afterwards.
class ImportWindow : public editortest::WindowTest {
protected:
    void SetUp() override
    {
        // The window finds stdmib/ through the program folder.
        fhome = qgetenv("OIDWRIGHT_HOME");
        // Must come before the base SetUp, so that the window already finds the variable in place,
        // and after the old value has been saved.
        qputenv("OIDWRIGHT_HOME", programfolder().toUtf8());
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        // qgetenv gives an empty array both for an unset variable and for one set to nothing, so
        // either case ends as unset.
        if (fhome.isEmpty())
            qunsetenv("OIDWRIGHT_HOME");
        else
            qputenv("OIDWRIGHT_HOME", fhome);
    }
    // Searches the form's children by type and gives null while no log window exists, so callers
    // test for that first.
    Tlogwindow *logwindow() const { return form->findChild<Tlogwindow *>(); }

    QByteArray fhome;
};

// Tells whether any entry belongs to the module. The bar is part of the prefix, so "ZQ-ONE-MIB"
// does not match an entry of a longer name such as "ZQ-ONE-MIB2|x".
bool hasentryof(const TOidFile &lib, const QString &module)
{
    for (const TOidData *d : lib.Data()) {
        if (d->name.startsWith(module + u'|'))
            return true;
    }
    return false;
}

} // namespace

TEST_F(ImportWindow, CancelledDialogImportsNothing)
{
    // A recognisable folder shows two things at once: the dialog starts there, and cancelling
    // leaves the path as it was.
    form->mibpath = QStringLiteral("/somewhere/");
    form->importmibfiles();
    ASSERT_EQ(dialogs->opendialogs.size(), 1u);
    const TFileDialogSetup &setup = dialogs->opendialogs[0];
    EXPECT_EQ(setup.startfolder, QStringLiteral("/somewhere/"));
    EXPECT_EQ(setup.filters, mibfiledialogsetup(QString()).filters);
    EXPECT_EQ(setup.defaultsuffix, QStringLiteral("mib"));
    EXPECT_FALSE(form->document().changed());
    EXPECT_EQ(form->mibpath, QStringLiteral("/somewhere/"));
}

// Runs three files, the second of which fails to parse. importmibfiles() does not return until its
// modal windows are answered, so the answerer both probes the window in mid-run and moves the run
// along.
TEST_F(ImportWindow, ImportWithAParseErrorAnsweredSkip)
{
    // A selected entry and a focused tree give Ctrl+X something to delete; without them the
    // deletion check would pass whatever the window did.
    library({QStringLiteral("KEEP-MIB|group|kept")});
    ASSERT_TRUE(form->selectnode(node(QStringLiteral("KEEP-MIB|group|kept"))));
    form->Treeview->setFocus();
    dialogs->files = QStringList{mib("ZQ-ONE-MIB.mib"), mib("ZQ-TWO-MIB.mib"), mib("ZQ-THREE-MIB.mib")};
    const size_t opened = 1;

    // Findings made inside the answerer are kept here and checked once the import has returned.
    struct {
        bool secondimport = false, deleted = false, closed = false;
    } during;
    QString summary;
    tmodalanswerer answerer([&](QWidget *w) {
        if (auto *dialog = qobject_cast<Tperror *>(w)) {
            // The run is going on: the main window takes no commands.
            form->importmibfiles();
            // The running import has already recorded its own dialog, so a second one would raise
            // the count to 2.
            during.secondimport = dialogs->opendialogs.size() != opened;
            QTest::keyClick(form->Treeview, Qt::Key_X, Qt::ControlModifier); // "Delete OID"
            during.deleted = !hasentryof(form->document().oidlist, QStringLiteral("KEEP-MIB"));
            form->close();
            // An accepted close would either hide the window or ask about the changed document, so
            // both are looked for.
            during.closed = !form->isVisible() || !dialogs->warnings.isEmpty();
            // Clicked last, because it ends the dialog and lets the run go on to the third file.
            // The answerer then still has the log window to deal with.
            dialog->SkipButton->click();
            return false;
        }
        if (auto *log = qobject_cast<Tlogwindow *>(w)) {
            // The text is read before the click that dismisses the window.
            summary = log->text();
            log->Button1->click();
            return true;
        }
        return false;
    });
    form->importmibfiles();
    ASSERT_EQ(dialogs->opendialogs.size(), opened);
    EXPECT_FALSE(during.secondimport);
    EXPECT_FALSE(during.deleted);
    EXPECT_FALSE(during.closed);
    EXPECT_TRUE(answerer.fseen.contains(QStringLiteral("Parse Error")));
    // The summary and the later log both begin with this block, so its length is the offset at
    // which their differing parts start.
    const QString outcome = QStringLiteral("Imported 2 of 3 files; 1 failed, 0 cancelled\n") + mib("ZQ-TWO-MIB.mib")
                            + ":5: \"{\" or number expected.\nFailures by cause:\n  \"{\" or number expected.: 1 file\n\n";
    EXPECT_TRUE(summary.startsWith(outcome)) << summary.left(400).toStdString();
    EXPECT_TRUE(summary.mid(outcome.size()).startsWith(QStringLiteral("\nReport for ") + mib("ZQ-ONE-MIB.mib")));
    EXPECT_TRUE(summary.contains(QString::fromLatin1(importfailednotice) + "\nAdding Importlog:\nLoad: "));

    // Entries of the first and third file joined those already there; the
    // tree shows them and the panel shows nothing.
    EXPECT_TRUE(hasentryof(form->document().oidlist, QStringLiteral("KEEP-MIB")));
    EXPECT_TRUE(hasentryof(form->document().oidlist, QStringLiteral("ZQ-ONE-MIB")));
    EXPECT_FALSE(hasentryof(form->document().oidlist, QStringLiteral("ZQ-TWO-MIB")));
    EXPECT_TRUE(hasentryof(form->document().oidlist, QStringLiteral("ZQ-THREE-MIB")));
    EXPECT_EQ(form->treemodel().namecount(), form->document().oidlist.count());
    EXPECT_TRUE(form->document().changed());
    // KEEP-MIB's entry was selected before the run, so this shows that the import drops the
    // selection from the panel.
    EXPECT_EQ(form->editor().currentstate, TEditorState::none);
    // The last file imported is remembered by bare name; its folder goes to mibpath, with a
    // trailing slash.
    EXPECT_EQ(form->fcurrentmibfile, QStringLiteral("ZQ-THREE-MIB.mib"));
    const QString folder = QFileInfo(mib("ZQ-ONE-MIB.mib")).absolutePath() + u'/';
    EXPECT_EQ(form->mibpath, folder);
    EXPECT_EQ(form->settings().readimporter(QStringLiteral("mibpath")), folder);

    // "Show Import Log..." shows the outcome and the run's status lines, not
    // the summary.
    EXPECT_TRUE(form->ShowLogAction->isEnabled());
    form->showimportlog();
    Tlogwindow *log = logwindow();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isVisible());
    EXPECT_FALSE(log->isModal());
    EXPECT_TRUE(log->text().startsWith(outcome));
    EXPECT_TRUE(log->text().mid(outcome.size()).startsWith(QStringLiteral("Load: ") + mib("ZQ-ONE-MIB.mib") + "\n"));
    EXPECT_FALSE(log->text().contains(QStringLiteral("Report for")));

    // The window takes commands again.
    form->close();
    // The import changed the document, so closing now asks. A count of exactly 1 also confirms
    // that the close tried during the run asked nothing.
    EXPECT_EQ(dialogs->warnings.size(), 1);
}

TEST_F(ImportWindow, ShowImportLogIsUnavailableBeforeAnyImport)
{
    EXPECT_FALSE(form->ShowLogAction->isEnabled());
    form->showimportlog();
    // Either no log window has been made or it exists but stays hidden; both are acceptable.
    EXPECT_TRUE(logwindow() == nullptr || !logwindow()->isVisible());
    // A cancelled import dialog is no import either.
    form->importmibfiles();
    EXPECT_FALSE(form->ShowLogAction->isEnabled());
}

TEST(DroppedMibFiles, FilesAsTheyAreAndTheMibFilesOfFolders)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    d.mkpath(QStringLiteral("vendor/sub"));
    // The names cover upper-case suffixes, a second MIB suffix, other and missing suffixes, a MIB
    // suffix that is not the last one, a hidden file and a nested folder.
    for (const char *name : {"vendor/b.MIB", "vendor/A.my", "vendor/c.txt", "vendor/readme", "vendor/d.mib.bak",
                             "vendor/.hidden.mib", "vendor/sub/e.mib", "loose.dat"}) {
        QFile f(d.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString vendor = d.filePath(QStringLiteral("vendor"));
    // Results follow the order of the arguments, with a folder replaced by its own MIB files in
    // name order. A file named directly is taken whatever its suffix, so c.txt appears once, from
    // the last argument, and gone.mib is left out because it does not exist.
    EXPECT_EQ(droppedmibfiles({d.filePath(QStringLiteral("loose.dat")), vendor, d.filePath(QStringLiteral("gone.mib")),
                               vendor + QStringLiteral("/c.txt")}),
              (QStringList{d.filePath(QStringLiteral("loose.dat")), vendor + "/A.my", vendor + "/b.MIB",
                           vendor + "/c.txt"}));
    EXPECT_TRUE(droppedmibfiles({d.filePath(QStringLiteral("vendor/sub/nothing"))}).isEmpty());
}

TEST_F(ImportWindow, DroppedFolderIsImportedAsOneRun)
{
    QTemporaryDir dir;
    for (const char *name : {"ZQ-ONE-MIB.mib", "ZQ-THREE-MIB.mib"})
        QFile::copy(mib(name), dir.filePath(QString::fromLatin1(name)));
    // Creates an empty file that the folder scan must pass over, or the summary would not say "2
    // of 2".
    QFile(dir.filePath(QStringLiteral("notes.doc"))).open(QIODevice::WriteOnly);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.path())});
    const QPoint at = form->Treeview->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());

    QString summary;
    // Set up before the drop, since the log window opens later, from the event loop.
    tmodalanswerer answerer([&](QWidget *w) {
        auto *log = qobject_cast<Tlogwindow *>(w);
        if (!log)
            return false;
        summary = log->text();
        log->Button1->click();
        return true;
    });
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The import starts once the drop has ended.
    EXPECT_FALSE(hasentryof(form->document().oidlist, QStringLiteral("ZQ-ONE-MIB")));
    // The wait runs the event loop, and the delayed import runs inside it. The condition is tested
    // again only after that import has returned, so the summary is filled in by then.
    QTRY_VERIFY(hasentryof(form->document().oidlist, QStringLiteral("ZQ-THREE-MIB")));
    EXPECT_TRUE(hasentryof(form->document().oidlist, QStringLiteral("ZQ-ONE-MIB")));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("Imported 2 of 2 files; 0 failed, 0 cancelled\n")));
    // A drop goes straight to the import without a file dialog.
    EXPECT_TRUE(dialogs->opendialogs.empty());
    EXPECT_EQ(form->mibpath, QDir(dir.path()).absolutePath() + u'/');
    EXPECT_TRUE(form->ShowLogAction->isEnabled());
    EXPECT_TRUE(form->document().changed());
}

TEST_F(ImportWindow, DropWithoutMibFilesSaysSo)
{
    QTemporaryDir dir;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.path())});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &drop);
    // The message too comes only after the drop has ended, so it has to be waited for.
    QTRY_COMPARE(dialogs->informations.size(), 1);
    EXPECT_EQ(dialogs->informations.value(0), QString::fromLatin1(nomibfilesdropped));
    EXPECT_FALSE(form->ShowLogAction->isEnabled());
    EXPECT_FALSE(form->document().changed());
}

TEST_F(ImportWindow, AboutShowsTheTitleLine)
{
    QString label;
    tmodalanswerer answerer([&](QWidget *w) {
        auto *about = qobject_cast<TAboutdlg *>(w);
        if (!about)
            return false;
        // Copied while the dialog exists; the last check expects it to be gone once aboutbox()
        // returns.
        label = about->HTMLabel1->text();
        about->Button1->click();
        return true;
    });
    form->aboutbox();
    // value(0) gives an empty string if no window was seen, so the check fails instead of reading
    // past the end.
    EXPECT_EQ(answerer.fseen.value(0), QStringLiteral("About Oidwright for Orvane Network Monitor"));
    EXPECT_TRUE(label.contains(form->aboutstring));
    EXPECT_EQ(form->findChild<TAboutdlg *>(), nullptr);
}

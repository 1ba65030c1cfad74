// The import, log and About commands of the main window.

#include "editor/about.h"
#include "editor/parseerror.h"
#include "editor/showlogv2.h"
#include "importwintest.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

using namespace oidwright;
using namespace importwintest;

namespace {

class ImportWindow : public editortest::WindowTest {
protected:
    void SetUp() override
    {
        // The window finds stdmib/ through the program folder.
        fhome = qgetenv("OIDWRIGHT_HOME");
        qputenv("OIDWRIGHT_HOME", programfolder().toUtf8());
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        if (fhome.isEmpty())
            qunsetenv("OIDWRIGHT_HOME");
        else
            qputenv("OIDWRIGHT_HOME", fhome);
    }
    Tlogwindow *logwindow() const { return form->findChild<Tlogwindow *>(); }

    QByteArray fhome;
};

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
    form->mibpath = QStringLiteral("/somewhere/");
    form->MIB1Click();
    ASSERT_EQ(dialogs->opendialogs.size(), 1u);
    const TFileDialogSetup &setup = dialogs->opendialogs[0];
    EXPECT_EQ(setup.startfolder, QStringLiteral("/somewhere/"));
    EXPECT_EQ(setup.filters, mibfiledialogsetup(QString()).filters);
    EXPECT_EQ(setup.defaultsuffix, QStringLiteral("mib"));
    EXPECT_FALSE(form->listchanged);
    EXPECT_EQ(form->mibpath, QStringLiteral("/somewhere/"));
}

TEST_F(ImportWindow, ImportWithAParseErrorAnsweredRetry)
{
    library({QStringLiteral("KEEP-MIB|group|kept")});
    ASSERT_TRUE(form->selectnode(node(QStringLiteral("KEEP-MIB|group|kept"))));
    form->Treeview->setFocus();
    dialogs->files = QStringList{mib("ZQ-ONE-MIB.mib"), mib("ZQ-TWO-MIB.mib"), mib("ZQ-THREE-MIB.mib")};
    const size_t opened = 1;

    struct {
        bool secondimport = false, deleted = false, closed = false;
    } during;
    QString summary;
    tmodalanswerer answerer([&](QWidget *w) {
        if (auto *dialog = qobject_cast<Tperror *>(w)) {
            // The run is going on: the main window takes no commands.
            form->MIB1Click();
            during.secondimport = dialogs->opendialogs.size() != opened;
            QTest::keyClick(form->Treeview, Qt::Key_X, Qt::ControlModifier); // "Delete OID"
            during.deleted = !hasentryof(form->oidlist, QStringLiteral("KEEP-MIB"));
            form->close();
            during.closed = !form->isVisible() || !dialogs->warnings.isEmpty();
            dialog->RetryButton->click();
            return false;
        }
        if (auto *log = qobject_cast<Tlogwindow *>(w)) {
            summary = log->text();
            log->Button1->click();
            return true;
        }
        return false;
    });
    form->MIB1Click();
    ASSERT_EQ(dialogs->opendialogs.size(), opened);
    EXPECT_FALSE(during.secondimport);
    EXPECT_FALSE(during.deleted);
    EXPECT_FALSE(during.closed);
    EXPECT_TRUE(answerer.fseen.contains(QStringLiteral("Parse Error")));
    EXPECT_TRUE(summary.startsWith(QStringLiteral("\nReport for ") + mib("ZQ-ONE-MIB.mib")));
    EXPECT_TRUE(summary.contains(QString::fromLatin1(importfailednotice) + "\nAdding Importlog:\nLoad: "));

    // Entries of the first and third file joined those already there; the
    // tree shows them and the panel shows nothing.
    EXPECT_TRUE(hasentryof(form->oidlist, QStringLiteral("KEEP-MIB")));
    EXPECT_TRUE(hasentryof(form->oidlist, QStringLiteral("ZQ-ONE-MIB")));
    EXPECT_FALSE(hasentryof(form->oidlist, QStringLiteral("ZQ-TWO-MIB")));
    EXPECT_TRUE(hasentryof(form->oidlist, QStringLiteral("ZQ-THREE-MIB")));
    EXPECT_EQ(form->treemodel().namecount(), form->oidlist.count());
    EXPECT_TRUE(form->listchanged);
    EXPECT_EQ(form->currentstate, TEditorState::none);
    EXPECT_EQ(form->fcurrentmibfile, QStringLiteral("ZQ-THREE-MIB.mib"));
    const QString folder = QFileInfo(mib("ZQ-ONE-MIB.mib")).absolutePath() + u'/';
    EXPECT_EQ(form->mibpath, folder);
    EXPECT_EQ(form->settings().readimporter(QStringLiteral("mibpath")), folder);

    // "Show Import Log..." shows the run's status lines, not the summary.
    form->ShowLog1Click();
    Tlogwindow *log = logwindow();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isVisible());
    EXPECT_FALSE(log->isModal());
    EXPECT_TRUE(log->text().startsWith(QStringLiteral("Load: ") + mib("ZQ-ONE-MIB.mib") + "\n"));
    EXPECT_FALSE(log->text().contains(QStringLiteral("Report for")));

    // The window takes commands again.
    form->close();
    EXPECT_EQ(dialogs->warnings.size(), 1);
}

TEST_F(ImportWindow, ShowImportLogBeforeAnyImportIsEmpty)
{
    form->ShowLog1Click();
    ASSERT_NE(logwindow(), nullptr);
    EXPECT_TRUE(logwindow()->isVisible());
    EXPECT_EQ(logwindow()->text(), QString());
}

TEST_F(ImportWindow, AboutShowsTheTitleLine)
{
    QString label;
    tmodalanswerer answerer([&](QWidget *w) {
        auto *about = qobject_cast<TAboutdlg *>(w);
        if (!about)
            return false;
        label = about->HTMLabel1->text();
        about->Button1->click();
        return true;
    });
    form->About1Click();
    EXPECT_EQ(answerer.fseen.value(0), QStringLiteral("About Oidwright for Orvane Network Monitor"));
    EXPECT_TRUE(label.contains(form->aboutstring));
    EXPECT_EQ(form->findChild<TAboutdlg *>(), nullptr);
}

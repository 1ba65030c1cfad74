// The window's search, replace, "Write to HTML" and "Help..." commands on
// its real tree and state.

#include "editor/searchfeature.h"
#include "editor/tform1.h"
#include "editor/tsearchdlg.h"
#include "htmlexport/htmlpage.h"
#include "searchtestfakes.h"
#include "textfile/textfile.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace oidwright;
using namespace searchtest;

namespace {

// Runs the main window's search, replace, HTML and help commands and checks what they leave in
// findpos, the selected node, the edit panel, the library and the tree. SetUp gives the window a
// recording message box fake and a fake search dialog, then keeps raw pointers to both, because
// the window owns them. A test fills search->s, calls a command and reads the outcome from the
// window or from dialogs. Both pointers are good only while the window lives, which ends in
// TearDown.
class SearchWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureapplication();
        ASSERT_TRUE(home.isValid());
        // The help and HTML tests expect their paths under this folder, so the variable is set
        // before the window exists.
        qputenv("OIDWRIGHT_HOME", home.path().toUtf8());
        auto recording = std::make_unique<trecordingdialogs>();
        // The pointer has to be taken before the move below, which leaves recording empty.
        dialogs = recording.get();
        window = std::make_unique<TForm1>(std::move(recording),
                                          std::make_unique<TEditorSettings>(home.filePath(QStringLiteral("importer.ini")),
                                                                            home.filePath(QStringLiteral("server.ini"))));
        // Grouping neighbours gives nine nodes: 0 A, 1 Old, 2 ifInOctets, 3 ifOutOctets, 4 Keep, 5
        // other, 6 B, 7 Old, 8 ifInErrors.
        for (const char *n : {"A|Old|ifInOctets", "A|Old|ifOutOctets", "A|Keep|other", "B|Old|ifInErrors"}) {
            auto *e = new TOidData;
            e->name = QString::fromLatin1(n);
            window->document().oidlist.add(e);
        }
        // The entries went straight into the list, so the tree has to be built by hand before a
        // search can find them.
        window->BuildTree();
        auto fake = std::make_unique<tfakesearchdialog>();
        search = fake.get();
        TSearchFeature::of(*window).setdialog(std::move(fake));
    }

    void TearDown() override
    {
        // The window goes first, while the variable and the folder it was made with are still
        // there.
        window.reset();
        qunsetenv("OIDWRIGHT_HOME");
    }

    QString shownname() const { return window->editor().current ? QString(window->editor().current->name) : QString(); }

    // Declared before window, so it is destroyed after it should TearDown not have reset the
    // window.
    QTemporaryDir home;
    std::unique_ptr<TForm1> window;
    trecordingdialogs *dialogs = nullptr;
    tfakesearchdialog *search = nullptr;
};

TEST_F(SearchWindowTest, FindSelectsTheNodeAndShowsItsEntry)
{
    // findsettings leaves casesensitive off, so "IFIN" matches ifInOctets and ifInErrors but not
    // ifOutOctets.
    search->s = findsettings(QStringLiteral("IFIN"));
    window->FindActionExecute();
    EXPECT_EQ(shownname(), QStringLiteral("A|Old|ifInOctets"));
    EXPECT_EQ(window->selectednode(), window->findpos);

    window->FindNextActionExecute();
    EXPECT_EQ(shownname(), QStringLiteral("B|Old|ifInErrors"));
    window->FindPreviousActionExecute();
    EXPECT_EQ(shownname(), QStringLiteral("A|Old|ifInOctets"));
    // Nothing matches before the first hit: the search does not wrap round, but reports it and
    // resets findpos to -1.
    window->FindPreviousActionExecute();
    EXPECT_EQ(dialogs->informations, QStringList{QStringLiteral("\"IFIN\" not found!")});
    EXPECT_EQ(window->findpos, -1);

    // A search goes on from findpos, not from a node selected by hand.
    window->FindNextActionExecute();
    // With findpos at -1 the find above started afresh and stopped at node 2. Selecting node 0 by
    // hand leaves findpos there, so the next hit is node 8. A search from node 0 would have
    // stopped at node 2 again.
    window->selectnode(0);
    window->FindNextActionExecute();
    EXPECT_EQ(shownname(), QStringLiteral("B|Old|ifInErrors"));
}

TEST_F(SearchWindowTest, ReplaceRenamesMarksTheLibraryChangedAndRebuildsTheTree)
{
    // The bars tie the match to a whole middle part, and case is ignored, so three of the four
    // names match and "A|Keep|other" does not.
    search->s = findsettings(QStringLiteral("|old|"));
    search->s.replacetext = QStringLiteral("|New|");
    // Puts findpos on a node first, so that the -1 expected after the replace shows a reset.
    window->FindNextActionExecute();
    ASSERT_GE(window->findpos, 0);
    // Adding entries or searching must not account for the flag, so it is cleared right before the
    // replace.
    window->document().setchanged(false);
    window->replacetext();
    EXPECT_TRUE(window->document().changed());
    EXPECT_EQ(window->findpos, -1);
    EXPECT_EQ(window->statustext(), QStringLiteral("3 entries changed"));
    EXPECT_EQ(window->document().oidlist.GetOidData(3)->name, QStringLiteral("B|New|ifInErrors"));
    // The library finds the entries under their new names.
    EXPECT_EQ(window->document().oidlist.findentry(QStringLiteral("a|new|ifoutoctets")), window->document().oidlist.GetOidData(1));
    QStringList groups;
    // Lists the groups under each agent in turn: New and Keep under A, then New under B.
    for (int top : window->treemodel().toplevel())
        for (int r = 0; r < window->treemodel().childcount(top); ++r)
            groups << window->treemodel().text(window->treemodel().child(top, r));
    EXPECT_EQ(groups, (QStringList{QStringLiteral("New"), QStringLiteral("Keep"), QStringLiteral("New")}));
}

TEST_F(SearchWindowTest, ReplaceShowsTheNewTextsSoApplyKeepsThem)
{
    // The panel shows an entry whose group a replace renames.
    search->s = findsettings(QStringLiteral("ifOut"));
    window->FindActionExecute();
    // The pointer is kept across the replace, which renames the entry in place and must leave the
    // panel on the same object.
    TOidData *shown = window->editor().current;
    ASSERT_EQ(shownname(), QStringLiteral("A|Old|ifOutOctets"));

    search->s = findsettings(QStringLiteral("|old|"));
    search->s.replacetext = QStringLiteral("|New|");
    window->replacetext();
    EXPECT_EQ(window->editor().current, shown);
    EXPECT_EQ(window->GroupEdit->text(), QStringLiteral("New"));
    // Node numbers belong to one build of the tree, so the expected node is looked up again after
    // the rebuild.
    EXPECT_EQ(window->selectednode(), window->treemodel().findentry(shown));

    // An edit applied afterwards keeps the replaced name.
    window->IndicatorEdit->setText(QStringLiteral("octets out"));
    window->MarkEntryChanged();
    // Had the panel kept "Old" in its group field, applying would bring the old group back into
    // the name.
    window->ChangesApplyActionExecute();
    EXPECT_EQ(QString(shown->name), QStringLiteral("A|New|ifOutOctets"));
    EXPECT_EQ(QString(shown->indicator), QStringLiteral("octets out"));

    // Unapplied edits in the panel stay as typed.
    window->IndicatorEdit->setText(QStringLiteral("typed"));
    window->MarkEntryChanged();
    search->s = findsettings(QStringLiteral("|new|"));
    search->s.replacetext = QStringLiteral("|Newer|");
    window->replacetext();
    EXPECT_EQ(window->IndicatorEdit->text(), QStringLiteral("typed"));
    // The replace must neither overwrite the typed text nor drop the mark that it still waits to
    // be applied.
    EXPECT_TRUE(window->editor().entrychanged);
}

TEST_F(SearchWindowTest, TheRealDialogIsMadeOnceAndKept)
{
    // A second window without a fake set, so its search feature has to make the dialog itself.
    TForm1 other(std::make_unique<trecordingdialogs>(),
                 std::make_unique<TEditorSettings>(home.filePath(QStringLiteral("i2.ini")),
                                                   home.filePath(QStringLiteral("s2.ini"))));
    TSearchFeature &feature = TSearchFeature::of(other);
    EXPECT_EQ(&TSearchFeature::of(other), &feature);
    auto *dlg = dynamic_cast<Tsearchdlg *>(&feature.dialog());
    ASSERT_NE(dlg, nullptr);
    // As a child of the window the dialog is deleted together with it.
    EXPECT_EQ(dlg->parent(), &other);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Search"));
}

TEST_F(SearchWindowTest, HelpOpensThePageBesideTheProgram)
{
    window->showhelp();
    EXPECT_EQ(dialogs->documents, QStringList{QDir(home.path()).filePath(QStringLiteral("doc/ZelquorOidwright.htm"))});
}

TEST_F(SearchWindowTest, WriteToHtmlWritesBesideTheProgramOrShowsTheError)
{
    window->document().setchanged(false);
    window->writehtml();
    const QString page = home.filePath(QStringLiteral("mibinfo.html"));
    // The page must hold exactly the bytes the exporter makes from the same list.
    EXPECT_EQ(textfile::readBytes(page), htmlexport::htmlpagebytes(window->document().oidlist));
    EXPECT_TRUE(dialogs->errors.isEmpty());

    // A folder where the page should be: the platform's error, nothing else.
    QFile::remove(page);
    // The file was removed first because mkdir fails on a name already taken. The folder then
    // keeps the page from being written.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("mibinfo.html")));
    window->writehtml();
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors.first().contains(page)) << dialogs->errors.first().toStdString();
    EXPECT_FALSE(window->document().changed());
    EXPECT_EQ(window->document().oidlist.count(), 4);
    EXPECT_TRUE(dialogs->informations.isEmpty());
}

} // namespace

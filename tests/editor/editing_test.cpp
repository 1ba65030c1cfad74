// Editing in the window as a user does it: entries that cannot be polled
// are refused, nothing is lost without a question, every change can be
// undone, and the tree stays where the user was.

#include "editor/searchfeature.h"
#include "searchtestfakes.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeView>
#include <QUndoStack>

using namespace oidwright;
using editortest::names;
using searchtest::findsettings;
using searchtest::tfakesearchdialog;

namespace {

class Editing : public editortest::WindowTest {
protected:
    // The search feature answered by a fake dialog holding `find` -> `replace` in names.
    void replaceinnames(const QString &find, const QString &replace)
    {
        auto fake = std::make_unique<tfakesearchdialog>();
        fake->s = findsettings(find);
        fake->s.replacetext = replace;
        TSearchFeature::of(*form).setdialog(std::move(fake));
        form->replacetext();
    }
    void ctrlx()
    {
        form->Treeview->setFocus();
        QTest::keySequence(form->Treeview, QKeySequence(Qt::CTRL | Qt::Key_X));
    }
    // A library's file bytes, and a file's bytes and entry names.
    QByteArray bytes(const TOidFile &lib)
    {
        const QString file = path(QStringLiteral("bytes.oidlib"));
        lib.savetofile(file, false);
        return bytes(file);
    }
    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList namesin(const QString &file)
    {
        TOidFile lib;
        EXPECT_EQ(lib.loadfromfile(file), QString());
        return names(lib);
    }
    QString selectedpath() { return form->selectednode() < 0 ? QString() : form->treemodel().path(form->selectednode()); }
    QStringList expandedpaths()
    {
        QStringList out;
        // Expanded nodes the user sees: their parents are expanded too.
        for (int n = 0; n < form->treemodel().nodecount(); ++n) {
            bool shown = form->treemodel().childcount(n) > 0 && form->Treeview->isExpanded(form->treemodel().indexof(n));
            for (int p = form->treemodel().parentnode(n); shown && p >= 0; p = form->treemodel().parentnode(p))
                shown = form->Treeview->isExpanded(form->treemodel().indexof(p));
            if (shown)
                out << form->treemodel().path(n);
        }
        return out;
    }
};

} // namespace

TEST_F(Editing, ReplaceThatWouldMergeEntriesAsksFirstAndChangesNothingByDefault)
{
    // "pkt64" -> "pkt" gives two counters the names of two others.
    library({"IF-MIB|ifTable|pkt64In", "IF-MIB|ifTable|pktIn", "IF-MIB|ifTable|pkt64Out", "IF-MIB|ifTable|pktOut",
             "IF-MIB|ifTable|pkt64Errors"});
    replaceinnames(QStringLiteral("pkt64"), QStringLiteral("pkt"));
    ASSERT_EQ(dialogs->destructive.size(), 1);
    EXPECT_TRUE(dialogs->destructive[0].contains(QStringLiteral("2 entries"))) << dialogs->destructive[0].toStdString();
    EXPECT_TRUE(dialogs->destructive[0].contains(QStringLiteral("IF-MIB|ifTable|pkt64In  ->  IF-MIB|ifTable|pktIn")));
    // The default answer: nothing changed.
    EXPECT_EQ(form->document().oidlist.count(), 5);
    EXPECT_EQ(form->document().oidlist.GetOidData(0)->name, QStringLiteral("IF-MIB|ifTable|pkt64In"));
    EXPECT_FALSE(form->document().changed());

    // A replace without collisions asks nothing and tells how many entries changed.
    replaceinnames(QStringLiteral("pkt64"), QStringLiteral("octets64"));
    EXPECT_EQ(dialogs->destructive.size(), 1);
    EXPECT_EQ(form->statustext(), QStringLiteral("3 entries changed"));
    EXPECT_EQ(form->document().oidlist.GetOidData(4)->name, QStringLiteral("IF-MIB|ifTable|octets64Errors"));
    form->UndoAction->trigger();
    EXPECT_EQ(form->document().oidlist.GetOidData(4)->name, QStringLiteral("IF-MIB|ifTable|pkt64Errors"));
    EXPECT_FALSE(form->document().changed());
}

TEST_F(Editing, SecondCtrlXDeletesTheNextEntryNotTheAgent)
{
    library({"A|G|in", "A|G|out", "A|G|errors", "A|H|other", "B|I|x"});
    form->Treeview->expandAll();
    ASSERT_TRUE(form->selectnode(node("A|G|in")));
    ctrlx();
    EXPECT_EQ(selectedpath(), QStringLiteral("A|G|out")); // the node that followed
    EXPECT_EQ(form->editor().current, form->treemodel().entry(form->selectednode()));
    ctrlx();
    EXPECT_EQ(names(form->document().oidlist), (QStringList{"A|G|errors", "A|H|other", "B|I|x"}));
    EXPECT_TRUE(dialogs->destructive.isEmpty()); // one entry each: no question
    // The last of a group, which goes with it: the group that followed.
    ctrlx();
    EXPECT_EQ(selectedpath(), QStringLiteral("A|H"));
    // The tree stayed expanded where it was.
    EXPECT_TRUE(expandedpaths().contains(QStringLiteral("B")));
    // Both deletes are undone one by one.
    form->UndoAction->trigger();
    form->UndoAction->trigger();
    form->UndoAction->trigger();
    EXPECT_EQ(names(form->document().oidlist), (QStringList{"A|G|in", "A|G|out", "A|G|errors", "A|H|other", "B|I|x"}));
}

TEST_F(Editing, DeletingANodeOfSeveralEntriesAsksNamingIt)
{
    library({"A|G|x", "A|G|y", "B|H|z"});
    ASSERT_TRUE(form->selectnode(node("A|G")));
    ctrlx(); // answered by the default: No
    ASSERT_EQ(dialogs->destructive.size(), 1);
    EXPECT_EQ(dialogs->destructive[0], QStringLiteral("Delete \"A | G\" with its 2 entries?"));
    EXPECT_EQ(form->document().oidlist.count(), 3);
    dialogs->answers = {TAnswer::yes};
    form->Treeview->setFocus();
    QTest::keyClick(form->Treeview, Qt::Key_Delete); // the Delete key does the same in the tree
    EXPECT_EQ(names(form->document().oidlist), QStringList{"B|H|z"});
    EXPECT_EQ(selectedpath(), QStringLiteral("B")); // the Agent's only group went with it
}

TEST_F(Editing, ApplyRefusesWhatCannotBePolledOrWouldBeLost)
{
    struct tcase {
        const char *what;
        QString name, oid;
        const char *message; // part of the warning; nullptr: stored
    } cases[] = {
        {"letters in the OID", "x", "1.3.6.abc..7", "is no OID"},
        {"one number", "x", "1", "is no OID"},
        {"empty OID", "x", "", "is no OID"},
        {"no name", "", "1.3.6.1", "has no name"},
        {"the name of another entry", "y", "1.3.6.1", "exists already"},
        {"a good one", "z", "1.3.6.1.2.1.2.2.1.10", nullptr},
    };
    for (const tcase &c : cases) {
        SCOPED_TRACE(c.what);
        makeform();
        library({"A|G|x", "A|G|y"});
        ASSERT_TRUE(form->selectnode(node("A|G|x")));
        form->NameEdit->setText(c.name);
        form->OidEdit->setText(c.oid);
        form->MarkEntryChanged();
        form->ApplyButton->click();
        if (c.message) {
            ASSERT_EQ(dialogs->shownwarnings.size(), 1);
            EXPECT_TRUE(dialogs->shownwarnings[0].contains(QString::fromLatin1(c.message)))
                << dialogs->shownwarnings[0].toStdString();
            EXPECT_EQ(names(form->document().oidlist), (QStringList{"A|G|x", "A|G|y"}));
            EXPECT_EQ(form->document().oidlist.GetOidData(0)->oid, QStringLiteral("1.3.6.1.4.1.1.0"));
            EXPECT_FALSE(form->document().changed());
            EXPECT_TRUE(form->editor().entrychanged); // the edits stay, to be mended
        } else {
            EXPECT_TRUE(dialogs->shownwarnings.isEmpty());
            EXPECT_EQ(names(form->document().oidlist), (QStringList{"A|G|z", "A|G|y"}));
            EXPECT_EQ(form->document().oidlist.GetOidData(0)->oid, c.oid);
        }
    }
}

TEST_F(Editing, EscapeAfterAddGoesBackToTheShownEntry)
{
    library({"A|G|x"});
    ASSERT_TRUE(form->selectnode(node("A|G|x")));
    form->AddOidAction->trigger();
    QTest::keyClick(form->AgentEdit, Qt::Key_Escape);
    EXPECT_EQ(form->editor().currentstate, TEditorState::entry);
    EXPECT_EQ(form->AgentEdit->text(), QStringLiteral("A"));
    // Typing a name and "Apply" renames the shown entry; no entry without
    // Agent, Group and OID is made.
    form->NameEdit->setText(QStringLiteral("renamed"));
    form->MarkEntryChanged();
    form->ApplyButton->click();
    EXPECT_EQ(names(form->document().oidlist), QStringList{"A|G|renamed"});
    // Without an entry shown before: back to none.
    form->selectnode(node("A"));
    form->AddOidAction->trigger();
    form->CancelButton->click();
    EXPECT_EQ(form->editor().currentstate, TEditorState::none);
}

TEST_F(Editing, EveryChangeIsUndoneAndRedoneWhereTheUserWas)
{
    library({"A|G|x", "A|G|y", "B|H|z", "C|I|w"});
    form->Treeview->expandAll();
    form->Treeview->collapse(form->treemodel().indexof(node("C")));
    const QStringList expanded = expandedpaths();
    const QByteArray before = bytes(form->document().oidlist);

    // Apply.
    ASSERT_TRUE(form->selectnode(node("B|H|z")));
    form->Bit64Check->click();
    form->ApplyButton->click();
    // Add OID.
    form->AddOidAction->trigger();
    form->NameEdit->setText(QStringLiteral("new"));
    form->OidEdit->setText(QStringLiteral("1.3.6.1.5"));
    form->ApplyButton->click();
    // Delete OID.
    ASSERT_TRUE(form->selectnode(node("A|G|y")));
    ctrlx();
    // Replace.
    replaceinnames(QStringLiteral("|x"), QStringLiteral("|xx"));
    const QByteArray after = bytes(form->document().oidlist);
    EXPECT_EQ(names(form->document().oidlist), (QStringList{"A|G|xx", "B|H|z", "B|H|new", "C|I|w"}));
    EXPECT_EQ(expandedpaths(), (QStringList{"A", "A|G", "B", "B|H"}));
    EXPECT_EQ(form->UndoAction->text(), QStringLiteral("&Undo Replace"));

    ASSERT_TRUE(form->selectnode(node("B|H|z")));
    for (const char *step : {"Replace", "Delete OID", "Add OID", "Apply"}) {
        EXPECT_EQ(form->UndoAction->text(), QStringLiteral("&Undo ") + QString::fromLatin1(step));
        form->Treeview->setFocus();
        QTest::keySequence(form->Treeview, QKeySequence(Qt::CTRL | Qt::Key_Z));
    }
    EXPECT_EQ(bytes(form->document().oidlist), before);
    EXPECT_FALSE(form->document().changed());
    EXPECT_FALSE(form->UndoAction->isEnabled());
    // The place: expanded nodes and the selection where they still exist.
    EXPECT_EQ(expandedpaths(), expanded);
    EXPECT_EQ(selectedpath(), QStringLiteral("B|H|z"));
    EXPECT_FALSE(form->Bit64Check->isChecked()); // the panel shows the entry as it is again

    for (int i = 0; i < 4; ++i)
        QTest::keySequence(form->Treeview, QKeySequence(i % 2 ? QKeySequence(Qt::CTRL | Qt::Key_Y)
                                                              : QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    EXPECT_EQ(bytes(form->document().oidlist), after);
    EXPECT_TRUE(form->document().changed());
    EXPECT_TRUE(form->isWindowModified());
    EXPECT_EQ(selectedpath(), QStringLiteral("B|H|z"));
}

TEST_F(Editing, UndoWithUnappliedEditsAsksFirst)
{
    library({"A|G|x", "A|G|y"});
    ASSERT_TRUE(form->selectnode(node("A|G|x")));
    ctrlx();
    form->NameEdit->setText(QStringLiteral("edited"));
    form->MarkEntryChanged();
    form->UndoAction->trigger(); // answered cancel: nothing undone, the edits stay
    EXPECT_EQ(dialogs->confirmations.size(), 1);
    EXPECT_EQ(form->document().oidlist.count(), 1);
    EXPECT_TRUE(form->editor().entrychanged);
    dialogs->answers = {TAnswer::no};
    form->UndoAction->trigger();
    EXPECT_EQ(names(form->document().oidlist), (QStringList{"A|G|x", "A|G|y"}));
}

TEST_F(Editing, SaveForTheServerAsksBeforeReplacingItsLibrary)
{
    {
        QSettings server(serverini(), QSettings::IniFormat);
        server.setValue("Server/Core/exepath", path("orvane"));
    }
    makeform();
    form->LoadLibrary(libraryfile("my.oidlib", {"A|G|x"}));
    QDir().mkpath(path("orvane/snmplibs"));
    const QString target = path("orvane/snmplibs/my.oidlib");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("server's own");
    }
    idle();
    form->SaveForServerAction->trigger(); // the default answer: No
    ASSERT_EQ(dialogs->destructive.size(), 1);
    EXPECT_TRUE(dialogs->destructive[0].contains(target));
    EXPECT_EQ(bytes(target), QByteArray("server's own"));
    dialogs->answers = {TAnswer::yes};
    form->SaveForServerAction->trigger();
    EXPECT_EQ(namesin(target), QStringList{"A|G|x"});
    EXPECT_EQ(form->statustext(), QStringLiteral("Saved for Orvane Network Monitor to ") + target);
}

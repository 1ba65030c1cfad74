// Search and replace: the matching rules, the search walk from the last
// position, replacing in the entries of the tree, and the search dialog.

#include "editor/tsearchdlg.h"
#include "searchtestfakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace oidwright;
using namespace searchtest;

namespace {

// Only the name is filled in; tests that search other fields set those themselves.
TOidData *entry(const QString &name)
{
    auto *e = new TOidData;
    e->name = name;
    return e;
}


TEST(SearchMatching, Rules)
{
    TOidData e;
    e.name = QStringLiteral("Agent|Group|ifInOctets");
    e.description = QStringLiteral("Octets received, caf\u00e9 [x]");
    e.indicator = QStringLiteral("In Octets");
    e.units = QStringLiteral("KB");
    e.oid = QStringLiteral("1.3.6.1.2.1.2.2.1.10");

    // One bit for each field, so a row can check several at once: name | description is 3, and all
    // & ~oid is 31 - 16 = 15, every field but the oid.
    enum { name = 1, description = 2, indicator = 4, units = 8, oid = 16, all = 31 };
    struct tcase {
        const char *what;
        QString find;
        int fields;
        bool casesensitive;
        bool matches;
    };
    // Only A to Z are folded, so a capital accented E does not find the small one. The separator
    // is ordinary text: "p|IFINOCT" matches across the end of "Group" and the start of
    // "ifInOctets".
    const tcase cases[] = {
        {"letters A-Z folded", QStringLiteral("ifin"), name, false, true},
        {"case sensitive is exact", QStringLiteral("ifin"), name, true, false},
        {"case sensitive exact hit", QStringLiteral("ifIn"), name, true, true},
        {"the whole name with separators", QStringLiteral("p|IFINOCT"), name, false, true},
        {"empty text matches nothing", QString(), all, false, false},
        {"description text with only the name checked", QStringLiteral("received"), name, false, false},
        {"description text with description checked", QStringLiteral("RECEIVED"), name | description, false, true},
        {"accented letters are not folded", QStringLiteral("CAF\u00c9"), description, false, false},
        {"accented letters exact", QStringLiteral("caf\u00e9"), description, false, true},
        {"no pattern characters", QStringLiteral("[x]"), description, false, true},
        {"indicator", QStringLiteral("in oct"), indicator, false, true},
        {"indicator text not in the unit", QStringLiteral("in oct"), units, false, false},
        {"unit text", QStringLiteral("kb"), units, false, true},
        {"oid", QStringLiteral("2.2.1.10"), oid, false, true},
        {"oid unchecked", QStringLiteral("2.2.1.10"), all & ~oid, false, false},
        {"longer than every field", QString(5000, u'x'), all, false, false},
        {"no field checked", QStringLiteral("ifin"), 0, false, false},
    };
    for (const tcase &c : cases) {
        SCOPED_TRACE(c.what);
        TSearchSettings s = findsettings(c.find, c.casesensitive);
        // All five field switches are set from the bits, so nothing that findsettings chose for
        // them remains.
        s.inname = c.fields & name;
        s.indescription = c.fields & description;
        s.inindicator = c.fields & indicator;
        s.inunits = c.fields & units;
        s.inoid = c.fields & oid;
        EXPECT_EQ(EntryMatches(e, s), c.matches);
    }
}

TEST(SearchMatching, ReplacesLeftToRightWithoutRescanning)
{
    struct tcase {
        QString text, find, replacement;
        bool casesensitive;
        QString result;
    };
    // After a hit the search goes on behind it in the old text. In "aaa" the first "aa" becomes
    // "x" and a single "a" is left, giving "xa". With "b" replaced by "bb" the new letters are not
    // looked at again, so "abc" ends as "abbc". An empty search text changes nothing.
    const tcase cases[] = {
        {QStringLiteral("aAa"), QStringLiteral("a"), QStringLiteral("b"), false, QStringLiteral("bbb")},
        {QStringLiteral("aAa"), QStringLiteral("a"), QStringLiteral("b"), true, QStringLiteral("bAb")},
        {QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("x"), false, QStringLiteral("xa")},
        {QStringLiteral("abc"), QStringLiteral("b"), QStringLiteral("bb"), false, QStringLiteral("abbc")},
        {QStringLiteral("ab"), QStringLiteral("AB"), QStringLiteral("abab"), false, QStringLiteral("abab")},
        {QStringLiteral("x\u00c4x"), QStringLiteral("\u00e4"), QStringLiteral("y"), false, QStringLiteral("x\u00c4x")},
        {QStringLiteral("abc"), QString(), QStringLiteral("z"), false, QStringLiteral("abc")},
        {QStringLiteral("abc"), QStringLiteral("b"), QString(), false, QStringLiteral("ac")},
        {QStringLiteral("A|Old|x"), QStringLiteral("|old|"), QStringLiteral("|New|"), false, QStringLiteral("A|New|x")},
        {QStringLiteral("a"), QStringLiteral("abc"), QStringLiteral("z"), false, QStringLiteral("a")},
    };
    for (const tcase &c : cases) {
        SCOPED_TRACE((c.text + u'/' + c.find + u'/' + c.replacement).toStdString());
        bool changed = false;
        const TTextMatcher m(c.find, c.casesensitive);
        EXPECT_EQ(m.replacedin(c.text, c.replacement, &changed), c.result);
        // Comparing the texts is enough here, because no row replaces a hit with the same text.
        EXPECT_EQ(changed, c.result != c.text);
    }
}

// Four entries in three groups under two agents, two of them matching "ifin". Members are
// constructed in the order they are declared, so the tree finds the library ready and the commands
// find the tree and both dialogs.
class SearchCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *n : {"A|G|ifInOctets", "A|G|ifOutOctets", "A|H|other", "B|G|ifInErrors"})
            lib.add(entry(QString::fromLatin1(n)));
        // The tree was constructed while the library was still empty, so it has to be built again
        // once the entries are in.
        tree.build();
    }

    TOidFile lib;
    tfaketree tree{lib};
    tfakesearchdialog dialog;
    trecordingdialogs dialogs;
    TSearchCommands commands{tree, dialog, dialogs};
};

TEST_F(SearchCommandsTest, FindNextWalksThroughTheMatchesAndStartsAgainAfterNotFound)
{
    dialog.s = findsettings(QStringLiteral("ifin"));
    tree.setfindpos(5); // a stale position from before "Find..."
    // A new search starts from the top whatever position is stored, so the first match is expected
    // and not one after position 5.
    commands.FindActionExecute();
    EXPECT_EQ(dialog.modes, QList<TSearchMode>{TSearchMode::find});
    EXPECT_EQ(tree.selectedname(), QStringLiteral("A|G|ifInOctets"));
    EXPECT_EQ(tree.findpos(), tree.selected.last());

    commands.FindNextActionExecute();
    EXPECT_EQ(tree.selectedname(), QStringLiteral("B|G|ifInErrors"));
    EXPECT_TRUE(dialogs.informations.isEmpty());

    commands.FindNextActionExecute();
    EXPECT_EQ(dialogs.informations, QStringList{QStringLiteral("\"ifin\" not found!")});
    // Not finding anything clears the position but selects no node. That is why the next Find Next
    // begins at the top again and reaches the first match.
    EXPECT_EQ(tree.findpos(), -1);
    EXPECT_EQ(tree.selected.size(), 2);

    commands.FindNextActionExecute();
    EXPECT_EQ(tree.selectedname(), QStringLiteral("A|G|ifInOctets"));
    EXPECT_EQ(dialog.modes.size(), 1); // Find Next never shows the dialog
}

TEST_F(SearchCommandsTest, FindPreviousGoesBackAndReportsAtOnceWithoutAnEarlierSearch)
{
    dialog.s = findsettings(QStringLiteral("ifin"));
    // No search has set a position yet, so there is nothing to go back from and the message comes
    // at once.
    commands.FindPreviousActionExecute();
    EXPECT_EQ(dialogs.informations, QStringList{QStringLiteral("\"ifin\" not found!")});
    EXPECT_TRUE(tree.selected.isEmpty());

    // The failed step back leaves the search at the start: the first call selects the first match
    // and the second call the last.
    commands.FindNextActionExecute();
    commands.FindNextActionExecute();
    EXPECT_EQ(tree.selectedname(), QStringLiteral("B|G|ifInErrors"));
    commands.FindPreviousActionExecute();
    EXPECT_EQ(tree.selectedname(), QStringLiteral("A|G|ifInOctets"));
}

TEST_F(SearchCommandsTest, CaseSensitiveAndFieldsComeFromTheDialog)
{
    // The names are written "ifIn", so with case sensitivity on nothing matches.
    dialog.s = findsettings(QStringLiteral("ifin"), true);
    commands.FindActionExecute();
    EXPECT_EQ(dialogs.informations, QStringList{QStringLiteral("\"ifin\" not found!")});

    lib.GetOidData(2)->description = QStringLiteral("only here");
    dialog.s = findsettings(QStringLiteral("only"));
    commands.FindActionExecute();
    // The text is in the description of the third entry, but only names are searched so far, which
    // adds a second message.
    EXPECT_EQ(dialogs.informations.size(), 2);
    dialog.s.indescription = true;
    commands.FindActionExecute();
    EXPECT_EQ(tree.selectedname(), QStringLiteral("A|H|other"));
}

TEST_F(SearchCommandsTest, CancelledDialogsChangeNothing)
{
    dialog.s = findsettings(QStringLiteral("ifin"));
    // Gives the position and the single selection that the cancelled dialogs must leave as they
    // are. Find Next takes its settings from the dialog without showing it.
    commands.FindNextActionExecute();
    const qsizetype pos = tree.findpos();
    dialog.answer = false;
    // These values would find and change entries if a cancelled dialog's settings were used after
    // all.
    dialog.s = findsettings(QStringLiteral("i"));
    dialog.s.replacetext = QStringLiteral("X");
    commands.FindActionExecute();
    commands.replacetext();
    EXPECT_EQ(tree.findpos(), pos);
    EXPECT_EQ(tree.selected.size(), 1);
    EXPECT_EQ(tree.replacedcalls, 0);
    EXPECT_EQ(lib.GetOidData(0)->name, QStringLiteral("A|G|ifInOctets"));
    // Both dialogs did come up, so nothing changed because of the cancelling and not because the
    // commands were never carried out.
    EXPECT_EQ(dialog.modes, (QList<TSearchMode>{TSearchMode::find, TSearchMode::replace}));
}

TEST_F(SearchCommandsTest, AThousandsOfCharactersFindText)
{
    const QString longtext = QString(3000, u'q') + QStringLiteral("END");
    // The text has 3000 + 3 = 3003 characters and is stored in capitals, so the long comparison
    // has to fold letters as well.
    lib.GetOidData(3)->description = QStringLiteral("before ") + longtext.toUpper() + QStringLiteral(" after");
    dialog.s = findsettings(longtext);
    dialog.s.indescription = true;
    commands.FindActionExecute();
    EXPECT_EQ(tree.selectedname(), QStringLiteral("B|G|ifInErrors"));
    dialog.s.findtext = longtext + u'!';
    commands.FindActionExecute();
    // The message repeats the search text in full, without shortening it.
    EXPECT_EQ(dialogs.informations, QStringList{u'"' + longtext + QStringLiteral("!\" not found!")});
}

TEST(SearchReplace, MovesEntriesBetweenGroupsAndRebuildsTheTree)
{
    TOidFile lib;
    // Adding the same name twice leaves three entries; the twin inserted below makes four.
    for (const char *n : {"A|Old|x", "A|Old|x", "A|Keep|y", "A|Old|z"})
        lib.add(entry(QString::fromLatin1(n)));
    // add replaced the first A|Old|x: put a twin next to it by hand.
    auto *twin = entry(QStringLiteral("A|Old|x"));
    lib.insert(1, twin);
    lib.GetOidData(0)->description = QStringLiteral("Old text");
    tfaketree tree(lib);
    tfakesearchdialog dialog;
    trecordingdialogs dialogs;
    TSearchCommands commands(tree, dialog, dialogs);

    // With the separators in the search text only a whole group name matches, and not "Old" as a
    // part of some other name.
    dialog.s = findsettings(QStringLiteral("|old|"));
    dialog.s.replacetext = QStringLiteral("|New|");
    tree.setfindpos(3);
    // Runs the whole command: dialog, replacing and the rebuilding of the tree, which also drops
    // position 3.
    commands.replacetext();
    EXPECT_EQ(dialog.modes, QList<TSearchMode>{TSearchMode::replace});
    EXPECT_EQ(tree.replacedcalls, 1);
    EXPECT_EQ(tree.findpos(), -1);
    QStringList names;
    for (const TOidData *e : lib.Data())
        names << e->name;
    // The twin has no node of its own and keeps its name; the description is not searched.
    EXPECT_EQ(names, (QStringList{QStringLiteral("A|New|x"), QStringLiteral("A|Old|x"), QStringLiteral("A|Keep|y"),
                                  QStringLiteral("A|New|z")}));
    EXPECT_EQ(lib.GetOidData(0)->description, QStringLiteral("Old text"));
    // The rebuilt tree holds groups New, Old, Keep, New under one agent.
    EXPECT_EQ(tree.nodecount(), 1 + 4 * 2);
}

TEST(SearchReplace, ReplacesInEveryChosenFieldAndGrowsEveryName)
{
    TOidFile lib;
    for (int i = 0; i < 500; ++i) {
        // Entry 10 is "ag|g3|n10", since 10 % 7 = 3. The text "g" occurs twice in each name.
        TOidData *e = entry(QStringLiteral("ag|g%1|n%2").arg(i % 7).arg(i));
        e->description = QStringLiteral("g desc");
        e->indicator = QStringLiteral("G ind");
        e->units = QStringLiteral("g");
        e->oid = QStringLiteral("1.3.g");
        lib.add(e);
    }
    tfaketree tree(lib);
    TSearchSettings s = findsettings(QStringLiteral("G"));
    // The new text contains the searched letter in both cases, so looking at it again would never
    // come to an end. The separator in it also changes how a name splits into its parts.
    s.replacetext = QStringLiteral("Gg|");
    s.indescription = s.inindicator = s.inunits = true;
    // Counts entries, not hits. Each entry has five hits, two in the name and one in each of the
    // three other fields, which would make 2500.
    EXPECT_EQ(ReplaceInEntries(tree, s), 500);
    // ReplaceInEntries was called without TSearchCommands here, so the test itself has to tell the
    // tree that names have changed.
    tree.entriesreplaced();
    for (int i = 0; i < lib.count(); ++i) {
        const TOidData *e = lib.GetOidData(i);
        EXPECT_EQ(e->name, QStringLiteral("aGg||Gg|%1|n%2").arg(i % 7).arg(i));
        EXPECT_EQ(e->description, QStringLiteral("Gg| desc"));
        EXPECT_EQ(e->indicator, QStringLiteral("Gg| ind"));
        EXPECT_EQ(e->units, QStringLiteral("Gg|"));
        // The oid contains the letter too but was not chosen, so it stays.
        EXPECT_EQ(e->oid, QStringLiteral("1.3.g"));
    }
    // One rename for each entry, although its name has two hits.
    EXPECT_EQ(tree.renames, 500);
    // The new names split into agent "aGg", group "" and name "Gg|k|nI": every
    // entry keeps a node.
    EXPECT_EQ(tree.model.namecount(), 500);
    // The library knows the new names: adding one replaces the renamed entry.
    lib.add(entry(QStringLiteral("aGg||Gg|3|n10")));
    EXPECT_EQ(lib.count(), 500);
    // The entry with this name is taken out of place 10 and the new one is not put there, so the
    // entry of n11, with 11 % 7 = 4, moves up.
    EXPECT_EQ(lib.GetOidData(10)->name, QStringLiteral("aGg||Gg|4|n11"));
}

// Runs the dialog and presses key once it is shown.
bool executewithkey(Tsearchdlg &dlg, TSearchMode mode, Qt::Key key)
{
    // execute blocks, so the key press is queued beforehand and arrives once the dialog's event
    // loop runs. With dlg as context the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dlg, [&dlg, key] { QTest::keyClick(dlg.findedit, key); });
    return dlg.execute(mode);
}

TEST(SearchDialog, CaptionsAndStateKeptBetweenUses)
{
    ensureapplication();

    Tsearchdlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Search"));
    EXPECT_EQ(dlg.okbutton->text(), QStringLiteral("Ok"));
    EXPECT_EQ(dlg.findlabel->text(), QStringLiteral("Find: "));
    EXPECT_EQ(dlg.replacelabel->text(), QStringLiteral("Replace:"));
    // A fresh dialog searches names only, in either case.
    const TSearchSettings start = dlg.settings();
    EXPECT_TRUE(start.inname);
    EXPECT_FALSE(start.indescription || start.inindicator || start.inunits || start.inoid || start.casesensitive);
    EXPECT_TRUE(start.findtext.isEmpty());

    dlg.findedit->setText(QStringLiteral("ifin"));
    dlg.casebox->setChecked(true);
    dlg.oidbox->setChecked(true);
    EXPECT_TRUE(executewithkey(dlg, TSearchMode::find, Qt::Key_Return));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Search"));
    EXPECT_EQ(dlg.okbutton->text(), QStringLiteral("Find"));
    // isHidden tells whether the widget itself was hidden. isVisible would be false for every
    // widget now that the dialog has closed.
    EXPECT_TRUE(dlg.replaceedit->isHidden());
    EXPECT_TRUE(dlg.replacelabel->isHidden());

    dlg.replaceedit->setText(QStringLiteral("out"));
    // Escape makes execute return false, yet the text typed before it is still in the settings
    // below.
    EXPECT_FALSE(executewithkey(dlg, TSearchMode::replace, Qt::Key_Escape));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Replace"));
    EXPECT_EQ(dlg.okbutton->text(), QStringLiteral("Replace"));
    EXPECT_FALSE(dlg.replaceedit->isHidden());

    // The settings come from the controls, so the search text and the boxes set for the first use
    // are still there after a second use in another mode.
    const TSearchSettings kept = dlg.settings();
    EXPECT_EQ(kept.findtext, QStringLiteral("ifin"));
    EXPECT_EQ(kept.replacetext, QStringLiteral("out"));
    EXPECT_TRUE(kept.casesensitive && kept.inoid && kept.inname);
}

} // namespace

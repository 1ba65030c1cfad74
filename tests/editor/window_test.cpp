// The main window offscreen: menus, availability, the tree's selection and
// change guard, the editor panel, Add and Delete, partial selection.
#include "editortesthelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTreeView>

using namespace oidwright;
using namespace editortest;

namespace {

// Captions of a menu's items, "-" for a separator, "(hidden)" after items
// that are not shown, the shortcuts after a tab.
QStringList items(QMenu *menu)
{
    QStringList out;
    // The result keeps the menu's own order and includes hidden items and separators, so an item
    // that is moved, hidden or shown by mistake changes the list the tests compare.
    for (QAction *a : menu->actions()) {
        // The access key's mark "&" is not shown.
        QString line = a->isSeparator() ? QStringLiteral("-") : QString(a->text()).remove(u'&');
        // An action may have several shortcuts. Ctrl+X and Del on one action give "Delete
        // OID\tCtrl+X or Del"; an action without a shortcut gets neither a tab nor a trailing
        // blank. QKeySequence::toString() uses the portable form by default, so the key names are
        // not translated.
        QStringList keys;
        for (const QKeySequence &k : a->shortcuts())
            keys << k.toString();
        if (!keys.isEmpty())
            line += u'\t' + keys.join(QStringLiteral(" or "));
        if (!a->isVisible())
            line += QStringLiteral(" (hidden)");
        out << line;
    }
    return out;
}

// The rectangle is in the coordinates of the tree's viewport. It is empty for a row under a
// collapsed parent, which is why the tests call expandAll() before they click a Group's entries.
QRect noderect(TForm1 &form, int node)
{
    return form.Treeview->visualRect(form.treemodel().indexof(node));
}

// The click goes to the viewport, since that widget receives the tree's mouse events and
// noderect() measures in its coordinates. It takes the same way as a user's click, so the change
// guard can step in.
void clicknode(TForm1 &form, int node)
{
    QTest::mouseClick(form.Treeview->viewport(), Qt::LeftButton, {}, noderect(form, node).center());
}

} // namespace

// Adds nothing to WindowTest; it only gives the tests below the suite name Window.
class Window : public WindowTest {};

TEST_F(Window, MenusCarryTheirCaptionsAndShortcuts)
{
    // The captions are compared as whole lists, hidden items included, so a new menu item also
    // needs its place in these lists.
    QStringList menus;
    for (QAction *a : form->menuBar()->actions())
        menus << QString(a->text()).remove(u'&'); // the access key's mark is not shown
    EXPECT_EQ(menus, (QStringList{"File", "Edit", "Help"}));
    EXPECT_EQ(items(form->FileMenu),
              (QStringList{"New...\tCtrl+N", "Open...\tCtrl+O", "Save Complete OIDLib\tCtrl+S",
                           "Save Complete OIDLib As...\tCtrl+Shift+S", "-",
                           "Save for Orvane Network Monitor (hidden)", "Write to HTML (hidden)", "-",
                           "Enable Partial Selection", "Save Partial Selection As...", "-", "Import MIB File...",
                           "Update from MIB File...", "Compare with Library...",
                           "Show Import Log...", "-", "Encrypted (hidden)", "Exit\tCtrl+Q"}));
    EXPECT_EQ(items(form->EditMenu),
              (QStringList{"Undo\tCtrl+Z", "Redo\tCtrl+Shift+Z or Ctrl+Y", "-", "Add OID...",
                           "Delete OID\tCtrl+X or Del", "-", "Find...\tCtrl+F", "Find Next\tF3",
                           "Find Previous\tShift+F3", "-", "Replace..."}));
    EXPECT_EQ(items(form->HelpMenu), (QStringList{"Help...\tF1", "-", "About"}));
    // Every item has an access key, none twice in one menu.
    for (QMenu *menu : {form->FileMenu, form->EditMenu, form->HelpMenu}) {
        // A fresh set for each menu, because an access key only has to be unique within the menu
        // that is open.
        QSet<QChar> keys;
        for (QAction *a : menu->actions()) {
            // Hidden items cannot be reached by key, so they may share a letter with a visible
            // one.
            if (a->isSeparator() || !a->isVisible())
                continue;
            // The key is the character after the first "&". Without the mark indexOf() gives -1,
            // and amp + 1 would wrongly take the first letter as the key; the assertion ends the
            // test before that. Lower case makes "S" and "s" count as the same key.
            const qsizetype amp = a->text().indexOf(u'&');
            ASSERT_GE(amp, 0) << a->text().toStdString();
            EXPECT_FALSE(keys.contains(a->text().at(amp + 1).toLower())) << a->text().toStdString();
            keys.insert(a->text().at(amp + 1).toLower());
        }
    }
    // The title carries Qt's placeholder for the modified mark.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Zelquor Oidwright V3.5.6 for Orvane 12 and later - [*]"));
    EXPECT_EQ(form->statustext(), QStringLiteral("0 OIDs in 0 Groups"));
}

TEST_F(Window, MenusOpenFromTheKeyboard)
{
    const struct {
        Qt::Key key;
        QMenu *menu;
    } cases[] = {{Qt::Key_F, form->FileMenu}, {Qt::Key_E, form->EditMenu}, {Qt::Key_H, form->HelpMenu}};
    // The Alt keys are fixed here, so changing the access key of a top menu breaks this test even
    // if the captions stay the same.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.menu->objectName().toStdString());
        // Key presses for the menu bar only take effect in the active window, and the menu closed
        // in the previous round may have left the form inactive.
        form->activateWindow();
        QTest::keyClick(form.get(), c.key, Qt::AltModifier);
        // Waits up to a second while events are processed, since the menu need not be visible as
        // soon as the key press returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.menu->isVisible(); }, 1000));
        // An open popup grabs the keyboard, so the next Alt key would go to this menu and not to
        // the menu bar.
        c.menu->close();
    }
}

TEST_F(Window, AvailabilityFollowsNodesAndPartialMode)
{
    // The test goes through three states in order: an empty library, one entry, then partial mode.
    // The first two call updateactions() themselves; entering partial mode must update the actions
    // without help.
    form->updateactions();
    for (QAction *off : {form->SaveAction, form->SaveAsAction, form->POPrepareAction, form->FindAction, form->FindNextAction,
                         form->FindPreviousAction, form->ReplaceAction, form->MenuSavePartialAction,
                         form->ShowLogAction /* until an import has run */}) {
        SCOPED_TRACE(off->text().toStdString());
        EXPECT_FALSE(off->isEnabled());
    }
    for (QAction *on : {form->NewAction, form->OpenAction, form->ImportMibAction, form->ExitAction, form->AddOidAction,
                        form->DeleteOidAction, form->HelpAction, form->AboutAction}) {
        SCOPED_TRACE(on->text().toStdString());
        EXPECT_TRUE(on->isEnabled());
    }
    // Entries are named "Agent|Group|Name", so this is one entry x in Group G of Agent A.
    library({"A|G|x"});
    form->updateactions();
    EXPECT_TRUE(form->SaveAction->isEnabled());
    EXPECT_TRUE(form->SaveAsAction->isEnabled());
    EXPECT_TRUE(form->POPrepareAction->isEnabled());
    EXPECT_TRUE(form->FindAction->isEnabled());
    EXPECT_TRUE(form->ReplaceAction->isEnabled());
    EXPECT_FALSE(form->MenuSavePartialAction->isEnabled());
    EXPECT_TRUE(form->EditorPanel->isEnabled());
    EXPECT_FALSE(form->POGroupBox->isVisible());

    // trigger() does nothing on a disabled action, so this step depends on POPrepareAction having
    // been enabled by the entry above.
    form->POPrepareAction->trigger();
    EXPECT_TRUE(form->POGroupBox->isVisible());
    // The editor panel is locked while a partial selection is made, and saving the partial
    // selection becomes available only now.
    EXPECT_FALSE(form->EditorPanel->isEnabled());
    EXPECT_FALSE(form->SaveForServerAction->isEnabled());
    EXPECT_TRUE(form->MenuSavePartialAction->isEnabled());
    EXPECT_TRUE(form->POAllButton->isEnabled());
    EXPECT_EQ(form->POGroupBox->title(), QStringLiteral("Selection for Partial OIDLIB"));
}

TEST_F(Window, RebuildSelectsAndExpandsTheFirstAgentOnly)
{
    // Three different pairs of Agent and Group, A|G, A|H and B|I, make the three Groups of the
    // status text, although there are only two Agents.
    library({"A|G|x", "A|H|y", "B|I|z"});
    EXPECT_EQ(form->statustext(), QStringLiteral("3 OIDs in 3 Groups"));
    // Node 0 is the first Agent. It is selected and opened one level deep: its Groups and the
    // other Agent stay closed.
    EXPECT_EQ(form->selectednode(), 0);
    EXPECT_TRUE(form->Treeview->isExpanded(form->treemodel().indexof(0)));
    EXPECT_FALSE(form->Treeview->isExpanded(form->treemodel().indexof(1)));
    EXPECT_FALSE(form->Treeview->isExpanded(form->treemodel().indexof(node("B"))));
    // The rebuild itself leaves the editor as it was.
    EXPECT_EQ(form->editor().currentstate, TEditorState::none);
}

TEST_F(Window, SelectingNodesShowsEntryOrBlankForms)
{
    library({"A|G|x"});
    // The fields are set before the click, because the panel is filled from the entry when its
    // node is selected.
    TOidData *x = form->document().oidlist.GetOidData(0);
    x->description = QStringLiteral("line 1\r\nline 2");
    x->typ = vmDiff;
    x->unittype = sutPercent;
    x->scalemultiply = true;
    form->Treeview->expandAll();
    // The stored CR LF in the description must appear in the memo as a plain line feed, since
    // toPlainText() separates lines with "\n".
    clicknode(*form, node("A|G|x"));
    EXPECT_EQ(form->editor().currentstate, TEditorState::entry);
    EXPECT_EQ(form->editor().current, x);
    EXPECT_EQ(form->AgentEdit->text(), QStringLiteral("A"));
    EXPECT_EQ(form->NameEdit->text(), QStringLiteral("x"));
    EXPECT_EQ(form->TypeCombo->currentText(), QStringLiteral("Delta"));
    EXPECT_EQ(form->UnitCombo->currentText(), QStringLiteral("Percent"));
    EXPECT_EQ(form->ScaleCombo->currentText(), QStringLiteral("Multiply"));
    EXPECT_EQ(form->DescriptionMemo->toPlainText(), QStringLiteral("line 1\nline 2"));
    EXPECT_TRUE(form->EditorForm->isEnabled());
    // Filling the fields from the entry must not count as an edit; otherwise each selection would
    // enable Apply and bring up the guard's question.
    EXPECT_FALSE(form->editor().entrychanged);
    EXPECT_FALSE(form->ApplyButton->isEnabled());

    // A Group node has no entry of its own, so the form is blanked and disabled. The blank scale
    // is "1", not an empty text.
    clicknode(*form, node("A|G"));
    EXPECT_EQ(form->editor().currentstate, TEditorState::none);
    EXPECT_FALSE(form->EditorForm->isEnabled());
    EXPECT_EQ(form->AgentEdit->text(), QString());
    EXPECT_EQ(form->ScaleEdit->text(), QStringLiteral("1"));
    EXPECT_FALSE(form->ApplyButton->isEnabled());
    EXPECT_FALSE(form->CancelButton->isEnabled());
}

TEST_F(Window, ApplyingADescriptionKeepsTheTree)
{
    library({"A|G|x", "A|G|y"});
    form->Treeview->expandAll();
    // The second entry is used so that the selection checked at the end differs from the first
    // Agent, which a rebuild would select.
    clicknode(*form, node("A|G|y"));
    TOidData *y = form->editor().current;
    const int nodesbefore = form->treemodel().nodecount();
    form->DescriptionMemo->setFocus();
    QTest::keyClicks(form->DescriptionMemo, "new text");
    EXPECT_TRUE(form->editor().entrychanged);
    EXPECT_TRUE(form->ApplyButton->isEnabled());
    form->ApplyButton->click();
    EXPECT_EQ(y->description, QStringLiteral("new text"));
    EXPECT_TRUE(form->document().changed());
    EXPECT_FALSE(form->editor().entrychanged);
    // A rebuild leaves only the first Agent expanded. The Group still being open at the end
    // therefore shows that a change of description did not rebuild the tree.
    EXPECT_EQ(form->treemodel().nodecount(), nodesbefore);
    EXPECT_EQ(form->selectednode(), node("A|G|y"));
    EXPECT_TRUE(form->Treeview->isExpanded(form->treemodel().indexof(node("A|G"))));
}

TEST_F(Window, ApplyingANewNameRebuildsAndSelectsTheEntry)
{
    library({"A|G|a", "A|G|b", "A|G|c"});
    form->Treeview->expandAll();
    clicknode(*form, node("A|G|b"));
    // The pointer is kept to show that a rename changes the same object in place: after the
    // rebuild the editor must still hold b, not a copy.
    TOidData *b = form->editor().current;
    form->NameEdit->setFocus();
    form->NameEdit->selectAll();
    QTest::keyClicks(form->NameEdit, "renamed");
    form->ApplyButton->click();
    EXPECT_EQ(QString(b->name), QStringLiteral("A|G|renamed"));
    // The renamed entry stays between a and c; a new name does not move it to the end or sort it.
    EXPECT_EQ(names(form->document().oidlist), (QStringList{"A|G|a", "A|G|renamed", "A|G|c"}));
    EXPECT_EQ(form->selectednode(), node("A|G|renamed"));
    EXPECT_EQ(form->editor().current, b);
    // The focus moves from the name field to the tree, so that the keyboard works on the entry
    // just stored.
    EXPECT_TRUE(form->Treeview->hasFocus());
    // The library's name index knows the new name.
    EXPECT_EQ(form->document().oidlist.findentry(QStringLiteral("A|G|renamed")), b);
}

TEST_F(Window, ChangeGuardAnswers)
{
    library({"A|G|x", "A|G|y"});
    form->Treeview->expandAll();
    clicknode(*form, node("A|G|x"));
    TOidData *x = form->editor().current;

    // Cancel: stays, edits kept.
    form->OidEdit->setFocus();
    // The key is typed at the end of the entry's OID, so "1.3.6.1.4.1.1.0" becomes
    // "1.3.6.1.4.1.1.09", the value expected after the answer Yes.
    QTest::keyClicks(form->OidEdit, "9");
    dialogs->answers = {TAnswer::cancel};
    clicknode(*form, node("A|G|y"));
    EXPECT_EQ(dialogs->confirmations, QStringList{"Data was edited.\r\nApply the changes?"});
    EXPECT_EQ(form->editor().current, x);
    EXPECT_EQ(form->selectednode(), node("A|G|x"));
    EXPECT_TRUE(form->editor().entrychanged);

    // Yes: stored, selection stays; the next click moves.
    dialogs->answers = {TAnswer::yes};
    clicknode(*form, node("A|G|y"));
    EXPECT_EQ(x->oid, QStringLiteral("1.3.6.1.4.1.1.09"));
    EXPECT_TRUE(form->document().changed());
    EXPECT_EQ(form->selectednode(), node("A|G|x"));
    // Nothing is edited any more, so this click moves without a question. The count stays at two:
    // one for Cancel and one for Yes.
    clicknode(*form, node("A|G|y"));
    EXPECT_EQ(form->editor().current, form->document().oidlist.GetOidData(1));
    EXPECT_EQ(dialogs->confirmations.size(), 2);

    // No: moves and loses the edits.
    form->OidEdit->setFocus();
    QTest::keyClicks(form->OidEdit, "7");
    dialogs->answers = {TAnswer::no};
    clicknode(*form, node("A|G|x"));
    EXPECT_EQ(form->editor().current, x);
    // The typed "7" was only in the field; the second entry still has the OID it started with.
    EXPECT_EQ(form->document().oidlist.GetOidData(1)->oid, QStringLiteral("1.3.6.1.4.1.1.0"));
}

TEST_F(Window, ChangeGuardYesWithARenameRebuildsSafely)
{
    library({"A|G|x", "A|G|y"});
    form->Treeview->expandAll();
    clicknode(*form, node("A|G|x"));
    form->NameEdit->setFocus();
    form->NameEdit->selectAll();
    QTest::keyClicks(form->NameEdit, "z");
    // Yes stores the new name, which rebuilds the tree while the click that asked is still being
    // handled. The node that was clicked belongs to the tree from before the rebuild.
    dialogs->answers = {TAnswer::yes};
    form->Treeview->expandAll();
    clicknode(*form, node("A|G|y"));
    EXPECT_EQ(names(form->document().oidlist), (QStringList{"A|G|z", "A|G|y"}));
    EXPECT_FALSE(form->editor().entrychanged);
    // Agent A, Group G and the entries z and y: the rename replaced a node and left no old one
    // behind.
    EXPECT_EQ(form->treemodel().nodecount(), 4);
}

TEST_F(Window, GuardedRenameKeepsTheShownEntrySelectedForDelete)
{
    library({"A|G|x", "A|G|y"});
    form->Treeview->expandAll();
    clicknode(*form, node("A|G|x"));
    // Yes stores the edit but does not move to y, so x, now named z, must be both the shown entry
    // and the selected node.
    TOidData *x = form->editor().current;
    form->NameEdit->setFocus();
    form->NameEdit->selectAll();
    QTest::keyClicks(form->NameEdit, "z");
    dialogs->answers = {TAnswer::yes};
    form->Treeview->expandAll();
    clicknode(*form, node("A|G|y"));
    // The rebuild must not leave the Agent selected under the shown entry.
    EXPECT_EQ(form->editor().current, x);
    EXPECT_EQ(form->selectednode(), node("A|G|z"));
    // Ctrl+X deletes from the tree only while the tree has the focus. It acts on the selected
    // node: with the Agent selected it would aim at both entries, with z selected it leaves y.
    form->Treeview->setFocus();
    QTest::keySequence(form->Treeview, QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(names(form->document().oidlist), QStringList{"A|G|y"});
}

TEST_F(Window, EnterInATextFieldAppliesAndEscapeCancels)
{
    library({"A|G|x", "A|G|y"});
    form->Treeview->expandAll();
    clicknode(*form, node("A|G|x"));
    TOidData *x = form->editor().current;
    // Keyboard focus works only in the active window, and the keys below are meant for the field
    // that has it.
    form->activateWindow();
    form->IndicatorEdit->setFocus();
    QTest::keyClicks(form->IndicatorEdit, "in");
    QTest::keyClick(form->IndicatorEdit, Qt::Key_Return);
    EXPECT_EQ(QString(x->indicator), QStringLiteral("in"));
    EXPECT_TRUE(form->document().changed());
    EXPECT_FALSE(form->editor().entrychanged);

    // Nothing edited: Enter stores nothing.
    form->document().setchanged(false);
    form->OidEdit->setFocus();
    QTest::keyClick(form->OidEdit, Qt::Key_Return);
    // The flag was cleared just before, so it would be set again if Enter stored an unedited
    // entry.
    EXPECT_FALSE(form->document().changed());

    form->OidEdit->setFocus();
    QTest::keyClicks(form->OidEdit, "9");
    // The "9" typed before must vanish from the field, which shows the stored OID again.
    QTest::keyClick(form->OidEdit, Qt::Key_Escape);
    EXPECT_EQ(form->OidEdit->text(), QStringLiteral("1.3.6.1.4.1.1.0"));
    EXPECT_FALSE(form->editor().entrychanged);
}

TEST_F(Window, CancelRestoresTheStoredValues)
{
    library({"A|G|x"});
    form->Treeview->expandAll();
    clicknode(*form, node("A|G|x"));
    form->Bit64Check->click();
    EXPECT_TRUE(form->CancelButton->isEnabled());
    // Escape is sent to the check box here, so cancelling is shown to work outside the text fields
    // too.
    form->Bit64Check->setFocus();
    QTest::keyClick(form->Bit64Check, Qt::Key_Escape);
    EXPECT_FALSE(form->Bit64Check->isChecked());
    EXPECT_FALSE(form->editor().entrychanged);
    EXPECT_FALSE(form->document().changed());
}

TEST_F(Window, AddPrefillsFromTheSelectedNodeAndInsertsIntoItsGroup)
{
    library({"A|G|x", "B|H|y"});
    form->Treeview->expandAll();
    clicknode(*form, node("A|G|x"));
    // The entry gets its 64-bit box ticked and stored first. The unticked box after Add then shows
    // that Agent and Group are taken over but not this setting.
    form->Bit64Check->click();
    form->ApplyButton->click();
    clicknode(*form, node("A|G|x"));
    form->AddOidAction->trigger();
    EXPECT_EQ(form->editor().currentstate, TEditorState::newentry);
    EXPECT_EQ(form->AgentEdit->text(), QStringLiteral("A"));
    EXPECT_EQ(form->GroupEdit->text(), QStringLiteral("G"));
    EXPECT_EQ(form->NameEdit->text(), QString());
    EXPECT_FALSE(form->Bit64Check->isChecked());
    // For a new entry Apply is available before anything is typed, unlike for an existing one,
    // where it waits for an edit.
    EXPECT_TRUE(form->ApplyButton->isEnabled());
    EXPECT_TRUE(form->AgentEdit->hasFocus());
    // No node is selected while the new entry is being filled in, as it has no place in the tree
    // yet.
    EXPECT_EQ(form->selectednode(), -1);
    form->NameEdit->setText(QStringLiteral("n"));
    form->OidEdit->setText(QStringLiteral("1.3.6.1.9"));
    form->ApplyButton->click();
    // After the last entry of its Agent and Group, not at the end.
    EXPECT_EQ(names(form->document().oidlist), (QStringList{"A|G|x", "A|G|n", "B|H|y"}));
    EXPECT_EQ(form->treemodel().path(form->selectednode()), QStringLiteral("A|G|n"));

    // Add then Cancel creates nothing and shows the entry shown before.
    form->AddOidAction->trigger();
    // Cancel goes back to n, the entry added just before, so the count stays at three.
    form->CancelButton->click();
    EXPECT_EQ(form->document().oidlist.count(), 3);
    EXPECT_EQ(form->editor().currentstate, TEditorState::entry);
    EXPECT_EQ(form->NameEdit->text(), QStringLiteral("n"));
}

TEST_F(Window, DeleteRemovesExactNamesOrWholeGroups)
{
    // The names are chosen to catch loose matching: ifIn is the start of ifInOctets, and G is the
    // start of GG. The entries of A|G stand in two runs with B|H|y between them, so a delete that
    // stops at the first gap would leave z.
    struct tcase {
        const char *what;
        QString nodepath;
        QStringList left;
    } cases[] = {
        {"name node", "A|G|ifIn", {"A|G|ifInOctets", "B|H|y", "A|G|z", "A|GG|w", "plain"}},
        {"group node, both runs", "A|G", {"B|H|y", "A|GG|w", "plain"}},
        {"agent node", "A", {"B|H|y", "plain"}},
        {"name without bar", "plain|plain|plain", {"A|G|ifIn", "A|G|ifInOctets", "B|H|y", "A|G|z", "A|GG|w", "plain"}},
    };
    for (const tcase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new window, so neither the entries deleted nor the undo history of the
        // case before can affect it.
        makeform();
        library({"A|G|ifIn", "A|G|ifInOctets", "B|H|y", "A|G|z", "A|GG|w", "plain"});
        // Stops here if the node is not found, as the delete would otherwise act on whatever is
        // selected.
        ASSERT_TRUE(form->selectnode(node(c.nodepath)));
        dialogs->answers = {TAnswer::yes}; // asked when the node holds several entries
        form->DeleteOidAction->trigger();
        EXPECT_EQ(names(form->document().oidlist), c.left);
        // The flag follows the undo history: a delete that found nothing is no change.
        EXPECT_EQ(form->document().changed(), c.left.size() < 6);
        // The panel shows what is selected now (an entry, or nothing for an Agent or Group).
        const int selected = form->selectednode();
        // A selection of -1 must not be passed to entry(), so it is treated like a node without an
        // entry.
        TOidData *shown = selected >= 0 ? form->treemodel().entry(selected) : nullptr;
        EXPECT_EQ(form->editor().currentstate, shown ? TEditorState::entry : TEditorState::none);
        EXPECT_EQ(form->editor().current, shown);
    }
}

TEST_F(Window, CtrlXCutsInTextFieldsAndDeletesOnlyFromTheTree)
{
    library({"A|G|x", "A|G|y"});
    form->Treeview->expandAll();
    clicknode(*form, node("A|G|x"));
    form->activateWindow();
    form->NameEdit->setFocus();
    form->NameEdit->selectAll();
    // In a text field the keys cut the text: the name is emptied, and both entries are still in
    // the library.
    QTest::keySequence(form->NameEdit, QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(form->NameEdit->text(), QString());
    EXPECT_EQ(form->document().oidlist.count(), 2);

    form->CancelButton->click();
    // The combo box is tried as well, because a field that is not for free text must not let the
    // shortcut through to the delete.
    form->KindCombo->setFocus();
    QTest::keySequence(form->KindCombo, QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(form->document().oidlist.count(), 2);

    form->selectnode(node("A|G|x"));
    form->Treeview->setFocus();
    QTest::keySequence(form->Treeview, QKeySequence(Qt::CTRL | Qt::Key_X));
    EXPECT_EQ(names(form->document().oidlist), QStringList{"A|G|y"});
}

TEST_F(Window, PartialModeTicksSubtreesAndCounts)
{
    library({"A|G|x", "A|G|y", "A|H|z", "B|I|w"});
    form->POPrepareAction->trigger();
    EXPECT_TRUE(form->FPartialActive);
    // The counter reads ticked entries / all entries; Agents and Groups are not counted.
    EXPECT_EQ(form->POCounterLabel->text(), QStringLiteral("0 / 4"));
    // A click on the Agent's check box.
    const QModelIndex a = form->treemodel().indexof(0);
    // Setting the check state on the view's model is what the view does when a box is clicked.
    // Agent A covers x, y and z, hence 3 of 4.
    form->Treeview->model()->setData(a, Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(form->POCounterLabel->text(), QStringLiteral("3 / 4"));
    form->POAllButton->click();
    EXPECT_EQ(form->POCounterLabel->text(), QStringLiteral("4 / 4"));
    form->PONoneButton->click();
    EXPECT_EQ(form->POCounterLabel->text(), QStringLiteral("0 / 4"));
    form->POCancelButton->click();
    EXPECT_FALSE(form->FPartialActive);
    EXPECT_EQ(form->POCounterLabel->text(), QStringLiteral("0 / 4"));
    // An invalid value for the check state role means that no check box is drawn, so leaving
    // partial mode removes the boxes and does not just untick them.
    EXPECT_FALSE(form->treemodel().data(a, Qt::CheckStateRole).isValid());
}

TEST_F(Window, RebuildInPartialModeDropsBoxesKeepsMode)
{
    library({"A|G|x"});
    form->POPrepareAction->trigger();
    // The rebuild is called while partial mode is on: the mode must survive it, while the nodes
    // lose their check state.
    form->BuildTree();
    EXPECT_TRUE(form->FPartialActive);
    EXPECT_EQ(form->treemodel().checkstate(0), ncNone);
    // All must work on nodes that have no box yet. Node 2 is the entry x, below Agent A (0) and
    // Group G (1).
    form->POAllButton->click();
    EXPECT_EQ(form->treemodel().checkstate(2), ncChecked);
}

TEST_F(Window, CounterFollowsARebuildInPartialMode)
{
    library({"A|G|x", "A|G|y", "B|H|z"});
    form->POPrepareAction->trigger();
    form->POAllButton->click();
    EXPECT_EQ(form->POCounterLabel->text(), QStringLiteral("3 / 3"));
    // Deleting rebuilds the tree without boxes: nothing is ticked any more.
    form->selectnode(node("B"));
    // B holds a single entry, so the delete needs no prepared answer. The total falls from 3 to 2,
    // and the ticked count to 0 because the new nodes carry no ticks.
    form->DeleteOidAction->trigger();
    EXPECT_TRUE(form->FPartialActive);
    EXPECT_EQ(form->POCounterLabel->text(), QStringLiteral("0 / 2"));
}

TEST_F(Window, LookupRowsAreShownReadOnly)
{
    library({"A|G|x"});
    TOidData *x = form->document().oidlist.GetOidData(0);
    // The name links the entry to the lookup table that is filled below under the same name.
    x->lookupname = QStringLiteral("g.x");
    TZelProperty *t = form->document().oidlist.Lookups.getitem(QStringLiteral("g.x"));
    // Each row is added before its cells are set; the first is row 0, the second row 1. A row with
    // string "1" and description "up" is shown as "up(1)".
    t->AddRow();
    t->SetStrings(0, QStringLiteral("1"));
    t->SetDescriptions(0, QStringLiteral("up"));
    t->AddRow();
    t->SetStrings(1, QStringLiteral("2"));
    t->SetDescriptions(1, QStringLiteral("down"));
    // The node is selected only after the table is filled, because the selection fills the panel.
    form->selectnode(node("A|G|x"));
    EXPECT_EQ(form->LookupList->toPlainText(), QStringLiteral("up(1)\ndown(2)"));
    EXPECT_TRUE(form->LookupList->isReadOnly());
}

TEST_F(Window, KeyboardMovesAreGuardedToo)
{
    library({"A|G|x", "A|G|y"});
    form->Treeview->expandAll();
    clicknode(*form, node("A|G|x"));
    form->OidEdit->setText(QStringLiteral("1.2"));
    // setText() does not emit textEdited as typing does, so the test marks the edit itself.
    form->MarkEntryChanged();
    form->Treeview->setFocus();
    dialogs->answers = {TAnswer::cancel};
    // Down would move from x to y. With Cancel the selection and the typed OID must both stay, as
    // they do after a click.
    QTest::keyClick(form->Treeview, Qt::Key_Down);
    EXPECT_EQ(dialogs->confirmations.size(), 1);
    EXPECT_EQ(form->selectednode(), node("A|G|x"));
    EXPECT_EQ(form->OidEdit->text(), QStringLiteral("1.2"));
    // The edit is still pending, so the same key asks again; No drops it and lets the move happen.
    dialogs->answers = {TAnswer::no};
    QTest::keyClick(form->Treeview, Qt::Key_Down);
    EXPECT_EQ(form->selectednode(), node("A|G|y"));
    EXPECT_EQ(form->editor().current, form->document().oidlist.GetOidData(1));
}

TEST_F(Window, ClickingACheckBoxTicksTheSubtree)
{
    library({"A|G|x", "A|G|y", "B|H|z"});
    form->POPrepareAction->trigger();
    // The box sits at the start of the row.
    const QRect row = noderect(*form, 0);
    // The row's rectangle starts after the indentation, so 10 pixels from its left edge falls on
    // the box, while its centre, which clicknode() uses, would hit the caption or the space after
    // it.
    QTest::mouseClick(form->Treeview->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 10, row.center().y()));
    EXPECT_EQ(form->treemodel().checkstate(0), ncChecked);
    // The tick on Agent A covers x and y but not z of Agent B, hence 2 of 3.
    EXPECT_EQ(form->POCounterLabel->text(), QStringLiteral("2 / 3"));
}

TEST_F(Window, FitsASmallScreen)
{
    // 1024 x 600, less a panel and the title bar.
    const QSize least = form->minimumSizeHint();
    // The minimum size hint is the least the layout can shrink to, so the check does not depend on
    // the window's present size. The limits leave 24 pixels of the width and 60 of the height.
    EXPECT_LE(least.width(), 1000) << least.width();
    EXPECT_LE(least.height(), 540) << least.height();
}

// The library document without a window: steps done, undone and done again,
// the changed flag following the history, the import's difference, and an
// open that cannot replace the library by one that failed to load.

#include "editor/tentryeditor.h"
#include "editor/tlibrarydocument.h"
#include "editor/tlibraryedit.h"
#include "proptables/zelproperty.h"
#include "editortesthelpers.h"

#include <QFile>
#include <QUndoStack>

using namespace oidwright;
using editortest::entry;
using editortest::fill;
using editortest::names;

namespace {

// Tests the library document and the entry editor without a window. Edits go in as TLibraryEdit
// steps through pushedit, and the undo stack takes them back and does them again. Whole libraries
// are compared through their saved bytes, which covers entries and lookup tables together, while
// names checks order alone. savedbytes writes to the same file in dir on each call, so callers
// keep the returned bytes, not the file. It uses EXPECT because ASSERT cannot be used in a
// function that returns a value.
QByteArray savedbytes(const TOidFile &lib, const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("bytes.oidlib"));
    lib.savetofile(file, false);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Adds one row to the table named key; the same key may be used again to append another row to
// that table. The new row is the last one, hence the count minus one.
TZelProperty *table(TOidFile &lib, const QString &key, const QString &row)
{
    TZelProperty *t = lib.Lookups.getitem(key);
    t->AddRow();
    t->SetStrings(t->GetRowCount() - 1, row);
    return t;
}

} // namespace

TEST(LibraryDocument, StepsUndoAndRedoToTheSameBytes)
{
    struct tcase {
        const char *what;
        // A function rather than a finished edit, because the step holds copies of entries from
        // the library that is built anew for each case.
        std::function<TLibraryEdit(const TOidFile &)> edit;
        QStringList after;
    } cases[] = {
        {"replace with rename",
         [](const TOidFile &lib) {
             TLibraryEdit e;
             TOidData v = *lib.GetOidData(1);
             v.name = QStringLiteral("A|G|renamed");
             v.description = QStringLiteral("new text");
             // A replacement carries the position, the old entry and the new one, so undo can put
             // the old one back.
             e.replaced.push_back({1, *lib.GetOidData(1), v});
             return e;
         },
         {"A|G|x", "A|G|renamed", "B|H|z", "B|H|w"}},
        {"remove two, insert one between",
         [](const TOidFile &lib) {
             TLibraryEdit e;
             e.removed.push_back({0, *lib.GetOidData(0)});
             // Removed positions count in the library as it was before the step: 0 and 2 are x and
             // z, though z moves to 1 once x is gone.
             e.removed.push_back({2, *lib.GetOidData(2)});
             TOidData n;
             n.name = QStringLiteral("A|G|new");
             // Inserted positions count in the finished list: y and w are left, and position 1
             // puts the new entry between them.
             e.inserted.push_back({1, n});
             return e;
         },
         {"A|G|y", "A|G|new", "B|H|w"}},
        {"all three at once",
         [](const TOidFile &lib) {
             TLibraryEdit e;
             TOidData v = *lib.GetOidData(3);
             v.oid = QStringLiteral("1.2.3");
             e.replaced.push_back({3, *lib.GetOidData(3), v});
             e.removed.push_back({1, *lib.GetOidData(1)});
             TOidData a, b;
             a.name = QStringLiteral("0|first");
             b.name = QStringLiteral("Z|last");
             e.inserted.push_back({0, a});
             // Position 4 is the end of the finished list of five: first, x, z, w, last.
             e.inserted.push_back({4, b});
             return e;
         },
         {"0|first", "A|G|x", "B|H|z", "B|H|w", "Z|last"}},
    };
    QTemporaryDir dir;
    for (const tcase &c : cases) {
        SCOPED_TRACE(c.what);
        TLibraryDocument doc;
        fill(doc.oidlist, {"A|G|x", "A|G|y", "B|H|z", "B|H|w"});
        const QByteArray before = savedbytes(doc.oidlist, dir);
        ASSERT_TRUE(doc.pushedit(QStringLiteral("Step"), c.edit(doc.oidlist)));
        EXPECT_EQ(names(doc.oidlist), c.after);
        const QByteArray after = savedbytes(doc.oidlist, dir);
        doc.undostack().undo();
        EXPECT_EQ(savedbytes(doc.oidlist, dir), before);
        doc.undostack().redo();
        EXPECT_EQ(savedbytes(doc.oidlist, dir), after);
        // The name index follows: a later add replaces under the new names.
        for (const QString &n : c.after)
            EXPECT_NE(doc.oidlist.findentry(n), nullptr) << n.toStdString();
    }
}

TEST(LibraryDocument, ChangedFlagFollowsTheCleanState)
{
    TLibraryDocument doc;
    QList<bool> flips;
    // Records each signal, so a missing or a repeated one shows in the list compared below.
    QObject::connect(&doc, &TLibraryDocument::changedChanged, [&](bool c) { flips << c; });
    fill(doc.oidlist, {"A|G|x"});
    EXPECT_FALSE(doc.changed());
    TLibraryEdit e;
    e.removed.push_back({0, *doc.oidlist.GetOidData(0)});
    doc.pushedit(QStringLiteral("Delete OID"), std::move(e));
    EXPECT_TRUE(doc.changed());
    QTemporaryDir dir;
    EXPECT_EQ(doc.save(dir.filePath(QStringLiteral("a.oidlib"))), QString()); // marks the clean state
    EXPECT_FALSE(doc.changed());
    doc.undostack().undo();
    EXPECT_TRUE(doc.changed());
    doc.undostack().redo(); // back at the saved state
    EXPECT_FALSE(doc.changed());
    // In order: the delete, the save, the undo, the redo. Filling the library directly is no step
    // and sends nothing.
    EXPECT_EQ(flips, (QList<bool>{true, false, true, false}));
    // An empty step is no step.
    EXPECT_FALSE(doc.pushedit(QStringLiteral("Nothing"), TLibraryEdit()));
    // Still only the delete: the refused empty step left the history alone.
    EXPECT_EQ(doc.undostack().count(), 1);
}

TEST(LibraryDocument, ImportStepKeepsOnlyWhatChanged)
{
    // An import run works on the library directly: it adds entries (which
    // replaces those of the same name), fills lookup tables and may change
    // entries it did not add.
    TLibraryDocument doc;
    for (int i = 0; i < 1000; ++i)
        doc.oidlist.insert(doc.oidlist.count(), entry(QStringLiteral("OLD-MIB|g|n%1").arg(i)));
    table(doc.oidlist, QStringLiteral("keep"), QStringLiteral("1"));
    table(doc.oidlist, QStringLiteral("changed"), QStringLiteral("1"));
    QTemporaryDir dir;
    const QByteArray before = savedbytes(doc.oidlist, dir);

    // Has to be taken before the library is touched. It must hold the entries' values, as one of
    // them is changed in place below.
    const TLibrarySnapshot snapshot(doc.oidlist);
    doc.oidlist.add(entry(QStringLiteral("OLD-MIB|g|n10"), QStringLiteral("1.3.6.1.2"))); // replaces one
    doc.oidlist.add(entry(QStringLiteral("NEW-MIB|g|a")));
    doc.oidlist.add(entry(QStringLiteral("NEW-MIB|g|b")));
    doc.oidlist.GetOidData(500)->lookupname = QStringLiteral("changed"); // touched in place
    table(doc.oidlist, QStringLiteral("changed"), QStringLiteral("2"));
    table(doc.oidlist, QStringLiteral("added"), QStringLiteral("3"));
    const QByteArray after = savedbytes(doc.oidlist, dir);

    TLibraryEdit step = snapshot.difference(doc.oidlist);
    // One removed (the replaced entry's old place), three inserted, one
    // changed in place; two tables: nothing of the rest of the library.
    EXPECT_EQ(step.removed.size(), 1u);
    // The new n10 and the two NEW-MIB entries.
    EXPECT_EQ(step.inserted.size(), 3u);
    EXPECT_EQ(step.replaced.size(), 1u);
    // "changed" got a second row and "added" is new; "keep" was not touched and is left out.
    EXPECT_EQ(step.lookups.size(), 2u);
    // The last argument says that the library already holds the changes: the step is only
    // recorded, and not carried out until it is redone after an undo.
    ASSERT_TRUE(doc.pushedit(QStringLiteral("Import"), std::move(step), true));
    EXPECT_EQ(savedbytes(doc.oidlist, dir), after); // pushing did not do it twice
    doc.undostack().undo();
    EXPECT_EQ(savedbytes(doc.oidlist, dir), before);
    doc.undostack().redo();
    EXPECT_EQ(savedbytes(doc.oidlist, dir), after);
}

TEST(LibraryDocument, OpenReplacesOnlyWithALibraryThatLoaded)
{
    QTemporaryDir dir;
    TLibraryDocument doc;
    fill(doc.oidlist, {"A|G|x"});
    doc.filename = dir.filePath(QStringLiteral("open.oidlib"));
    // Stands for unsaved work, so that the failed open can be seen to leave the flag as it was.
    doc.setchanged(true);
    const QString broken = dir.filePath(QStringLiteral("broken.oidlib"));
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Cut off inside an entry, so loading fails after reading has begun; the library shown
        // must not have been emptied by then.
        f.write("<?xml version=\"1.0\"?><oidlist><list><entry>");
    }
    const QString message = doc.open(broken);
    EXPECT_TRUE(message.contains(broken)) << message.toStdString();
    EXPECT_EQ(names(doc.oidlist), QStringList{"A|G|x"});
    EXPECT_EQ(doc.filename, dir.filePath(QStringLiteral("open.oidlib")));
    EXPECT_TRUE(doc.changed());

    TOidFile good;
    fill(good, {"B|H|y", "B|H|z"});
    table(good, QStringLiteral("t"), QStringLiteral("1"));
    const QString file = dir.filePath(QStringLiteral("good.oidlib"));
    good.savetofile(file, false);
    // An empty string means success; a failed open returns the message instead.
    EXPECT_EQ(doc.open(file), QString());
    EXPECT_EQ(names(doc.oidlist), (QStringList{"B|H|y", "B|H|z"}));
    EXPECT_EQ(doc.oidlist.Lookups.IndexOf(QStringLiteral("t")), 0);
    EXPECT_EQ(doc.filename, file);
    EXPECT_FALSE(doc.changed());
    // Opening starts a new history, as steps for the old library would not fit the new one.
    EXPECT_EQ(doc.undostack().count(), 0);
    // The entries taken over belong to the library: adding by name replaces them.
    doc.oidlist.add(entry(QStringLiteral("B|H|y")));
    EXPECT_EQ(doc.oidlist.count(), 2);
}

TEST(LibraryDocument, TitleCarriesTheModifiedPlaceholder)
{
    TLibraryDocument doc;
    // Qt shows "[*]" in a window title as the modified mark, or as nothing when the window is
    // unmodified.
    EXPECT_EQ(doc.title(QStringLiteral("Cap - ")), QStringLiteral("Cap - [*]"));
    doc.filename = QStringLiteral("/x/odd[*].oidlib");
    // A "[*]" in the file name is doubled, which Qt shows as a plain "[*]"; only the one at the
    // end remains the mark.
    EXPECT_EQ(doc.title(QStringLiteral("Cap - ")), QStringLiteral("Cap - /x/odd[*][*].oidlib[*]"));
}

TEST(EntryEditor, NewEntryGoesAfterItsGroupElseItsAgentElseTheEnd)
{
    // G has its last entry at A|G|z, after the H entry in between, so the new one goes there. A
    // has no K, so the end of A counts. C is unknown, so the entry goes to the end of the library.
    struct tcase {
        const char *agent, *group;
        QStringList after;
    } cases[] = {
        {"A", "G", {"A|G|x", "A|H|y", "A|G|z", "A|G|new", "B|I|w"}},
        {"A", "K", {"A|G|x", "A|H|y", "A|G|z", "A|K|new", "B|I|w"}},
        {"C", "K", {"A|G|x", "A|H|y", "A|G|z", "B|I|w", "C|K|new"}},
    };
    for (const tcase &c : cases) {
        SCOPED_TRACE(c.agent + std::string("|") + c.group);
        TLibraryDocument doc;
        fill(doc.oidlist, {"A|G|x", "A|H|y", "A|G|z", "B|I|w"});
        TEntryEditor editor(doc);
        editor.show(TEditorState::newentry);
        TEntryFields f = blankfields();
        f.agent = QString::fromLatin1(c.agent);
        f.group = QString::fromLatin1(c.group);
        f.name = QStringLiteral("new");
        f.oid = QStringLiteral("1.3.6.1.4.1.9");
        QString problem;
        // On a refusal store returns nullptr and puts the reason in problem; otherwise it returns
        // the entry now in the library, which also becomes the current one.
        TOidData *stored = editor.store(f, nullptr, &problem);
        ASSERT_NE(stored, nullptr) << problem.toStdString();
        EXPECT_EQ(names(doc.oidlist), c.after);
        EXPECT_EQ(editor.current, stored);
        EXPECT_EQ(editor.currentstate, TEditorState::entry);
        EXPECT_EQ(doc.undostack().undoText(), QStringLiteral("Add OID"));
    }
}

TEST(EntryEditor, CancelOfAddGoesBackToTheEntryShownBeforeWhileItExists)
{
    TLibraryDocument doc;
    fill(doc.oidlist, {"A|G|x", "A|G|y"});
    TEntryEditor editor(doc);
    editor.show(TEditorState::entry, doc.oidlist.GetOidData(1));
    // Called while the old entry is still the one shown, before the switch to newentry, so that
    // endadd can return it.
    editor.beginadd();
    editor.show(TEditorState::newentry);
    EXPECT_EQ(editor.endadd(), doc.oidlist.GetOidData(1));
    // Deleted in between: nothing to go back to.
    editor.show(TEditorState::entry, doc.oidlist.GetOidData(1));
    editor.beginadd();
    editor.show(TEditorState::newentry);
    doc.pushedit(QStringLiteral("Delete OID"), editor.deletion(QStringLiteral("A|G|y"), true));
    // Runs after the delete and before endadd, which must then give nullptr and not a pointer to
    // the entry that is gone.
    editor.resolve();
    EXPECT_EQ(editor.endadd(), nullptr);
}

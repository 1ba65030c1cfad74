#pragma once
// The entry editor panel's state and commands without widgets: which entry
// it shows (or the blank form of a new one), whether it holds unapplied
// edits, and storing, adding and deleting entries as steps of the library
// document. The window's panel only shows the fields and passes them in.

#include "editor/tentryfields.h"
#include "editor/tlibraryedit.h"

#include <QString>

class TOidData;

namespace oidwright {

class TLibraryDocument;

// What the editor panel shows: an existing entry, the blank form of an entry
// to be created, or the disabled blank form.
enum class TEditorState { entry, newentry, none };

class TEntryEditor {
public:
    explicit TEntryEditor(TLibraryDocument &doc) : fdoc(doc) {}

    TOidData *current = nullptr; // the entry shown when currentstate is entry
    TEditorState currentstate = TEditorState::none;
    bool entrychanged = false;   // the panel holds unapplied edits

    // Shows an entry, the new-entry form or nothing; the edits are dropped.
    // Returns the fields the panel shows.
    TEntryFields show(TEditorState state, TOidData *entry = nullptr);

    // Why `f` cannot be stored into `entry` (nullptr: a new entry), or the
    // empty text: no name; an OID, new or changed, that is not dotted
    // decimal numbers (at least two); the name of another entry (a library
    // keeps one entry per name, the second would be lost at the next open).
    QString check(const TEntryFields &f, const TOidData *entry) const;
    // Stores `f` into `entry`, or into a new entry placed after the last
    // entry of its Agent and Group (else of its Agent, else at the end), as
    // one undoable step ("Apply", "Add OID"); the stored entry becomes the
    // shown one. Returns it, or nullptr with *problem set (nothing stored).
    TOidData *store(const TEntryFields &f, TOidData *entry, QString *problem);

    // "Add OID...": remembers the entry shown now, so that Cancel goes back to it.
    void beginadd();
    // Cancel of the new-entry form: the entry shown before "Add OID..." if
    // the library still holds it, else nullptr.
    TOidData *endadd();

    // The step that deletes the entry of a Name node (`whole`) or every
    // entry below an Agent or Group node of this path.
    TLibraryEdit deletion(const QString &path, bool whole) const;

    // After the library changed: entries the editor refers to that are gone
    // are forgotten. Returns false when the shown entry is gone.
    bool resolve();

private:
    TLibraryDocument &fdoc;
    TOidData *fbeforeadd = nullptr; // shown before "Add OID..."
};

} // namespace oidwright

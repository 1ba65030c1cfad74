/*
 * Keeps which entry the editor shows and turns its fields into library edits. show() sets the
 * state and the current entry; store() checks the fields, builds a TLibraryEdit and hands it to
 * the document, while deletion() only builds one. Entries are held as plain pointers that a
 * library change can leave stale, so they are looked up with the document's indexof() before
 * further use.
 */
#include "editor/tentryeditor.h"

#include "editor/tlibrarydocument.h"

#include <QRegularExpression>

namespace oidwright {

namespace {

// An OID as the monitoring server polls it: numbers joined by dots, at least two.
bool isdottedoid(const QString &oid)
{
    // Compiled once and kept. "1.3" passes; "1", "1..3" and ".1.3" do not.
    static const QRegularExpression dotted(QStringLiteral("^[0-9]+(\\.[0-9]+)+$"));
    return dotted.match(oid).hasMatch();
}

} // namespace

// Only the entry state keeps a pointer; asked for it without an entry, the editor falls back to
// none. Unapplied edits count as gone afterwards.
TEntryFields TEntryEditor::show(TEditorState state, TOidData *entry)
{
    if (state == TEditorState::entry && !entry)
        state = TEditorState::none;
    currentstate = state;
    current = state == TEditorState::entry ? entry : nullptr;
    entrychanged = false;
    return state == TEditorState::entry ? fieldsfromentry(fdoc.oidlist, *entry) : blankfields();
}

// Returns the message for the first problem found, or an empty text when the fields may be stored.
// `entry` is null for an entry about to be added.
QString TEntryEditor::check(const TEntryFields &f, const TOidData *entry) const
{
    if (f.name.trimmed().isEmpty())
        return QStringLiteral("The entry has no name. Enter a name before applying.");
    // An OID left as it was stays; a new or changed one must be one the server can poll.
    if ((!entry || f.oid != entry->oid) && !isdottedoid(f.oid))
        return QStringLiteral("\"%1\" is no OID. An OID is numbers joined by dots, such as 1.3.6.1.2.1.1.3.0.")
            .arg(f.oid);
    const QString name = joinname(f);
    // Looked up only for a new or changed name, so an entry that already shares its name can still
    // have its other fields applied.
    if (!entry || name != entry->name) {
        for (const TOidData *other : fdoc.oidlist.Data())
            if (other != entry && other->name == name)
                return QStringLiteral("An entry named \"%1\" exists already. Give this entry another name.").arg(name);
    }
    return {};
}

// Returns the stored entry, or null when nothing was stored. *problem is set only when check()
// refuses the fields, not when `entry` is no longer in the library.
TOidData *TEntryEditor::store(const TEntryFields &f, TOidData *entry, QString *problem)
{
    const QString why = check(f, entry);
    if (!why.isEmpty()) {
        if (problem)
            *problem = why;
        return nullptr;
    }
    TOidFile &lib = fdoc.oidlist;
    // Starting from a copy keeps whatever storefields() does not set.
    TOidData value = entry ? *entry : TOidData();
    storefields(f, value);
    value.name = joinname(f);
    TLibraryEdit edit;
    int index = -1;
    if (entry) {
        index = fdoc.indexof(entry);
        if (index < 0)
            return nullptr;
        if (!sameentry(value, *entry))
            edit.replaced.push_back({index, *entry, value});
    } else {
        // The closing bar keeps group "G1" from matching "G10".
        const QString group = f.agent + u'|' + f.group + u'|';
        const QString agent = f.agent + u'|';
        int aftergroup = -1, afteragent = -1;
        const QList<TOidData *> &entries = lib.Data();
        for (int i = 0; i < int(entries.size()); ++i) {
            const QString &n = entries.at(i)->name;
            if (n.startsWith(group))
                aftergroup = i + 1;
            else if (n.startsWith(agent))
                afteragent = i + 1;
        }
        // Behind the last entry of the same group, else of the same agent, else at the end. With
        // A|G1|x, A|G1|y, A|G2|z and B|G|w, a new A|G1 entry goes to 2, an A|G3 entry to 3 and a C
        // entry to 4.
        index = aftergroup >= 0 ? aftergroup : afteragent >= 0 ? afteragent : lib.count();
        edit.inserted.push_back({index, value});
    }
    entrychanged = false;
    fdoc.pushedit(entry ? QStringLiteral("Apply") : QStringLiteral("Add OID"), std::move(edit));
    // Fetched again by position, because the edit carries values and not the entry's address.
    current = lib.GetOidData(index);
    currentstate = TEditorState::entry;
    fbeforeadd = nullptr;
    return current;
}

// Must run before show() switches to the add state, since that clears `current`.
void TEntryEditor::beginadd()
{
    fbeforeadd = currentstate == TEditorState::entry ? current : nullptr;
}

TOidData *TEntryEditor::endadd()
{
    TOidData *before = fbeforeadd && fdoc.indexof(fbeforeadd) >= 0 ? fbeforeadd : nullptr;
    fbeforeadd = nullptr;
    return before;
}

// With `whole`, takes the entries named exactly `path`; otherwise those below it, so "A|G1" covers
// "A|G1|x" but not "A|G10|x". The positions are those before any removal, in ascending order.
TLibraryEdit TEntryEditor::deletion(const QString &path, bool whole) const
{
    TLibraryEdit edit;
    const QString prefix = path + u'|';
    const QList<TOidData *> &entries = fdoc.oidlist.Data();
    for (int i = 0; i < int(entries.size()); ++i) {
        const QString &name = entries.at(i)->name;
        if (whole ? name == path : name.startsWith(prefix))
            edit.removed.push_back({i, *entries.at(i)});
    }
    return edit;
}

// To be called after the library may have changed. False means the shown entry is gone and
// `current` was cleared; the caller then has to show something else.
bool TEntryEditor::resolve()
{
    if (fbeforeadd && fdoc.indexof(fbeforeadd) < 0)
        fbeforeadd = nullptr;
    if (currentstate == TEditorState::entry && fdoc.indexof(current) < 0) {
        current = nullptr;
        return false;
    }
    return true;
}

} // namespace oidwright

/*
 * Matches a Find text against the fields of library entries, walks the tree's nodes for the next
 * match and replaces the text in names and other fields. TSearchCommands takes the settings from
 * the dialog and drives the host: a search goes through FindNextEntry and keeps its result as the
 * host's find position, a replacement goes through the host's virtual replace(). Both kinds of
 * work build one TTextMatcher per run, so the Find text is folded once. TEntryRenamer serves hosts
 * that must turn an entry into its library position.
 */
#include "editor/searchreplace.h"

#include "editor/teditordialogs.h"
#include "oidlibrary/toidfile.h"
#include "common/asciicase.h"

#include <QList>

namespace oidwright {

TTextMatcher::TTextMatcher(const QString &findtext, bool casesensitive)
    : ffind(casesensitive ? findtext : asciicase::toLower(findtext)), fcasesensitive(casesensitive)
{
}

// The view returned for a folded text points into fscratch and holds only until the next call.
// Since a const call writes that buffer, one matcher must not be used from two threads at once.
QStringView TTextMatcher::compared(QStringView text) const
{
    if (fcasesensitive)
        return text;
    // One buffer for every text compared: a search visits every entry, and
    // a copy per field would cost more than the comparison.
    fscratch.resize(text.size());
    char16_t *out = reinterpret_cast<char16_t *>(fscratch.data());
    // Folding maps each UTF-16 unit to exactly one unit, so a position found in the folded text is
    // also valid in the original.
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = asciicase::lower(text[i].unicode());
    return fscratch;
}

bool TTextMatcher::containedin(QStringView text) const
{
    // An empty Find text would be found at position 0 of every text, so it is ruled out here; a
    // text shorter than the Find text is ruled out before the cost of folding it.
    if (ffind.isEmpty() || ffind.size() > text.size())
        return false;
    return compared(text).indexOf(ffind) >= 0;
}

// Positions come from the compared text, but the kept pieces are copied from the original, so
// their case survives. Finding "ab" without case in "xABab" and inserting "abc" hits positions 1
// and 3 and gives "xabcabc".
QString TTextMatcher::replacedin(const QString &text, const QString &replacement, bool *changed) const
{
    if (changed)
        *changed = false;
    if (ffind.isEmpty() || ffind.size() > text.size())
        return text;
    const QStringView hay = compared(text);
    qsizetype pos = hay.indexOf(ffind);
    if (pos < 0)
        return text;
    QString out;
    // Room for four replacements that lengthen the text; with more of them the string simply
    // grows.
    out.reserve(text.size() + qMax<qsizetype>(0, replacement.size() - ffind.size()) * 4);
    qsizetype done = 0;
    while (pos >= 0) {
        out += QStringView(text).mid(done, pos - done);
        out += replacement;
        done = pos + ffind.size();
        // The search goes on behind the occurrence just handled, so occurrences never overlap:
        // "aa" is found once in "aaa".
        pos = hay.indexOf(ffind, done);
    }
    out += QStringView(text).mid(done);
    if (changed)
        *changed = true;
    return out;
}

bool EntryMatches(const TOidData &entry, const TSearchSettings &settings, const TTextMatcher &matcher)
{
    // The first field that contains the text decides; later ones are not tried.
    return (settings.inname && matcher.containedin(entry.name))
           || (settings.indescription && matcher.containedin(entry.description))
           || (settings.inindicator && matcher.containedin(entry.indicator))
           || (settings.inunits && matcher.containedin(entry.units))
           || (settings.inoid && matcher.containedin(entry.oid));
}

bool EntryMatches(const TOidData &entry, const TSearchSettings &settings)
{
    return EntryMatches(entry, settings, TTextMatcher(settings.findtext, settings.casesensitive));
}

// The node at `from` itself is not tested: from 4 the walk begins at 5 forwards and at 3
// backwards. It stops at either end of the tree without wrapping round, and nodes without an entry
// are passed over.
qsizetype FindNextEntry(const TSearchHost &tree, qsizetype from, bool forwards, const TSearchSettings &settings)
{
    const qsizetype count = tree.nodecount();
    if (settings.findtext.isEmpty() || count == 0)
        return -1;
    const TTextMatcher matcher(settings.findtext, settings.casesensitive);
    const qsizetype step = forwards ? 1 : -1;
    // Without a position the walk starts at the first node, in either direction.
    for (qsizetype pos = from < 0 ? 0 : from + step; pos >= 0 && pos < count; pos += step) {
        const TOidData *e = tree.nodeentry(pos);
        if (e && EntryMatches(*e, settings, matcher))
            return pos;
    }
    return -1;
}

int ReplaceInEntries(TSearchHost &tree, const TSearchSettings &settings)
{
    if (settings.findtext.isEmpty())
        return 0;
    const TTextMatcher matcher(settings.findtext, settings.casesensitive);
    // The entries first: a rename may make the host reorganise its nodes.
    QList<TOidData *> entries;
    const qsizetype count = tree.nodecount();
    for (qsizetype pos = 0; pos < count; ++pos) {
        if (TOidData *e = tree.nodeentry(pos))
            entries << e;
    }
    const QString &replacement = settings.replacetext;
    int changedentries = 0;
    // The pointers gathered above must stay valid through every renameentry() call of this loop;
    // only node positions may shift.
    for (TOidData *e : entries) {
        bool any = false;
        bool changed = false;
        // `changed` is shared by all fields of an entry, which works because replacedin() resets
        // it at the start of every call.
        auto replacefield = [&](QString &field) {
            QString replaced = matcher.replacedin(field, replacement, &changed);
            if (changed) {
                field = std::move(replaced);
                any = true;
            }
        };
        if (settings.inname) {
            QString name = matcher.replacedin(e->name, replacement, &changed);
            if (changed) {
                // The name goes through the host and is not assigned here, so that the host can
                // keep whatever it orders by name in step.
                tree.renameentry(*e, name);
                any = true;
            }
        }
        if (settings.indescription)
            replacefield(e->description);
        if (settings.inindicator)
            replacefield(e->indicator);
        if (settings.inunits)
            replacefield(e->units);
        if (settings.inoid)
            replacefield(e->oid);
        if (any)
            ++changedentries;
    }
    return changedentries;
}

int TSearchHost::replace(const TSearchSettings &settings)
{
    return ReplaceInEntries(*this, settings);
}

// Works on a copy and leaves `entry` alone, so a caller can compare before and after or drop the
// result. The name is assigned directly here, as the copy belongs to no library.
TOidData replacedentry(const TOidData &entry, const TSearchSettings &settings, const TTextMatcher &matcher,
                       bool *changed)
{
    TOidData after = entry;
    bool any = false;
    const auto replacefield = [&](bool chosen, QString &field) {
        if (!chosen)
            return;
        bool c = false;
        QString replaced = matcher.replacedin(field, settings.replacetext, &c);
        if (c) {
            field = std::move(replaced);
            any = true;
        }
    };
    replacefield(settings.inname, after.name);
    replacefield(settings.indescription, after.description);
    replacefield(settings.inindicator, after.indicator);
    replacefield(settings.inunits, after.units);
    replacefield(settings.inoid, after.oid);
    if (changed)
        *changed = any;
    return after;
}

void TEntryRenamer::rename(TOidData &entry, const QString &name)
{
    auto it = fpositions.constFind(&entry);
    // A remembered position counts only if the library still has this very entry there. Otherwise
    // all positions are taken again, once, and an entry still missing after that is not in the
    // library.
    if (it == fpositions.cend() || flib.GetOidData(*it) != &entry) {
        // The library changed since the positions were taken.
        fpositions.clear();
        const QList<TOidData *> &entries = flib.Data();
        fpositions.reserve(entries.size());
        for (int i = 0; i < int(entries.size()); ++i)
            fpositions.insert(entries.at(i), i);
        it = fpositions.constFind(&entry);
        if (it == fpositions.cend())
            return;
    }
    flib.rename(*it, name);
}

QString TSearchCommands::notfoundmessage(const QString &findtext)
{
    return u'"' + findtext + QStringLiteral("\" not found!");
}

void TSearchCommands::FindActionExecute()
{
    if (!fdialog.execute(TSearchMode::find))
        return;
    // Forgetting the position makes the search begin at the first node, including that node.
    fhost.setfindpos(-1);
    FindNext(true);
}

void TSearchCommands::FindNext(bool forwards)
{
    const TSearchSettings settings = fdialog.settings();
    const qsizetype found = FindNextEntry(fhost, fhost.findpos(), forwards, settings);
    // Stored on failure too: -1 then makes the following Find Next begin at the first node again.
    fhost.setfindpos(found);
    if (found >= 0)
        fhost.selectnode(found);
    else
        fdialogs.showinformation(notfoundmessage(settings.findtext));
}

void TSearchCommands::replacetext()
{
    if (!fdialog.execute(TSearchMode::replace))
        return;
    fhost.replace(fdialog.settings());
    // Also after an empty Find text, which replaced nothing.
    fhost.entriesreplaced();
}

} // namespace oidwright

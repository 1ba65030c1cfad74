// Lookup tables of enumerations: building, sharing and final naming.

#include "import/importer.h"
#include "import/libaccess.h"
#include "import/lookupindex.h"
#include "import/clauses.h"
#include "import/names.h"
#include "import/units.h"

#include "mibreader/tmibfile.h"
#include "oidlibrary/toiddata.h"
#include "proptables/zelproperty.h"
#include "common/asciicase.h"
#include "common/decimal.h"

#include <QSet>
#include <QVarLengthArray>
#include <memory>
#include <optional>
#include <set>

using namespace mibimport;

namespace mibimport {

QString lookuptag(const TZelProperty &table)
{
    const TZelInternalList *l = table.LookupList();
    return l->RowCount() > 0 ? l->Cell(0, 0) : QString();
}

void setlookuptag(TZelProperty &table, const QString &tag)
{
    TZelInternalList *l = table.LookupList();
    if (l->RowCount() == 0)
        l->AddRow();
    l->SetStrings(0, tag);
}

} // namespace mibimport

namespace {

// setlookuptag(table, lookuptag(table) + tag), growing the tag in place: a
// table that many objects take over collects a long tag, which must not be
// copied for each of them.
void appendLookuptag(TZelProperty &table, const QString &tag)
{
    QString whole = lookuptag(table);
    // The table lets go of its text, so that the text grows without a copy.
    if (!whole.isEmpty())
        setlookuptag(table, QString());
    whole += tag;
    setlookuptag(table, whole);
}

// Comma-separated text as the reader writes it for LOOKUPS: an item holding
// a blank, a comma or a double quote stands in double quotes with its own
// double quotes doubled.
QStringList splitCommaText(const QString &text)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        QString item;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            while (i < n && text[i] != u',')
                item += text[i++];
        } else {
            const qsizetype start = i;
            while (i < n && text[i] != u',')
                ++i;
            item = text.mid(start, i - start);
        }
        items << item;
        if (i < n && text[i] == u',') {
            ++i;
            if (i == n)
                items << QString();
        }
    }
    return items;
}

bool identicalTables(const TZelProperty &a, const TZelProperty &b)
{
    if (a.GetRowCount() != b.GetRowCount())
        return false;
    for (int r = 0; r < a.GetRowCount(); ++r) {
        if (a.GetStrings(r) != b.GetStrings(r))
            return false;
        if (!asciicase::equals(a.GetDescriptions(r), b.GetDescriptions(r)))
            return false;
    }
    return true;
}

// Appends one row to a content key: the value as written, the description
// with ASCII capitals lowered (as asciicase::toLower does), each after its
// length, so that no two different tables share a key. Written in place.
void appendRowKey(QString &key, QStringView value, QStringView description)
{
    char16_t valuedigits[20];
    char16_t descriptiondigits[20];
    const QStringView valuelength = textfile::decimal(value.size(), valuedigits);
    const QStringView descriptionlength = textfile::decimal(description.size(), descriptiondigits);
    const qsizetype at = key.size();
    key.resize(at + valuelength.size() + 1 + value.size() + descriptionlength.size() + 1 + description.size());
    char16_t *d = reinterpret_cast<char16_t *>(key.data()) + at;
    const auto put = [&d](QStringView part) { d = std::copy_n(part.utf16(), part.size(), d); };
    put(valuelength);
    *d++ = u':';
    put(value);
    put(descriptionlength);
    *d++ = u':';
    for (QChar c : description)
        *d++ = asciicase::lower(c.unicode());
}

// A text that two tables share exactly when identicalTables holds for them.
QString contentKey(const TZelProperty &table)
{
    QString key;
    const int rows = table.GetRowCount();
    key.reserve(rows * 24);
    for (int r = 0; r < rows; ++r)
        appendRowKey(key, table.GetStrings(r), table.GetDescriptions(r));
    return key;
}

// One item of an enumeration as its table row holds it: "label(value)"
// gives value and label; an item without both brackets an empty row.
struct tlookuprow {
    QStringView value;
    QStringView description;
    bool set = false;
};

tlookuprow lookupRow(const QString &item)
{
    const qsizetype open = item.indexOf(u'(');
    const qsizetype close = item.indexOf(u')');
    if (open < 0 || close < 0)
        return {};
    return {close > open ? QStringView(item).mid(open + 1, close - open - 1) : QStringView(),
            QStringView(item).left(open), true};
}

template <typename Rows>
std::unique_ptr<TZelProperty> buildTable(const Rows &rows)
{
    auto table = std::make_unique<TZelProperty>(1);
    for (int r = 0; r < int(rows.size()); ++r) {
        table->AddRow();
        if (rows[r].set) {
            table->SetStrings(r, rows[r].value.toString());
            table->SetDescriptions(r, rows[r].description.toString());
        }
    }
    return table;
}

// The name createLookupname gives a table no identical one exists for.
QString ownLookupname(const TOidData &entry, const tmibentry &object)
{
    const QString &entryname = entry.name;
    const qsizetype bar = entryname.lastIndexOf(u'|');
    QString base = bar < 0 ? entryname : entryname.left(bar + 1);
    qsizetype notationlength = 0;
    const qsizetype notation = findIndexNotation(base, &notationlength);
    if (notation >= 0)
        base.remove(notation, notationlength);
    base.replace(u'|', u'.');
    base.remove(u' ');
    return asciicase::toLower(QString(QStringLiteral("oid.") + base + object.name()));
}

// The tag an object adds to the identical table `found` it takes over.
QString takeoverTag(const QString &found, const tmibentry &object)
{
    const QString objectname = asciicase::toLower(object.name());
    if (!found.startsWith(QStringLiteral("orvane.")) && !found.contains(objectname))
        return objectname + u'-';
    return QString();
}

} // namespace

namespace mibimport {

// Where a match of "(: #\[([0-9]+\.)*[0-9]+\]( \[([0-9]+\.)*[0-9]+\])*)"
// starts in text, and its length through *length; -1 when there is none.
// A list of numbers can only end where its run of digits and dots ends, and
// the repeated part is taken as often as it follows, so a plain scan finds
// the expression's leftmost, longest match.
qsizetype findIndexNotation(QStringView text, qsizetype *length)
{
    const qsizetype n = text.size();
    // The end of a dotted number list starting at i followed by "]", or -1.
    const auto numbers = [&text, n](qsizetype i) -> qsizetype {
        const qsizetype start = i;
        while (i < n && ((text[i] >= u'0' && text[i] <= u'9') || text[i] == u'.'))
            ++i;
        if (i == start || i >= n || text[i] != u']')
            return -1;
        if (text[start] == u'.' || text[i - 1] == u'.')
            return -1;
        for (qsizetype k = start + 1; k < i; ++k) {
            if (text[k] == u'.' && text[k - 1] == u'.')
                return -1;
        }
        return i + 1;
    };
    for (qsizetype s = 0; s + 4 <= n; ++s) {
        if (text[s] != u':' || text[s + 1] != u' ' || text[s + 2] != u'#' || text[s + 3] != u'[')
            continue;
        qsizetype end = numbers(s + 4);
        if (end < 0)
            continue;
        for (;;) {
            if (end + 2 > n || text[end] != u' ' || text[end + 1] != u'[')
                break;
            const qsizetype next = numbers(end + 2);
            if (next < 0)
                break;
            end = next;
        }
        *length = end - s;
        return s;
    }
    return -1;
}

tlookupindex::tlookupindex(const TZelPropertyMap &map)
{
    // Map order is ascending key order, the order of the name sets.
    for (int i = 0; i < map.Count(); ++i) {
        TZelProperty *table = map.getproperties(i);
        const QString name = map.getnames(i);
        const QString key = contentKey(*table);
        fnames[key].insert(name);
        fkeys.insert(name, key);
        ftables.insert(name, table);
        fchanged.insert(name);
    }
}

TZelProperty *tlookupindex::table(const QString &name) const
{
    return ftables.value(name);
}

QString tlookupindex::find(const TZelProperty &table) const
{
    return findkey(contentKey(table));
}

QString tlookupindex::findkey(const QString &key) const
{
    const auto it = fnames.constFind(key);
    return it == fnames.cend() ? QString() : *it->begin();
}

void tlookupindex::addedkey(const QString &name, const QString &key, TZelProperty *table)
{
    fchanged.insert(name);
    forget(name);
    ftables.insert(name, table);
    fkeys.insert(name, key);
    fnames[key].insert(name);
}

void tlookupindex::renamed(const QString &oldname, const QString &newname, TZelProperty *table)
{
    const QString key = fkeys.value(oldname);
    forget(oldname);
    addedkey(newname, key, table);
}

void tlookupindex::forget(const QString &name)
{
    const auto it = fkeys.find(name);
    if (it == fkeys.end())
        return;
    const auto names = fnames.find(*it);
    names->erase(name);
    if (names->empty())
        fnames.erase(names);
    fkeys.erase(it);
    ftables.remove(name);
}

} // namespace mibimport

void syncLookups(TOidFile &lib, TOidData &entry, const tmibentry &object, const tmibfile &reader)
{
    mibimport::syncLookups(lib, entry, object, reader, nullptr);
}

QString createLookupname(TOidFile &lib, const TOidData &entry, const tmibentry &object, TZelProperty &newtable)
{
    return mibimport::createLookupname(lib, entry, object, newtable, nullptr);
}

void mibimport::syncLookups(TOidFile &lib, TOidData &entry, const tmibentry &object, const tmibfile &reader,
                            tlookupindex *index)
{
    const QStringView items = paramView(object.params(), u"LOOKUPS");
    QStringList list;
    if (!items.isEmpty()) {
        list = splitCommaText(items.toString());
    } else {
        const int t = reader.findtype(paramView(object.params(), u"SYNTAX").toString());
        if (t < 0 || reader.gettype(t)->lookup.isEmpty())
            return;
        list = reader.gettype(t)->lookup;
    }
    QVarLengthArray<tlookuprow, 32> rows;
    rows.reserve(list.size());
    for (const QString &item : list)
        rows.append(lookupRow(item));

    TZelPropertyMap &map = lookupsOf(lib);
    if (!index) {
        const std::unique_ptr<TZelProperty> table = buildTable(rows);
        const QString name = createLookupname(lib, entry, object, *table, nullptr);
        entry.lookupname = name;
        if (map.IndexOf(name) >= 0) {
            TZelProperty *existing = map.getitem(name);
            const QString tag = lookuptag(*table);
            if (!tag.isEmpty())
                appendLookuptag(*existing, tag);
        } else {
            map.getitem(name)->Assign(*table);
        }
        return;
    }

    // With the index, the table is built only when it is stored: the key
    // of its content comes from the rows as the table would hold them.
    QString key;
    key.reserve(rows.size() * 24);
    for (const tlookuprow &row : rows)
        appendRowKey(key, row.value, row.description);
    const QString found = index->findkey(key);
    const QString tag = found.isNull() ? QString() : takeoverTag(found, object);
    const QString name = found.isNull() ? ownLookupname(entry, object) : found;
    entry.lookupname = name;
    if (TZelProperty *existing = index->table(name)) {
        if (!tag.isEmpty()) {
            appendLookuptag(*existing, tag);
            index->tagged(name);
        }
    } else {
        std::unique_ptr<TZelProperty> table = buildTable(rows);
        if (!tag.isEmpty())
            setlookuptag(*table, tag);
        TZelProperty *stored = table.get();
        // Stored as built: the same as copying it into a new empty table.
        map.setitem(name, std::move(table));
        index->addedkey(name, key, stored);
    }
}

QString mibimport::createLookupname(TOidFile &lib, const TOidData &entry, const tmibentry &object,
                                    TZelProperty &newtable, const tlookupindex *index)
{
    QString found;
    if (index) {
        found = index->find(newtable);
    } else {
        TZelPropertyMap &map = lookupsOf(lib);
        for (int i = 0; i < map.Count() && found.isNull(); ++i) {
            if (identicalTables(*map.getproperties(i), newtable))
                found = map.getnames(i);
        }
    }
    if (!found.isNull()) {
        const QString tag = takeoverTag(found, object);
        if (!tag.isEmpty())
            appendLookuptag(newtable, tag);
        return found;
    }
    return ownLookupname(entry, object);
}

namespace {

// The "multiple." name optimizeLookups gives the table now stored under
// name, or a null string when it keeps its name.
QString multipleName(const QString &name, const TZelProperty &table)
{
    const QString tag = lookuptag(table);
    if (tag.isEmpty())
        return QString();
    // A table that many objects took over has a tag of thousands of
    // characters, of which a name keeps at most the first 150: only that
    // much of it is read, as this runs for every changed table of every
    // import of a run.
    const QStringView tagnames = QStringView(tag).chopped(1);
    if (tagnames.size() <= name.size() && name.contains(asciicase::toLower(tagnames)))
        return QString();
    const qsizetype dot = name.indexOf(u'.', 4);
    const QString prefix = dot < 0 ? name : name.left(dot + 1);
    const qsizetype lastdot = name.lastIndexOf(u'.');
    const QString last = lastdot < 0 ? QString() : name.mid(lastdot + 1);
    QString newname = prefix + QStringLiteral("multiple.") + last + u'-';
    if (newname.size() + tagnames.size() > 150) {
        newname += tagnames.left(qMax<qsizetype>(0, 147 - newname.size()));
        newname = newname.left(147) + QStringLiteral("...");
    } else {
        newname += tagnames;
    }
    // A name already cut to 150 characters can come out unchanged.
    return newname == name ? QString() : newname;
}

} // namespace

void optimizeLookups(TOidFile &lib)
{
    mibimport::optimizeLookups(lib, nullptr);
}

void mibimport::optimizeLookups(TOidFile &lib, tlookupindex *index)
{
    TZelPropertyMap &map = lookupsOf(lib);
    // The tables that need a new name, taken from the last in map order to
    // the first. A table a renamed one was copied onto is taken again when
    // the walk has not passed it yet; tables a walk over all names would meet
    // and leave as they are are not taken at all. With the run's index only
    // the tables whose names or tags changed since its last call are looked
    // at: no other table can need a new name.
    std::set<QString> pending;
    QStringList written;
    // The entries follow the renamings in one pass over the library once the
    // walk is done (an index of the entries by table, built for each import
    // of a run, cost several times the pass): per name an entry may hold,
    // the name of the table it ends up with, and the other way round.
    QHash<QString, QString> finalname;
    QHash<QString, QStringList> startnames;
    try {
        const auto consider = [&](const QString &name, const TZelProperty &table) {
            if (!multipleName(name, table).isNull())
                pending.insert(name);
        };
        if (index) {
            for (const QString &name : index->takechanged()) {
                const int at = map.IndexOf(name);
                if (at >= 0)
                    consider(name, *map.getproperties(at));
            }
        } else {
            for (int i = 0; i < map.Count(); ++i)
                consider(map.getnames(i), *map.getproperties(i));
        }
        QSet<QString> created; // names the walk stored a table under first
        while (!pending.empty()) {
            const QString oldname = *std::prev(pending.end());
            pending.erase(std::prev(pending.end()));
            const int at = map.IndexOf(oldname);
            if (at < 0)
                continue;
            TZelProperty *table = map.getproperties(at);
            const QString newname = multipleName(oldname, *table);
            // Copying the table onto itself and deleting it would lose it.
            if (newname.isNull())
                continue;
            // The entries that name oldname now: those moved onto it by this
            // walk, and its own unless they moved on already.
            QStringList moved = startnames.take(oldname);
            if (!finalname.contains(oldname))
                moved << oldname;
            for (const QString &name : std::as_const(moved))
                finalname.insert(name, newname);
            startnames[newname] += moved;
            const bool existed = map.IndexOf(newname) >= 0 && !created.contains(newname);
            if (map.IndexOf(newname) < 0)
                created.insert(newname);
            std::unique_ptr<TZelProperty> copy = std::make_unique<TZelProperty>(1);
            copy->Assign(*table);
            TZelProperty *stored = map.getitem(newname);
            stored->Assign(*copy);
            map.Delete(oldname);
            written << newname;
            if (index)
                index->renamed(oldname, newname, stored);
            if (existed && newname < oldname)
                pending.insert(newname);
        }
    } catch (...) {
        // Naming shared tables is a finishing touch; what was done stays.
    }
    if (!finalname.isEmpty()) {
        // Most entries name none of the few renamed tables: their names are
        // told apart by length before they are hashed, which would read each
        // name in full (about 4 % of the run's own thread in a batch of 300
        // files, where this pass runs after most files).
        QVarLengthArray<qsizetype, 16> lengths;
        for (auto it = finalname.cbegin(); it != finalname.cend(); ++it) {
            if (!lengths.contains(it.key().size()))
                lengths.append(it.key().size());
        }
        for (TOidData *entry : lib.Data()) {
            const qsizetype length = entry->lookupname.size();
            if (length == 0 || !lengths.contains(length))
                continue;
            if (const auto it = finalname.constFind(entry->lookupname); it != finalname.cend())
                entry->lookupname = *it;
        }
    }
    // What the next call has to look at besides the tables changed until
    // then: the tables written here and those left waiting.
    if (index) {
        for (const QString &name : std::as_const(written))
            index->tagged(name);
        for (const QString &name : pending)
            index->tagged(name);
    }
}

void fillWithLookup(TOidFile &lib, QStringList &lines, const QString &name)
{
    TZelPropertyMap &map = lookupsOf(lib);
    if (!map.Exists(name))
        return;
    // Exists looks the name up in lower case; take the table stored under the
    // name as given if there is one, else under its lower-case form, without
    // creating an empty table under a name nobody stored.
    const QString key = map.IndexOf(name) >= 0 ? name : asciicase::toLower(name);
    const TZelProperty *table = map.getitem(key);
    lines.clear();
    for (int r = 0; r < table->GetRowCount(); ++r)
        lines << table->GetDescriptions(r) + u'(' + table->GetStrings(r) + u')';
}

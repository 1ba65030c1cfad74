#include "editor/tlibraryedit.h"

#include "oidlibrary/toidfile.h"
#include "proptables/zelproperty.h"

#include <QHash>

namespace oidwright {

namespace {

// Gives the entry at `index` the values of `value`; the name goes through
// the library so that its name index stays right.
void setentry(TOidFile &lib, int index, const TOidData &value)
{
    TOidData *e = lib.GetOidData(index);
    if (!e)
        return;
    const QString oldname = e->name;
    *e = value;
    if (value.name != oldname) {
        e->name = oldname;
        lib.rename(index, value.name);
    }
}

void setlookup(TOidFile &lib, const QString &key, const TZelProperty *table)
{
    if (!table) {
        lib.Lookups.Delete(key);
        return;
    }
    auto copy = std::make_unique<TZelProperty>(1);
    copy->Assign(*table);
    lib.Lookups.setitem(key, std::move(copy));
}

void removeall(TOidFile &lib, const std::vector<TLibraryEdit::tplaced> &places)
{
    // Highest first, so that the lower positions still hold.
    for (auto it = places.rbegin(); it != places.rend(); ++it)
        lib.Delete(it->index);
}

void insertall(TOidFile &lib, const std::vector<TLibraryEdit::tplaced> &places)
{
    std::vector<std::pair<int, TOidData *>> items;
    items.reserve(places.size());
    for (const TLibraryEdit::tplaced &p : places)
        items.emplace_back(p.index, new TOidData(p.entry));
    lib.insertall(items);
}

} // namespace

bool TLibraryEdit::changesnames() const
{
    if (!removed.empty() || !inserted.empty())
        return true;
    for (const treplaced &r : replaced)
        if (r.before.name != r.after.name)
            return true;
    return false;
}

void TLibraryEdit::redo(TOidFile &lib) const
{
    for (const treplaced &r : replaced)
        setentry(lib, r.index, r.after);
    removeall(lib, removed);
    insertall(lib, inserted);
    for (const tlookup &l : lookups)
        setlookup(lib, l.key, l.after.get());
}

void TLibraryEdit::undo(TOidFile &lib) const
{
    for (const tlookup &l : lookups)
        setlookup(lib, l.key, l.before.get());
    removeall(lib, inserted);
    insertall(lib, removed);
    for (const treplaced &r : replaced)
        setentry(lib, r.index, r.before);
}

std::shared_ptr<const TZelProperty> copyoflookup(const TZelProperty *table)
{
    if (!table)
        return nullptr;
    auto copy = std::make_shared<TZelProperty>(1);
    copy->Assign(*table);
    return copy;
}

bool samelookup(const TZelProperty *a, const TZelProperty *b)
{
    if (!a || !b)
        return a == b;
    if (a->FlagSet() != b->FlagSet() || a->Unused() != b->Unused())
        return false;
    const TZelInternalList *da = a->DataList(), *db = b->DataList();
    if (da->RowCount() != db->RowCount() || da->ColCount() != db->ColCount())
        return false;
    for (int r = 0; r < da->RowCount(); ++r)
        for (int c = 0; c < da->ColCount(); ++c)
            if (da->Cell(r, c) != db->Cell(r, c))
                return false;
    return true;
}

bool sameentry(const TOidData &a, const TOidData &b)
{
    return a.name == b.name && a.oid == b.oid && a.units == b.units && a.max == b.max && a.typ == b.typ
           && a.indicator == b.indicator && a.unittype == b.unittype && a.scale == b.scale
           && a.scalemultiply == b.scalemultiply && a.kind == b.kind && a.description == b.description
           && a.usegetnext == b.usegetnext && a.is64bit == b.is64bit && a.isunsigned == b.isunsigned
           && a.isfloat == b.isfloat && a.lookupname == b.lookupname && a.suffix == b.suffix
           && a.intname == b.intname && a.device == b.device && a.status == b.status
           && a.hostalias == b.hostalias;
}

TLibrarySnapshot::TLibrarySnapshot(const TOidFile &lib)
{
    const QList<TOidData *> &entries = lib.Data();
    faddresses.reserve(std::size_t(entries.size()));
    fvalues.reserve(std::size_t(entries.size()));
    for (const TOidData *e : entries) {
        faddresses.push_back(e);
        fvalues.push_back(*e);
    }
    for (int i = 0; i < lib.Lookups.Count(); ++i)
        flookups.emplace_back(lib.Lookups.getnames(i), copyoflookup(lib.Lookups.getproperties(i)));
}

TLibrarySnapshot::~TLibrarySnapshot() = default;

TLibraryEdit TLibrarySnapshot::difference(const TOidFile &now) const
{
    // The new list is walked in order. An entry whose address the old list
    // holds at or after the old position reached is the same entry (perhaps
    // with new values), and the old entries skipped on the way were removed;
    // any other entry was inserted. An import only appends entries and takes
    // replaced ones out, so this finds exactly what it did; an address freed
    // and given out again at most turns a kept entry into a removal and an
    // insertion. Whatever happened, the step turns the old list into the new one.
    TLibraryEdit edit;
    const QList<TOidData *> &after = now.Data();
    QHash<const TOidData *, int> oldindex;
    oldindex.reserve(qsizetype(faddresses.size()));
    for (std::size_t k = 0; k < faddresses.size(); ++k)
        oldindex.insert(faddresses[k], int(k));
    int i = 0;
    for (qsizetype j = 0; j < after.size(); ++j) {
        const TOidData *e = after.at(j);
        const int k = oldindex.value(e, -1);
        if (k < i) {
            edit.inserted.push_back({int(j), *e});
            continue;
        }
        for (; i < k; ++i)
            edit.removed.push_back({i, fvalues[std::size_t(i)]});
        if (!sameentry(fvalues[std::size_t(k)], *e))
            edit.replaced.push_back({k, fvalues[std::size_t(k)], *e});
        i = k + 1;
    }
    for (; i < int(faddresses.size()); ++i)
        edit.removed.push_back({i, fvalues[std::size_t(i)]});
    QHash<QString, const TZelProperty *> nowtables;
    for (int t = 0; t < now.Lookups.Count(); ++t)
        nowtables.insert(now.Lookups.getnames(t), now.Lookups.getproperties(t));
    for (const auto &[key, table] : flookups) {
        const TZelProperty *later = nowtables.take(key);
        if (!samelookup(table.get(), later))
            edit.lookups.push_back({key, table, copyoflookup(later)});
    }
    for (auto it = nowtables.cbegin(); it != nowtables.cend(); ++it)
        edit.lookups.push_back({it.key(), nullptr, copyoflookup(it.value())});
    return edit;
}

} // namespace oidwright

#include "oidlibrary/libraryupdate.h"

#include "common/asciicase.h"
#include "oidlibrary/nameparts.h"
#include "oidlibrary/toidfile.h"
#include "proptables/zelproperty.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace {

// An entry is paired by its OID and its kind: a table column and a single
// value never stand for each other.
QString oidkey(const TOidData &e)
{
    return e.oid + (e.kind == mkTable ? u'T' : u'D');
}

// Agent and Group of a name, the part before the last "|" of at most three
// levels, as the tree groups entries.
QString groupkey(const QString &name)
{
    const TNameViews v = splitnameviews(name);
    return v.agent.toString() + u'|' + v.group.toString();
}

// The table a library holds under `name`, or nullptr.
const TZelProperty *tableof(const TOidFile &lib, const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    const int at = lib.Lookups.IndexOf(name);
    return at < 0 ? nullptr : lib.Lookups.getproperties(at);
}

// Two tables hold the same enumeration by the rule the import shares
// tables by: the same values in the same order, labels equal but for ASCII
// case. An update that only changes the case of a label is no change, as
// an import would have shared the old table for it.
bool sameenumeration(const TZelProperty *a, const TZelProperty *b)
{
    if (!a || !b)
        return a == b;
    if (a->GetRowCount() != b->GetRowCount())
        return false;
    for (int r = 0; r < a->GetRowCount(); ++r) {
        if (a->GetStrings(r) != b->GetStrings(r) ||
            !asciicase::equals(a->GetDescriptions(r), b->GetDescriptions(r)))
            return false;
    }
    return true;
}

// A text two tables share exactly when sameenumeration holds for them.
QString contentkey(const TZelProperty &table)
{
    QString key;
    for (int r = 0; r < table.GetRowCount(); ++r) {
        const QString value = table.GetStrings(r);
        const QString label = asciicase::toLower(table.GetDescriptions(r));
        key += QString::number(value.size()) + u':' + value + QString::number(label.size()) + u':' + label;
    }
    return key;
}

// A copy of the content and flags, without the importer's working notes.
std::shared_ptr<const TZelProperty> copytable(const TZelProperty &source)
{
    auto copy = std::make_shared<TZelProperty>(source.GetColCount());
    copy->DataList()->Assign(*source.DataList());
    copy->SetFlagSet(source.FlagSet());
    return copy;
}

} // namespace

int tupdateplan::count(tupdatekind kind) const
{
    return int(std::count_if(items.cbegin(), items.cend(), [kind](const tupdateitem &i) { return i.kind == kind; }));
}

tupdateplan planupdate(const TOidFile &lib, const TOidFile &fresh)
{
    const QList<TOidData *> &entries = lib.Data();
    const QList<TOidData *> &fresher = fresh.Data();

    QHash<QString, std::vector<int>> byoid;
    QHash<QString, int> lastofgroup;
    QSet<QString> names;
    byoid.reserve(entries.size());
    names.reserve(entries.size());
    for (int i = 0; i < int(entries.size()); ++i) {
        const TOidData &e = *entries.at(i);
        byoid[oidkey(e)].push_back(i);
        lastofgroup.insert(groupkey(e.name), i);
        names.insert(e.name);
    }

    tupdateplan plan;
    QList<tupdateitem> added, changed;
    std::vector<bool> matched(std::size_t(entries.size()), false);
    const auto agentof = [](const QString &name) { return asciicase::toLower(splitnameviews(name).agent.toString()); };
    // The fresh entries of each OID and kind, in import order: two modules
    // can define the same object (a module and its renamed successor).
    QHash<QString, std::vector<int>> freshbykey;
    QSet<QString> agents; // of the fresh import, lower-cased
    QStringList freshagents;
    freshbykey.reserve(fresher.size());
    freshagents.reserve(fresher.size());
    for (int j = 0; j < int(fresher.size()); ++j) {
        freshbykey[oidkey(*fresher.at(j))].push_back(j);
        freshagents << agentof(fresher.at(j)->name);
        agents.insert(freshagents.constLast());
    }
    const auto taketable = [&](const TOidData &f) -> std::pair<QString, const TZelProperty *> {
        const TZelProperty *table = tableof(fresh, f.lookupname);
        if (!table)
            return {};
        if (!plan.tables.contains(f.lookupname))
            plan.tables.insert(f.lookupname, copytable(*table));
        return {f.lookupname, plan.tables.value(f.lookupname).get()};
    };

    QSet<QString> done;
    for (const TOidData *fp : fresher) {
        const QString key = oidkey(*fp);
        if (done.contains(key))
            continue;
        done.insert(key);
        const std::vector<int> &group = freshbykey.value(key);
        const auto found = byoid.constFind(key);
        if (found == byoid.cend()) {
            // A new OID: every fresh entry of it is added, as an import would.
            for (const int j : group) {
                const TOidData &f = *fresher.at(j);
                tupdateitem item;
                item.kind = tupdatekind::added;
                item.entry = f;
                // Two objects can share a generated name and nothing else: the
                // new one must not replace the user's entry, nor stand beside it
                // under the same name, which the library file cannot hold.
                QString name = f.name;
                for (int n = 2; names.contains(name); ++n)
                    name = f.name + QStringLiteral(" (%1)").arg(n);
                names.insert(name);
                item.entry.name = name;
                item.name = name;
                const auto last = lastofgroup.constFind(groupkey(f.name));
                item.index = last == lastofgroup.cend() ? int(entries.size()) : *last + 1;
                item.table = taketable(f).first;
                item.entry.lookupname = item.table;
                added.append(std::move(item));
            }
            continue;
        }
        for (const int i : *found) {
            matched[std::size_t(i)] = true;
            const TOidData &old = *entries.at(i);
            // The fresh entry of the same module when there is one, else the
            // first (the user may have renamed the Agent).
            int source = group.front();
            if (group.size() > 1) {
                const QString agent = agentof(old.name);
                for (const int j : group) {
                    if (freshagents.at(j) == agent) {
                        source = j;
                        break;
                    }
                }
            }
            const TOidData &f = *fresher.at(source);
            const auto [tablekey, newtable] = taketable(f);
            TOidData merged = old;
            merged.typ = f.typ;
            merged.max = f.max;
            merged.is64bit = f.is64bit;
            merged.isunsigned = f.isunsigned;
            merged.isfloat = f.isfloat;
            // Only the fields taken over can differ: most entries keep
            // them all, and their texts need not be made.
            QList<tfieldchange> changes;
            if (old.typ != f.typ || old.max != f.max || old.is64bit != f.is64bit || old.isunsigned != f.isunsigned ||
                old.isfloat != f.isfloat)
                changes = comparefields(old, merged);
            const TZelProperty *oldtable = tableof(lib, old.lookupname);
            if (!sameenumeration(oldtable, newtable))
                changes.append({QStringLiteral("lookup"), tabletext(oldtable), tabletext(newtable)});
            if (changes.isEmpty())
                continue;
            tupdateitem item;
            item.kind = tupdatekind::changed;
            item.name = old.name;
            item.index = i;
            item.entry = std::move(merged);
            item.changes = std::move(changes);
            item.table = tablekey;
            changed.append(std::move(item));
        }
    }
    // Added entries in the order they will stand: by place, then as imported.
    std::stable_sort(added.begin(), added.end(),
                     [](const tupdateitem &a, const tupdateitem &b) { return a.index < b.index; });
    std::sort(changed.begin(), changed.end(),
              [](const tupdateitem &a, const tupdateitem &b) { return a.index < b.index; });
    plan.items = std::move(added);
    plan.items += std::move(changed);
    for (int i = 0; i < int(entries.size()); ++i) {
        const TOidData &e = *entries.at(i);
        if (matched[std::size_t(i)] || !agents.contains(agentof(e.name)))
            continue;
        tupdateitem item;
        item.kind = tupdatekind::gone;
        item.name = e.name;
        item.index = i;
        item.entry = e;
        plan.items.append(std::move(item));
    }
    return plan;
}

tupdateedits resolveupdate(const TOidFile &lib, const tupdateplan &plan, const QList<bool> &chosen)
{
    const auto ischosen = [&chosen](qsizetype i) { return i >= chosen.size() || chosen.at(i); };
    const QList<TOidData *> &entries = lib.Data();
    tupdateedits edits;

    // How many entries name each table, and the tables by content.
    QHash<QString, int> users;
    for (const TOidData *e : entries) {
        if (!e->lookupname.isEmpty())
            ++users[e->lookupname];
    }
    QHash<QString, QString> bycontent;
    for (int t = lib.Lookups.Count() - 1; t >= 0; --t)
        bycontent.insert(contentkey(*lib.Lookups.getproperties(t)), lib.Lookups.getnames(t));
    // Tables this edit stores, by key, over those of the library.
    QHash<QString, std::shared_ptr<const TZelProperty>> stored;
    const auto current = [&](const QString &name) -> const TZelProperty * {
        if (const auto it = stored.constFind(name); it != stored.cend())
            return it->get();
        return tableof(lib, name);
    };
    QSet<QString> released;
    const auto release = [&](const QString &name) {
        if (!name.isEmpty() && --users[name] == 0)
            released.insert(name);
    };

    // First every chosen item lets go of the table it leaves, so that a key
    // only the updated entries used can take the new rows.
    struct twant {
        qsizetype item;
        const TZelProperty *table;
    };
    std::vector<twant> wanted;
    for (qsizetype i = 0; i < plan.items.size(); ++i) {
        const tupdateitem &item = plan.items.at(i);
        if (item.kind == tupdatekind::gone) {
            if (!ischosen(i)) {
                edits.removed.append(item.index);
                release(entries.at(item.index)->lookupname);
            }
            continue;
        }
        if (!ischosen(i))
            continue;
        const TZelProperty *table = item.table.isEmpty() ? nullptr : plan.tables.value(item.table).get();
        if (item.kind == tupdatekind::changed) {
            const QString &had = entries.at(item.index)->lookupname;
            if (sameenumeration(tableof(lib, had), table))
                continue; // keeps its table
            release(had);
        }
        wanted.push_back({i, table});
    }

    QHash<qsizetype, QString> lookupnames;
    for (const twant &w : wanted) {
        const tupdateitem &item = plan.items.at(w.item);
        QString name;
        if (w.table) {
            const QString key = contentkey(*w.table);
            const TZelProperty *own = current(item.table);
            if (own && sameenumeration(own, w.table)) {
                name = item.table;
            } else if (const auto it = bycontent.constFind(key); it != bycontent.cend()) {
                name = *it;
            } else {
                name = item.table;
                for (int n = 2; current(name) && users.value(name) > 0; ++n)
                    name = item.table + u'-' + QString::number(n);
                if (const TZelProperty *before = current(name)) {
                    const auto old = bycontent.constFind(contentkey(*before));
                    if (old != bycontent.cend() && *old == name)
                        bycontent.erase(old);
                }
                stored.insert(name, plan.tables.value(item.table));
                bycontent.insert(key, name);
            }
            ++users[name];
            released.remove(name);
        }
        lookupnames.insert(w.item, name);
    }

    QList<std::pair<int, TOidData>> inserted;
    for (qsizetype i = 0; i < plan.items.size(); ++i) {
        const tupdateitem &item = plan.items.at(i);
        if (item.kind == tupdatekind::gone || !ischosen(i))
            continue;
        TOidData entry = item.entry;
        entry.lookupname = lookupnames.contains(i) ? lookupnames.value(i) : entries.at(item.index)->lookupname;
        if (item.kind == tupdatekind::added)
            edits.inserted.append({item.index, std::move(entry)});
        else
            edits.replaced.append({item.index, std::move(entry)});
    }
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (users.value(it.key()) > 0)
            edits.tables.append({it.key(), it.value()});
    }
    std::sort(edits.tables.begin(), edits.tables.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const QString &name : std::as_const(released)) {
        if (users.value(name) == 0 && tableof(lib, name))
            edits.droppedtables.append(name);
    }
    std::sort(edits.droppedtables.begin(), edits.droppedtables.end());
    std::sort(edits.removed.begin(), edits.removed.end());
    return edits;
}

void applyedits(TOidFile &lib, const tupdateedits &edits)
{
    for (const auto &[index, entry] : edits.replaced) {
        if (TOidData *e = lib.GetOidData(index))
            e->assign(entry);
    }
    for (const auto &[name, table] : edits.tables) {
        auto copy = std::make_unique<TZelProperty>(table->GetColCount());
        copy->Assign(*table);
        lib.Lookups.setitem(name, std::move(copy));
    }
    for (const QString &name : edits.droppedtables)
        lib.Lookups.Delete(name);
    for (auto it = edits.removed.crbegin(); it != edits.removed.crend(); ++it)
        lib.Delete(*it);
    // Inserted from the last place to the first, so that each position
    // still counts the entries before it; the removals before a position
    // move it forward.
    for (auto it = edits.inserted.crbegin(); it != edits.inserted.crend(); ++it) {
        const int before = int(std::lower_bound(edits.removed.cbegin(), edits.removed.cend(), it->first) -
                               edits.removed.cbegin());
        lib.insert(it->first - before, new TOidData(it->second));
    }
}

tupdateedits inverseedits(const TOidFile &lib, const tupdateedits &edits)
{
    const int n = lib.count();
    // Where each entry stands once the edits are made: before old entry i
    // come the entries inserted at i, then old entry i unless removed.
    std::vector<int> finalindex(std::size_t(n), -1);
    std::vector<int> insertedindex;
    insertedindex.reserve(std::size_t(edits.inserted.size()));
    std::vector<bool> removed(std::size_t(n), false);
    for (const int r : edits.removed)
        removed[std::size_t(r)] = true;
    qsizetype k = 0;
    int at = 0;
    for (int i = 0; i <= n; ++i) {
        while (k < edits.inserted.size() && edits.inserted.at(k).first <= i) {
            insertedindex.push_back(at++);
            ++k;
        }
        if (i < n && !removed[std::size_t(i)])
            finalindex[std::size_t(i)] = at++;
    }

    tupdateedits inverse;
    for (const auto &[index, entry] : edits.replaced)
        inverse.replaced.append({finalindex[std::size_t(index)], *lib.GetOidData(index)});
    for (const int i : insertedindex)
        inverse.removed.append(i);
    // A removed entry goes back before the next old entry that stays (the
    // entries inserted before that one are removed again by then).
    std::vector<int> nextstaying(std::size_t(n) + 1, at);
    for (int i = n - 1; i >= 0; --i)
        nextstaying[std::size_t(i)] = removed[std::size_t(i)] ? nextstaying[std::size_t(i) + 1] : finalindex[std::size_t(i)];
    for (const int r : edits.removed)
        inverse.inserted.append({nextstaying[std::size_t(r) + 1], *lib.GetOidData(r)});
    const auto copyof = [](const TZelProperty &table) {
        auto copy = std::make_shared<TZelProperty>(table.GetColCount());
        copy->Assign(table);
        return std::shared_ptr<const TZelProperty>(std::move(copy));
    };
    for (const auto &[name, table] : edits.tables) {
        if (const TZelProperty *old = tableof(lib, name))
            inverse.tables.append({name, copyof(*old)});
        else
            inverse.droppedtables.append(name);
    }
    for (const QString &name : edits.droppedtables) {
        if (const TZelProperty *old = tableof(lib, name))
            inverse.tables.append({name, copyof(*old)});
    }
    return inverse;
}

QStringList updatereportlines(const tupdateplan &plan)
{
    QStringList lines;
    lines << QStringLiteral("Added: %1").arg(plan.count(tupdatekind::added))
          << QStringLiteral("Changed: %1").arg(plan.count(tupdatekind::changed))
          << QStringLiteral("No longer in the MIB: %1").arg(plan.count(tupdatekind::gone));
    for (const tupdateitem &item : plan.items) {
        switch (item.kind) {
        case tupdatekind::added: lines << QStringLiteral("+ ") + onelinetext(item.name); break;
        case tupdatekind::changed:
            lines << QStringLiteral("~ ") + onelinetext(item.name);
            for (const tfieldchange &c : item.changes)
                lines << fieldchangeline(c);
            break;
        case tupdatekind::gone: lines << QStringLiteral("! ") + onelinetext(item.name); break;
        }
    }
    return lines;
}

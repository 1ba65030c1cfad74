/*
 * Compares libraries, entries and lookup tables through the texts their values are written as, and
 * turns the outcome into report lines. difflibraries pairs entries by index, runs comparefields on
 * each pair, then walks both lookup maps and runs comparetables on keys that both hold; difflines
 * prints the result in the order it was built. An empty change list means equal, which decides
 * whether a name pair or a table is reported. The results hold strings, not pointers to entries.
 */
#include "oidlibrary/librarydiff.h"

#include "oidlibrary/toiddata.h"
#include "oidlibrary/toidfile.h"
#include "proptables/zelproperty.h"

#include <QHash>
#include <vector>

namespace {

QString yesno(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// The compared fields in file order, each with how its value is written.
struct tfield {
    const char16_t *name;
    QString (*text)(const TOidData &);
};

// comparefields and fieldtext both walk this table, so a new row reaches both, and row order is
// report order. The name has no row: a rename shows through the pairing in difflibraries.
const tfield comparedfields[] = {
    {u"lookupname", [](const TOidData &e) { return e.lookupname; }},
    {u"oid", [](const TOidData &e) { return e.oid; }},
    {u"type", [](const TOidData &e) { return valuemodename(e.typ); }},
    {u"kind", [](const TOidData &e) { return datakindname(e.kind); }},
    {u"unittype", [](const TOidData &e) { return unittypename(e.unittype); }},
    {u"units", [](const TOidData &e) { return e.units; }},
    {u"indicator", [](const TOidData &e) { return e.indicator; }},
    {u"scale", [](const TOidData &e) { return e.scale; }},
    {u"multiply", [](const TOidData &e) { return yesno(e.scalemultiply); }},
    {u"max", [](const TOidData &e) { return QString::number(e.max); }},
    {u"usegetnext", [](const TOidData &e) { return yesno(e.usegetnext); }},
    {u"is64bit", [](const TOidData &e) { return yesno(e.is64bit); }},
    {u"isunsigned", [](const TOidData &e) { return yesno(e.isunsigned); }},
    {u"isfloat", [](const TOidData &e) { return yesno(e.isfloat); }},
    {u"description", [](const TOidData &e) { return e.description; }},
};

const QString none = QStringLiteral("(none)");

// Walks the flags by number, so equal sets give equal text; an empty set gives "(none)".
QString flagstext(TZelPropertyFlagSet flags)
{
    QStringList names;
    for (int f = 0; f < ZelPropertyFlagCount; ++f) {
        if (flags.contains(TZelPropertyFlag(f)))
            names << zelPropertyFlagName(TZelPropertyFlag(f));
    }
    return names.isEmpty() ? none : names.join(u',');
}

QString rowtext(const TZelProperty &table, int row)
{
    return table.GetDescriptions(row) + u'(' + table.GetStrings(row) + u')';
}

} // namespace

// Compares the written texts, not the raw members. With max 10 against 20 and all else equal, the
// result is the single change max, "10", "20".
QList<tfieldchange> comparefields(const TOidData &older, const TOidData &newer)
{
    QList<tfieldchange> changes;
    for (const tfield &f : comparedfields) {
        QString a = f.text(older);
        QString b = f.text(newer);
        if (a != b)
            changes.append({QString::fromUtf16(f.name), std::move(a), std::move(b)});
    }
    return changes;
}

QString fieldtext(const TOidData &entry, const QString &field)
{
    for (const tfield &f : comparedfields) {
        if (field == QStringView(f.name))
            return f.text(entry);
    }
    return QString();
}

namespace {

// Same size and the same text in every cell.
bool samerows(const TZelProperty &a, const TZelProperty &b)
{
    // The sizes must be settled first: the loops below take their bounds from a alone and would
    // otherwise ask for cells b does not have.
    if (a.GetRowCount() != b.GetRowCount() || a.GetColCount() != b.GetColCount())
        return false;
    const TZelInternalList *la = a.DataList();
    const TZelInternalList *lb = b.DataList();
    for (int r = 0; r < a.GetRowCount(); ++r) {
        for (int c = 0; c < a.GetColCount(); ++c) {
            if (la->Cell(r, c) != lb->Cell(r, c))
                return false;
        }
    }
    return true;
}

} // namespace

bool sametable(const TZelProperty &a, const TZelProperty &b)
{
    return a.FlagSet() == b.FlagSet() && samerows(a, b);
}

QString tabletext(const TZelProperty *table)
{
    if (!table)
        return none;
    QStringList rows;
    for (int r = 0; r < table->GetRowCount(); ++r)
        rows << rowtext(*table, r);
    return rows.join(QStringLiteral(", "));
}

QList<tfieldchange> comparetables(const TZelProperty &older, const TZelProperty &newer)
{
    QList<tfieldchange> changes;
    if (sametable(older, newer))
        return changes;
    if (older.FlagSet() != newer.FlagSet())
        changes.append({QStringLiteral("flags"), flagstext(older.FlagSet()), flagstext(newer.FlagSet())});
    // Value -> label of each side; a value held twice makes the pairing
    // ambiguous, and then the whole tables are shown.
    const auto labels = [](const TZelProperty &t, bool &unique) {
        QHash<QString, QString> map;
        for (int r = 0; r < t.GetRowCount(); ++r) {
            if (map.contains(t.GetStrings(r)))
                unique = false;
            // A repeated value keeps its last label here, but unique is then false and neither map
            // is read.
            map.insert(t.GetStrings(r), t.GetDescriptions(r));
        }
        return map;
    };
    // Tables of different width are not paired by value. The two calls below can only clear the
    // flag, so afterwards it holds the verdict on both tables.
    bool unique = older.GetColCount() == newer.GetColCount();
    const QHash<QString, QString> oldlabels = labels(older, unique);
    const QHash<QString, QString> newlabels = labels(newer, unique);
    // Kept apart from changes, so that a flags change already recorded there does not suppress the
    // "rows" fallback below.
    QList<tfieldchange> rows;
    if (unique) {
        // With older 1=up, 2=down and newer 1=up, 2=off, 3=test, this loop records 2 as down ->
        // off and the next one records 3 as (none) -> test. Value 1 gives nothing.
        for (int r = 0; r < older.GetRowCount(); ++r) {
            const QString value = older.GetStrings(r);
            const auto it = newlabels.constFind(value);
            if (it == newlabels.cend())
                rows.append({value, older.GetDescriptions(r), none});
            else if (*it != older.GetDescriptions(r))
                rows.append({value, older.GetDescriptions(r), *it});
        }
        for (int r = 0; r < newer.GetRowCount(); ++r) {
            const QString value = newer.GetStrings(r);
            if (!oldlabels.contains(value))
                rows.append({value, none, newer.GetDescriptions(r)});
        }
    }
    // Same rows in another order, or rows that share a value.
    if (rows.isEmpty() && !samerows(older, newer))
        rows.append({QStringLiteral("rows"), tabletext(&older), tabletext(&newer)});
    changes += rows;
    return changes;
}

tlibrarydiff difflibraries(const TOidFile &older, const TOidFile &newer)
{
    const QList<TOidData *> &olds = older.Data();
    const QList<TOidData *> &news = newer.Data();
    constexpr qsizetype unpaired = -1;
    // oldpair maps an older index to its newer partner, newpaired marks newer entries already
    // taken, and bynameflag tells a name pair from an OID pair. An index is paired at most once on
    // either side.
    std::vector<qsizetype> oldpair(std::size_t(olds.size()), unpaired);
    std::vector<bool> newpaired(std::size_t(news.size()), false);
    std::vector<bool> bynameflag(std::size_t(olds.size()), false);

    // Names first: the newer entries of each name in order, taken one by one.
    {
        QHash<QString, std::vector<qsizetype>> byname;
        byname.reserve(news.size());
        // Filled from the end, so that back() is the lowest index still free and pop_back removes
        // it. A name at newer indexes 2 and 5 is stored as {5, 2}: the first older entry of that
        // name gets 2, the second 5, and a third is left for the OID pass.
        for (qsizetype j = news.size() - 1; j >= 0; --j)
            byname[news.at(j)->name].push_back(j);
        for (qsizetype i = 0; i < olds.size(); ++i) {
            const auto it = byname.find(olds.at(i)->name);
            // A list that is used up stays in the hash, so finding the name is not enough: back()
            // on an empty vector is undefined.
            if (it == byname.end() || it->empty())
                continue;
            const qsizetype j = it->back();
            it->pop_back();
            oldpair[std::size_t(i)] = j;
            newpaired[std::size_t(j)] = true;
            bynameflag[std::size_t(i)] = true;
        }
    }
    // Then the OIDs of what is left on both sides.
    {
        // Must come after the name pass: only newer entries without a partner get in, so an entry
        // that kept its name is not taken by an older one of another name.
        QHash<QString, std::vector<qsizetype>> byoid;
        for (qsizetype j = news.size() - 1; j >= 0; --j) {
            if (!newpaired[std::size_t(j)])
                byoid[news.at(j)->oid].push_back(j);
        }
        if (!byoid.isEmpty()) {
            for (qsizetype i = 0; i < olds.size(); ++i) {
                if (oldpair[std::size_t(i)] != unpaired)
                    continue;
                const auto it = byoid.find(olds.at(i)->oid);
                if (it == byoid.end() || it->empty())
                    continue;
                const qsizetype j = it->back();
                it->pop_back();
                oldpair[std::size_t(i)] = j;
                newpaired[std::size_t(j)] = true;
            }
        }
    }

    tlibrarydiff diff;
    for (qsizetype i = 0; i < olds.size(); ++i) {
        const TOidData &o = *olds.at(i);
        const qsizetype j = oldpair[std::size_t(i)];
        if (j == unpaired) {
            diff.entries.append({tdiffkind::removed, o.name, QString(), {}});
            continue;
        }
        const TOidData &n = *news.at(j);
        QList<tfieldchange> fields = comparefields(o, n);
        // A name pair is reported only if some field differs. An OID pair is reported even without
        // field changes, because its names always differ: equal ones would have met in the name
        // pass.
        if (bynameflag[std::size_t(i)]) {
            if (!fields.isEmpty())
                diff.entries.append({tdiffkind::changed, o.name, n.name, std::move(fields)});
        } else {
            diff.entries.append({tdiffkind::moved, o.name, n.name, std::move(fields)});
        }
    }
    for (qsizetype j = 0; j < news.size(); ++j) {
        if (!newpaired[std::size_t(j)])
            diff.entries.append({tdiffkind::added, QString(), news.at(j)->name, {}});
    }

    // Both maps are in key order: one walk pairs them.
    const TZelPropertyMap &a = older.Lookups;
    const TZelPropertyMap &b = newer.Lookups;
    int ia = 0, ib = 0;
    // The walk needs both maps sorted the way QStringView compares. With keys A, C against B, C it
    // records A as removed and B as added, then compares the two C tables.
    while (ia < a.Count() || ib < b.Count()) {
        const QString ka = ia < a.Count() ? a.getnames(ia) : QString();
        const QString kb = ib < b.Count() ? b.getnames(ib) : QString();
        // The end checks come first: past its end a side yields an empty key, which would sort
        // before any real text.
        if (ib >= b.Count() || (ia < a.Count() && QStringView(ka) < QStringView(kb))) {
            diff.tables.append({tdiffkind::removed, ka, {}});
            ++ia;
        } else if (ia >= a.Count() || QStringView(kb) < QStringView(ka)) {
            diff.tables.append({tdiffkind::added, kb, {}});
            ++ib;
        } else {
            // comparetables returns nothing exactly when sametable holds, so equal tables leave no
            // trace in the result.
            QList<tfieldchange> rows = comparetables(*a.getproperties(ia), *b.getproperties(ib));
            if (!rows.isEmpty())
                diff.tables.append({tdiffkind::changed, ka, std::move(rows)});
            ++ia;
            ++ib;
        }
    }
    return diff;
}

QString onelinetext(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // The backslash is doubled so that a line feed, written \n, stays distinct from a
        // backslash followed by the letter n, written \\n.
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out;
}

QString fieldchangeline(const tfieldchange &change)
{
    return QStringLiteral("  ") + onelinetext(change.field) + QStringLiteral(": ") + onelinetext(change.oldvalue) +
           QStringLiteral(" -> ") + onelinetext(change.newvalue);
}

QStringList difflines(const tlibrarydiff &diff)
{
    QStringList lines;
    const auto addfields = [&lines](const QList<tfieldchange> &fields) {
        for (const tfieldchange &f : fields)
            lines << fieldchangeline(f);
    };
    for (const tentrydiff &e : diff.entries) {
        switch (e.kind) {
        case tdiffkind::added: lines << QStringLiteral("+ ") + onelinetext(e.newname); break;
        case tdiffkind::removed: lines << QStringLiteral("- ") + onelinetext(e.oldname); break;
        case tdiffkind::changed: lines << QStringLiteral("~ ") + onelinetext(e.oldname); break;
        case tdiffkind::moved:
            lines << QStringLiteral("= ") + onelinetext(e.oldname) + QStringLiteral(" -> ") + onelinetext(e.newname);
            break;
        }
        // Entries that difflibraries marks as added or removed carry no fields, so nothing follows
        // their line.
        addfields(e.fields);
    }
    for (const ttablediff &t : diff.tables) {
        // difflibraries never marks a table as moved, so what is neither added nor removed here is
        // changed.
        const char16_t *mark = t.kind == tdiffkind::added ? u"+ lookup " : t.kind == tdiffkind::removed ? u"- lookup " : u"~ lookup ";
        lines << QString::fromUtf16(mark) + onelinetext(t.name);
        addfields(t.rows);
    }
    return lines;
}

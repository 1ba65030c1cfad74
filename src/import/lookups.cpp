// Lookup tables of enumerations: building, sharing and final naming.

#include "import/importer.h"
#include "import/libaccess.h"
#include "import/lookupindex.h"
#include "import/names.h"

#include "mibreader/tmibfile.h"
#include "oidlibrary/toiddata.h"
#include "proptables/zelproperty.h"
#include "textfile/asciicase.h"

#include <QRegularExpression>
#include <memory>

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

// A text that two tables share exactly when identicalTables holds for them.
QString contentKey(const TZelProperty &table)
{
    QString key;
    const int rows = table.GetRowCount();
    key.reserve(rows * 24);
    for (int r = 0; r < rows; ++r) {
        const QString value = table.GetStrings(r);
        const QString description = table.GetDescriptions(r);
        key += QString::number(value.size());
        key += u':';
        key += value;
        key += QString::number(description.size());
        key += u':';
        // The description with ASCII capitals lowered, as asciicase::toLower
        // does, in place.
        const qsizetype at = key.size();
        key += description;
        char16_t *d = reinterpret_cast<char16_t *>(key.data()) + at;
        for (qsizetype i = 0; i < description.size(); ++i) {
            if (d[i] >= u'A' && d[i] <= u'Z')
                d[i] = char16_t(d[i] + (u'a' - u'A'));
        }
    }
    return key;
}

} // namespace

namespace mibimport {

tlookupindex::tlookupindex(const TZelPropertyMap &map)
{
    // Map order is ascending key order, so the first name stored per content
    // is the first identical table a walk of the map would meet.
    for (int i = 0; i < map.Count(); ++i) {
        const QString key = contentKey(*map.getproperties(i));
        if (!ffirst.contains(key))
            ffirst.insert(key, map.getnames(i));
    }
    ffirst.squeeze();
}

QString tlookupindex::find(const TZelProperty &table) const
{
    return ffirst.value(contentKey(table));
}

void tlookupindex::added(const QString &name, const TZelProperty &table)
{
    QString &first = ffirst[contentKey(table)];
    if (first.isNull() || name < first)
        first = name;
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
    const QString syntax = paramValue(object.params(), QStringLiteral("SYNTAX"));
    const QString items = paramValue(object.params(), QStringLiteral("LOOKUPS"));
    QStringList list;
    if (!items.isEmpty()) {
        list = splitCommaText(items);
    } else {
        const int t = reader.findtype(syntax);
        if (t < 0 || reader.gettype(t)->lookup.isEmpty())
            return;
        list = reader.gettype(t)->lookup;
    }

    auto table = std::make_unique<TZelProperty>(1);
    for (int r = 0; r < list.size(); ++r) {
        table->AddRow();
        const QString &item = list[r];
        const qsizetype open = item.indexOf(u'(');
        const qsizetype close = item.indexOf(u')');
        if (open >= 0 && close >= 0) {
            table->SetStrings(r, close > open ? item.mid(open + 1, close - open - 1) : QString());
            table->SetDescriptions(r, item.left(open));
        }
    }

    const QString name = createLookupname(lib, entry, object, *table, index);
    entry.lookupname = name;
    TZelPropertyMap &map = lookupsOf(lib);
    if (map.IndexOf(name) >= 0) {
        TZelProperty *existing = map.getitem(name);
        const QString tag = lookuptag(*table);
        if (!tag.isEmpty())
            setlookuptag(*existing, lookuptag(*existing) + tag);
    } else {
        map.getitem(name)->Assign(*table);
        if (index)
            index->added(name, *table);
    }
}

QString mibimport::createLookupname(TOidFile &lib, const TOidData &entry, const tmibentry &object,
                                    TZelProperty &newtable, const tlookupindex *index)
{
    const QString entryname = entry.name;
    const qsizetype bar = entryname.lastIndexOf(u'|');
    QString base = bar < 0 ? entryname : entryname.left(bar + 1);
    static const QRegularExpression indexnotation(
        QStringLiteral("(: #\\[([0-9]+\\.)*[0-9]+\\]( \\[([0-9]+\\.)*[0-9]+\\])*)"));
    const QRegularExpressionMatch m = indexnotation.match(base);
    if (m.hasMatch())
        base.remove(m.capturedStart(), m.capturedLength());
    base.replace(u'|', u'.');
    base.remove(u' ');

    const QString objectname = asciicase::toLower(object.name());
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
        if (!found.startsWith(QStringLiteral("orvane.")) && !found.contains(objectname))
            setlookuptag(newtable, lookuptag(newtable) + objectname + u'-');
        return found;
    }
    return asciicase::toLower(QStringLiteral("oid.") + base + object.name());
}

void optimizeLookups(TOidFile &lib)
{
    try {
        TZelPropertyMap &map = lookupsOf(lib);
        // The names are taken first: renaming inserts and deletes keys, which
        // would shift a walk by position and pass over tables.
        QStringList names;
        for (int i = 0; i < map.Count(); ++i)
            names << map.getnames(i);
        // Entries by the table they name, so that renaming a table does not
        // walk the whole library.
        QHash<QString, QList<TOidData *>> users;
        for (int e = 0; e < lib.count(); ++e) {
            TOidData *entry = lib.GetOidData(e);
            if (!entry->lookupname.isEmpty())
                users[entry->lookupname].append(entry);
        }
        for (qsizetype i = names.size() - 1; i >= 0; --i) {
            const QString oldname = names[i];
            if (map.IndexOf(oldname) < 0)
                continue;
            TZelProperty *table = map.getitem(oldname);
            const QString tag = lookuptag(*table);
            if (tag.isEmpty())
                continue;
            const QString tagnames = tag.left(tag.size() - 1);
            if (oldname.contains(asciicase::toLower(tagnames)))
                continue;
            const qsizetype dot = oldname.indexOf(u'.', 4);
            const QString prefix = dot < 0 ? oldname : oldname.left(dot + 1);
            const qsizetype lastdot = oldname.lastIndexOf(u'.');
            const QString last = lastdot < 0 ? QString() : oldname.mid(lastdot + 1);
            QString newname = prefix + QStringLiteral("multiple.") + last + u'-' + tagnames;
            if (newname.size() > 150)
                newname = newname.left(147) + QStringLiteral("...");
            // A name already cut to 150 characters can come out unchanged;
            // copying the table onto itself and deleting it would lose it.
            if (newname == oldname)
                continue;
            const QList<TOidData *> renamed = users.take(oldname);
            for (TOidData *entry : renamed)
                entry->lookupname = newname;
            users[newname].append(renamed);
            std::unique_ptr<TZelProperty> copy = std::make_unique<TZelProperty>(1);
            copy->Assign(*table);
            map.getitem(newname)->Assign(*copy);
            map.Delete(oldname);
        }
    } catch (...) {
        // Naming shared tables is a finishing touch; what was done stays.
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

/*
 * Records the outcome of an import as name=value text lines and turns them into a plain-text
 * report. addimported and addoid fill the lists; report counts their lines and cuts them apart
 * again with linename and linevalue, so the first "=" has to be the separator. Module lines are
 * kept once per name within a list, while OID lines pile up with duplicates. Reporting empties
 * nothing, so counts keep adding up until clear is called.
 */
#include "oidlibrary/timportstat.h"

#include "common/asciicase.h"

#include <algorithm>

QString timportstat::linename(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? line : line.left(eq);
}

QString timportstat::linevalue(const QString &line)
{
    // Cutting at the first "=" keeps any further ones in the value: "a=b=c" gives "b=c".
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

void timportstat::clear()
{
    importedlist.clear();
    notimportedlist.clear();
    validoidlist.clear();
    invalidoidlist.clear();
    notfoundoidlist.clear();
    usedoidlist.clear();
}

void timportstat::addimported(const QString &name, bool ok)
{
    QStringList &list = ok ? importedlist : notimportedlist;
    const QString line = name + QStringLiteral("=1");
    // A handful of modules per import: a scan is all it takes.
    for (QString &existing : list) {
        if (asciicase::equals(linename(existing), name)) {
            // The line keeps its place but takes the newest spelling of the name. The other list
            // is not searched, so a name recorded with both outcomes stands in both.
            existing = line;
            return;
        }
    }
    list.append(line);
}

void timportstat::addoid(const QString &name, const QString &value, toidline list)
{
    // Built at its final size in one allocation: an import adds a few lines
    // per object.
    QString line(name.size() + 1 + value.size(), Qt::Uninitialized);
    // The buffer starts uninitialized, so the two copies and the "=" between them must fill
    // exactly the size given above.
    QChar *d = std::copy(name.cbegin(), name.cend(), line.data());
    *d++ = u'=';
    std::copy(value.cbegin(), value.cend(), d);
    switch (list) {
    case toidline::used:
        usedoidlist.append(std::move(line));
        break;
    case toidline::valid:
        validoidlist.append(std::move(line));
        break;
    case toidline::invalid:
        invalidoidlist.append(std::move(line));
        break;
    case toidline::notfound:
        notfoundoidlist.append(std::move(line));
        break;
    }
}

void timportstat::report(QStringList &lines) const
{
    const auto n = [](qsizetype value) { return QString::number(value); };
    lines.append(QString());
    lines.append(QStringLiteral("Report for ") + filename + u':');
    lines.append(QStringLiteral("Sucessfully included files: ") + n(importedlist.size()) + QStringLiteral(" of ")
                 + n(importedlist.size() + notimportedlist.size()));
    if (!notimportedlist.isEmpty()) {
        lines.append(QStringLiteral("Import files/modules that could not be found: ") + n(notimportedlist.size()));
        for (const QString &line : notimportedlist)
            lines.append(QStringLiteral("  - ") + linename(line));
    }
    // Most objects are recorded twice (the object and its OID), hence the halving.
    const qsizetype valid = validoidlist.size() / 2;
    // Integer division drops an odd line: 5 lines count as 2. The sections below test and count
    // whole lists instead, so a single line is still listed.
    const qsizetype invalid = invalidoidlist.size() / 2;
    lines.append(QStringLiteral("Sucessfully imported OIDs: ") + n(valid) + QStringLiteral(" of ") + n(valid + invalid));
    if (!invalidoidlist.isEmpty()) {
        lines.append(QStringLiteral("OIDs that could not be completely resolved: ") + n(invalidoidlist.size()));
        for (const QString &line : invalidoidlist)
            lines.append(QStringLiteral("  - ") + linename(line) + QStringLiteral(" -> ") + linevalue(line));
    }
    if (!notfoundoidlist.isEmpty()) {
        lines.append(QStringLiteral("OIDs that could not be found at all: ") + n(notfoundoidlist.size()));
        for (const QString &line : notfoundoidlist)
            lines.append(QStringLiteral("  - ") + linename(line) + QStringLiteral(" -> ") + linevalue(line));
    }
    // Not halved, as an added entry is recorded by one line here.
    lines.append(QStringLiteral("OIDs that were useful for Orvane: ") + n(usedoidlist.size()));
}

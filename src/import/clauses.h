#pragma once
// Reading the clauses the reader records for an object ("name=value" lines)
// and small text rules applied to them.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace mibimport {

// The value of the first "name=value" line whose name equals `name` (ASCII
// case-blind), as the reader records clauses; empty when there is none.
QString paramValue(const QStringList &params, const QString &name);
// The same as a view into the line.
QStringView paramView(const QStringList &params, QStringView name);

// group.indexOf("table", 0, Qt::CaseInsensitive): where a table's group
// name loses that word.
qsizetype indexOfTable(const QString &group);


} // namespace mibimport

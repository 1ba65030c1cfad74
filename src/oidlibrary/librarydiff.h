#pragma once
// What differs between two libraries: entries matched by name, then the
// unmatched ones by OID, and lookup tables matched by key. Also the field by
// field comparison of two entries and of two lookup tables that the update
// from newer MIB files reports with.

#include <QList>
#include <QString>
#include <QStringList>

class TOidData;
class TOidFile;
class TZelProperty;

// One field (or lookup row) whose value differs. Values are the texts the
// library file holds ("vmDiff", "yes", "42").
struct tfieldchange {
    QString field;
    QString oldvalue;
    QString newvalue;
    bool operator==(const tfieldchange &) const = default;
};

// The fields an entry's file element holds besides its name, in file order:
// lookupname, oid, type, kind, unittype, units, indicator, scale, multiply,
// max, usegetnext, is64bit, isunsigned, isfloat, description.
QList<tfieldchange> comparefields(const TOidData &older, const TOidData &newer);

// The value of one such field as the file writes it; empty for an unknown field.
QString fieldtext(const TOidData &entry, const QString &field);

// Rows (value and label, as written), flags and column count equal.
bool sametable(const TZelProperty &a, const TZelProperty &b);
// The rows as "label(value)" joined by ", ", the form an enumeration is
// written in; "(none)" for no table.
QString tabletext(const TZelProperty *table);
// The rows of two versions of a table matched by value: one change per
// value whose label differs or that only one of them has ("(none)" on the
// other side), and a "flags" change. A change of order alone (or of rows
// that share a value) is one "rows" change with both whole tables.
QList<tfieldchange> comparetables(const TZelProperty &older, const TZelProperty &newer);

enum class tdiffkind {
    added,   // only in the newer library
    removed, // only in the older library
    changed, // in both under the same name, with other field values
    moved,   // the OID of an older entry is held by a newer one of another name
};

struct tentrydiff {
    tdiffkind kind = tdiffkind::changed;
    QString oldname; // empty for added
    QString newname; // empty for removed
    QList<tfieldchange> fields;
};

struct ttablediff {
    tdiffkind kind = tdiffkind::changed; // added, removed or changed
    QString name;
    QList<tfieldchange> rows;
};

struct tlibrarydiff {
    // Removed, changed and moved entries in the older library's order, then
    // the added ones in the newer library's order.
    QList<tentrydiff> entries;
    // Tables in key order.
    QList<ttablediff> tables;
    bool isEmpty() const { return entries.isEmpty() && tables.isEmpty(); }
};

// Entries of the same name are paired in order; of the rest, an older and a
// newer one with the same OID are paired, in order; what stays is removed
// or added. Tables are paired by key.
tlibrarydiff difflibraries(const TOidFile &older, const TOidFile &newer);

// The text lines of a comparison: "+ NAME", "- NAME", "~ NAME",
// "= OLDNAME -> NEWNAME", each followed by "  FIELD: OLD -> NEW" lines, then
// "+ lookup KEY", "- lookup KEY", "~ lookup KEY" with "  VALUE: OLD -> NEW".
QStringList difflines(const tlibrarydiff &diff);

// A text shown on one line: backslash, line feed, carriage return and tab
// written as \\, \n, \r and \t.
QString onelinetext(const QString &text);
// "  FIELD: OLD -> NEW" with both values on one line.
QString fieldchangeline(const tfieldchange &change);

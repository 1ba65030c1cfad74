#pragma once
// The entry editor panel as data: the values of its controls, filled from an
// entry or blank, and stored back into an entry. No widget is involved; the
// panel only shows and reads these values.

#include <QString>
#include <QStringList>

class TOidData;
class TOidFile;

namespace oidwright {

// Drop-down list items of the panel, in list order.
QStringList kinditems();       // "Single", "Table"
QStringList typeitems();       // "Gauge", "Delta", "String"
QStringList unititems();       // "Bytes", "Percent", "Custom"
QStringList scaleitems();      // "Divide", "Multiply"

// The values of the panel's controls. List positions are -1 for no item
// (an entry whose value mode has no item).
struct TEntryFields {
    QString agent, group, name;
    int kind = 0;
    QString oid;
    int typ = 0;
    bool isunsigned = true;
    bool is64bit = false;
    bool isfloat = false;
    bool usegetnext = false;
    int unittype = 0;
    QString units;
    QString indicator;
    QString scale = QStringLiteral("1");
    int scalemultiply = 0;
    QString description;
    QStringList lookup; // read-only lines "label(value)"

    bool operator==(const TEntryFields &) const = default;
};

// The blank form: the defaults of a new entry.
TEntryFields blankfields();
// The values of `e`, with the rows of its lookup table from `lib`.
TEntryFields fieldsfromentry(const TOidFile &lib, const TOidData &e);
// The full name the form's three texts give, exactly as typed.
QString joinname(const TEntryFields &f);
// Copies every field but the name into `e`; `lookupname` is left alone. A
// Type without item (-1) leaves the entry's value mode as it is.
void storefields(const TEntryFields &f, TOidData &e);

// Renames an entry held by `lib`. Every rename of the window goes through
// here, so that the library's name index stays right.
void renameentry(TOidFile &lib, TOidData &e, const QString &newname);

} // namespace oidwright

/*
 * Carries an entry's values between the library and the editor form. fieldsfromentry turns enum
 * values into list positions and storefields turns them back, so the two mappings and the item
 * lists must keep the same order. The name travels apart: joinname builds it and renameentry puts
 * it into the library.
 */
#include "editor/tentryfields.h"

#include "editor/tlibrarytree.h"
#include "import/importer.h"
#include "oidlibrary/toidfile.h"

namespace oidwright {

QStringList kinditems() { return {QStringLiteral("Single"), QStringLiteral("Table")}; }
QStringList typeitems() { return {QStringLiteral("Gauge"), QStringLiteral("Delta"), QStringLiteral("String")}; }
QStringList unititems() { return {QStringLiteral("Bytes"), QStringLiteral("Percent"), QStringLiteral("Custom")}; }
QStringList scaleitems() { return {QStringLiteral("Divide"), QStringLiteral("Multiply")}; }

TEntryFields blankfields()
{
    return TEntryFields{};
}

// Splits the full name into the form's three texts, the reverse of joinname. The lookup rows are
// for display; storefields does not write them back.
TEntryFields fieldsfromentry(const TOidFile &lib, const TOidData &e)
{
    TEntryFields f;
    const TNameParts parts = splitname(e.name);
    f.agent = parts.agent;
    f.group = parts.group;
    f.name = parts.name;
    f.kind = e.kind == mkTable ? 1 : 0;
    f.oid = e.oid;
    switch (e.typ) {
    case vmAbsolute: f.typ = 0; break;
    case vmDiff: f.typ = 1; break;
    case vmString: f.typ = 2; break;
    default: f.typ = -1; break; // a trap has no item
    }
    f.isunsigned = e.isunsigned;
    f.is64bit = e.is64bit;
    f.isfloat = e.isfloat;
    f.usegetnext = e.usegetnext;
    // Other unit types fall to position 0, which storefields turns into sutBytes.
    f.unittype = e.unittype == sutPercent ? 1 : e.unittype == sutCustom ? 2 : 0;
    f.units = e.units;
    f.indicator = e.indicator;
    f.scale = e.scale;
    f.scalemultiply = e.scalemultiply ? 1 : 0;
    f.description = e.description;
    if (!e.lookupname.isEmpty())
        fillWithLookup(const_cast<TOidFile &>(lib), f.lookup, e.lookupname);
    return f;
}

QString joinname(const TEntryFields &f)
{
    return f.agent + u'|' + f.group + u'|' + f.name;
}

// Flags and texts are copied as they are, without checking; for example, typ 1 gives vmDiff and
// typ -1 leaves e.typ untouched.
void storefields(const TEntryFields &f, TOidData &e)
{
    e.kind = f.kind == 1 ? mkTable : mkDirect;
    e.oid = f.oid;
    // No Type item (a trap read from a file) keeps the entry's value mode:
    // applying other fields must not turn a trap into a gauge.
    if (f.typ >= 0)
        e.typ = f.typ == 1 ? vmDiff : f.typ == 2 ? vmString : vmAbsolute;
    e.isunsigned = f.isunsigned;
    e.is64bit = f.is64bit;
    e.isfloat = f.isfloat;
    e.usegetnext = f.usegetnext;
    e.unittype = f.unittype == 1 ? sutPercent : f.unittype == 2 ? sutCustom : sutBytes;
    e.units = f.units;
    e.indicator = f.indicator;
    e.scale = f.scale;
    e.scalemultiply = f.scalemultiply == 1;
    e.description = f.description;
}

// The library renames by position, so `e` must be an element of lib.Data() itself, not a copy.
void renameentry(TOidFile &lib, TOidData &e, const QString &newname)
{
    lib.rename(int(lib.Data().indexOf(&e)), newname);
}

} // namespace oidwright

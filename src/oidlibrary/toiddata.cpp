/*
 * Turns one library entry into sixteen named text elements and back. Tables of names tie each
 * enumeration value and each field to a position, and both directions go through them, so their
 * order is shared state that reading and writing must agree on. Saving goes either into an element
 * tree or straight to a stream writer, with the same fields in the same order. Loading first
 * collects the text of each field, then converts flags, numbers and enumerations with fallbacks
 * instead of errors, and last adjusts byte units, which needs the unit type and scale already set.
 */
#include "oidlibrary/toiddata.h"

#include "common/asciicase.h"
#include "common/decimal.h"
#include "xml/xmldocument.h"

#include <array>
#include <string_view>

namespace {

// The position of a name is the numeric value of its enumerator, here and in the two tables below.
// Reordering an enumeration without its table would save and read the wrong identifiers.
const std::array<QString, 4> valuemodenames = {
    QStringLiteral("vmAbsolute"), QStringLiteral("vmDiff"), QStringLiteral("vmString"), QStringLiteral("vmTrap")};
const std::array<QString, 3> unittypenames = {
    QStringLiteral("sutBytes"), QStringLiteral("sutPercent"), QStringLiteral("sutCustom")};
const std::array<QString, 2> datakindnames = {QStringLiteral("mkDirect"), QStringLiteral("mkTable")};

// The position of the match is cast to the enumeration: "VMDIFF" matches index 1 and gives vmDiff.
// Empty text matches nothing and falls through to value 0, which is how a missing element gets its
// default.
template <typename E, std::size_t N>
E fromname(const std::array<QString, N> &names, QStringView text)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (asciicase::equals(names[i], text))
            return E(i);
    }
    return E(0);
}

// The field elements of an entry, in the order they are written.
enum tfield {
    // These values index both name tables below and the arrays in loadfromxml, so a new field goes
    // before `fieldcount` and at the same position in both tables.
    fName, fLookupname, fOid, fType, fKind, fUnittype, fUnits, fIndicator, fScale,
    fMultiply, fMax, fUsegetnext, fIs64bit, fIsunsigned, fIsfloat, fDescription,
    fieldcount
};

// A name left out here would still compile: the array would end in an empty string.
const std::array<QString, fieldcount> fieldnames = {
    QStringLiteral("name"), QStringLiteral("lookupname"), QStringLiteral("oid"),
    QStringLiteral("type"), QStringLiteral("kind"), QStringLiteral("unittype"),
    QStringLiteral("units"), QStringLiteral("indicator"), QStringLiteral("scale"),
    QStringLiteral("multiply"), QStringLiteral("max"), QStringLiteral("usegetnext"),
    QStringLiteral("is64bit"), QStringLiteral("isunsigned"), QStringLiteral("isfloat"),
    QStringLiteral("description"),
};

// The same names as bytes, for the document writer.
constexpr std::array<std::string_view, fieldcount> fieldnamesutf8 = {
    "name", "lookupname", "oid", "type", "kind", "unittype", "units", "indicator",
    "scale", "multiply", "max", "usegetnext", "is64bit", "isunsigned", "isfloat", "description",
};

// A NUL character cannot be read back from an XML file: written, it would
// make the whole library unreadable, so it is left out.
QString writable(const QString &text)
{
    // The usual text has no NUL and is returned as a shared QString, without copying its
    // characters.
    if (!text.contains(QChar(u'\0')))
        return text;
    QString out = text;
    out.remove(QChar(u'\0'));
    return out;
}

QString yesno(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// The views point at string literals, so they stay valid after the return.
QStringView yesnotext(bool value)
{
    return value ? QStringView(u"yes") : QStringView(u"no");
}

bool isyes(QStringView text)
{
    return asciicase::equals(text, u"yes");
}

// Optional sign and decimal digits only; anything else, or a number outside
// the 64-bit range, is unreadable.
bool readint64(QStringView text, qint64 &value)
{
    // Text refused by the checks up to the conversion leaves `value` untouched.
    if (text.isEmpty())
        return false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+')
        ++i;
    if (i == text.size())
        return false;
    // toLongLong alone would accept surrounding white space, so " 5" has to be refused here.
    for (qsizetype k = i; k < text.size(); ++k) {
        if (text[k] < u'0' || text[k] > u'9')
            return false;
    }
    bool ok = false;
    // Overflow is caught only here, and it stores 0 in `value`; callers therefore set their own
    // fallback whenever false comes back.
    value = text.toLongLong(&ok, 10);
    return ok;
}

} // namespace

// at() throws std::out_of_range for a number outside the enumeration instead of reading past the
// table.
QString valuemodename(TValueMode value) { return valuemodenames.at(std::size_t(value)); }
QString unittypename(TUnitType value) { return unittypenames.at(std::size_t(value)); }
QString datakindname(TMIBDataKind value) { return datakindnames.at(std::size_t(value)); }
TValueMode valuemodefromname(QStringView text) { return fromname<TValueMode>(valuemodenames, text); }
TUnitType unittypefromname(QStringView text) { return fromname<TUnitType>(unittypenames, text); }
TMIBDataKind datakindfromname(QStringView text) { return fromname<TMIBDataKind>(datakindnames, text); }

void TOidData::savetoxml(TXMLItem *node) const
{
    const auto put = [node](tfield field, const QString &text) {
        node->GetNamedItem(fieldnames[field])->SetText(writable(text));
    };
    // Missing children are appended as they are asked for, so the order of these calls sets the
    // element order in a new node.
    put(fName, name);
    put(fLookupname, lookupname);
    put(fOid, oid);
    put(fType, valuemodename(typ));
    put(fKind, datakindname(kind));
    put(fUnittype, unittypename(unittype));
    put(fUnits, units);
    put(fIndicator, indicator);
    put(fScale, scale);
    put(fMultiply, yesno(scalemultiply));
    put(fMax, QString::number(max));
    put(fUsegetnext, yesno(usegetnext));
    put(fIs64bit, yesno(is64bit));
    put(fIsunsigned, yesno(isunsigned));
    put(fIsfloat, yesno(isfloat));
    put(fDescription, description);
}

void TOidData::savetoxml(TXMLStreamWriter &writer) const
{
    // The writer leaves NUL characters out, as writable() does.
    const auto put = [&writer](tfield field, QStringView text) { writer.leaf(fieldnamesutf8[field], text); };
    put(fName, name);
    put(fLookupname, lookupname);
    put(fOid, oid);
    put(fType, valuemodenames.at(std::size_t(typ)));
    put(fKind, datakindnames.at(std::size_t(kind)));
    put(fUnittype, unittypenames.at(std::size_t(unittype)));
    put(fUnits, units);
    put(fIndicator, indicator);
    put(fScale, scale);
    put(fMultiply, yesnotext(scalemultiply));
    // The longest value, -9223372036854775808, takes exactly 20 characters; there is no room for a
    // terminator, and the length travels with the view.
    char16_t digits[20];
    put(fMax, textfile::decimal(max, digits));
    put(fUsegetnext, yesnotext(usegetnext));
    put(fIs64bit, yesnotext(is64bit));
    put(fIsunsigned, yesnotext(isunsigned));
    put(fIsfloat, yesnotext(isfloat));
    put(fDescription, description);
}

void TOidData::loadfromxml(const TXMLItem *node)
{
    // One pass over the children: each field takes the first child of its
    // name; a field without one reads the empty text.
    std::array<QString, fieldcount> text;
    // Kept apart from `text` because a first child with empty text must still win over a later one
    // of the same name.
    std::array<bool, fieldcount> found{};
    const int children = node->SubItemCount();
    for (int c = 0; c < children; ++c) {
        const TXMLItem *child = node->SubItems(c);
        for (int f = 0; f < fieldcount; ++f) {
            if (!found[f] && asciicase::equals(child->Name(), fieldnames[f])) {
                found[f] = true;
                text[f] = child->Text();
                break;
            }
        }
    }

    // The name is assigned directly, without telling any library's index, so an entry is best
    // loaded before it is added, as loadfromfile does.
    name = text[fName];
    lookupname = text[fLookupname];
    oid = text[fOid];
    typ = valuemodefromname(text[fType]);
    kind = datakindfromname(text[fKind]);
    unittype = unittypefromname(text[fUnittype]);
    units = text[fUnits];
    indicator = text[fIndicator];
    scale = text[fScale];
    scalemultiply = isyes(text[fMultiply]);
    // `max` may hold a value from before the load or the 0 of an overflow, so every failure resets
    // it.
    if (!readint64(text[fMax], max))
        max = 0;
    usegetnext = isyes(text[fUsegetnext]);
    is64bit = isyes(text[fIs64bit]);
    // Unlike the other flags, a missing or empty element means true here, matching the member's
    // default.
    isunsigned = text[fIsunsigned].isEmpty() || isyes(text[fIsunsigned]);
    isfloat = isyes(text[fIsfloat]);
    description = text[fDescription];

    // Byte units are normalised on every read, files of this system
    // included: a power-of-1024 scale becomes a unit name with scale 1.
    if (unittype == sutBytes) {
        // An entry without a unit type also gets here, since empty text reads as sutBytes. A scale
        // such as "0.5" is not a whole number and counts as factor 1.
        qint64 factor = 1;
        if (!readint64(scale, factor))
            factor = 1;
        const auto setunit = [this](const QString &unit) {
            units = unit;
            scale = QStringLiteral("1");
            scalemultiply = true;
        };
        if (factor == 1024)
            setunit(QStringLiteral("KB"));
        else if (factor == 1048576)
            setunit(QStringLiteral("MB"));
        else if (factor == 1073741824)
            setunit(QStringLiteral("GB"));
        else
            units = QStringLiteral("Bytes");
    }
}

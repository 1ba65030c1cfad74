// Type assignments and ASN.1 types.

#include "mibreader/tmibfile.h"

#include <QStringBuilder>

#include <algorithm>

#include "common/asciicase.h"
#include "common/decimal.h"

using namespace Qt::StringLiterals;

void tmibfile::parsetypeassignment(const tmibitem &first)
{
    tmibitem item = first;
    const QString name = item.text.toString();
    nextitem(item);
    if (isreserved(item, rkMacro)) {
        // Macro definitions (OBJECT-TYPE MACRO ::= BEGIN ... END) are passed over.
        do
            nextitem(item);
        while (!isreserved(item, rkEND) && item.kind != liEnd);
        return;
    }
    expect(item.kind == liAssignment, "\"::=\""_L1);
    std::unique_ptr<tasntype> t = parsetype(name);
    addtype(std::move(t));
    if (fverbose >= 2 && fonstatus) // the line is built only when someone reads it
        status(QStringView(u"Type: ") % name);
}

// Deeper nesting than any module needs; the bound keeps a malformed file
// from exhausting the stack through the recursion of element types.
constexpr int maxtypedepth = 200;

namespace {

// INTEGER and the words the reserved word table reads as it
// (Unsigned32, Gauge32, Counter64...): the type code and its flags.
void setintegertype(tasntype &t, const tmibitem &item)
{
    // A word of the table's ignore-case rows: ASCII only.
    const QStringView w = item.text;
    if (samewordignorecase(w, u"unsigned32") || samewordignorecase(w, u"timeticks")) {
        t.settyp(QStringLiteral("@integer"));
        t.setisunsigned(true);
    } else if (samewordignorecase(w, u"gauge") || samewordignorecase(w, u"gauge32")) {
        t.settyp(QStringLiteral("@gauge"));
        t.setisunsigned(true);
    } else if (samewordignorecase(w, u"counter") || samewordignorecase(w, u"counter32")) {
        t.settyp(QStringLiteral("@counter"));
        t.setisunsigned(true);
    } else if (samewordignorecase(w, u"counter64")) {
        t.settyp(QStringLiteral("@counter"));
        t.setisunsigned(true);
        t.setis64bit(true);
    } else {
        t.settyp(QStringLiteral("@integer"));
    }
}

// An element line (writetypeline) in a text of its size.
QString elementline(QStringView name, QStringView typ, QStringView sub)
{
    QString line(typelinesize(name, typ, sub), Qt::Uninitialized);
    writetypeline(line.data(), name, typ, sub);
    return line;
}

} // namespace

std::unique_ptr<tasntype> tmibfile::parsetype(const QString &name)
{
    auto t = std::make_unique<tasntype>(name);
    parsetypeinto(*t, nullptr);
    return t;
}

void tmibfile::parsetypeinto(tasntype &t, QString *lookups)
{
    struct depthguard {
        int &depth;
        explicit depthguard(int &d) : depth(d) { ++depth; }
        ~depthguard() { --depth; }
    } guard(fdepth);
    if (fdepth > maxtypedepth)
        niceposerror(QStringLiteral("Type nested too deeply."));
    tmibitem item;
    nextitem(item);
    if (item.kind == liReservedWord)
        parsebuiltintype(t, item);
    else if (item.kind == liType)
        parsedefinedtype(t, item);
    parseconstraint(t, lookups);
}

// A type that begins with a reserved word (the item just read).
void tmibfile::parsebuiltintype(tasntype &t, tmibitem &item)
{
    switch (item.reserved) {
    case rkBOOLEAN:
        t.settyp(QStringLiteral("@bool"));
        break;
    case rkINTEGER:
        setintegertype(t, item);
        break;
    case rkENUMERATED:
        niceposerror(QStringLiteral("Enumerated Type not supported."));
    case rkREAL:
        niceposerror(QStringLiteral("Real Type not supported yet."));
    case rkBIT:
        nextitem(item);
        expect(isreserved(item, rkSTRING), "\"STRING\""_L1);
        t.settyp(QStringLiteral("@bstring"));
        break;
    case rkOCTET:
        nextitem(item);
        expect(isreserved(item, rkSTRING), "\"STRING\""_L1);
        t.settyp(QStringLiteral("@string"));
        break;
    case rkNULL:
        t.settyp(QStringLiteral("@null"));
        break;
    case rkSEQUENCE:
        parsesequencetype(t, item);
        break;
    case rkSET:
        niceposerror(QStringLiteral("Set Type not supported."));
    case rkCHOICE:
        parsechoicetype(t, item);
        break;
    case rkOBJECT:
        nextitem(item);
        expect(isreserved(item, rkIDENTIFIER), "\"IDENTIFIER\""_L1);
        t.settyp(QStringLiteral("@objectid"));
        break;
    case rkRELATIVEOID:
        niceposerror(QStringLiteral("Relative OID not supported."));
    case rkEMBEDDED:
        nextitem(item);
        expect(isreserved(item, rkPDV), "\"PDV\""_L1);
        niceposerror(QStringLiteral("Embedded PDV not supported."));
    case rkEXTERNAL:
        niceposerror(QStringLiteral("External not supported."));
    default:
        break; // other reserved words have no code
    }
}

// SEQUENCE OF Type, or SEQUENCE { name Type, ... }: the element types
// become "name=type" lines (with "|subtype" for a SEQUENCE OF element).
void tmibfile::parsesequencetype(tasntype &t, tmibitem &item)
{
    t.settyp(QStringLiteral("@sequence"));
    nextitem(item);
    if (isreserved(item, rkOF)) {
        tasntype element(QStringLiteral("none"));
        parsetypeinto(element, nullptr);
        t.setsubtyp(element.typ());
    } else if (ispunct(item, u'{')) {
        // The lexer has set newdefblock for the first element name.
        insequence = true;
        do {
            nextitem(item);
            if (ispunct(item, u'}'))
                break;
            expect(item.kind == liIdentifier, "Identifier"_L1);
            // The element type is read with a record of its own, so
            // item still holds the element's name afterwards.
            tasntype et(QStringLiteral("none"));
            parsetypeinto(et, nullptr);
            t.choice.append(elementline(item.text, et.typ(), et.subtyp()));
            nextitem(item);
            expect(ispunct(item, u'}') || ispunct(item, u','), "\"}\" or \",\""_L1);
            newdefblock = true;
        } while (!ispunct(item, u'}') && item.kind != liEnd);
        insequence = false;
    }
}

// CHOICE { name Type, ... }: the alternatives become "name=type" lines.
void tmibfile::parsechoicetype(tasntype &t, tmibitem &item)
{
    t.settyp(QStringLiteral("@choice"));
    nextitem(item);
    expect(ispunct(item, u'{'), "\"{\""_L1);
    do {
        nextitem(item);
        expect(item.kind == liIdentifier || item.kind == liReservedWord, "Identifier"_L1);
        tasntype at(QStringLiteral("none"));
        parsetypeinto(at, nullptr);
        t.choice.append(elementline(item.text, at.typ(), {}));
        nextitem(item);
        expect(ispunct(item, u'}') || ispunct(item, u','), "\"}\" or \",\""_L1);
    } while (!ispunct(item, u'}') && item.kind != liEnd);
}

// A type named by a type reference: the macros MODULE-COMPLIANCE and
// AGENT-CAPABILITIES (skipped), TEXTUAL-CONVENTION (its SYNTAX), or any
// other name, kept as the type code.
void tmibfile::parsedefinedtype(tasntype &t, tmibitem &item)
{
    if (sameword(item.text, u"MODULE-COMPLIANCE") || sameword(item.text, u"AGENT-CAPABILITIES")) {
        // Of no use to the import: read up to "::=", and the constraint
        // step that follows the type swallows the braces of the value.
        do
            nextitem(item);
        while (item.kind != liAssignment && item.kind != liEnd);
        t.settyp(QStringLiteral("@ignore"));
    } else if (sameword(item.text, u"TEXTUAL-CONVENTION")) {
        t.settyp(QStringLiteral("@integer"));
        // Every clause of a textual convention has a one-item value, so
        // every second item is a clause name.
        nextitem(item);
        while (!sameword(item.text, u"SYNTAX") && item.kind != liEnd) {
            nextitem(item);
            nextitem(item);
        }
        nextitem(item);
        if (isreserved(item, rkOCTET)) {
            nextitem(item);
            expect(item.kind != liReservedWord || item.reserved == rkSTRING, "\"STRING\""_L1);
            t.settyp(QStringLiteral("@string"));
        }
    } else {
        t.settyp(sharedtext(item.text));
    }
}

namespace {

// Whether a named number goes into a LOOKUPS line in double quotes: when it
// holds a character up to code 32, a comma or a double quote.
bool needsquotes(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() <= 32 || c == u',' || c == u'"')
            return true;
    return false;
}

// Appends one field of a LOOKUPS line, after a comma unless it is the
// first: name "(" number ")", in double quotes (its own double quotes
// doubled) when needsquotes holds for the name, as the rest of the field
// never needs them. Written into room made once for the whole field.
void appendlookupfield(QString &out, bool first, QStringView name, qint64 number)
{
    char16_t digits[20];
    const QStringView decimal = textfile::decimal(number, digits);
    const bool quoted = needsquotes(name);
    const qsizetype quotes = quoted ? name.count(u'"') : 0;
    const qsizetype base = out.size();
    out.resize(base + (first ? 0 : 1) + name.size() + quotes + decimal.size() + 2 + (quoted ? 2 : 0));
    QChar *d = out.data() + base;
    if (!first)
        *d++ = u',';
    if (quoted)
        *d++ = u'"';
    for (const QChar c : name) {
        *d++ = c;
        if (c == u'"')
            *d++ = c;
    }
    *d++ = u'(';
    d = std::copy(decimal.begin(), decimal.end(), d);
    *d++ = u')';
    if (quoted)
        *d = u'"';
}

} // namespace

// One constraint, enumeration or named bit list after a type. Only the named
// numbers are kept: at every ")" the record still holds the name and the
// number read before it, because numbers and punctuation leave text alone.
// With lookups set they are appended there as the fields of a LOOKUPS line
// (comma-separated) instead of to t's lookup list.
void tmibfile::parseconstraint(tasntype &t, QString *lookups)
{
    if (!mayopenconstraint())
        return; // the item would only be read and put back
    const int saved = fpos;
    tmibitem item;
    nextitem(item);
    if (ispunct(item, u'(')) {
        int depth = 1;
        while (depth > 0) {
            nextitem(item);
            if (item.kind == liEnd)
                break;
            if (ispunct(item, u'('))
                ++depth;
            else if (ispunct(item, u')'))
                --depth;
        }
    } else if (ispunct(item, u'{')) {
        int depth = 1;
        int fieldcount = 0;
        while (depth > 0) {
            nextitem(item);
            if (item.kind == liEnd)
                break;
            if (ispunct(item, u'{'))
                ++depth;
            else if (ispunct(item, u'}'))
                --depth;
            else if (ispunct(item, u')')) {
                if (lookups) {
                    appendlookupfield(*lookups, fieldcount++ == 0, item.text, item.number);
                } else {
                    char16_t digits[20];
                    const QStringView number = textfile::decimal(item.number, digits);
                    QString line;
                    line.reserve(item.text.size() + number.size() + 2);
                    line.append(item.text).append(u'(').append(number).append(u')');
                    t.lookup.append(std::move(line));
                }
            }
        }
    } else {
        fpos = saved;
    }
}

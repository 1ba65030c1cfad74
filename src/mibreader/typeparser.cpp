// Type assignments and ASN.1 types.

#include "mibreader/tmibfile.h"

#include "textfile/asciicase.h"

void tmibfile::parsetypeassignment(tmibitem item)
{
    const QString name = item.text;
    nextitem(item);
    if (isreserved(item, rkMacro)) {
        // Macro definitions (OBJECT-TYPE MACRO ::= BEGIN ... END) are passed over.
        do
            nextitem(item);
        while (!isreserved(item, rkEND) && item.kind != liEnd);
        return;
    }
    if (item.kind != liAssignment)
        niceposerror(QStringLiteral("\"::=\" expected."));
    std::unique_ptr<tasntype> t = parsetype(name);
    addtype(std::move(t));
    if (fverbose >= 2)
        status(QStringLiteral("Type: ") + name);
}

// Deeper nesting than any module needs; the bound keeps a malformed file
// from exhausting the stack through the recursion of element types.
constexpr int maxtypedepth = 200;

std::unique_ptr<tasntype> tmibfile::parsetype(const QString &name)
{
    struct depthguard {
        int &depth;
        explicit depthguard(int &d) : depth(d) { ++depth; }
        ~depthguard() { --depth; }
    } guard(fdepth);
    if (fdepth > maxtypedepth)
        niceposerror(QStringLiteral("Type nested too deeply."));
    auto t = std::make_unique<tasntype>(name);
    tmibitem item;
    nextitem(item);

    if (item.kind == liReservedWord) {
        switch (item.reserved) {
        case rkBOOLEAN:
            t->settyp(QStringLiteral("@bool"));
            break;
        case rkINTEGER: {
            // A word of the table's ignore-case rows: ASCII only.
            const QStringView w = item.text;
            if (asciicase::equals(w, u"unsigned32") || asciicase::equals(w, u"timeticks")) {
                t->settyp(QStringLiteral("@integer"));
                t->setisunsigned(true);
            } else if (asciicase::equals(w, u"gauge") || asciicase::equals(w, u"gauge32")) {
                t->settyp(QStringLiteral("@gauge"));
                t->setisunsigned(true);
            } else if (asciicase::equals(w, u"counter") || asciicase::equals(w, u"counter32")) {
                t->settyp(QStringLiteral("@counter"));
                t->setisunsigned(true);
            } else if (asciicase::equals(w, u"counter64")) {
                t->settyp(QStringLiteral("@counter"));
                t->setisunsigned(true);
                t->setis64bit(true);
            } else {
                t->settyp(QStringLiteral("@integer"));
            }
            break;
        }
        case rkENUMERATED:
            niceposerror(QStringLiteral("Enumerated Type not supported."));
        case rkREAL:
            niceposerror(QStringLiteral("Real Type not supported yet."));
        case rkBIT:
            nextitem(item);
            if (!isreserved(item, rkSTRING))
                niceposerror(QStringLiteral("\"STRING\" expected."));
            t->settyp(QStringLiteral("@bstring"));
            break;
        case rkOCTET:
            nextitem(item);
            if (!isreserved(item, rkSTRING))
                niceposerror(QStringLiteral("\"STRING\" expected."));
            t->settyp(QStringLiteral("@string"));
            break;
        case rkNULL:
            t->settyp(QStringLiteral("@null"));
            break;
        case rkSEQUENCE:
            t->settyp(QStringLiteral("@sequence"));
            nextitem(item);
            if (isreserved(item, rkOF)) {
                const std::unique_ptr<tasntype> element = parsetype(QStringLiteral("none"));
                t->setsubtyp(element->typ());
            } else if (ispunct(item, u'{')) {
                // The lexer has set newdefblock for the first element name.
                insequence = true;
                do {
                    nextitem(item);
                    if (ispunct(item, u'}'))
                        break;
                    if (item.kind != liIdentifier)
                        niceposerror(QStringLiteral("Identifier expected."));
                    const QString element = item.text;
                    const std::unique_ptr<tasntype> et = parsetype(QStringLiteral("none"));
                    QString line = element + u'=' + et->typ();
                    if (!et->subtyp().isEmpty())
                        line += u'|' + et->subtyp();
                    t->choice.append(line);
                    nextitem(item);
                    if (!ispunct(item, u'}') && !ispunct(item, u','))
                        niceposerror(QStringLiteral("\"}\" or \",\" expected."));
                    newdefblock = true;
                } while (!ispunct(item, u'}') && item.kind != liEnd);
                insequence = false;
            }
            break;
        case rkSET:
            niceposerror(QStringLiteral("Set Type not supported."));
        case rkCHOICE:
            t->settyp(QStringLiteral("@choice"));
            nextitem(item);
            if (!ispunct(item, u'{'))
                niceposerror(QStringLiteral("\"{\" expected."));
            do {
                nextitem(item);
                if (item.kind != liIdentifier && item.kind != liReservedWord)
                    niceposerror(QStringLiteral("Identifier expected."));
                const QString alternative = item.text;
                const std::unique_ptr<tasntype> at = parsetype(QStringLiteral("none"));
                t->choice.append(alternative + u'=' + at->typ());
                nextitem(item);
                if (!ispunct(item, u'}') && !ispunct(item, u','))
                    niceposerror(QStringLiteral("\"}\" or \",\" expected."));
            } while (!ispunct(item, u'}') && item.kind != liEnd);
            break;
        case rkOBJECT:
            nextitem(item);
            if (!isreserved(item, rkIDENTIFIER))
                niceposerror(QStringLiteral("\"IDENTIFIER\" expected."));
            t->settyp(QStringLiteral("@objectid"));
            break;
        case rkRELATIVEOID:
            niceposerror(QStringLiteral("Relative OID not supported."));
        case rkEMBEDDED:
            nextitem(item);
            if (!isreserved(item, rkPDV))
                niceposerror(QStringLiteral("\"PDV\" expected."));
            niceposerror(QStringLiteral("Embedded PDV not supported."));
        case rkEXTERNAL:
            niceposerror(QStringLiteral("External not supported."));
        default:
            break; // other reserved words have no code
        }
    } else if (item.kind == liType) {
        if (sameword(item.text, u"MODULE-COMPLIANCE") || sameword(item.text, u"AGENT-CAPABILITIES")) {
            // Of no use to the import: read up to "::=", and the constraint
            // step below swallows the braces of the value.
            do
                nextitem(item);
            while (item.kind != liAssignment && item.kind != liEnd);
            t->settyp(QStringLiteral("@ignore"));
        } else if (sameword(item.text, u"TEXTUAL-CONVENTION")) {
            t->settyp(QStringLiteral("@integer"));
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
                if (item.kind == liReservedWord && item.reserved != rkSTRING)
                    niceposerror(QStringLiteral("\"STRING\" expected."));
                t->settyp(QStringLiteral("@string"));
            }
        } else {
            t->settyp(item.text);
        }
    }

    parseconstraint(*t);
    return t;
}

// One constraint, enumeration or named bit list after a type. Only the named
// numbers are kept: at every ")" the record still holds the name and the
// number read before it, because numbers and punctuation leave text alone.
void tmibfile::parseconstraint(tasntype &t)
{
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
        while (depth > 0) {
            nextitem(item);
            if (item.kind == liEnd)
                break;
            if (ispunct(item, u'{'))
                ++depth;
            else if (ispunct(item, u'}'))
                --depth;
            else if (ispunct(item, u')'))
                t.lookup.append(item.text + u'(' + QString::number(item.number) + u')');
        }
    } else {
        fpos = saved;
    }
}

// Value assignments.

#include "mibreader/tmibfile.h"

#include "common/decimal.h"

#include <QStringBuilder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

qint32 low32(qint64 v)
{
    return qint32(quint32(quint64(v) & 0xFFFFFFFFu));
}

// Clauses whose lines are (nearly) all different: their lines are not
// looked up among the shared texts.
bool uniqueclause(QStringView clause)
{
    return sameword(clause, u"DESCRIPTION") || sameword(clause, u"REFERENCE");
}

// Writes a line's parts one after the other into room made for all of them
// (see lineroom).
struct linewriter {
    QChar *at;
    void put(QStringView s) { at = std::copy(s.begin(), s.end(), at); }
    void put(QChar c) { *at++ = c; }
};

} // namespace

QChar *tmibfile::lineroom(qsizetype n)
{
    if (fline.size() < n)
        fline.resize(n);
    return fline.data();
}

// Reads up to the closing "}" (or the end of the text) and writes numbers,
// punctuation and identifiers without separators into fline from position
// at on (see lineroom); returns where they end.
qsizetype tmibfile::concatbraces(tmibitem &item, qsizetype at)
{
    for (;;) {
        nextitem(item);
        if (item.kind == liEnd || ispunct(item, u'}'))
            return at;
        char16_t digits[20];
        QStringView piece;
        if (item.kind == liNumber)
            piece = textfile::decimal(item.number, digits);
        else if (item.kind == liCharakter)
            piece = QStringView(&item.charakter, 1);
        else if (item.kind == liIdentifier)
            piece = item.text;
        std::copy(piece.begin(), piece.end(), lineroom(at + piece.size()) + at);
        at += piece.size();
    }
}

void tmibfile::parsevalueassignment(const tmibitem &first)
{
    tmibitem item = first;
    expect(item.kind == liIdentifier, "Identifier"_L1);
    auto e = std::make_unique<tmibentry>();
    e->setname(item.text.toString());
    {
        tasntype t(QStringLiteral("none"));
        parsetypeinto(t, nullptr);
        e->settyp(t.typ());
    }
    if (sameword(e->typ(), u"@ignore"))
        return;
    parseclauses(item, *e);
    parseoidvalue(item, *e);

    e->setimported(fimporting);
    const QString name = e->name();
    const QString typ = e->typ();
    addvalue(std::move(e));
    if (fverbose >= 2 && fonstatus) // the line is built only when someone reads it, in one piece
        status(QStringView(u"Value: ") % name % QStringView(u" (") % typ % u')');
}

// The clauses of a value up to its "::=": "NAME=value" lines in e's params.
void tmibfile::parseclauses(tmibitem &item, tmibentry &e)
{
    // The clauses are gathered first and handed to the entry at the end, so
    // that its list is allocated once at its final size. A clause line is
    // built in fline; lines met before (SYNTAX=..., STATUS=current) share
    // one text.
    std::vector<QString> &lines = fparamlines;
    lines.clear();
    do {
        nextitem(item);
        if (item.kind == liAssignment)
            break;
        expect(item.kind == liType || item.kind == liIdentifier, "Identifier or Type"_L1);
        if (sameword(item.text, u"SYNTAX")) {
            parsesyntaxclause(lines, e);
        } else if (sameword(item.text, u"AUGMENTS")) {
            nextitem(item);
            expect(ispunct(item, u'{'), "\"{\""_L1);
            const qsizetype end = concatbraces(item, 0);
            e.setaugments(end == 0 ? QString() : QStringView(fline.constData(), end).toString());
        } else if (sameword(item.text, u"INDEX")) {
            nextitem(item);
            expect(ispunct(item, u'{'), "\"{\""_L1);
            isindex = true;
            linewriter{lineroom(6)}.put(u"INDEX=");
            const qsizetype end = concatbraces(item, 6);
            isindex = false;
            lines.push_back(sharedtext(QStringView(fline.constData(), end)));
        } else {
            parseotherclause(item, lines);
        }
    } while (item.kind != liAssignment && item.kind != liEnd);
    e.takeparams(lines);
    lines.clear();
}

// SYNTAX Type: "SYNTAX=type" (with "|subtype" for a SEQUENCE OF), and the
// type's named numbers as a "LOOKUPS=" line.
void tmibfile::parsesyntaxclause(std::vector<QString> &lines, tmibentry &e)
{
    // Cut, not cleared: the buffer is kept for the next clause.
    flookups.truncate(0);
    flookups.append(u"LOOKUPS=");
    const qsizetype lookupsstart = flookups.size();
    tasntype st(QStringLiteral("none"));
    parsetypeinto(st, &flookups);
    const QString typ = st.typ();
    const QString sub = st.subtyp();
    QChar *const first = lineroom(typelinesize(u"SYNTAX", typ, sub));
    lines.push_back(sharedtext(QStringView(first, writetypeline(first, u"SYNTAX", typ, sub))));
    if (sub.isEmpty()) {
        e.setisunsigned(st.isunsigned());
        e.setis64bit(st.is64bit());
        if (flookups.size() > lookupsstart)
            lines.push_back(sharedtext(flookups));
    }
}

// Any other clause (its name in item): "NAME=" and its one item's text, or
// what its braces hold.
void tmibfile::parseotherclause(tmibitem &item, std::vector<QString> &lines)
{
    // The name is a view of the source, where the lexer changes no more than
    // the word it reads: it still reads the same after the next item.
    const QStringView name = item.text;
    nextitem(item);
    const bool unique = uniqueclause(name);
    const bool keeptext = !unique || fdescriptions;
    QStringView line;
    if (ispunct(item, u'{')) {
        linewriter w{lineroom(name.size() + 1)};
        w.put(name);
        w.put(u'=');
        const qsizetype end = concatbraces(item, name.size() + 1);
        line = QStringView(fline.constData(), keeptext ? end : name.size() + 1);
    } else {
        // Items that do not write text (numbers, "::=") leave the clause
        // name in it: «NAME ::=» records «NAME=NAME».
        const QStringView text = keeptext ? item.text : QStringView();
        linewriter w{lineroom(name.size() + 1 + text.size())};
        const QChar *const first = w.at;
        w.put(name);
        w.put(u'=');
        // A word holds neither a line break nor a blank: it is its own joined text.
        if (item.kind == liIdentifier || item.kind == liType || item.kind == liReservedWord)
            w.put(text);
        else
            w.at = writejoinedlines(w.at, text);
        line = QStringView(first, w.at);
    }
    lines.push_back(unique && fdescriptions ? line.toString() : sharedtext(line));
}

// The value after "::=": a number, or "{ parent name(number) ... }". Each
// component goes to e with its number ("???" for a bare number; 0 for a
// name without one).
void tmibfile::parseoidvalue(tmibitem &item, tmibentry &e)
{
    // Gathered first, like the clauses.
    std::vector<QString> &components = fvaluelines;
    std::vector<qint32> &numbers = fvaluenums;
    components.clear();
    numbers.clear();
    nextitem(item);
    refusewidestring(item);
    if (item.kind == liNumber) {
        components.push_back(QStringLiteral("???"));
        numbers.push_back(low32(item.number));
    } else if (ispunct(item, u'{')) {
        // Each step starts with its component read: the item after a name
        // is its "(", or already the next component.
        nextitem(item);
        while (item.kind != liEnd && !ispunct(item, u'}')) {
            refusewidestring(item);
            if (item.kind == liNumber) {
                components.push_back(QStringLiteral("???"));
                numbers.push_back(low32(item.number));
                nextitem(item);
            } else if (item.kind == liIdentifier) {
                // Parent names come back for every sibling: shared.
                components.push_back(sharedtext(item.text));
                nextitem(item);
                if (ispunct(item, u'(')) {
                    numbers.push_back(parsecomponentnumber(item));
                    nextitem(item);
                } else {
                    numbers.push_back(0);
                }
            } else {
                niceposerror(QStringLiteral("Identifier or Number expected."));
            }
        }
    } else {
        niceposerror(QStringLiteral("\"{\" or number expected."));
    }
    e.takevalue(components, numbers);
    components.clear();
}

// The "number)" after a component's "(".
qint32 tmibfile::parsecomponentnumber(tmibitem &item)
{
    nextitem(item);
    refusewidestring(item);
    expect(item.kind == liNumber, "Number"_L1);
    const qint32 number = low32(item.number);
    nextitem(item);
    expect(ispunct(item, u')'), "\")\""_L1);
    return number;
}

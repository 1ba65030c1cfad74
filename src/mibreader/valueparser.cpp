// Value assignments.

#include "mibreader/tmibfile.h"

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

} // namespace

// Reads up to the closing "}" (or the end of the text) and appends numbers,
// punctuation and identifiers to out without separators.
void tmibfile::concatbraces(tmibitem &item, QString &out)
{
    for (;;) {
        nextitem(item);
        if (item.kind == liEnd || ispunct(item, u'}'))
            break;
        if (item.kind == liNumber)
            appendnumber(out, item.number);
        else if (item.kind == liCharakter)
            out.append(item.charakter);
        else if (item.kind == liIdentifier)
            out.append(item.text);
    }
}

void tmibfile::parsevalueassignment(const tmibitem &first)
{
    tmibitem item = first;
    if (item.kind != liIdentifier)
        niceposerror(QStringLiteral("Identifier expected."));
    auto e = std::make_unique<tmibentry>();
    e->setname(QStringView(item.text).toString());
    {
        tasntype t(QStringLiteral("none"));
        parsetypeinto(t, nullptr);
        e->settyp(t.typ());
    }
    if (sameword(e->typ(), u"@ignore"))
        return;

    // A clause line is built in line; lines met before (SYNTAX=...,
    // STATUS=current) share one text.
    QString line;
    const auto keepline = [&](QStringView clause) {
        e->addparam(uniqueclause(clause) ? QStringView(line).toString() : sharedtext(line));
    };
    do {
        nextitem(item);
        if (item.kind == liAssignment)
            break;
        if (item.kind != liType && item.kind != liIdentifier)
            niceposerror(QStringLiteral("Identifier or Type expected."));
        if (sameword(item.text, u"SYNTAX")) {
            QString lookups = QStringLiteral("LOOKUPS=");
            const qsizetype lookupsstart = lookups.size();
            tasntype st(QStringLiteral("none"));
            parsetypeinto(st, &lookups);
            const QString typ = st.typ();
            const QString sub = st.subtyp();
            line = QStringLiteral("SYNTAX=") + typ;
            if (sub.isEmpty()) {
                e->addparam(sharedtext(line));
                e->setisunsigned(st.isunsigned());
                e->setis64bit(st.is64bit());
                if (lookups.size() > lookupsstart)
                    e->addparam(sharedtext(lookups));
            } else {
                line.append(u'|').append(sub);
                e->addparam(sharedtext(line));
            }
        } else if (sameword(item.text, u"AUGMENTS")) {
            nextitem(item);
            if (!ispunct(item, u'{'))
                niceposerror(QStringLiteral("\"{\" expected."));
            line.clear();
            concatbraces(item, line);
            e->setaugments(line);
        } else if (sameword(item.text, u"INDEX")) {
            nextitem(item);
            if (!ispunct(item, u'{'))
                niceposerror(QStringLiteral("\"{\" expected."));
            isindex = true;
            line = QStringLiteral("INDEX=");
            concatbraces(item, line);
            isindex = false;
            e->addparam(sharedtext(line));
        } else {
            // The line begins with the clause name, which the next item
            // overwrites in the record.
            line = item.text;
            const qsizetype clauselength = line.size();
            line.append(u'=');
            nextitem(item);
            // Items that do not write text (numbers, "::=") leave the clause
            // name in it: «NAME ::=» records «NAME=NAME».
            if (ispunct(item, u'{'))
                concatbraces(item, line);
            else
                appendjoinedlines(line, item.text);
            keepline(QStringView(line).left(clauselength));
        }
    } while (item.kind != liAssignment && item.kind != liEnd);

    // The value.
    nextitem(item);
    refusewidestring(item);
    if (item.kind == liNumber) {
        e->addvalue(QStringLiteral("???"), low32(item.number));
    } else if (ispunct(item, u'{')) {
        for (;;) {
            nextitem(item);
            if (item.kind == liEnd || ispunct(item, u'}'))
                break;
            refusewidestring(item);
            if (item.kind == liNumber) {
                e->addvalue(QStringLiteral("???"), low32(item.number));
            } else if (item.kind == liIdentifier) {
                // Parent names come back for every sibling: shared.
                const QString component = sharedtext(item.text);
                qint32 number = 0;
                const int saved = fpos;
                nextitem(item);
                if (ispunct(item, u'(')) {
                    nextitem(item);
                    refusewidestring(item);
                    if (item.kind != liNumber)
                        niceposerror(QStringLiteral("Number expected."));
                    number = low32(item.number);
                    nextitem(item);
                    if (!ispunct(item, u')'))
                        niceposerror(QStringLiteral("\")\" expected."));
                } else {
                    fpos = saved; // read again as the next component
                }
                e->addvalue(component, number);
            } else {
                niceposerror(QStringLiteral("Identifier or Number expected."));
            }
        }
    } else {
        niceposerror(QStringLiteral("\"{\" or number expected."));
    }

    e->setimported(fimporting);
    const QString name = e->name();
    const QString typ = e->typ();
    addvalue(std::move(e));
    if (fverbose >= 2 && fonstatus) // the line is built only when someone reads it
        status(QStringLiteral("Value: ") + name + QStringLiteral(" (") + typ + u')');
}

// Value assignments.

#include "mibreader/tmibfile.h"

namespace {

qint32 low32(qint64 v)
{
    return qint32(quint32(quint64(v) & 0xFFFFFFFFu));
}

// A lookup line as one comma-separated field: quoted when it holds a
// character up to code 32, a comma or a double quote.
QString quotedfield(const QString &s)
{
    bool quote = false;
    for (QChar c : s) {
        if (c.unicode() <= 32 || c == u',' || c == u'"') {
            quote = true;
            break;
        }
    }
    if (!quote)
        return s;
    QString t = s;
    t.replace(u'"', QStringLiteral("\"\""));
    return u'"' + t + u'"';
}

} // namespace

// Reads up to the closing "}" (or the end of the text) and joins numbers,
// punctuation and identifiers without separators.
QString tmibfile::concatbraces(tmibitem &item)
{
    QString out;
    for (;;) {
        nextitem(item);
        if (item.kind == liEnd || ispunct(item, u'}'))
            break;
        if (item.kind == liNumber)
            out += QString::number(item.number);
        else if (item.kind == liCharakter)
            out += item.charakter;
        else if (item.kind == liIdentifier)
            out += item.text;
    }
    return out;
}

void tmibfile::parsevalueassignment(tmibitem item)
{
    if (item.kind != liIdentifier)
        niceposerror(QStringLiteral("Identifier expected."));
    auto e = std::make_unique<tmibentry>();
    e->setname(item.text);
    {
        const std::unique_ptr<tasntype> t = parsetype(QStringLiteral("none"));
        e->settyp(t->typ());
    }
    if (sameword(e->typ(), u"@ignore"))
        return;
    // Room for the usual clauses, so that the list is not grown step by step.
    e->reserveparams(6);

    // Clauses.
    do {
        nextitem(item);
        if (item.kind == liAssignment)
            break;
        if (item.kind != liType && item.kind != liIdentifier)
            niceposerror(QStringLiteral("Identifier or Type expected."));
        const QString clause = item.text;
        if (sameword(clause, u"SYNTAX")) {
            const std::unique_ptr<tasntype> st = parsetype(QStringLiteral("none"));
            if (st->subtyp().isEmpty()) {
                e->addparam(QStringLiteral("SYNTAX=") + st->typ());
                e->setisunsigned(st->isunsigned());
                e->setis64bit(st->is64bit());
                if (!st->lookup.isEmpty()) {
                    QStringList fields;
                    fields.reserve(st->lookup.size());
                    for (const QString &l : std::as_const(st->lookup))
                        fields.append(quotedfield(l));
                    e->addparam(QStringLiteral("LOOKUPS=") + fields.join(u','));
                }
            } else {
                e->addparam(QStringLiteral("SYNTAX=") + st->typ() + u'|' + st->subtyp());
            }
        } else if (sameword(clause, u"AUGMENTS")) {
            nextitem(item);
            if (!ispunct(item, u'{'))
                niceposerror(QStringLiteral("\"{\" expected."));
            e->setaugments(concatbraces(item));
        } else if (sameword(clause, u"INDEX")) {
            nextitem(item);
            if (!ispunct(item, u'{'))
                niceposerror(QStringLiteral("\"{\" expected."));
            isindex = true;
            const QString index = concatbraces(item);
            isindex = false;
            e->addparam(QStringLiteral("INDEX=") + index);
        } else {
            nextitem(item);
            if (ispunct(item, u'{'))
                e->addparam(clause + u'=' + concatbraces(item));
            else {
                // Items that do not write text (numbers, "::=") leave the
                // clause name in it: «NAME ::=» records «NAME=NAME».
                QString param;
                param.reserve(clause.size() + 1 + item.text.size());
                param.append(clause).append(u'=');
                appendjoinedlines(param, item.text);
                e->addparam(param);
            }
        }
    } while (item.kind != liAssignment && item.kind != liEnd);

    // The value.
    nextitem(item);
    if (item.kind == liNumber) {
        e->addvalue(QStringLiteral("???"), low32(item.number));
    } else if (ispunct(item, u'{')) {
        for (;;) {
            nextitem(item);
            if (item.kind == liEnd || ispunct(item, u'}'))
                break;
            if (item.kind == liNumber) {
                e->addvalue(QStringLiteral("???"), low32(item.number));
            } else if (item.kind == liIdentifier) {
                const QString component = item.text;
                qint32 number = 0;
                const int saved = fpos;
                nextitem(item);
                if (ispunct(item, u'(')) {
                    nextitem(item);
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
    if (fverbose >= 2)
        status(QStringLiteral("Value: ") + name + QStringLiteral(" (") + typ + u')');
}

#include "mibreader/tmibfile.h"

#include "textfile/asciicase.h"
#include "textfile/textfile.h"

#include <QRegularExpression>

eparseexception::eparseexception(const QString &message, const QString &filename, int position)
    : fmessage(message), ffile(filename), fposition(position), fwhat(message.toUtf8())
{
}

tmibfile::tmibfile() = default;

tmibfile::~tmibfile()
{
    clear();
}

void tmibfile::clear()
{
    ftypelist.clear();
    fvaluelist.clear();
    ftypeindex.clear();
    fvalueindex.clear();
    fimports.clear();
    fimportpos.clear();
    fimportfile.clear();
}

void tmibfile::loadfromfile(const QString &name)
{
    fsource = textfile::readText(name);
    fpos = 1;
    ffilename = name;
    checkmodulecount();
}

void tmibfile::loadfromtext(const QString &text, const QString &name)
{
    fsource = textfile::joinLines(textfile::splitLines(text));
    fpos = 1;
    ffilename = name;
    checkmodulecount();
}

void tmibfile::checkmodulecount()
{
    static const QRegularExpression header(
        QStringLiteral("(\\S+)\\s+DEFINITIONS\\s*::=\\s*BEGIN\\s*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::InvertedGreedinessOption);
    int count = 0;
    QRegularExpressionMatchIterator it = header.globalMatch(fsource);
    while (it.hasNext()) {
        it.next();
        if (++count > 1) {
            fpos = 1;
            niceposerror(QStringLiteral("File contains more than one \"DEFINITIONS ::=\" blocks. "
                                        "Please run the Zelquor Modcleaver tool before importing it."));
        }
    }
}

void tmibfile::niceposerror(const QString &msg) const
{
    throw eparseexception(msg, ffilename, fpos);
}

void tmibfile::status(const QString &s)
{
    if (fonstatus)
        fonstatus(this, s);
}

namespace {

bool ispunct(const tmibitem &item, char16_t c)
{
    return item.kind == liCharakter && item.charakter == QChar(c);
}

bool isreserved(const tmibitem &item, TReservedKind k)
{
    return item.kind == liReservedWord && item.reserved == k;
}

} // namespace

void tmibfile::parse()
{
    tmibitem item;
    nextitem(item);
    if (item.kind != liType)
        niceposerror(QStringLiteral("Module Identifier expected."));
    fmibname = item.text;

    nextitem(item);
    if (!isreserved(item, rkDEFINITIONS))
        niceposerror(QStringLiteral("\"DEFINITIONS\" expected."));

    // IMPLICIT TAGS, EXPLICIT TAGS, AUTOMATIC TAGS and the like.
    do
        nextitem(item);
    while (item.kind == liReservedWord);
    if (item.kind != liAssignment)
        niceposerror(QStringLiteral("\"::=\" expected."));

    nextitem(item);
    if (!isreserved(item, rkBEGIN))
        niceposerror(QStringLiteral("\"BEGIN\" expected."));

    parsebody();
}

void tmibfile::parsebody()
{
    tmibitem item;
    do {
        newdefblock = true;
        nextitem(item);
        if (item.kind == liReservedWord) {
            if (item.reserved == rkIMPORTS)
                parseimports();
            else if (item.reserved == rkEXPORTS)
                parseexports();
            // any other keyword at statement level is passed over
        } else if (item.kind == liType) {
            parsetypeassignment(item);
        } else if (item.kind == liIdentifier) {
            parsevalueassignment(item);
        } else {
            niceposerror(QStringLiteral("\"EXPORTS\", \"IMPORTS\" or assignment expected."));
        }
    } while (!isreserved(item, rkEND));
}

void tmibfile::parseimports()
{
    tmibitem item;
    for (;;) {
        QStringList symbols;
        for (;;) {
            nextitem(item);
            if (ispunct(item, u';'))
                return; // a group cut short by ";" is dropped
            if (item.kind != liType && item.kind != liIdentifier && !isreserved(item, rkINTEGER))
                niceposerror(QStringLiteral("Identifier or Type expected."));
            symbols.append(item.text);
            nextitem(item); // the separator, normally a comma
            if (isreserved(item, rkFROM) || item.kind == liEnd)
                break;
        }
        if (!isreserved(item, rkFROM))
            niceposerror(QStringLiteral("\"FROM\" expected."));
        nextitem(item);
        if (item.kind != liType && item.kind != liIdentifier)
            niceposerror(QStringLiteral("Module Reference expected."));
        const QString where = QString::number(fpos);
        for (const QString &symbol : std::as_const(symbols)) {
            fimports.append(item.text + u':' + symbol);
            fimportpos.append(where);
            fimportfile.append(ffilename);
        }
    }
}

void tmibfile::parseexports()
{
    tmibitem item;
    do
        nextitem(item);
    while (!ispunct(item, u';') && item.kind != liEnd);
}

void tmibfile::addtype(std::unique_ptr<tasntype> t)
{
    const QString key = asciicase::key(t->name());
    if (!ftypeindex.contains(key))
        ftypeindex.insert(key, int(ftypelist.size()));
    ftypelist.push_back(std::move(t));
}

void tmibfile::addvalue(std::unique_ptr<tmibentry> e)
{
    if (!fvalueindex.contains(e->name()))
        fvalueindex.insert(e->name(), int(fvaluelist.size()));
    fvaluelist.push_back(std::move(e));
}

int tmibfile::findvalue(const QString &s) const
{
    return fvalueindex.value(s, -1);
}

tmibentry *tmibfile::searchvalue(const QString &s) const
{
    const int i = findvalue(s);
    return i < 0 ? nullptr : fvaluelist[size_t(i)].get();
}

int tmibfile::findtype(const QString &s) const
{
    return ftypeindex.value(asciicase::key(s), -1);
}

QString tmibfile::findsyntax(const tmibentry *v) const
{
    QString text;
    if (!v)
        return text;
    for (const QString &line : v->params()) {
        const qsizetype eq = line.indexOf(u'=');
        const QStringView name = eq < 0 ? QStringView(line) : QStringView(line).left(eq);
        if (asciicase::equals(name, u"SYNTAX")) {
            text = eq < 0 ? QString() : line.mid(eq + 1);
            break;
        }
    }
    // Follow type names to a code; a name met twice is a ring with no code.
    QSet<int> seen;
    while (!text.isEmpty() && !text.startsWith(u'@')) {
        const int i = findtype(text);
        if (i < 0)
            break;
        if (seen.contains(i))
            return QString();
        seen.insert(i);
        text = ftypelist[size_t(i)]->typ();
    }
    return text;
}

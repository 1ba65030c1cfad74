#include "mibreader/tmibfile.h"

#include "common/asciicase.h"
#include "textfile/textfile.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringBuilder>
#include <array>
#include <string_view>

using namespace Qt::StringLiterals;

eparseexception::eparseexception(const QString &message, const QString &filename, int position, int line,
                                 int column)
    : fmessage(message), ffile(filename), fposition(position), fline(line), fcolumn(column), fwhat(message.toUtf8())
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
    ftypehashes.clear();
    fvaluehashes.clear();
    fvalueimported.clear();
    fowntypes.clear();
    fownvalues.clear();
    fmodules.clear();
    ftypeindex.clear();
    fvalueindex.clear();
    fsharedtexts.clear();
    fsharedindex.clear();
    fimports.clear();
    fimportpos.clear();
    fimportfile.clear();
}

void tmibfile::loadfromfile(const QString &name)
{
    fsource = textfile::readText(name);
    fpos = 1;
    fwhitefrom = 0;
    ffilename = name;
    checkmodulecount();
}

void tmibfile::loadfromtext(const QString &text, const QString &name)
{
    fsource = textfile::normalizeLineBreaks(text);
    fsource.detach(); // the lexer corrects letters in it (see parse)
    fpos = 1;
    fwhitefrom = 0;
    ffilename = name;
    checkmodulecount();
}

namespace {

// The module header as a regular expression; what counts as a header is
// defined by it. countmoduleheaders gives the same count without running it.
const QRegularExpression &moduleheader()
{
    static const QRegularExpression header(
        QStringLiteral("(\\S+)\\s+DEFINITIONS\\s*::=\\s*BEGIN\\s*"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::InvertedGreedinessOption);
    return header;
}

// \s of the expression: without Unicode properties only these six codes.
bool isheaderspace(char16_t c) { return (c >= 9 && c <= 13) || c == 32; }

// Whether text at i begins with word (upper-case ASCII letters) ignoring case
// as the expression does: besides the two ASCII cases, "S" also matches the
// long s U+017F, whose case folding is "s".
bool caselessat(const QChar *text, qsizetype n, qsizetype i, std::u16string_view word)
{
    if (i + qsizetype(word.size()) > n)
        return false;
    for (size_t k = 0; k < word.size(); ++k) {
        const char16_t c = text[i + qsizetype(k)].unicode();
        const char16_t w = word[k];
        if (c != w && c != char16_t(w + 32) && !(w == u'S' && c == 0x017F))
            return false;
    }
    return true;
}

// Index of the next DEFINITIONS at or after from (ignoring case as
// caselessat does), or -1. A Horspool search keyed on the window's last
// character: most windows are passed over with one look.
qsizetype nextdefinitions(const QChar *p, qsizetype n, qsizetype from)
{
    // Shift per ASCII character after its last place among the first ten
    // letters of DEFINITIONS; 0 marks the final "S" (compare the window).
    static const auto shifts = [] {
        std::array<quint8, 128> t{};
        t.fill(11);
        const char16_t word[] = u"DEFINITIONS";
        for (int k = 0; k < 10; ++k) {
            t[word[k]] = quint8(10 - k);
            t[word[k] + 32] = quint8(10 - k);
        }
        t['S'] = 0;
        t['s'] = 0;
        return t;
    }();
    for (qsizetype i = from; i + 11 <= n;) {
        const char16_t last = p[i + 10].unicode();
        const int shift = last < 128 ? shifts[last] : (last == 0x017F ? 0 : 11);
        if (shift != 0) {
            i += shift;
            continue;
        }
        if (caselessat(p, n, i, u"DEFINITIONS"))
            return i;
        i += 11; // "S" occurs only at the end of the word
    }
    return -1;
}

} // namespace

int countmoduleheaders(QStringView text, int stopat)
{
    // A match is a run of non-space characters, white space, and then
    // DEFINITIONS ::= BEGIN with optional white space around "::=". Every
    // match holds exactly one DEFINITIONS, right after the white space, so
    // the leftmost match is found at the first DEFINITIONS that qualifies;
    // the search for the next one starts where the last match ended.
    const QChar *p = text.data();
    const qsizetype n = text.size();
    qsizetype from = 0; // where the current search started
    int count = 0;
    for (qsizetype d = nextdefinitions(p, n, 0); d >= 0; d = nextdefinitions(p, n, d + 1)) {
        // White space before, and a non-space character before that at or
        // after the start of the search.
        qsizetype w = d;
        while (w > from && isheaderspace(p[w - 1].unicode()))
            --w;
        if (w == d || w == from)
            continue;
        qsizetype e = d + 11;
        while (e < n && isheaderspace(p[e].unicode()))
            ++e;
        if (!(e + 3 <= n && p[e] == u':' && p[e + 1] == u':' && p[e + 2] == u'='))
            continue;
        e += 3;
        while (e < n && isheaderspace(p[e].unicode()))
            ++e;
        if (!caselessat(p, n, e, u"BEGIN"))
            continue;
        // The lazy trailing \s* takes nothing: the match ends after BEGIN.
        from = e + 5;
        if (++count >= stopat)
            break;
        d = from - 1;
    }
    return count;
}

int countmoduleheadersbyexpression(const QString &text)
{
    int count = 0;
    QRegularExpressionMatchIterator it = moduleheader().globalMatch(text);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

void tmibfile::checkmodulecount()
{
    // The expression does not match in text that is not valid UTF-16 (a lone
    // surrogate), so there the expression itself decides.
    if (countmoduleheaders(fsource, 2) > 1 &&
        (QStringView(fsource).isValidUtf16() || countmoduleheadersbyexpression(fsource) > 1)) {
        fpos = 1;
        niceposerror(QStringLiteral("File contains more than one \"DEFINITIONS ::=\" blocks. "
                                    "Please run the Zelquor Modcleaver tool before importing it."));
    }
}

void tmibfile::niceposerror(const QString &msg) const
{
    // A position past the end (an error at the end of the text) counts from the end.
    const QStringView before = QStringView(fsource).left(qBound(0, fpos - 1, int(fsource.size())));
    const int line = int(before.count(u'\n')) + 1;
    const int column = int(before.size() - (before.lastIndexOf(u'\n') + 1)) + 1;
    throw eparseexception(msg, ffilename, fpos, line, column);
}

void tmibfile::status(const QString &s)
{
    if (fonstatus)
        fonstatus(this, s);
}

void tmibfile::parse()
{
    // Items are views of the source, and the lexer corrects letters in it:
    // the source must have a buffer of its own before the first item.
    fsource.detach();
    tmibitem item;
    nextitem(item);
    expect(item.kind == liType, "Module Identifier"_L1);
    fmibname = item.text.toString();

    nextitem(item);
    expect(isreserved(item, rkDEFINITIONS), "\"DEFINITIONS\""_L1);

    // IMPLICIT TAGS, EXPLICIT TAGS, AUTOMATIC TAGS and the like.
    do
        nextitem(item);
    while (item.kind == liReservedWord);
    expect(item.kind == liAssignment, "\"::=\""_L1);

    nextitem(item);
    expect(isreserved(item, rkBEGIN), "\"BEGIN\""_L1);

    parsebody();
}

void tmibfile::parsebody()
{
    tmibitem item;
    do {
        if (fstop && fstop->load(std::memory_order_relaxed))
            throw eparsestopped();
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
    // The symbols are views of the source, which the lexer changes no more
    // than the word it reads: each import line is then built in one piece.
    std::vector<QStringView> symbols;
    for (;;) {
        symbols.clear();
        for (;;) {
            nextitem(item);
            if (ispunct(item, u';'))
                return; // a group cut short by ";" is dropped
            expect(item.kind == liType || item.kind == liIdentifier || isreserved(item, rkINTEGER),
                   "Identifier or Type"_L1);
            symbols.push_back(item.text);
            nextitem(item); // the separator, normally a comma
            if (isreserved(item, rkFROM) || item.kind == liEnd)
                break;
        }
        expect(isreserved(item, rkFROM), "\"FROM\""_L1);
        nextitem(item);
        expect(item.kind == liType || item.kind == liIdentifier, "Module Reference"_L1);
        const int where = fpos;
        const QStringView module = item.text;
        for (const QStringView symbol : symbols) {
            fimports.append(module % u':' % symbol);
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

namespace {

// Module texts come from anywhere: the tables hash names with Qt's hash,
// seeded per process, so that names chosen to collide cannot make a module
// slow to read.
quint32 seededhash(const void *data, std::size_t bytes)
{
    static const std::size_t seed = QHashSeed::globalSeed();
    const std::size_t h = qHashBits(data, bytes, seed);
    return quint32(h ^ (h >> 32));
}

} // namespace

quint32 texthash(QStringView s)
{
    return seededhash(s.utf16(), std::size_t(s.size()) * sizeof(char16_t));
}

quint32 caselesstexthash(QStringView s)
{
    // The hash of the text with its ASCII letters upper-cased: texts that
    // differ only in their case agree.
    const std::size_t bytes = std::size_t(s.size()) * sizeof(char16_t);
    char16_t buffer[128];
    if (s.size() > qsizetype(std::size(buffer))) {
        const QString upper = asciicase::toUpper(s);
        return seededhash(upper.utf16(), bytes);
    }
    for (qsizetype i = 0; i < s.size(); ++i)
        buffer[i] = asciicase::upper(s[i].unicode());
    return seededhash(buffer, bytes);
}

QString tmibfile::sharedtext(QStringView s)
{
    const quint32 hash = texthash(s);
    const auto nameof = [this](int r) { return QStringView(fsharedtexts[size_t(r)]); };
    const auto same = [](QStringView a, QStringView b) { return a == b; };
    const int row = fsharedindex.find(s, hash, nameof, same);
    if (row >= 0)
        return fsharedtexts[size_t(row)];
    // A copy of its own: s is a view of the source or of a buffer that is
    // written again, with room to spare.
    fsharedtexts.push_back(s.toString());
    fsharedindex.add(hash, int(fsharedtexts.size()) - 1, nameof, same);
    return fsharedtexts.back();
}

void tmibfile::addtyperow(const tasntype *t, quint32 hash)
{
    ftypelist.push_back(t);
    ftypehashes.push_back(hash);
    ftypeindex.add(hash, int(ftypelist.size()) - 1, [this](int r) { return QStringView(ftypelist[size_t(r)]->name()); },
                   asciicase::equals);
}

void tmibfile::addvaluerow(const tmibentry *v, quint32 hash, bool imported)
{
    fvaluelist.push_back(v);
    fvaluehashes.push_back(hash);
    fvalueimported.push_back(imported);
    fvalueindex.add(hash, int(fvaluelist.size()) - 1, [this](int r) { return QStringView(fvaluelist[size_t(r)]->name()); },
                    [](QStringView a, QStringView b) { return a == b; });
}

void tmibfile::addtype(std::unique_ptr<tasntype> t)
{
    addtyperow(t.get(), caselesstexthash(t->name()));
    fowntypes.push_back(std::move(t));
}

void tmibfile::addvalue(std::unique_ptr<tmibentry> e)
{
    addvaluerow(e.get(), texthash(e->name()), e->imported());
    fownvalues.push_back(std::move(e));
}

int tmibfile::findvalue(const QString &s) const
{
    return fvalueindex.find(s, texthash(s), [this](int r) { return QStringView(fvaluelist[size_t(r)]->name()); },
                            [](QStringView a, QStringView b) { return a == b; });
}

const tmibentry *tmibfile::searchvalue(const QString &s) const
{
    const int i = findvalue(s);
    return i < 0 ? nullptr : fvaluelist[size_t(i)];
}

int tmibfile::findtype(const QString &s) const
{
    return ftypeindex.find(s, caselesstexthash(s), [this](int r) { return QStringView(ftypelist[size_t(r)]->name()); },
                           asciicase::equals);
}

QString tmibfile::findsyntax(const tmibentry *v) const
{
    QString text;
    if (!v)
        return text;
    for (const QString &line : v->params()) {
        // The clause name, up to the first "=", is SYNTAX in any case.
        const QStringView l(line);
        if (l.size() >= 6 && samewordignorecase(l.left(6), u"SYNTAX") && (l.size() == 6 || l[6] == u'=')) {
            if (l.size() > 7)
                text = line.mid(7);
            break;
        }
    }
    // Follow type names to a code. The walk goes from a row to the row its
    // type names, so once a row comes again it runs in a ring for ever: more
    // steps than there are rows mean a ring, which has no code.
    size_t steps = 0;
    while (!text.isEmpty() && !text.startsWith(u'@')) {
        const int i = findtype(text);
        if (i < 0)
            break;
        if (++steps > ftypelist.size())
            return QString();
        text = ftypelist[size_t(i)]->typ();
    }
    return text;
}

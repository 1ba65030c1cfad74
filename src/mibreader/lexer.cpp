// The lexer of the reader: one item per call from fsource at fpos.

#include "mibreader/tmibfile.h"

#include "common/asciicase.h"

#include <algorithm>
#include <array>

namespace {

// Character classes of the ASCII range, one bit each.
enum : quint8 { ccwhite = 1, ccwordstart = 2, ccnumber = 4 };

constexpr std::array<quint8, 128> charclasses = [] {
    std::array<quint8, 128> t{};
    for (int c = 9; c <= 13; ++c)
        t[c] = ccwhite;
    t[32] = ccwhite;
    for (int c = 'A'; c <= 'Z'; ++c)
        t[c] = ccwordstart;
    for (int c = 'a'; c <= 'z'; ++c)
        t[c] = ccwordstart;
    t['_'] = ccwordstart;
    for (int c = '0'; c <= '9'; ++c)
        t[c] = ccnumber;
    t['-'] = ccnumber;
    return t;
}();

bool hasclass(char16_t u, quint8 c) { return u < 128 && (charclasses[u] & c) != 0; }
bool iswhite(char16_t u) { return hasclass(u, ccwhite); }
bool islinebreak(char16_t u) { return u >= 10 && u <= 13; }
bool isnumberchar(char16_t u) { return hasclass(u, ccnumber); }
bool iswordstart(char16_t u) { return hasclass(u, ccwordstart); }
bool iswordbody(char16_t u) { return hasclass(u, ccwordstart | ccnumber); }

bool ispunctuation(char16_t u)
{
    switch (u) {
    case u'!': case u'(': case u')': case u',': case u';': case u'<': case u'=': case u'>':
    case u'@': case u']': case u'^': case u'{': case u'}': case u'|':
    case u'\'': case u'"': case u'-': case u'.': case u':': case u'[':
        return true;
    default:
        return false;
    }
}

// False when s holds a character that no integer text (isinteger) can hold.
bool mightbeinteger(QStringView s)
{
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        const bool ok = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F') ||
                        c == u'x' || c == u'X' || c == u'$' || c == u'+' || c == u'-' || c == u' ';
        if (!ok)
            return false;
    }
    return true;
}

// Whether s is made of digits of the radix (16 or 2) only.
bool isradixdigits(QStringView s, int radix)
{
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        const bool digit = radix == 16 ? ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))
                                       : (c == u'0' || c == u'1');
        if (!digit)
            return false;
    }
    return true;
}

// Value of a quoted hexadecimal or binary number, as the 64-bit pattern.
bool readradix(QStringView s, int radix, qint64 &out)
{
    if (s.isEmpty())
        return false;
    quint64 v = 0;
    const int bits = radix == 16 ? 4 : 1;
    int significant = 0;
    for (QChar qc : s) {
        const char16_t c = qc.unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        if (d >= radix)
            return false;
        if (significant > 0 || d != 0)
            significant += bits;
        if (significant > 64)
            return false;
        v = (v << bits) | quint64(d);
    }
    out = qint64(v);
    return true;
}

} // namespace

QStringView tmibfile::rangeview(qsizetype a, qsizetype b) const
{
    a = qMax<qsizetype>(a, 1);
    b = qMin<qsizetype>(b, fsource.size());
    return b < a ? QStringView() : QStringView(fsource).mid(a - 1, b - a + 1);
}

QChar tmibfile::at(qsizetype p) const
{
    return (p >= 1 && p <= fsource.size()) ? fsource.at(p - 1) : QChar();
}

void tmibfile::skipwhite()
{
    const char16_t *d = chars();
    qsizetype p = fpos;
    while (iswhite(d[p - 1]))
        ++p;
    fpos = int(p);
}

QString tmibfile::previewtoken(int pos, int nth) const
{
    const qsizetype n = fsource.size();
    qsizetype p = qMax(pos, 1);
    qsizetype start = p, end = p; // chunk is [start, end)
    if (nth < 1)
        return QString();
    for (int i = 0; i < nth; ++i) {
        while (p <= n && iswhite(fsource.at(p - 1).unicode()))
            ++p;
        start = p;
        while (p <= n && !iswhite(fsource.at(p - 1).unicode()))
            ++p;
        end = p;
    }
    return fsource.mid(start - 1, end - start);
}

QString tmibfile::reviewtoken(int pos, int nth) const
{
    qsizetype p = qMin<qsizetype>(pos, fsource.size());
    qsizetype first = p + 1, last = p; // chunk is [first, last]
    if (nth < 1)
        return QString();
    for (int i = 0; i < nth; ++i) {
        while (p >= 1 && iswhite(fsource.at(p - 1).unicode()))
            --p;
        last = p;
        while (p >= 1 && !iswhite(fsource.at(p - 1).unicode()))
            --p;
        first = p + 1;
    }
    if (last < first)
        return QString();
    return fsource.mid(first - 1, last - first + 1);
}

// The first chunk at or after pos, cut after limit + 1 characters: the
// lexer only compares chunks with short words, so a view longer than limit
// tells it enough without reading (and copying) a long chunk to its end.
QStringView tmibfile::peekchunk(qsizetype pos, qsizetype limit) const
{
    const QChar *d = fsource.constData();
    const qsizetype n = fsource.size();
    qsizetype p = qMax<qsizetype>(pos, 1);
    while (p <= n && iswhite(d[p - 1].unicode()))
        ++p;
    const qsizetype start = p;
    const qsizetype stop = qMin(n, start + limit); // last position looked at
    while (p <= stop && !iswhite(d[p - 1].unicode()))
        ++p;
    return QStringView(d + start - 1, p - start);
}

// The first character of the first chunk at or after pos (pos at most one
// past the end), or 0 at the end.
char16_t tmibfile::peekfirst(qsizetype pos) const
{
    const char16_t *d = chars() + pos - 1;
    while (iswhite(*d))
        ++d;
    return *d;
}

// The second chunk, needed only right after a first chunk of "::=".
QStringView tmibfile::peeksecondchunk(qsizetype pos, qsizetype limit) const
{
    const qsizetype n = fsource.size();
    qsizetype p = qMax<qsizetype>(pos, 1);
    while (p <= n && iswhite(fsource.at(p - 1).unicode()))
        ++p;
    while (p <= n && !iswhite(fsource.at(p - 1).unicode()))
        ++p;
    return peekchunk(p, limit);
}

// Whether the chunk that ends at or before pos (going backwards over white
// space) ends with c: the last character of reviewtoken(pos, 1).
bool tmibfile::chunkbeforeendswith(qsizetype pos, QChar c) const
{
    qsizetype p = qMin<qsizetype>(pos, fsource.size());
    while (p >= 1 && iswhite(fsource.at(p - 1).unicode()))
        --p;
    return p >= 1 && fsource.at(p - 1) == c;
}

// False when the item at fpos is certainly neither "(" nor "{", and reading
// it could neither fail nor change anything that lasts: the end of the text,
// a word, a string, "::=", or punctuation other than "(", "{" and the
// characters that may begin a comment, a tag or a number. (Reading a word
// may correct its first letter in the source, but the caller reads the same
// word right after, under rules that make the same correction.) Anything
// else is read as usual.
bool tmibfile::mayopenconstraint() const
{
    const QChar *d = fsource.constData();
    const qsizetype n = fsource.size();
    qsizetype p = fpos;
    while (p <= n && iswhite(d[p - 1].unicode()))
        ++p;
    if (p > n)
        return false;
    const char16_t c = d[p - 1].unicode();
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'"')
        return false;
    switch (c) {
    case u'!': case u')': case u',': case u';': case u'<': case u'=': case u'>':
    case u'@': case u']': case u'^': case u'}': case u'|':
        return false;
    case u':':
        return !matchat(u"::=", fsource, p);
    default:
        return true;
    }
}

// "[" that does not begin "[[": an ASN.1 tag such as [APPLICATION 4] IMPLICIT.
// Reading goes on after the next IMPLICIT or EXPLICIT, wherever it stands.
// The tag's text is left to nextitem, as a comment's.
void tmibfile::readtag(tmibitem &item)
{
    const qsizetype n = fsource.size();
    fpos += 2;
    qsizetype p = posfrom(u"]", fsource, fpos);
    fpos = int(p == 0 ? n + 1 : p);
    fpos += 2;
    // One pass for whichever of the two words comes first.
    p = 0;
    for (qsizetype q = qMax(fpos, 1); q + 7 <= n; ++q) {
        const char16_t u = fsource.at(q - 1).unicode();
        if ((u == u'I' && matchat(u"IMPLICIT", fsource, q)) || (u == u'E' && matchat(u"EXPLICIT", fsource, q))) {
            p = q;
            break;
        }
    }
    if (p == 0)
        p = n + 1;
    fpos = int(p) + 8;
    // Reading never goes on beyond the end of the text.
    if (fpos > n + 1)
        fpos = int(n + 1);
    item.kind = liComment;
}

void tmibfile::readquotednumber(tmibitem &item)
{
    const qsizetype n = fsource.size();
    const qsizetype close = posfrom(u"'", fsource, fpos + 1);
    const qsizetype contentend = close == 0 ? n + 1 : close; // exclusive
    const QStringView content = QStringView(fsource).mid(fpos, contentend - fpos - 1);
    fpos = int(contentend + 1);
    if (fpos > n + 1)
        fpos = int(n + 1);
    const char16_t suffix = at(fpos).unicode();
    if (suffix != u'h' && suffix != u'H' && suffix != u'b' && suffix != u'B')
        niceposerror(QStringLiteral("Unsupported Hex or binary number format."));
    if (content.isEmpty()) {
        item.kind = liHString;
        item.text = content;
        ++fpos;
        return;
    }
    const int radix = (suffix == u'h' || suffix == u'H') ? 16 : 2;
    qint64 v = 0;
    if (!readradix(content, radix, v)) {
        if (!isradixdigits(content, radix))
            widenumbererror(content);
        // Valid digits, wider than 64 bits: in SMI such a value is an octet
        // string (an IPv6 address as DEFVAL, for instance), not a number.
        // It becomes a string item; the places that need a number refuse it
        // with the message a number gets (widenumbererror).
        item.kind = liHString;
        item.text = content;
        ++fpos;
        return;
    }
    item.kind = liNumber;
    item.number = v;
    ++fpos;
}

void tmibfile::unexpectedcharacter(char16_t c) const
{
    niceposerror(QStringLiteral("Unexpected character \"") + QChar(c) + QStringLiteral("\"."));
}

void tmibfile::widenumbererror(QStringView digits) const
{
    niceposerror(QStringLiteral("Unsupported Hex or binary number format (Value=") + digits.toString() +
                 QStringLiteral(")."));
}

void tmibfile::refusewidestring(const tmibitem &item)
{
    if (item.kind == liHString && !item.text.isEmpty()) {
        --fpos; // at the item's last character, where reading it stopped before
        widenumbererror(item.text);
    }
}

void tmibfile::readnumber(tmibitem &item)
{
    const char16_t *d = chars();
    const int start = fpos;
    while (isnumberchar(d[fpos - 1]))
        ++fpos;
    const QStringView run = QStringView(fsource).mid(start - 1, fpos - start);
    item.kind = liNumber;
    if (run.size() >= 19) {
        // Too long to be read: taken as the largest value, unchecked.
        item.number = std::numeric_limits<qint64>::max();
        return;
    }
    qsizetype i = 0;
    bool negative = false;
    if (run[0] == u'-') {
        negative = true;
        i = 1;
    }
    bool ok = i < run.size();
    qint64 v = 0;
    for (; ok && i < run.size(); ++i) {
        const char16_t c = run[i].unicode();
        if (c < u'0' || c > u'9')
            ok = false;
        else
            v = v * 10 + (c - u'0');
    }
    if (!ok)
        niceposerror(QStringLiteral("Unsupported number format (Value=") + run.toString() +
                     QStringLiteral(")."));
    item.number = negative ? -v : v;
}

// A reserved word read by readword.
void tmibfile::readreservedword(tmibitem &item)
{
    item.kind = liReservedWord;
    // The standard SMI module defines its base types under these names:
    // «Counter32 ::= [APPLICATION 1] ...» is a type assignment, while
    // «SYNTAX Counter32» keeps the reserved word.
    if (item.reserved == rkINTEGER && sameword(peekchunk(fpos, 3), u"::=")) {
        const QStringView second = peeksecondchunk(fpos, 5);
        if (!sameword(second, u"BEGIN") && !sameword(second, u"{"))
            item.kind = liType;
    }
}

// The next chunk without a trailing "}", cut after limit + 1 characters:
// a cut chunk is longer than every word it is compared with.
QStringView tmibfile::peekchunknobrace(qsizetype limit) const
{
    QStringView v = peekchunk(fpos, limit);
    if (v.endsWith(u'}'))
        v.chop(1);
    return v;
}

// A word beginning with "a" to "z", which starts at start; lead is the first
// character of the next chunk.
void tmibfile::readlowercaseword(tmibitem &item, int start, char16_t lead)
{
    // A type or a module named in lower case: corrected in the source too,
    // so look-ahead and re-reads see the corrected word.
    if (!(newdefblock && lead == u':') && lead != u'D' && lead != u'd') {
        item.kind = liIdentifier;
        return;
    }
    const QStringView next = peekchunknobrace(12);
    if ((newdefblock && sameword(next, u"::=")) ||
        (next.size() == 11 && samewordignorecase(next, u"DEFINITIONS"))) {
        // The item's text is a view of the source: it changes with it.
        fsource[start - 1] = upcasechar(item.text.at(0));
        item.kind = liType;
    } else {
        item.kind = liIdentifier;
    }
}

// A word beginning with "A" to "Z" or "_", which starts at start; lead is
// the first character of the next chunk.
void tmibfile::readcapitalword(tmibitem &item, int start, char16_t lead)
{
    const auto makeidentifier = [&] {
        // A value, INDEX component or SEQUENCE element written with a capital.
        fsource[start - 1] = lowcasechar(item.text.at(0));
        item.kind = liIdentifier;
    };
    if (isindex || (newdefblock && insequence)) {
        makeidentifier();
        return;
    }
    if (newdefblock) {
        if (lead != u'O' && lead != u'M' && lead != u'T' && lead != u'N') {
            item.kind = liType;
            return;
        }
        const QStringView next = peekchunknobrace(18);
        if (sameword(next, u"OBJECT") || sameword(next, u"OBJECT-TYPE") || sameword(next, u"MODULE-IDENTITY") ||
            sameword(next, u"TRAP-TYPE") || sameword(next, u"NOTIFICATION-TYPE"))
            makeidentifier();
        else
            item.kind = liType;
        return;
    }
    readcapitalbeforenumber(item, lead);
}

// A value reference with a capital followed by a number, such as a parent
// name inside an object identifier value, is an identifier. A chunk that
// cannot begin a number (see strtoint32) is not looked at further.
void tmibfile::readcapitalbeforenumber(tmibitem &item, char16_t lead)
{
    if (!((lead >= u'0' && lead <= u'9') || lead == u'-' || lead == u'+' || lead == u'$' || lead == u'x' ||
          lead == u'X')) {
        item.kind = liType;
        return;
    }
    // Only a long chunk that may still be a number is read whole.
    constexpr qsizetype shortchunk = 24;
    QStringView next = peekchunk(fpos, shortchunk);
    QString longnext;
    if (next.size() > shortchunk && mightbeinteger(next.left(shortchunk))) {
        longnext = previewtoken(fpos, 1);
        next = longnext;
    }
    if (next.endsWith(u'}'))
        next.chop(1);
    bool ok = false;
    const qint32 v = strtoint32(next, &ok);
    if (ok) {
        item.kind = liIdentifier;
        item.number = v;
    } else {
        item.kind = liType;
    }
}

void tmibfile::readword(tmibitem &item)
{
    const char16_t *d = chars();
    const int start = fpos;
    qsizetype p = fpos;
    while (iswordbody(d[p - 1]))
        ++p;
    fpos = int(p);
    const QStringView word(d + start - 1, p - start);
    item.reserved = reservedkindof(word);
    item.text = word;

    if (item.reserved != rkNone) {
        readreservedword(item);
        return;
    }
    // The first character of the next chunk rules out most words at once.
    const char16_t lead = peekfirst(fpos);
    const char16_t first = word[0].unicode();
    if (first >= u'a' && first <= u'z')
        readlowercaseword(item, start, lead);
    else
        readcapitalword(item, start, lead);
}

void tmibfile::nextitem(tmibitem &item)
{
    // A comment (or tag) writes its text into the record, and the item read
    // after it overwrites that text again unless it is an item that writes
    // no text. So the text of the last comment is written only where it
    // survives: before such an item is returned, and before an error leaves.
    qsizetype commentstart = 0; // 0: no comment before this item
    qsizetype commentend = 0;
    const auto keepcomment = [&] {
        if (commentstart != 0)
            item.text = rangeview(commentstart, commentend);
    };
    try {
        readitem(item, commentstart, commentend);
    } catch (...) {
        keepcomment();
        throw;
    }
    if (commentstart != 0 && item.kind != liType && item.kind != liIdentifier && item.kind != liReservedWord &&
        item.kind != liCString && item.kind != liHString)
        keepcomment();
}

// The steps of nextitem; the range of the last comment passed over is
// reported through commentstart and commentend (1-based, both included).
void tmibfile::readitem(tmibitem &item, qsizetype &commentstart, qsizetype &commentend)
{
    const qsizetype n = fsource.size();
    const char16_t *d = chars();
    for (;;) {
        // The scans below stop at the text's final 0 (see chars), so they
        // start at most there: a position set past the end reads the end.
        if (fpos <= n)
            skipwhite();
        if (fpos > n) {
            item.kind = liEnd;
            return;
        }
        const char16_t c = d[fpos - 1];
        const char16_t next = d[fpos]; // 0 after the last character
        const int start = fpos;

        switch (c) {
        case u'.':
        case u':':
        case u'[':
            if (matchat(u"::=", fsource, fpos)) {
                item.kind = liAssignment;
                fpos += 3;
            } else if (matchat(u"...", fsource, fpos)) {
                item.kind = liEllipsis;
                fpos += 3;
            } else if (matchat(u"..", fsource, fpos)) {
                item.kind = liRange;
                fpos += 2;
            } else if (matchat(u"[[", fsource, fpos)) {
                item.kind = liLeftVersionBrackets;
                fpos += 2;
            } else if (c == u'.' || c == u':') {
                ++fpos; // a lone "." or ":" counts as white space
                continue;
            } else {
                readtag(item);
                commentstart = start;
                commentend = fpos - 1;
                continue;
            }
            break;
        case u'\'':
            readquotednumber(item);
            break;
        case u'"': {
            const qsizetype close = posfrom(u"\"", fsource, fpos + 1);
            const qsizetype end = close == 0 ? n + 1 : close;
            item.text = QStringView(fsource).mid(fpos, end - fpos - 1);
            item.kind = liCString;
            fpos = int(qMin(end + 1, n + 1));
            break;
        }
        case u'-':
            if (next == u'-') {
                qsizetype p = fpos + 2;
                while (p <= n && !islinebreak(d[p - 1]))
                    ++p;
                fpos = int(qMin(p + 1, n + 1)); // the line break belongs to the comment
                item.kind = liComment;
                commentstart = start;
                commentend = fpos - 1;
                continue;
            }
            readnumber(item);
            break;
        case u'/':
            if (next == u'*') {
                const qsizetype close = posfrom(u"*/", fsource, fpos + 2);
                fpos = int(close == 0 ? n + 1 : close + 2);
                item.kind = liComment;
                commentstart = start;
                commentend = fpos - 1;
                continue;
            }
            unexpectedcharacter(c);
        case u'0': case u'1': case u'2': case u'3': case u'4':
        case u'5': case u'6': case u'7': case u'8': case u'9':
            readnumber(item);
            break;
        default:
            if (iswordstart(c)) {
                readword(item);
            } else if (ispunctuation(c)) {
                item.kind = liCharakter;
                item.charakter = QChar(c);
                ++fpos;
                if (c == u']' && next == u']') {
                    item.kind = liRightVersionBrackets;
                    ++fpos;
                } else if (c == u'{' && sameword(peekchunk(fpos, 1), u"{")) {
                    // A doubled opening brace separated by white space reads as one.
                    fpos = int(posfrom(u"{", fsource, fpos)) + 1;
                } else if (c == u'}' && sameword(peekchunk(fpos, 1), u"}") && !chunkbeforeendswith(fpos - 2, u')')) {
                    // Likewise a doubled closing brace, except where an enumeration
                    // closes inside an element list: «{ a(1) } }».
                    fpos = int(posfrom(u"}", fsource, fpos)) + 1;
                }
            } else {
                unexpectedcharacter(c);
            }
        }

        newdefblock = false;
        if (item.kind == liCharakter && item.charakter == u'{' && item.reserved == rkSEQUENCE)
            newdefblock = true;
        return;
    }
}

// The lexer of the reader: one item per call from fsource at fpos.

#include "mibreader/tmibfile.h"

#include "common/asciicase.h"

#include <algorithm>
#include <array>

namespace {

// Character classes, one bit each. Only ASCII characters have one, but the
// table covers every UTF-16 code unit: the scans over white space, words and
// numbers, most of the lexer's work, then need no range check per
// character: the parse of the largest module takes 4.1 million fewer
// instructions, 5 % of it. A module's ASCII text touches one page of the
// table.
enum : quint8 { ccwhite = 1, ccwordstart = 2, ccnumber = 4 };

constexpr std::array<quint8, 65536> charclasses = [] {
    std::array<quint8, 65536> t{};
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

bool hasclass(char16_t u, quint8 c) { return (charclasses[u] & c) != 0; }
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

// False when a chunk beginning with c cannot be an integer text (isinteger).
bool mightbeginnumber(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'$' || c == u'x' || c == u'X';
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

// The first position at or after p that holds no white space; p is at most
// one past the end, where the text's final 0 stops the scan.
qsizetype tmibfile::skipwhitefrom(qsizetype p) const
{
    const char16_t *d = chars();
    while (iswhite(d[p - 1]))
        ++p;
    return p;
}

// Whether the chunk that begins at q is w, or w and one "}" (then "}" is
// read as an item of its own); with ignorecase, ASCII letters of any case
// match.
bool tmibfile::chunkisword(qsizetype q, QStringView w, bool ignorecase) const
{
    const qsizetype n = fsource.size();
    if (q < 1 || q - 1 + w.size() > n)
        return false;
    const QStringView at = QStringView(fsource).mid(q - 1, w.size());
    if (ignorecase ? !asciicase::equals(at, w) : at != w)
        return false;
    qsizetype e = q + w.size();
    if (e <= n && fsource.at(e - 1) == u'}')
        ++e;
    return chunkendsat(e);
}

// Whether a chunk ends right before position e: e is past the end or holds
// white space.
bool tmibfile::chunkendsat(qsizetype e) const
{
    return e > fsource.size() || iswhite(chars()[e - 1]);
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
    if (item.reserved != rkINTEGER)
        return;
    const qsizetype q = skipwhitefrom(fpos);
    if (matchat(u"::=", fsource, q) && chunkendsat(q + 3)) {
        const QStringView second = peekchunk(q + 3, 5);
        if (!sameword(second, u"BEGIN") && !sameword(second, u"{"))
            item.kind = liType;
    }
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
    const qsizetype q = skipwhitefrom(fpos);
    if ((newdefblock && chunkisword(q, u"::=", false)) || chunkisword(q, u"DEFINITIONS", true)) {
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
        const qsizetype q = skipwhitefrom(fpos);
        if (chunkisword(q, u"OBJECT", false) || chunkisword(q, u"OBJECT-TYPE", false) ||
            chunkisword(q, u"MODULE-IDENTITY", false) || chunkisword(q, u"TRAP-TYPE", false) ||
            chunkisword(q, u"NOTIFICATION-TYPE", false))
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
    if (!mightbeginnumber(lead)) {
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
    qsizetype p = start;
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
    // The white space passed over to find it is remembered for the next
    // item, which begins there unless the parser moves the position.
    fwhitefrom = fpos;
    fwhiteto = int(skipwhitefrom(p));
    const char16_t lead = d[fwhiteto - 1];
    const char16_t first = word[0].unicode();
    if (first >= u'a' && first <= u'z') {
        if (lead != u'D' && lead != u'd' && !(newdefblock && lead == u':'))
            item.kind = liIdentifier;
        else
            readlowercaseword(item, start, lead);
    } else {
        if (!isindex && !newdefblock && !mightbeginnumber(lead))
            item.kind = liType;
        else
            readcapitalword(item, start, lead);
    }
}

void tmibfile::nextitem(tmibitem &item)
{
    const qsizetype n = fsource.size();
    const char16_t *d = chars();
    // A comment (or tag) writes its text into the record, and the item read
    // after it overwrites that text again unless it is an item that writes
    // no text. So the text of the last comment passed over (its range,
    // 1-based, both included) is written only where it survives: before
    // such an item is returned, and before an error leaves.
    qsizetype commentstart = 0; // 0: no comment before this item
    qsizetype commentend = 0;
    const auto keepcomment = [&] {
        if (commentstart != 0)
            item.text = rangeview(commentstart, commentend);
    };
    try {
        for (;;) {
            // The scans below stop at the text's final 0 (see chars), so they
            // start at most there: a position set past the end reads the end.
            if (fpos == fwhitefrom)
                fpos = fwhiteto;
            else if (fpos <= n)
                fpos = int(skipwhitefrom(fpos));
            if (fpos > n) {
                item.kind = liEnd;
                keepcomment();
                return;
            }
            const char16_t c = d[fpos - 1];
            if (iswordstart(c)) {
                readword(item);
                break;
            }
            if (!readsymbol(item, c, commentstart, commentend))
                continue; // a comment, a tag or a lone "." or ":"
            if (commentstart != 0 && item.kind != liCString && item.kind != liHString)
                keepcomment();
            break;
        }
    } catch (...) {
        keepcomment();
        throw;
    }
    newdefblock = false;
    if (item.kind == liCharakter && item.charakter == u'{' && item.reserved == rkSEQUENCE)
        newdefblock = true;
}

// The item at fpos, which begins with c, neither white space nor a word's
// first letter. False when it is passed over: a comment or tag (whose range
// goes to commentstart and commentend) or a lone "." or ":".
bool tmibfile::readsymbol(tmibitem &item, char16_t c, qsizetype &commentstart, qsizetype &commentend)
{
    const qsizetype n = fsource.size();
    const char16_t *d = chars();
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
            return false;
        } else {
            readtag(item);
            commentstart = start;
            commentend = fpos - 1;
            return false;
        }
        return true;
    case u'\'':
        readquotednumber(item);
        return true;
    case u'"': {
        const qsizetype close = posfrom(u"\"", fsource, fpos + 1);
        const qsizetype end = close == 0 ? n + 1 : close;
        item.text = QStringView(fsource).mid(fpos, end - fpos - 1);
        item.kind = liCString;
        fpos = int(qMin(end + 1, n + 1));
        return true;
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
            return false;
        }
        readnumber(item);
        return true;
    case u'/':
        if (next == u'*') {
            const qsizetype close = posfrom(u"*/", fsource, fpos + 2);
            fpos = int(close == 0 ? n + 1 : close + 2);
            item.kind = liComment;
            commentstart = start;
            commentend = fpos - 1;
            return false;
        }
        unexpectedcharacter(c);
    case u'0': case u'1': case u'2': case u'3': case u'4':
    case u'5': case u'6': case u'7': case u'8': case u'9':
        readnumber(item);
        return true;
    default:
        if (!ispunctuation(c))
            unexpectedcharacter(c);
        item.kind = liCharakter;
        item.charakter = QChar(c);
        ++fpos;
        if (c == u']' && next == u']') {
            item.kind = liRightVersionBrackets;
            ++fpos;
        } else if (c == u'{' || c == u'}') {
            // A doubled brace separated by white space reads as one, except
            // a closing one where an enumeration closes inside an element
            // list: «{ a(1) } }».
            const qsizetype q = skipwhitefrom(fpos);
            if (d[q - 1] == c && chunkendsat(q + 1) && (c == u'{' || !chunkbeforeendswith(fpos - 2, u')')))
                fpos = int(q) + 1;
        }
        return true;
    }
}

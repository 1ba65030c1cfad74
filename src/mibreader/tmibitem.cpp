/*
 * Classifies words against the reserved word table and supplies the text helpers for searching,
 * case changes, integer reading and line joining. The table is sorted into buckets during
 * compilation, so reservedkindof only picks a bucket and compares the word with its rows through
 * matchesrow. Nothing here changes shared state: the table and buckets are constant, and the
 * helpers work on their arguments alone. Searches take and give 1-based positions, converting to
 * Qt's 0-based indexes inside, which leaves 0 free to mean "not found".
 */
#include "mibreader/tmibitem.h"

#include "common/asciicase.h"
#include "textfile/textfile.h"

#include <string_view>

// The rows that ignore case are exactly those with kind rkINTEGER, so "counter64" and "COUNTER64"
// both come back as rkINTEGER; setintegertype then tells these words apart by their text. Being
// constexpr lets makebuckets read the rows at compile time, while the extern declaration in the
// header gives the table external linkage. A changed row count must also be carried into the size
// of reservedbuckets::rows and the loop in makebuckets.
constexpr treservedrow reservedwords[88] = {
    {u"ABSENT", false, rkABSENT},
    {u"ABSTRACT-SYNTAX", false, rkABSTRACTSYNTAX},
    {u"ALL", false, rkALL},
    {u"APPLICATION", false, rkAPPLICATION},
    {u"AUTOMATIC", false, rkAUTOMATIC},
    {u"BEGIN", false, rkBEGIN},
    {u"BIT", false, rkBIT},
    {u"BMPString", false, rkBMPString},
    {u"BOOLEAN", false, rkBOOLEAN},
    {u"BY", false, rkBY},
    {u"CHARACTER", false, rkCHARACTER},
    {u"CHOICE", false, rkCHOICE},
    {u"CLASS", false, rkCLASS},
    {u"COMPONENT", false, rkCOMPONENT},
    {u"COMPONENTS", false, rkCOMPONENTS},
    {u"CONSTRAINED", false, rkCONSTRAINED},
    {u"CONTAINING", false, rkCONTAINING},
    {u"Counter", true, rkINTEGER},
    {u"Counter32", true, rkINTEGER},
    {u"Counter64", true, rkINTEGER},
    {u"DEFAULT", false, rkDEFAULT},
    {u"DEFINITIONS", false, rkDEFINITIONS},
    {u"EMBEDDED", false, rkEMBEDDED},
    {u"ENCODED", false, rkENCODED},
    {u"END", false, rkEND},
    {u"ENUMERATED", false, rkENUMERATED},
    {u"EXCEPT", false, rkEXCEPT},
    {u"EXPLICIT", false, rkEXPLICIT},
    {u"EXPORTS", false, rkEXPORTS},
    {u"EXTENSIBILITY", false, rkEXTENSIBILITY},
    {u"EXTERNAL", false, rkEXTERNAL},
    {u"FALSE", false, rkFALSE},
    {u"FROM", false, rkFROM},
    {u"Gauge", true, rkINTEGER},
    {u"Gauge32", true, rkINTEGER},
    {u"GeneralizedTime", false, rkGeneralizedTime},
    {u"GeneralString", false, rkGeneralString},
    {u"GraphicString", false, rkGraphicString},
    {u"IA5String", false, rkIA5String},
    {u"IDENTIFIER", false, rkIDENTIFIER},
    {u"IMPLICIT", false, rkIMPLICIT},
    {u"IMPLIED", false, rkIMPLIED},
    {u"IMPORTS", false, rkIMPORTS},
    {u"INCLUDES", false, rkINCLUDES},
    {u"INSTANCE", false, rkINSTANCE},
    {u"INTEGER", true, rkINTEGER},
    {u"Integer32", true, rkINTEGER},
    {u"INTERSECTION", false, rkINTERSECTION},
    {u"ISO646String", false, rkISO646String},
    {u"MAX", false, rkMAX},
    {u"MACRO", false, rkMacro},
    {u"MIN", false, rkMIN},
    {u"MINUS-INFINITY", false, rkMINUSINFINITY},
    {u"NULL", false, rkNULL},
    {u"NumericString", false, rkNumericString},
    {u"OBJECT", false, rkOBJECT},
    {u"ObjectDescriptor", false, rkObjectDescriptor},
    {u"OCTET", false, rkOCTET},
    {u"OF", false, rkOF},
    {u"OPTIONAL", false, rkOPTIONAL},
    {u"PATTERN", false, rkPATTERN},
    {u"PDV", false, rkPDV},
    {u"PLUS-INFINITY", false, rkPLUSINFINITY},
    {u"PRESENT", false, rkPRESENT},
    {u"PrintableString", false, rkPrintableString},
    {u"PRIVATE", false, rkPRIVATE},
    {u"REAL", false, rkREAL},
    {u"RELATIVE-OID", false, rkRELATIVEOID},
    {u"SEQUENCE", false, rkSEQUENCE},
    {u"SET", false, rkSET},
    {u"SIZE", false, rkSIZE},
    {u"STRING", false, rkSTRING},
    {u"T61String", false, rkT61String},
    {u"TAGS", false, rkTAGS},
    {u"TeletexString", false, rkTeletexString},
    {u"TimeTicks", true, rkINTEGER},
    {u"TRUE", false, rkTRUE},
    {u"TYPE-IDENTIFIER", false, rkTYPEIDENTIFIER},
    {u"UNION", false, rkUNION},
    {u"UNIQUE", false, rkUNIQUE},
    {u"UNIVERSAL", false, rkUNIVERSAL},
    {u"UniversalString", false, rkUniversalString},
    {u"Unsigned32", true, rkINTEGER},
    {u"UTCTime", false, rkUTCTime},
    {u"UTF8String", false, rkUTF8String},
    {u"VideotexString", false, rkVideotexString},
    {u"VisibleString", false, rkVisibleString},
    {u"WITH", false, rkWITH},
};

namespace {

// The rows by length and first letter (ASCII, upper-cased), each bucket in
// table order, so a word is compared only with the few rows that can match.
// Every spelling begins with a letter and is at most maxreservedlength long.
constexpr qsizetype maxreservedlength = 16;
// Lengths 0 to 16 each get 26 slots, so the highest index, for length 16 and Z, is 16 * 26 + 25 =
// 441.
constexpr int bucketcount = (maxreservedlength + 1) * 26;

// The letter must already be upper case and within A to Z, or the index lands in another bucket or
// outside the array. BIT gives 3 * 26 + 1 = 79.
constexpr int bucketof(qsizetype length, char16_t letter) { return int(length) * 26 + (letter - u'A'); }

constexpr qsizetype spellinglength(const char16_t *s)
{
    qsizetype n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

// The extra entry in first closes the last bucket, so b + 1 is a valid index for every bucket. One
// byte per entry is enough because no value exceeds the 88 rows.
struct reservedbuckets {
    // Rows of bucket b are rows[first[b]] .. rows[first[b + 1] - 1].
    quint8 first[bucketcount + 1] = {};
    quint8 rows[88] = {};
};

// Built while compiling: a look-up pays no check that the table is ready.
constexpr reservedbuckets makebuckets()
{
    reservedbuckets t;
    int count[bucketcount] = {};
    for (const treservedrow &r : reservedwords)
        ++count[bucketof(spellinglength(r.spelling), asciicase::upper(r.spelling[0]))];
    int at = 0;
    for (int b = 0; b < bucketcount; ++b) {
        // An empty bucket gets the same start as the one after it, so a look-up there runs no
        // comparison.
        t.first[b] = quint8(at);
        at += count[b];
    }
    t.first[bucketcount] = quint8(at);
    int fill[bucketcount] = {};
    // Going through the rows in ascending order keeps table order within a bucket: MAX and MIN
    // share length 3 and letter M, and MAX stays first.
    for (int i = 0; i < 88; ++i) {
        const int b = bucketof(spellinglength(reservedwords[i].spelling), asciicase::upper(reservedwords[i].spelling[0]));
        t.rows[t.first[b] + fill[b]++] = quint8(i);
    }
    return t;
}

constexpr reservedbuckets buckets = makebuckets();

// Compares no lengths: the caller must pass a word as long as the spelling, which holds for rows
// taken from the word's own bucket. A shorter spelling would be read past its end.
bool matchesrow(QStringView word, const treservedrow &row)
{
    const char16_t *s = row.spelling;
    const QChar *w = word.data();
    if (row.ignorecase) {
        for (qsizetype i = 0; i < word.size(); ++i)
            if (asciicase::upper(w[i].unicode()) != asciicase::upper(s[i]))
                return false;
    } else {
        for (qsizetype i = 0; i < word.size(); ++i)
            if (w[i].unicode() != s[i])
                return false;
    }
    return true;
}

} // namespace

TReservedKind reservedkindof(QStringView word)
{
    if (word.isEmpty() || word.size() > maxreservedlength)
        return rkNone;
    // The bucket is chosen by the upper-cased letter even for exact-case rows, so "begin" reaches
    // the row of BEGIN and is turned down only by matchesrow.
    const char16_t letter = asciicase::upper(word[0].unicode());
    // A word starting with a digit, a hyphen or a non-ASCII letter has no bucket, and its index
    // could fall outside the array.
    if (letter < u'A' || letter > u'Z')
        return rkNone;
    const int b = bucketof(word.size(), letter);
    // The first matching row in table order wins.
    for (int k = buckets.first[b]; k < buckets.first[b + 1]; ++k) {
        const treservedrow &row = reservedwords[buckets.rows[k]];
        if (matchesrow(word, row))
            return row.kind;
    }
    return rkNone;
}

// The bounds test comes first so that mid is never cut short. With text "a ::=" and s "::=", p = 3
// passes because 2 + 3 = 5 is the text's size, while p = 4 fails.
bool matchat(QStringView s, QStringView text, qsizetype p)
{
    if (p < 1 || p - 1 + s.size() > text.size())
        return false;
    return text.mid(p - 1, s.size()) == s;
}

// From "abcdef", 2 to 4 gives "bcd". A start beyond the text or a reversed range ends with b < a
// and gives an empty string.
QString copyrange(const QString &text, qsizetype a, qsizetype b)
{
    if (a < 1)
        a = 1;
    if (b > text.size())
        b = text.size();
    if (b < a)
        return QString();
    return text.mid(a - 1, b - a + 1);
}

qsizetype posfrom(QStringView sub, QStringView text, qsizetype p)
{
    if (p < 1)
        p = 1;
    if (p > text.size())
        return 0;
    const qsizetype i = text.indexOf(sub, p - 1, Qt::CaseSensitive);
    return i < 0 ? 0 : i + 1;
}

QChar upcasechar(QChar c) { return asciicase::upper(c); }
QChar lowcasechar(QChar c) { return asciicase::lower(c); }

// Reading through at() does not detach, so a string without lower-case ASCII letters keeps sharing
// its data; the first write makes the private copy.
void upperinplace(QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s.at(i).unicode();
        if (u >= u'a' && u <= u'z')
            s[i] = QChar(char16_t(u - 32));
    }
}

// Clearing ok at the start makes every early return a failure. The whole text must be used up, so
// a trailing blank, a lone sign or a bare "0x" fails. Since 0 is also a valid value, only ok tells
// "0" from a failure.
qint32 strtoint32(QStringView s, bool *ok)
{
    if (ok)
        *ok = false;
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size())
        return 0;
    quint64 v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return 0;
        v = v * (hex ? 16 : 10) + quint64(d);
        // Testing after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit arithmetic cannot overflow however long the text is.
        if (v > 0xFFFFFFFFull)
            return 0;
    }
    qint64 r;
    if (hex) {
        // Hexadecimal covers the whole 32-bit pattern and wraps to signed.
        r = qint64(qint32(quint32(v)));
        if (negative)
            r = -r;
        if (r < INT32_MIN || r > INT32_MAX)
            return 0;
    } else {
        // The sign is applied before the range test, so "-2147483648" is accepted and "2147483648"
        // is not.
        r = negative ? -qint64(v) : qint64(v);
        if (r < INT32_MIN || r > INT32_MAX)
            return 0;
    }
    if (ok)
        *ok = true;
    return qint32(r);
}

bool isinteger(QStringView s)
{
    bool ok = false;
    strtoint32(s, &ok);
    return ok;
}

QString replaceall(const QString &s, const QString &from, const QString &to)
{
    QString r = s;
    return r.replace(from, to, Qt::CaseSensitive);
}

// The text " a CR LF b LF" yields "a b". An empty line in the middle still adds its blank, so "a
// LF LF b" gets two. Each blank stands for at least one break character, which is why the output
// cannot outgrow s.
QChar *writejoinedlines(QChar *d, QStringView s)
{
    // One pass over the lines (split at CR LF, CR or LF; a break at the very
    // end does not make another line), each trimmed of codes up to 32.
    const QChar *p = s.data();
    const qsizetype n = s.size();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = textfile::findLineBreak(s, start);
        qsizetype a = start, b = end;
        while (a < b && p[a].unicode() <= 32)
            ++a;
        while (b > a && p[b - 1].unicode() <= 32)
            --b;
        d = std::copy(p + a, p + b, d);
        if (end == n)
            return d;
        qsizetype next = end + 1;
        // CR LF counts as one break; without this step the LF would end an extra empty line and
        // add a second blank.
        if (p[end] == u'\r' && next < n && p[next] == u'\n')
            ++next;
        if (next == n)
            return d; // the final break
        *d++ = u' ';
        start = next;
    }
}

// The scan stops at the first code up to 32, so a text without blanks or breaks is returned
// sharing its data instead of being copied.
QString joinlines(const QString &s)
{
    const QChar *p = s.constData();
    const qsizetype n = s.size();
    if (n == 0)
        return QString();
    qsizetype a = 0;
    while (a < n && p[a].unicode() > 32)
        ++a;
    if (a == n)
        return s; // no line break and nothing to trim: the text itself
    // The result is never longer than s: written in place, then cut to length.
    QString out(n, Qt::Uninitialized);
    QChar *const first = out.data();
    out.truncate(writejoinedlines(first, s) - first);
    return out;
}

#include "import/names.h"

#include "textfile/asciicase.h"
#include "textfile/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <utility>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <optional>
#include <iterator>

namespace mibimport {

const QString descriptionCutNotice = QStringLiteral(
    " ###### This description is too long, entry was truncated. Please refer to the MIB file for more information!");

QString cutDescription(const QString &description)
{
    if (description.size() <= descriptionLimit)
        return description;
    return description.left(descriptionKeep) + descriptionCutNotice;
}

namespace {

constexpr bool isCapital(QChar c) { return c.unicode() >= u'A' && c.unicode() <= u'Z'; }
constexpr bool isSmall(QChar c) { return c.unicode() >= u'a' && c.unicode() <= u'z'; }

constexpr bool isWordSeparator(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= 34)
        return true;
    switch (u) {
    case u'(': case u')': case u'*': case u'+': case u',': case u'-': case u'.':
    case u'/': case u':': case u';': case u'<': case u'=': case u'>': case u'?':
    case u'[': case u'\\': case u']': case u'^': case u'{': case u'|': case u'}':
        return true;
    default:
        return false;
    }
}

// isWordSeparator and isCapital for ASCII as a table (everything above is
// neither).
enum tcharclass : quint8 { ccOther, ccSeparator, ccCapital };
constexpr std::array<quint8, 128> charClasses = [] {
    std::array<quint8, 128> t{};
    for (char16_t c = 0; c < 128; ++c) {
        if (isWordSeparator(QChar(c)))
            t[c] = ccSeparator;
        else if (isCapital(QChar(c)))
            t[c] = ccCapital;
    }
    return t;
}();

inline quint8 charClass(char16_t c) { return c < 128 ? charClasses[c] : quint8(ccOther); }

// Case-blind order first (full Unicode folding, so non-ASCII letters sort by
// their folded form), then code units, so the order never depends on the
// machine's locale.
} // namespace

int caseBlindCompare(QStringView a, QStringView b)
{
    // For ASCII texts the full folding lowers A-Z and keeps everything else,
    // so a plain loop gives the same order; any other text takes Qt's way.
    const qsizetype n = qMin(a.size(), b.size());
    const char16_t *pa = a.utf16();
    const char16_t *pb = b.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = pa[i], y = pb[i];
        if (x >= 0x80 || y >= 0x80)
            return QtPrivate::compareStrings(a, b, Qt::CaseInsensitive);
        const char16_t fx = asciicase::lower(x), fy = asciicase::lower(y);
        if (fx != fy) {
            // The rest may hold non-ASCII text, which cannot change the
            // order decided here: folding works unit by unit.
            return fx < fy ? -1 : 1;
        }
    }
    for (qsizetype i = n; i < a.size(); ++i) {
        if (pa[i] >= 0x80)
            return QtPrivate::compareStrings(a, b, Qt::CaseInsensitive);
    }
    for (qsizetype i = n; i < b.size(); ++i) {
        if (pb[i] >= 0x80)
            return QtPrivate::compareStrings(a, b, Qt::CaseInsensitive);
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {

int wordOrder(const QString &a, const QString &b)
{
    const int c = caseBlindCompare(a, b);
    if (c != 0)
        return c;
    return QString::compare(a, b, Qt::CaseSensitive);
}

QString replaceValue(const QStringList &replacelist, const QString &key)
{
    for (const QString &line : replacelist) {
        const qsizetype eq = line.indexOf(u'=');
        const QString k = eq < 0 ? line : line.left(eq);
        if (asciicase::equals(k, key))
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return QString();
}

// Index of needle in hay at or after from, comparing with ASCII letters folded.
qsizetype indexOfAsciiCaseBlind(const QString &hay, const QString &needle, qsizetype from)
{
    const qsizetype n = needle.size();
    for (qsizetype i = from; i + n <= hay.size(); ++i) {
        if (asciicase::equals(QStringView(hay).mid(i, n), needle))
            return i;
    }
    return -1;
}

} // namespace

bool tdescriptionwords::add(const QString &word)
{
    qsizetype lo = 0, hi = fwords.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        if (wordOrder(fwords[mid], word) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // ASCII case-blind duplicates compare equal under the Unicode folding too,
    // so they sit next to the insertion point.
    for (qsizetype i = lo; i < fwords.size() && caseBlindCompare(fwords[i], word) == 0; ++i) {
        if (asciicase::equals(fwords[i], word))
            return false;
    }
    for (qsizetype i = lo - 1; i >= 0 && caseBlindCompare(fwords[i], word) == 0; --i) {
        if (asciicase::equals(fwords[i], word))
            return false;
    }
    fwords.insert(lo, word);
    return true;
}

namespace {

// The position of the first capital A-Z at or after from, or n.
qsizetype nextCapital(const char16_t *p, qsizetype from, qsizetype n)
{
    qsizetype i = from;
#if defined(__SSE2__)
    // c - 'A' below 26 as an unsigned number, compared signed after
    // flipping the top bit.
    const __m128i a = _mm_set1_epi16(u'A');
    const __m128i flip = _mm_set1_epi16(qint16(0x8000));
    const __m128i limit = _mm_set1_epi16(qint16(0x8000 + 26));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const __m128i capital = _mm_cmplt_epi16(_mm_xor_si128(_mm_sub_epi16(v, a), flip), limit);
        const unsigned mask = unsigned(_mm_movemask_epi8(capital));
        if (mask != 0)
            return i + qsizetype(__builtin_ctz(mask) / 2);
    }
#endif
    for (; i < n; ++i) {
        if (isCapital(QChar(p[i])))
            return i;
    }
    return n;
}

} // namespace

void collectDescriptionWords(const QString &text, tdescriptionwords &words)
{
    // Words are the runs between separators; only a word holding a capital
    // can hold two, so the scan goes from capital to capital and looks at
    // the word around each.
    words.clear();
    const qsizetype n = text.size();
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    // Everything before `from` is done; from is 0 or the separator after a
    // word already looked at.
    qsizetype from = 0;
    for (;;) {
        const qsizetype capital = nextCapital(p, from, n);
        if (capital >= n)
            break;
        qsizetype start = capital;
        while (start > from && charClass(p[start - 1]) != ccSeparator)
            --start;
        int capitals = 1;
        qsizetype end = capital + 1;
        for (; end < n; ++end) {
            const quint8 cls = charClass(p[end]);
            if (cls == ccSeparator)
                break;
            capitals += cls == ccCapital ? 1 : 0;
        }
        if (capitals >= 2)
            words.add(text.mid(start, end - start));
        from = end;
    }
}

QStringList loadReplaceList(const QString &programfolder)
{
    const QString path = QDir(programfolder).filePath(QStringLiteral("replacelist.txt"));
    if (!QFileInfo(path).isFile())
        return {};
    return textfile::readLines(path);
}

namespace {

// Whether the replace list holds a line whose key is not empty; only those
// change a name.
bool hasReplaceKeys(const QStringList &replacelist)
{
    for (const QString &line : replacelist) {
        if (!line.isEmpty() && line[0] != u'=')
            return true;
    }
    return false;
}

} // namespace

QString readableName(const QString &input, const tdescriptionwords *words, const QStringList &replacelist)
{
    QString text = input;

    if (words) {
        // The search position deliberately carries over from one word to the
        // next: a word found only before the last marked word stays unmarked.
        qsizetype pos = 0;
        for (const QString &w : words->words()) {
            for (;;) {
                qsizetype adj = 0;
                qsizetype p = text.indexOf(w, pos);
                if (p < 0 && w.endsWith(u's')) {
                    p = text.indexOf(QStringView(w).left(w.size() - 1), pos);
                    adj = 1;
                }
                if (p < 0)
                    break;
                text.insert(p + w.size() - adj, u' ');
                text.insert(p, u' ');
                pos = p + w.size() + 1;
            }
        }
    }

    // A blank between a small letter and a capital followed by a small
    // letter. The blank inserted before a capital is no small letter, so
    // each check sees the letters of the text as it was: one pass suffices.
    // Then a blank as second character after a small letter goes, when the
    // text is longer than 4.
    const qsizetype n = text.size();
    const char16_t *src = reinterpret_cast<const char16_t *>(text.constData());
    const auto splitsafter = [src, n](qsizetype i) {
        return isSmall(src[i]) && i + 2 < n && isCapital(src[i + 1]) && isSmall(src[i + 2]);
    };

    if (!hasReplaceKeys(replacelist)) {
        // Split and lowered in one pass (at most one blank per two
        // characters), then cut.
        QVarLengthArray<char16_t, 256> buffer(n + n / 2 + 1);
        char16_t *const begin = buffer.data();
        char16_t *d = begin;
        for (qsizetype i = 0; i < n; ++i) {
            *d++ = asciicase::lower(src[i]);
            if (splitsafter(i))
                *d++ = u' ';
        }
        const qsizetype m = d - begin;
        if (m > 4 && isSmall(src[0]) && begin[1] == u' ') {
            QString out(m - 1, Qt::Uninitialized);
            char16_t *o = reinterpret_cast<char16_t *>(out.data());
            o[0] = begin[0];
            std::copy(begin + 2, d, o + 1);
            return out;
        }
        return QString(reinterpret_cast<const QChar *>(begin), m);
    }

    qsizetype blanks = 0;
    for (qsizetype i = 0; i < n; ++i)
        blanks += splitsafter(i) ? 1 : 0;
    const bool blanksecond = n + blanks > 4 && isSmall(src[0]) && (splitsafter(0) || src[1] == u' ');
    if (blanks > 0) {
        QString split(n + blanks, Qt::Uninitialized);
        char16_t *d = reinterpret_cast<char16_t *>(split.data());
        for (qsizetype i = 0; i < n; ++i) {
            *d++ = src[i];
            if (splitsafter(i))
                *d++ = u' ';
        }
        text = std::move(split);
    }
    if (blanksecond)
        text.remove(1, 1);

    for (const QString &line : replacelist) {
        const qsizetype eq = line.indexOf(u'=');
        const QString key = eq < 0 ? line : line.left(eq);
        // An empty key (a blank line in the file) would insert its value
        // between any two blanks; it stands for no word and is passed over.
        if (key.isEmpty())
            continue;
        const QString hay = u' ' + text;
        const qsizetype p = indexOfAsciiCaseBlind(hay, u' ' + key + u' ', 0);
        if (p < 0)
            continue;
        text.remove(p, key.size());
        text.insert(p, replaceValue(replacelist, key));
    }

    return asciicase::toLower(text);
}

tunitguess guessUnit(const QString &objectname)
{
    enum tokenkind { mega, kilo, plain, length, secper, percent, kbpersec };
    struct token {
        const char16_t *text;
        tokenkind kind;
    };
    static const token tokens[] = {
        {u"MBytes", mega}, {u"Megabytes", mega}, {u"KBytes", kilo}, {u"Kilobytes", kilo},
        {u"Bytes", plain}, {u"Length", length}, {u"SecPer", secper}, {u"Percent", percent},
        {u"KBPerSec", kbpersec},
    };

    constexpr std::size_t tokencount = std::size(tokens);

    tunitguess g;
    g.indicator = objectname;
    // The first token in list order that occurs at all, at its first
    // occurrence: one pass records where each token first occurs.
    qsizetype first[tokencount];
    std::fill(std::begin(first), std::end(first), qsizetype(-1));
    const QStringView name(objectname);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c != u'M' && c != u'K' && c != u'B' && c != u'L' && c != u'S' && c != u'P')
            continue;
        for (std::size_t k = 0; k < tokencount; ++k) {
            if (first[k] < 0 && tokens[k].text[0] == c && name.mid(i).startsWith(QStringView(tokens[k].text)))
                first[k] = i;
        }
    }
    const token *found = nullptr;
    for (std::size_t k = 0; k < tokencount; ++k) {
        if (first[k] >= 0) {
            g.indicator.remove(first[k], QStringView(tokens[k].text).size());
            found = &tokens[k];
            break;
        }
    }
    // Unit texts are literals: no allocation per object.
    const bool persecond = g.indicator.contains(u"PerSec");
    const tunitclass byteclass = persecond ? tunitclass::custom : tunitclass::bytes;
    const QString bytes = persecond ? QStringLiteral("bytes/second") : QStringLiteral("bytes");
    if (!found) {
        g.units = persecond ? QStringLiteral("#/second") : QStringLiteral("#");
        g.unitclass = tunitclass::custom;
        return g;
    }
    switch (found->kind) {
    case mega:
        g.units = bytes;
        g.unitclass = byteclass;
        g.scale = QStringLiteral("1048576");
        g.multiply = true;
        break;
    case kilo:
        g.units = bytes;
        g.unitclass = byteclass;
        g.scale = QStringLiteral("1024");
        g.multiply = true;
        break;
    case plain:
        g.units = bytes;
        g.unitclass = byteclass;
        break;
    case length:
        g.units = persecond ? QStringLiteral("length/second") : QStringLiteral("length");
        g.unitclass = tunitclass::custom;
        break;
    case secper:
        g.units = QStringLiteral("seconds");
        g.unitclass = tunitclass::custom;
        break;
    case percent:
        g.units = persecond ? QStringLiteral("%/second") : QStringLiteral("%");
        g.unitclass = tunitclass::percent;
        break;
    case kbpersec:
        g.units = QStringLiteral("kbytes/sec");
        g.unitclass = tunitclass::custom;
        break;
    }
    return g;
}

namespace {

// The line breaks of (*ANY): "." stops at them and "$" matches before them.
bool isanynewline(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool hasbrokenutf16(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    // Most texts hold no surrogate at all: a plain pass the compiler can
    // vectorise settles those.
    bool anysurrogate = false;
    for (qsizetype i = 0; i < n; ++i)
        anysurrogate |= (p[i] & 0xF800) == 0xD800;
    if (!anysurrogate)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isHighSurrogate(p[i])) {
            if (i + 1 >= n || !QChar::isLowSurrogate(p[i + 1]))
                return true;
            ++i;
        } else if (QChar::isLowSurrogate(p[i])) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace {

// "--.*$", multi-line: every "--" up to the next line break goes.
QString stripLineComments(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    QString out;
    out.reserve(n);
    qsizetype from = 0;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (p[i] == u'-' && p[i + 1] == u'-') {
            out.append(QStringView(p + from, i - from));
            qsizetype j = i + 2;
            while (j < n && !isanynewline(p[j]))
                ++j;
            from = j;
            i = j - 1;
        }
    }
    out.append(QStringView(p + from, n - from));
    return out;
}

// "/\*[^*^/]*\*/": the first "/*" whose next "*", "^" or "/" is the "*" of a
// "*/". A "/" that could start a later match is one of those characters, so
// the search never goes back. Removes that match from text and returns true;
// otherwise returns false and sets *open to where a search ran into the end
// of the text (text.size() when none did): in a longer text that begins with
// this one, a match could start there, and only there or later.
bool removeFirstBlockComment(QString &text, qsizetype *open)
{
    const char16_t *o = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype m = text.size();
    *open = m;
    for (qsizetype s = 0; s + 1 < m;) {
        if (o[s] != u'/' || o[s + 1] != u'*') {
            ++s;
            continue;
        }
        qsizetype q = s + 2;
        while (q < m && o[q] != u'*' && o[q] != u'^' && o[q] != u'/')
            ++q;
        if (q + 1 < m && o[q] == u'*' && o[q + 1] == u'/') {
            text.remove(s, q + 2 - s);
            return true;
        }
        if (q + 1 >= m) {
            *open = s;
            return false;
        }
        s = q;
    }
    // A "/" as the last character may begin a match with what follows.
    if (m > 0 && o[m - 1] == u'/')
        *open = m - 1;
    return false;
}

// headerModuleName of a stripped text of which only the first `known`
// characters are certain (the whole text when complete); nullopt when the
// answer depends on what follows them.
std::optional<QString> headerModuleNameIn(QStringView text, qsizetype known, bool complete)
{
    static constexpr char16_t word[] = u"DEFINITIONS";
    constexpr qsizetype wordlength = 11;
    qsizetype d = -1;
    for (qsizetype i = 0; i + wordlength <= known; ++i) {
        if (asciicase::upper(text[i].unicode()) != u'D')
            continue;
        qsizetype k = 1;
        while (k < wordlength && asciicase::upper(text[i + k].unicode()) == word[k])
            ++k;
        if (k == wordlength) {
            d = i;
            break;
        }
    }
    if (d < 0)
        return complete ? std::optional<QString>(QString()) : std::nullopt;
    // The one character after the word is skipped unseen: "DEFINITIONS::="
    // loses its first colon and is no header.
    qsizetype e = d + wordlength + 1;
    while (e < known && text[e].unicode() <= 32)
        ++e;
    if (e + 3 > known)
        return complete ? std::optional<QString>(QString()) : std::nullopt;
    if (text.mid(e, 3) != u"::=")
        return QString();
    QStringView head = text.left(d);
    while (!head.isEmpty() && head.front().unicode() <= 32)
        head = head.mid(1);
    while (!head.isEmpty() && head.back().unicode() <= 32)
        head.chop(1);
    qsizetype cut = -1;
    for (qsizetype i = head.size() - 1; i >= 0; --i) {
        const char16_t c = head[i].unicode();
        if (c == u' ' || c == u'\n' || c == u'\r' || c == 8) {
            cut = i;
            break;
        }
    }
    return asciicase::toUpper(head.mid(cut + 1));
}

} // namespace

QString stripComments(const QString &text)
{
    // The regular expressions match nothing in text that is not valid UTF-16.
    if (hasbrokenutf16(text))
        return stripCommentsByExpression(text);
    QString out = stripLineComments(text);
    qsizetype open;
    removeFirstBlockComment(out, &open);
    return out;
}

std::optional<QString> headerModuleNameOfStart(const QString &start)
{
    if (start.isEmpty() || !start.endsWith(u'\n') || hasbrokenutf16(start))
        return std::nullopt;
    // A line comment ends at the final line feed, so the start's stripped
    // form begins the whole text's. The first block comment is the same in
    // both when the start holds it whole; otherwise nothing before the point
    // where a search for one ran into the end can change.
    QString stripped = stripLineComments(start);
    qsizetype open;
    const qsizetype known = removeFirstBlockComment(stripped, &open) ? stripped.size() : open;
    return headerModuleNameIn(stripped, known, false);
}

QString stripCommentsByExpression(const QString &text)
{
    // (*ANY): every line break ends a line comment, also a lone CR.
    static const QRegularExpression linecomment(QStringLiteral("(*ANY)--.*$"),
                                                QRegularExpression::MultilineOption);
    static const QRegularExpression blockcomment(QStringLiteral("/\\*[^*^/]*\\*/"));
    QString out = text;
    out.replace(linecomment, QString());
    const QRegularExpressionMatch m = blockcomment.match(out);
    if (m.hasMatch())
        out.remove(m.capturedStart(), m.capturedLength());
    return out;
}

namespace {

// The index of the first line of params named `name` and the position of its
// value; {-1, 0} when there is none.
std::pair<qsizetype, qsizetype> findParam(const QStringList &params, QStringView name)
{
    // A line's name ends at its first "=", so a name holding one matches none.
    for (QChar c : name) {
        if (c == u'=')
            return {-1, 0};
    }
    // A line whose text before position n equals the name (which holds no
    // "=") and that has "=" at n has its first "=" there: one look per line.
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QString &line = params.at(i);
        if (line.size() > n && line[n] == u'=' && asciicase::equals(QStringView(line).left(n), name))
            return {i, n + 1};
    }
    return {-1, 0};
}

} // namespace

QString paramValue(const QStringList &params, const QString &name)
{
    const auto [index, at] = findParam(params, name);
    if (index < 0)
        return QString();
    // The value is the end of its line: it shares the line's storage (a
    // description is often kilobytes long) instead of being copied, and the
    // line's terminating null ends it as well.
    QString::DataPointer value = params.at(index).data_ptr(); // one more reference to the storage
    value.ptr += at;
    value.size -= at;
    return QString(std::move(value));
}

QStringView paramView(const QStringList &params, QStringView name)
{
    const auto [index, at] = findParam(params, name);
    return index < 0 ? QStringView() : QStringView(params.at(index)).mid(at);
}

// For ASCII text Qt's case folding is that of the ASCII letters, so a plain
// scan gives its answer.
qsizetype indexOfTable(const QString &group)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(group.constData());
    const qsizetype n = group.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80)
            return group.indexOf(QStringLiteral("table"), 0, Qt::CaseInsensitive);
    }
    for (qsizetype i = 0; i + 5 <= n; ++i) {
        if ((p[i] | 0x20) == u't' && asciicase::equals(QStringView(p + i, 5), u"table"))
            return i;
    }
    return -1;
}

QString trimControls(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

QString headerModuleName(const QString &strippedtext)
{
    return *headerModuleNameIn(strippedtext, strippedtext.size(), true);
}

} // namespace mibimport

#include "import/names.h"

#include "common/asciicase.h"
#include "textfile/textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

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

// The part before the first "=" of a replace list line (all of it without one).
QStringView replaceKey(const QString &line)
{
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QStringView(line) : QStringView(line).left(eq);
}

QString replaceValue(const QStringList &replacelist, QStringView key)
{
    for (const QString &line : replacelist) {
        const QStringView k = replaceKey(line);
        if (asciicase::equals(k, key))
            return k.size() == line.size() ? QString() : line.mid(k.size() + 1);
    }
    return QString();
}

// Where key first stands in text at the start or after a blank, and is
// followed by a blank, comparing with ASCII letters folded; -1 when it does
// not. (A key that ends the text is not found.)
qsizetype indexOfBlankedKey(QStringView text, QStringView key)
{
    const qsizetype n = key.size();
    for (qsizetype i = 0; i + n < text.size(); ++i) {
        if ((i == 0 || text[i - 1] == u' ') && text[i + n] == u' ' && asciicase::equals(text.mid(i, n), key))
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
        const QStringView key = replaceKey(line);
        // An empty key (a blank line in the file) would insert its value
        // between any two blanks; it stands for no word and is passed over.
        if (key.isEmpty())
            continue;
        const qsizetype p = indexOfBlankedKey(text, key);
        if (p < 0)
            continue;
        text.remove(p, key.size());
        text.insert(p, replaceValue(replacelist, key));
    }

    return asciicase::toLower(text);
}

} // namespace mibimport

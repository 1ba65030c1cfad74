#include "textfile/textfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <bit>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <limits>

namespace textfile {

efileerror::efileerror(const QString &message, const QString &filename)
    : std::runtime_error(message.toStdString()), fmessage(message), ffilename(filename)
{
}

namespace {

// Windows-1252 for bytes 0x80..0x9F; the rest of the code page equals
// Latin-1. The five undefined bytes map to the C1 control of the same value,
// as the Windows conversion functions do. Files without a byte-order mark are
// read in the ANSI code page of a Western-European Windows system, which is
// this one: it is what MIB files from Windows tools are written in.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The breaks of the bytes, counted for the size of the decoded text, and
// whether any byte is 0x80 or above.
struct tbreakcount {
    qsizetype feeds = 0;
    qsizetype returns = 0;
    qsizetype pairs = 0; // CR LF
    bool high = false;
};

tbreakcount countBreaks(const char *const p, const qsizetype n)
{
    tbreakcount count;
    // Every line feed without a carriage return before it and every carriage
    // return without a line feed after it gains a character: the breaks
    // count once each, less the pairs that are already CR LF.
    qsizetype i = 0;
#ifdef __SSE2__
    {
        // Matches are counted per byte lane (a comparison gives -1 where it
        // holds) and the lanes summed before any can pass 255.
        const __m128i zero = _mm_setzero_si128();
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        const auto lanesum = [&zero](__m128i lanes) {
            const __m128i sums = _mm_sad_epu8(lanes, zero);
            return qsizetype(_mm_cvtsi128_si32(sums)) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
        };
        __m128i seenhigh = zero;
        __m128i feedlanes = zero;
        __m128i returnlanes = zero;
        __m128i pairlanes = zero;
        int blocks = 0;
        // The pair test looks at the byte after each one, so blocks stop one short.
        for (; i + 17 <= n; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 1));
            const __m128i isreturn = _mm_cmpeq_epi8(v, cr);
            feedlanes = _mm_sub_epi8(feedlanes, _mm_cmpeq_epi8(v, lf));
            returnlanes = _mm_sub_epi8(returnlanes, isreturn);
            pairlanes = _mm_sub_epi8(pairlanes, _mm_and_si128(isreturn, _mm_cmpeq_epi8(next, lf)));
            seenhigh = _mm_or_si128(seenhigh, v);
            if (++blocks == 255) {
                count.feeds += lanesum(feedlanes);
                count.returns += lanesum(returnlanes);
                count.pairs += lanesum(pairlanes);
                feedlanes = returnlanes = pairlanes = zero;
                blocks = 0;
            }
        }
        count.feeds += lanesum(feedlanes);
        count.returns += lanesum(returnlanes);
        count.pairs += lanesum(pairlanes);
        count.high = _mm_movemask_epi8(seenhigh) != 0;
    }
#endif
    for (; i < n; ++i) {
        const char c = p[i];
        if (c == '\n') {
            ++count.feeds;
        } else if (c == '\r') {
            ++count.returns;
            if (i + 1 < n && p[i + 1] == '\n')
                ++count.pairs;
        }
        count.high |= (static_cast<unsigned char>(c) & 0x80) != 0;
    }
    return count;
}

// Widens the bytes into d, each break of any kind written as CR LF; returns
// the end of what was written. d has room for all of it.
QChar *widenLines(const char *const p, const qsizetype n, QChar *d, QChar *const dend)
{
    qsizetype pos = 0;
    for (;;) {
#ifdef __SSE2__
        // Sixteen bytes are widened and stored whatever they hold; the text
        // goes on after the first break among them, which is then handled
        // below. Only while the text has room for all sixteen.
        const __m128i zero = _mm_setzero_si128();
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        while (pos + 16 <= n && dend - d >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + pos));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), _mm_unpackhi_epi8(v, zero));
            const int breaks = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
            if (breaks == 0) {
                pos += 16;
                d += 16;
                continue;
            }
            const int k = std::countr_zero(unsigned(breaks));
            pos += k;
            d += k;
            break;
        }
#endif
        // Bytes one at a time up to the next break or the end: all of them
        // without SSE2, else those of the last block.
        while (pos < n && p[pos] != '\n' && p[pos] != '\r')
            *d++ = QChar(char16_t(static_cast<unsigned char>(p[pos++])));
        if (pos >= n)
            break;
        // A break of any kind becomes CR LF; CR LF itself counts as one.
        if (p[pos] == '\r' && pos + 1 < n && p[pos + 1] == '\n')
            ++pos;
        ++pos;
        *d++ = u'\r';
        *d++ = u'\n';
    }
    return d;
}

// Bytes 0x80..0x9F, widened as Latin-1, become their Windows-1252 characters.
void mapCp1252High(QString &out)
{
    QChar *c = out.data();
    for (qsizetype k = 0; k < out.size(); ++k) {
        const char16_t u = c[k].unicode();
        if (u >= 0x80 && u < 0xA0)
            c[k] = QChar(cp1252High[u - 0x80]);
    }
}

// Windows-1252 bytes decoded with the line breaks normalised as
// normalizeLineBreaks does: the one decoding path that pays for its code.
// Module files are read whole and most have no byte-order mark; decoding
// and normalising them in one text, sixteen bytes at a time, makes the
// import of the largest modules about 5 % faster than decodeAnsi followed
// by normalizeLineBreaks (a second text of the file's size and two more
// passes). Two passes: the first counts the breaks to size the text, the
// second widens sixteen bytes at a time and stops only at the breaks. Bytes
// 0x80..0x9F, the only ones where Windows-1252 and Latin-1 differ, are
// mapped afterwards when the file holds any.
QString decodeAnsiLines(const QByteArray &bytes)
{
    const char *const p = bytes.constData();
    const qsizetype n = bytes.size();
    const tbreakcount count = countBreaks(p, n);
    const bool closeLast = n > 0 && p[n - 1] != '\r' && p[n - 1] != '\n';
    QString out(n + count.feeds + count.returns - 2 * count.pairs + (closeLast ? 2 : 0), Qt::Uninitialized);
    QChar *d = out.data();
    QChar *const dend = d + out.size();
    d = widenLines(p, n, d, dend);
    if (closeLast) {
        *d++ = u'\r';
        *d++ = u'\n';
    }
    Q_ASSERT(d == dend);
    if (count.high)
        mapCp1252High(out);
    return out;
}

QString decodeUtf16(const QByteArray &bytes, QStringConverter::Encoding enc)
{
    QStringDecoder dec(enc, QStringConverter::Flag::Default);
    return dec.decode(bytes);
}

} // namespace

QString decodeAnsi(const QByteArray &bytes)
{
    // Latin-1 through Qt's fast path, then the bytes where Windows-1252 differs.
    QString out = QString::fromLatin1(bytes);
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && u < 0xA0)
            c = QChar(cp1252High[u - 0x80]);
    }
    return out;
}

QByteArray encodeAnsi(const QString &text)
{
    QByteArray out;
    out.resize(text.size());
    char *d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        char b = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            b = static_cast<char>(u);
        } else {
            for (int k = 0; k < 32; ++k) {
                if (cp1252High[k] == u) {
                    b = static_cast<char>(0x80 + k);
                    break;
                }
            }
        }
        d[i] = b;
    }
    return out;
}

QString decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE"))
        return decodeUtf16(bytes.mid(2), QStringConverter::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return decodeUtf16(bytes.mid(2), QStringConverter::Utf16BE);
    return decodeAnsi(bytes);
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

qsizetype findLineBreak(QStringView text, qsizetype from)
{
    const char16_t *p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = qMax<qsizetype>(from, 0);
#ifdef __SSE2__
    // Eight code units at a time: the reader looks for line breaks in every
    // text it reads, and the byte-wise loop alone makes the import of the
    // largest modules about 5 % slower.
    const __m128i cr = _mm_set1_epi16('\r');
    const __m128i lf = _mm_set1_epi16('\n');
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)));
        if (mask != 0)
            return i + (__builtin_ctz(unsigned(mask)) >> 1);
    }
#endif
    for (; i < n; ++i)
        if (p[i] == u'\r' || p[i] == u'\n')
            return i;
    return n;
}

QString normalizeLineBreaks(const QString &text)
{
    const QChar *p = text.constData();
    const qsizetype n = text.size();
    // Lone CRs and LFs gain a character; a last line without a break gains two.
    qsizetype extra = 0;
    for (qsizetype i = findLineBreak(text, 0); i < n; i = findLineBreak(text, i + 1)) {
        if (p[i] == u'\r') {
            if (i + 1 < n && p[i + 1] == u'\n')
                ++i;
            else
                ++extra;
        } else {
            ++extra; // a line feed without a carriage return before it
        }
    }
    const bool closeLast = n > 0 && p[n - 1] != u'\r' && p[n - 1] != u'\n';
    if (extra == 0 && !closeLast)
        return text;
    QString out(n + extra + (closeLast ? 2 : 0), Qt::Uninitialized);
    QChar *d = out.data();
    qsizetype start = 0;
    while (start < n) {
        const qsizetype i = findLineBreak(text, start);
        d = std::copy(p + start, p + i, d);
        if (i == n)
            break;
        *d++ = u'\r';
        *d++ = u'\n';
        start = (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n') ? i + 2 : i + 1;
    }
    if (closeLast) {
        *d++ = u'\r';
        *d++ = u'\n';
    }
    Q_ASSERT(d == out.constData() + out.size());
    return out;
}

QString joinLines(const QStringList &lines)
{
    qsizetype total = 0;
    for (const QString &l : lines)
        total += l.size() + 2;
    QString out;
    out.reserve(total);
    for (const QString &l : lines) {
        out += l;
        out += QStringLiteral("\r\n");
    }
    return out;
}

namespace {

void openforreading(QFile &f, const QString &path)
{
    // Unbuffered: a read goes straight to the file, rather than through a
    // 16 KB buffer that reading the start of a file does not need.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw efileerror(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()), path);
}

[[noreturn]] void readfailed(const QFile &f, const QString &path)
{
    throw efileerror(QStringLiteral("Cannot read file \"%1\". %2").arg(path, f.errorString()), path);
}

// At most maxbytes from the start of an open file, in one read into a buffer
// no larger than the file (readAll, or read with a large maxbytes, would
// size the buffer by the request instead). Nothing from a sequential device.
QByteArray readupto(QFile &f, const QString &path, qint64 maxbytes)
{
    QByteArray bytes;
    const qint64 size = f.isSequential() ? 0 : qMin(f.size(), maxbytes);
    if (size > 0) {
        // Exactly the size: resize would round the block up to a power of two.
        bytes = QByteArray(size, Qt::Uninitialized);
        const qint64 got = f.read(bytes.data(), size);
        if (got < 0)
            readfailed(f, path);
        bytes.truncate(got);
    }
    return bytes;
}

// Appends what is left of the file to bytes: whatever its size did not tell
// (a file still growing, a pipe, a device). A source that gives more than
// maxunsized bytes that way (a device such as /dev/zero never ends) is
// refused rather than read until memory runs out; the largest real modules
// are a few MB.
constexpr qint64 maxunsized = qint64(128) << 20;

void appendrest(QFile &f, const QString &path, QByteArray &bytes)
{
    char chunk[64 * 1024];
    qint64 rest = 0;
    for (;;) {
        const qint64 got = f.read(chunk, sizeof chunk);
        if (got < 0)
            readfailed(f, path);
        if (got == 0)
            return;
        rest += got;
        if (rest > maxunsized)
            throw efileerror(QStringLiteral("Cannot read file \"%1\". It does not end within %2 MB.")
                                 .arg(path)
                                 .arg(maxunsized >> 20),
                             path);
        bytes.append(chunk, got);
    }
}

// File bytes as readText gives them.
QString decodetext(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return normalizeLineBreaks(decode(bytes));
    return decodeAnsiLines(bytes);
}

} // namespace

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    openforreading(f, path);
    QByteArray bytes = readupto(f, path, std::numeric_limits<qint64>::max());
    appendrest(f, path, bytes);
    return bytes;
}

QStringList readLines(const QString &path)
{
    return splitLines(decode(readBytes(path)));
}

QString readText(const QString &path)
{
    return decodetext(readBytes(path));
}

QString readTextStart(const QString &path, qint64 maxbytes, bool *whole)
{
    QFile f(path);
    openforreading(f, path);
    QByteArray bytes = readupto(f, path, maxbytes);
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    // A line feed byte is never part of a longer UTF-8 or Windows-1252
    // sequence, so cutting after one leaves whole characters and lines.
    const qsizetype lastfeed = bytes.lastIndexOf('\n');
    *whole = f.isSequential() || f.atEnd() || utf16 || lastfeed < 0;
    if (*whole)
        appendrest(f, path, bytes);
    else
        bytes.truncate(lastfeed + 1);
    return decodetext(bytes);
}

struct atomicfile::impl {
    explicit impl(const QString &p) : file(p), path(p) {}
    QSaveFile file;
    QString path;
    bool failed = false;
};

atomicfile::atomicfile(const QString &path) : d(new impl(path))
{
    if (!d->file.open(QIODevice::WriteOnly)) {
        const QString reason = d->file.errorString();
        delete d;
        throw efileerror(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason), path);
    }
}

atomicfile::~atomicfile()
{
    delete d; // an uncommitted QSaveFile removes its temporary file
}

void atomicfile::write(const char *data, qint64 size)
{
    if (!d->failed && d->file.write(data, size) != size)
        d->failed = true;
}

void atomicfile::commit()
{
    if (d->failed || !d->file.commit())
        throw efileerror(QStringLiteral("Cannot write file \"%1\". %2").arg(d->path, d->file.errorString()), d->path);
}

void writeBytesAtomically(const QString &path, const QByteArray &bytes)
{
    atomicfile f(path);
    f.write(bytes.constData(), bytes.size());
    f.commit();
}

void writeAnsiLines(const QString &path, const QStringList &lines)
{
    writeBytesAtomically(path, encodeAnsi(joinLines(lines)));
}

} // namespace textfile

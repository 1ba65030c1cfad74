#include "textfile/textfile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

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

QString decodeUtf16(const QByteArray &bytes, QStringConverter::Encoding enc)
{
    QStringDecoder dec(enc, QStringConverter::Flag::Default);
    return dec.decode(bytes);
}

} // namespace

QString decodeAnsi(const QByteArray &bytes)
{
    QString out;
    out.resize(bytes.size());
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        d[i] = (c >= 0x80 && c < 0xA0) ? QChar(cp1252High[c - 0x80]) : QChar(c);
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

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw efileerror(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()), path);
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw efileerror(QStringLiteral("Cannot read file \"%1\". %2").arg(path, f.errorString()), path);
    return bytes;
}

QStringList readLines(const QString &path)
{
    return splitLines(decode(readBytes(path)));
}

QString readText(const QString &path)
{
    return joinLines(readLines(path));
}

void writeBytesAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw efileerror(QStringLiteral("Cannot create file \"%1\". %2").arg(path, f.errorString()), path);
    if (f.write(bytes) != bytes.size() || !f.commit())
        throw efileerror(QStringLiteral("Cannot write file \"%1\". %2").arg(path, f.errorString()), path);
}

void writeAnsiLines(const QString &path, const QStringList &lines)
{
    writeBytesAtomically(path, encodeAnsi(joinLines(lines)));
}

} // namespace textfile

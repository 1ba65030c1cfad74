#pragma once
// Reading and writing text files the way both programs expect them: a
// byte-order mark picks UTF-8 or UTF-16, anything else is the ANSI code page
// (Windows-1252 here), and every line break becomes CR LF.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <string>

namespace textfile {

// A file that cannot be opened, read, created or written.
class efileerror : public std::runtime_error {
public:
    efileerror(const QString &message, const QString &filename);
    QString message() const { return fmessage; }
    QString filename() const { return ffilename; }

private:
    QString fmessage;
    QString ffilename;
};

// Decodes file bytes: UTF-8 or UTF-16 LE/BE by byte-order mark (which is
// dropped), otherwise Windows-1252.
QString decode(const QByteArray &bytes);

// Splits at CR LF, CR or LF. A final line break does not start another line,
// so "a\r\nb\r\n" and "a\r\nb" both give two lines and "" gives none.
QStringList splitLines(const QString &text);

// Every line followed by CR LF.
QString joinLines(const QStringList &lines);

// Index of the first CR or LF in text at or after from, or text.size().
qsizetype findLineBreak(QStringView text, qsizetype from);

// The text with every line break (CR LF, CR or LF) as CR LF and a CR LF after
// a last line that has none: joinLines(splitLines(text)) in one pass, and
// without a copy when the text is in that form already.
QString normalizeLineBreaks(const QString &text);

// The whole file decoded, split and joined again with CR LF.
// Throws efileerror when the file cannot be read.
QString readText(const QString &path);
QStringList readLines(const QString &path);

// The start of readText(path), for callers that can judge a file by its
// beginning: at most maxbytes of the file, cut after the last line feed among
// them, decoded and normalised the same way, so the result is a prefix of
// readText(path) made of whole lines. The whole file (exactly readText) when
// it is no longer than maxbytes, is UTF-16 or has no line feed in its first
// maxbytes; *whole tells which. Throws efileerror.
QString readTextStart(const QString &path, qint64 maxbytes, bool *whole);

// The raw bytes of a file. Throws efileerror when it cannot be read.
QByteArray readBytes(const QString &path);

// Windows-1252 bytes of a text; characters it cannot hold become '?'.
QByteArray encodeAnsi(const QString &text);
QString decodeAnsi(const QByteArray &bytes);

// Writes bytes to path through a temporary file in the same folder that
// replaces the target only once it is complete. Throws efileerror.
void writeBytesAtomically(const QString &path, const QByteArray &bytes);

// The same for a file written piece by piece: the target is replaced only by
// commit(), and left as it was when commit() is never reached or fails.
class atomicfile {
public:
    // Throws efileerror when the temporary file cannot be created.
    explicit atomicfile(const QString &path);
    ~atomicfile();
    atomicfile(const atomicfile &) = delete;
    atomicfile &operator=(const atomicfile &) = delete;
    void write(const char *data, qint64 size);
    // Throws efileerror when a write failed or the target cannot be replaced.
    void commit();

private:
    struct impl;
    impl *d;
};

// Writes lines, each followed by CR LF, in Windows-1252 without a byte-order
// mark. Throws efileerror.
void writeAnsiLines(const QString &path, const QStringList &lines);

} // namespace textfile

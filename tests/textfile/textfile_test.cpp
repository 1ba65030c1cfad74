#include "textfile/textfile.h"
#include "common/decimal.h"

#include "support/textcombinations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <thread>

namespace {

QByteArray operator""_b(const char *s, size_t n) { return QByteArray(s, static_cast<qsizetype>(n)); }

struct DecodeCase {
    const char *what;
    QByteArray bytes;
    QString text;
};

// The digits written into the buffer are those of QString::number, at both
// ends of the range and around every power of ten.
TEST(TextFile, DecimalEqualsQStringNumber)
{
    QList<qint64> values = {0, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
                            std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
    for (qint64 p = 1; p <= std::numeric_limits<qint64>::max() / 10; p *= 10)
        values << p - 1 << p << p + 1 << -p << -p - 1;
    for (const qint64 v : values) {
        char16_t digits[20];
        EXPECT_EQ(textfile::decimal(v, digits).toString(), QString::number(v)) << v;
    }
}

TEST(TextFile, DecodesByByteOrderMarkOrWindows1252)
{
    const DecodeCase cases[] = {
        {"utf-8 bom", "\xEF\xBB\xBF" "a\xC3\xA9" "b"_b, QString::fromUtf8("a\xC3\xA9" "b")},
        {"utf-16 le bom", "\xFF\xFE" "a\0\xE9\0"_b, QString::fromUtf8("a\xC3\xA9")},
        {"utf-16 be bom", "\xFE\xFF" "\0a\0\xE9"_b, QString::fromUtf8("a\xC3\xA9")},
        {"ansi latin", "caf\xE9"_b, QString::fromUtf8("caf\xC3\xA9")},
        {"ansi euro and quotes", "\x80\x93\x94"_b, QString::fromUtf8("\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D")},
        {"ansi undefined byte", "\x81"_b, QString(QChar(0x81))},
        {"utf-8 without bom is ansi", "\xC3\xA9"_b, QString::fromUtf8("\xC3\x83\xC2\xA9")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(textfile::decode(c.bytes), c.text);
    }
}

TEST(TextFile, SplitsAtEveryLineBreakAndJoinsWithCrLf)
{
    const struct {
        QString in;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(textfile::splitLines(c.in), c.lines);
    }
    EXPECT_EQ(textfile::joinLines({"a", "", "b"}), QString("a\r\n\r\nb\r\n"));
}

TEST(TextFile, ReadsFileAsCrLfText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("m.mib");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("A\nB\rC");
    f.close();
    EXPECT_EQ(textfile::readText(path), QString("A\r\nB\r\nC\r\n"));
}

// Texts built from pieces that meet every line-break rule: CR LF, lone CR,
// lone LF, LF CR, a break at the start, at the end, or none at the end.
QStringList breakcombinations()
{
    return testsupport::textcombinations({"a", "\r\n", "\r", "\n", "", QString::fromUtf8("\xC3\xA9")}, 4);
}

TEST(TextFile, NormalizeLineBreaksEqualsSplitAndJoin)
{
    // The breaks are searched in blocks: long texts with a break of each
    // kind at every offset, and two breaks at every distance.
    QStringList texts = breakcombinations();
    const QString run = QString::fromUtf8("abcdefghijklmnopqrstuvwxyz\xC3\xA9" "0123456789");
    for (const QString brk : {"\r\n", "\r", "\n"}) {
        for (qsizetype i = 0; i <= run.size(); ++i) {
            texts << run.left(i) + brk + run.mid(i);
            texts << run.left(i) + brk + run.mid(i) + brk;
            texts << run + run.left(i) + brk + "\r" + run.mid(i);
            texts << run.left(i) + "\n" + run.mid(i, 5) + brk + run;
        }
    }
    for (const QString &t : std::as_const(texts)) {
        SCOPED_TRACE(QString(t).replace("\r", "<CR>").replace("\n", "<LF>").toStdString());
        EXPECT_EQ(textfile::normalizeLineBreaks(t), textfile::joinLines(textfile::splitLines(t)));
    }
}

TEST(TextFile, ReadTextEqualsDecodeSplitAndJoin)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.mib");
    QList<QByteArray> contents;
    for (const QString &t : breakcombinations())
        contents << t.toLatin1();
    // Every Windows-1252 byte, in long lines (the widening works in blocks),
    // and the byte-order marks.
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all += char(b);
    // Breaks of each kind at every offset of long lines, pairs split across
    // the blocks the decoding works in, and texts ending at every offset.
    const QByteArray run = "abcdefghijklmnopqrstuvwxyz\x80\xE9" "0123456789ABCDEFGHIJKLMNOP";
    for (const QByteArray &brk : {"\r\n"_b, "\r"_b, "\n"_b}) {
        for (qsizetype i = 0; i <= run.size(); ++i) {
            contents << run.left(i) + brk + run.mid(i);
            contents << run.left(i) + brk + run.left(i) + brk;
            contents << run + run.left(i) + brk + "\r" + run.mid(i);
            contents << run.left(i) + "\n" + run.mid(i, 5) + brk + run;
        }
    }
    // Long texts whose breaks fall on the same byte of many blocks in a row
    // (lines of 16 and 8 bytes), and a mix of every kind.
    contents << QByteArray("abcdefghijklmn\r\n").repeated(5000) << QByteArray("abcdef\r\n").repeated(9000)
             << QByteArray("abcdefghijklmno\n").repeated(5000) + "tail"
             << QByteArray("ab\r\ncd\ref\ngh\n\rij\r\r\n\n").repeated(3000);
    contents << all << all + "\n" + all << all.repeated(5) + "\r\n"
             << QByteArray(1000, 'x') + "\r" + QByteArray(37, '\x80') << "\xEF\xBB\xBF" "a\nb\xC3\xA9\r"_b
             << "\xFF\xFE" "a\0\n\0\r\0b\0"_b << "\xFE\xFF" "\0a\0\r\0\n"_b << "\xEF\xBB\xBF"_b;
    for (const QByteArray &c : contents) {
        SCOPED_TRACE(c.toHex().toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c);
        f.close();
        EXPECT_EQ(textfile::readText(path), textfile::joinLines(textfile::splitLines(textfile::decode(c))));
    }
}

TEST(TextFile, MissingFileRaisesFileErrorNamingIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("nothere.mib");
    try {
        textfile::readText(path);
        FAIL() << "no error";
    } catch (const textfile::efileerror &e) {
        EXPECT_EQ(e.filename(), path);
        EXPECT_TRUE(e.message().contains(path));
    }
}

// What a file gives beyond the size the file system tells is read to its
// end: all of a pipe's text, but not an endless device, which is refused
// instead of filling memory.
TEST(TextFile, PipeIsReadWholeEndlessDeviceIsRefused)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.mib");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    std::thread writer([&] {
        QFile f(fifo);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    });
    const QString got = textfile::readText(fifo);
    writer.join();
    EXPECT_EQ(got, QString::fromLatin1(text));

    const QString endless = QStringLiteral("/dev/zero");
    if (!QFileInfo::exists(endless))
        GTEST_SKIP() << "no /dev/zero";
    try {
        textfile::readText(endless);
        FAIL() << "no error";
    } catch (const textfile::efileerror &e) {
        EXPECT_EQ(e.filename(), endless);
        EXPECT_EQ(e.message(), QStringLiteral("Cannot read file \"/dev/zero\". It does not end within 128 MB."));
    }
}

TEST(TextFile, AnsiRoundTripAndUnmappableCharacters)
{
    const QString s = QString::fromUtf8("\xE2\x82\xAC" "caf\xC3\xA9 \xE4\xB8\xAD");
    const QByteArray b = textfile::encodeAnsi(s);
    EXPECT_EQ(b, "\x80" "caf\xE9 ?"_b);
    EXPECT_EQ(textfile::decodeAnsi("\x80" "caf\xE9"_b), s.left(5));
}

TEST(TextFile, WritesAnsiLinesWithCrLfAndNoBom)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.mib");
    textfile::writeAnsiLines(path, {QString::fromUtf8("caf\xC3\xA9"), "x"});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "caf\xE9\r\nx\r\n"_b);
}

TEST(TextFile, AtomicFileWrittenInPiecesHoldsExactlyTheBytes)
{
    // Several megabytes in pieces of uneven sizes: whole megabytes are handed
    // to the disk while the rest is still being written.
    QTemporaryDir dir;
    const QString path = dir.filePath("big.oidlib");
    textfile::writeBytesAtomically(path, "old"_b);
    QByteArray expected;
    {
        textfile::atomicfile f(path);
        for (int i = 0; expected.size() < 3 * 1024 * 1024 + 17; ++i) {
            const QByteArray piece = QByteArray::number(i) + QByteArray(i % 70000, char('a' + i % 26)) + "\r\n";
            f.write(piece.constData(), piece.size());
            expected += piece;
            if (i == 3) {
                QFile old(path); // the target is untouched until commit
                ASSERT_TRUE(old.open(QIODevice::ReadOnly));
                EXPECT_EQ(old.readAll(), "old"_b);
            }
        }
        f.commit();
    }
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"big.oidlib"});
}

TEST(TextFile, FailedWriteLeavesNoFileBehind)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing-folder/out.mib");
    EXPECT_THROW(textfile::writeAnsiLines(path, {"x"}), textfile::efileerror);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace

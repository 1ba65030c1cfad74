/*
 * Checks how a text is searched for module headers and END lines, and when a split is allowed. A
 * test writes bytes into a temporary folder, passes the path to AnalyseFile() and then reads the
 * outcome back from the splitter, which keeps names, END positions, comment-free lines and
 * messages until the next analysis. Splitting needs at least two headers, as many END lines as
 * headers, and names that can serve as file names. Tables of rows drive most checks, with
 * SCOPED_TRACE naming the row that failed. The check of names is also tested directly, without a
 * file.
 */
#include "splitter/tmodulesplitter.h"
#include "splittertesthelpers.h"
#include "textfile/textfile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using modcleaver::TModuleSplitter;
using namespace splittertest;

namespace {

// Also expected for a file without a module, not just for one with a single module: 0 headers with
// 0 ENDs gets this text, as 1 with 1 does.
const QString onlyone = QStringLiteral("Only one module definition in MIB file. No splitting necessary.");
const QString mismatch =
    QStringLiteral("Number of DEFINITIONS ::= BEGIN does not match number of END. Please use another MIB file.");

// GoogleTest builds a new fixture for each test, so tests share neither folder nor splitter.
// Within one test the same splitter goes through several analyses, so a result left over from the
// row before would make the next comparison fail.
class Analyse : public ::testing::Test {
protected:
    // Returns the path to hand to AnalyseFile(). Calls that keep the default name write to the
    // same file, so a row's text takes the place of the previous one; a test that wants two files
    // must pass a second name.
    QString put(const QByteArray &bytes, const QString &name = QStringLiteral("several.mib"))
    {
        const QString path = dir.filePath(name);
        writefile(path, bytes);
        return path;
    }
    QTemporaryDir dir;
    TModuleSplitter splitter;
};

} // namespace

TEST_F(Analyse, HeadersAndEndLines)
{
    struct row {
        const char *what;
        const char *text; // "\n" stands for CR LF
        QStringList names;
        qsizetype ends;
        bool cansplit;
    };
    // Names are compared exactly, blanks included: of the two blanks in "ALPHA-MIB  DEFINITIONS"
    // one separates and the other stays, giving "ALPHA-MIB ". The MACRO row has 1 header but 2 END
    // lines, so it cannot be split although the text is well formed. In the "END x" row three
    // lines start with END and 2 count, which matches the 2 headers.
    const row rows[] = {
        {"two modules", "ALPHA-MIB DEFINITIONS ::= BEGIN\nEND\nBETA-MIB DEFINITIONS ::= BEGIN\nEND\n",
         {"ALPHA-MIB", "BETA-MIB"}, 2, true},
        {"header in a comment is not counted",
         "-- OLD-MIB DEFINITIONS ::= BEGIN\nALPHA-MIB DEFINITIONS ::= BEGIN\nEND\nBETA-MIB DEFINITIONS ::= BEGIN\nEND\n",
         {"ALPHA-MIB", "BETA-MIB"}, 2, true},
        {"two blanks before DEFINITIONS keep one in the name",
         "ALPHA-MIB  DEFINITIONS ::= BEGIN\nEND\nBETA-MIB DEFINITIONS::=BEGIN\nEND\n", {"ALPHA-MIB ", "BETA-MIB"}, 2,
         true},
        {"header over two lines takes the name from the first",
         "ALPHA-MIB\n    DEFINITIONS ::= BEGIN\nEND\n  BETA-MIB DEFINITIONS ::= BEGIN  \nEND\n", {"ALPHA-MIB", "BETA-MIB"},
         2, true},
        {"case is ignored, END with a comment or in lower case counts",
         "alpha-mib definitions ::= begin\n  end\nBETA-MIB Definitions ::= Begin\nEND -- end of module\n",
         {"alpha-mib", "BETA-MIB"}, 2, true},
        {"END followed by more text on its line is no END line",
         "ALPHA-MIB DEFINITIONS ::= BEGIN\nEND x\nEND\nBETA-MIB DEFINITIONS ::= BEGIN\nEND\n", {"ALPHA-MIB", "BETA-MIB"},
         2, true},
        {"one module", "ALPHA-MIB DEFINITIONS ::= BEGIN\nEND\n", {"ALPHA-MIB"}, 1, false},
        {"no module", "just text\n", {}, 0, false},
        {"empty file", "", {}, 0, false},
        {"a MACRO adds an END", "ALPHA-MIB DEFINITIONS ::= BEGIN\nM MACRO ::=\nBEGIN\nEND\nEND\n", {"ALPHA-MIB"}, 2,
         false},
        {"header in a block comment is not counted",
         "/* GAMMA-MIB DEFINITIONS ::= BEGIN */\nALPHA-MIB DEFINITIONS ::= BEGIN\nEND\n", {"ALPHA-MIB"}, 1, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        const bool ok = splitter.AnalyseFile(put(crlfbytes(r.text)));
        // The return value and cansplit() are both compared with the same flag, as callers may
        // rely on either one.
        EXPECT_EQ(ok, r.cansplit);
        EXPECT_EQ(splitter.cansplit(), r.cansplit);
        EXPECT_EQ(splitter.startposlist(), r.names) << str(splitter.startposlist());
        // Just the number of ENDs is compared here; where they lie is checked in
        // PositionsCountUtf16UnitsFromOne.
        EXPECT_EQ(splitter.endposlist().size(), r.ends);
    }
}

TEST_F(Analyse, MessagesOfEachOutcome)
{
    struct row {
        const char *what;
        const char *text;
        QStringList messages; // %1 stands for the file's path
    };
    // The counts of headers and ENDs choose the message: 2 and 2 lists the names, 1 and 1 or 0 and
    // 0 gives onlyone, 1 and 2 or 3 and 2 gives mismatch. A mismatch is reported in both
    // directions, and no names are listed then.
    const row rows[] = {
        {"splittable", "ALPHA-MIB DEFINITIONS ::= BEGIN\nEND\nBETA-MIB DEFINITIONS ::= BEGIN\nEND\n",
         {"Try to split %1 into:", "", "ALPHA-MIB", "BETA-MIB"}},
        {"one module", "ALPHA-MIB DEFINITIONS ::= BEGIN\nEND\n", {onlyone}},
        {"none", "", {onlyone}},
        {"more END than headers", "ALPHA-MIB DEFINITIONS ::= BEGIN\nEND\nEND\n", {mismatch}},
        {"more headers than END",
         "ALPHA-MIB DEFINITIONS ::= BEGIN\nEND\nBETA-MIB DEFINITIONS ::= BEGIN\nGAMMA-MIB DEFINITIONS ::= BEGIN\nEND\n",
         {mismatch}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        const QString path = put(crlfbytes(r.text));
        splitter.AnalyseFile(path);
        QStringList expected;
        // QString::arg() prints a warning when the string has no place marker, so it is called
        // just for messages that contain %1.
        for (const QString &m : r.messages)
            expected << (m.contains(QStringLiteral("%1")) ? m.arg(QDir::toNativeSeparators(path)) : m);
        EXPECT_EQ(splitter.messages(), expected) << str(splitter.messages());
    }
}

TEST_F(Analyse, PositionsCountUtf16UnitsFromOne)
{
    // "é" is one unit, "𝄞" (from the UTF-8 file) two: positions count units.
    const QString path = put(QByteArray("\xEF\xBB\xBF") +
                             crlfbytes("A-MIB DEFINITIONS ::= BEGIN\n\xC3\xA9\xF0\x9D\x84\x9E\nEND\n"
                                       "\xC3\xA9 B-MIB DEFINITIONS ::= BEGIN\nEND\n"));
    ASSERT_TRUE(splitter.AnalyseFile(path));
    // Positions refer to the decoded lines joined again, not to the bytes of the file: the byte
    // order mark at its start takes no position, so the first header starts at 1.
    const QString text = textfile::joinLines(splitter.lines());
    ASSERT_EQ(splitter.startposlist(), (QStringList{"A-MIB", QString::fromUtf8("\xC3\xA9 B-MIB")}));
    EXPECT_EQ(splitter.startpositions(), (QList<qsizetype>{1, 40}));
    EXPECT_EQ(text.mid(39, 7), QString::fromUtf8("\xC3\xA9 B-MIB"));
    // Must stop the test on a wrong count, since the loop below would pass without checking
    // anything on an empty list.
    ASSERT_EQ(splitter.endposlist().size(), 2);
    // Each END match ends right before a line break, and position - 1 is the
    // match's last character.
    for (const qsizetype past : splitter.endposlist()) {
        SCOPED_TRACE(past);
        ASSERT_LE(past - 1, text.size());
        // The comparison with size() comes first so that text[] is not read past the end when the
        // last END closes the text. Either half of a CR LF is accepted as the break; trimmed() in
        // the next check drops a CR left before it.
        EXPECT_TRUE(past - 1 == text.size() || text[past - 1] == u'\r' || text[past - 1] == u'\n');
        EXPECT_TRUE(text.left(past - 1).trimmed().endsWith(QStringLiteral("END")));
    }
}

TEST_F(Analyse, LinesHoldTheTextWithoutComments)
{
    ASSERT_FALSE(splitter.AnalyseFile(put(crlfbytes("A /* x */ B -- c\nD\r\rE\n"))));
    // A block comment leaves the blanks on both of its sides, hence two between A and B, while
    // "--" removes the rest of its line. A lone CR is a line break too, so "D\r\rE" gives an empty
    // line in between, and the final CR LF adds no empty line. The lines are filled in even though
    // the analysis returns false.
    EXPECT_EQ(splitter.lines(), (QStringList{"A  B ", "D", "", "E"}));
}

TEST_F(Analyse, MissingFileAndFolderDoNotExist)
{
    // The second path does exist, but as a folder; it has to give the same message as a name that
    // leads nowhere.
    for (const QString &path : {dir.filePath(QStringLiteral("nothing.mib")), dir.path()}) {
        SCOPED_TRACE(str(path));
        EXPECT_FALSE(splitter.AnalyseFile(path));
        EXPECT_EQ(splitter.messages(),
                  QStringList{QStringLiteral("File %1 does not exist").arg(QDir::toNativeSeparators(path))});
        EXPECT_FALSE(splitter.cansplit());
    }
}

TEST_F(Analyse, AnotherChoiceReplacesEverything)
{
    ASSERT_TRUE(splitter.AnalyseFile(put(crlfbytes("A DEFINITIONS ::= BEGIN\nEND\nB DEFINITIONS ::= BEGIN\nEND\n"))));
    // The first analysis left two names and two ENDs. This one is refused, yet the lists must
    // describe the new file and not keep the old entries.
    EXPECT_FALSE(splitter.AnalyseFile(put(crlfbytes("C DEFINITIONS ::= BEGIN\nEND\n"), QStringLiteral("one.mib"))));
    EXPECT_EQ(splitter.startposlist(), QStringList{"C"});
    EXPECT_EQ(splitter.endposlist().size(), 1);
    EXPECT_EQ(splitter.messages(), QStringList{onlyone});
}

TEST(UnsafeNames, Reasons)
{
    struct row {
        QString name;
        QString reason; // empty: usable
    };
    // Several rows would break more than one rule and fix which reason wins: "C:\EVIL-MIB" and
    // "../EVIL-MIB" report the separator, not the colon or the "..", and blanks with a tab count
    // as empty, not as a control character. Device names match without regard to case and up to
    // the dot, with blanks before it dropped, so "LPT1 .x" is refused while "CONSOLE-MIB" is
    // usable.
    const row rows[] = {
        {"ALPHA-MIB", ""},
        {"ALPHA-MIB ", ""},
        {"alpha.v2", ""},
        {QString::fromUtf8("\xC3\xA9t\xC3\xA9-MIB"), ""},
        {"CONSOLE-MIB", ""},
        {"", "it is empty"},
        {"  \t", "it is empty"},
        {"../EVIL-MIB", "it holds a path separator"},
        {"sub/EVIL-MIB", "it holds a path separator"},
        {"C:\\EVIL-MIB", "it holds a path separator"},
        {"..", "it holds \"..\""},
        {"A..B", "it holds \"..\""},
        {"C:EVIL", "it holds the character \":\""},
        {"A<B", "it holds the character \"<\""},
        {"A>B", "it holds the character \">\""},
        {"A\"B", "it holds the character \"\"\""},
        {"A|B", "it holds the character \"|\""},
        {"A?B", "it holds the character \"?\""},
        {"A*B", "it holds the character \"*\""},
        {"A\tB", "it holds a control character"},
        {QStringLiteral("A") + QChar(0x7F), "it holds a control character"},
        {"CON", "it is a device name on Windows"},
        {"nul", "it is a device name on Windows"},
        {"LPT1 .x", "it is a device name on Windows"},
        {QString(300, u'A'), "it is too long for a file name"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(str(r.name));
        EXPECT_EQ(modcleaver::unsafenamereason(r.name), r.reason);
    }
}

TEST_F(Analyse, UnsafeOrRepeatedNamesRefuseTheSplit)
{
    struct row {
        const char *what;
        const char *text;
        QStringList problems;
    };
    // Modules are numbered from 1 in the order of the text. Of two equal names the later one is
    // reported and points back to the earlier. Names that differ just in case count as equal,
    // because they would mean the same file on a file system that ignores case.
    const row rows[] = {
        {"path in the name", "../EVIL-MIB DEFINITIONS ::= BEGIN\nEND\nGOOD-MIB DEFINITIONS ::= BEGIN\nEND\n",
         {"Cannot use the name of module 1, \"../EVIL-MIB\", as a file name: it holds a path separator."}},
        {"empty name", " DEFINITIONS ::= BEGIN\nEND\nGOOD-MIB DEFINITIONS ::= BEGIN\nEND\n",
         {"Cannot use the name of module 1, \"\", as a file name: it is empty."}},
        {"the same name twice, in another case",
         "GOOD-MIB DEFINITIONS ::= BEGIN\nEND\ngood-mib DEFINITIONS ::= BEGIN\nEND\n",
         {"Cannot use the name of module 2, \"good-mib\", as a file name: module 1 has that name too."}},
        {"every problem is named",
         "A:B DEFINITIONS ::= BEGIN\nEND\nC*D DEFINITIONS ::= BEGIN\nEND\nOK-MIB DEFINITIONS ::= BEGIN\nEND\n",
         {"Cannot use the name of module 1, \"A:B\", as a file name: it holds the character \":\".",
          "Cannot use the name of module 2, \"C*D\", as a file name: it holds the character \"*\"."}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        const QString path = put(crlfbytes(r.text));
        // Headers and ENDs balance in these rows, so it is the names alone that make the result
        // false.
        EXPECT_FALSE(splitter.AnalyseFile(path));
        EXPECT_FALSE(splitter.cansplit());
        QStringList expected{QStringLiteral("Try to split %1 into:").arg(QDir::toNativeSeparators(path)), QString()};
        // The names found are still listed before the problems, so a refused file shows the same
        // opening as one that can be split.
        expected << splitter.startposlist() << QString() << r.problems
                 << QStringLiteral("Splitting refused: no file has been written or moved.");
        EXPECT_EQ(splitter.messages(), expected) << str(splitter.messages());
    }
}

TEST_F(Analyse, UnreadableFileThrowsTheReadersError)
{
    QString path = put(crlfbytes("A DEFINITIONS ::= BEGIN\nEND\n"));
    // Without any permission the open fails for an ordinary user; the next line tries whether that
    // holds for the user running the test.
    QFile::setPermissions(path, QFileDevice::Permissions());
    if (QFile(path).open(QIODevice::ReadOnly)) {
        // Running with the rights to read anything: a file that fails on
        // reading stands in.
        path = QStringLiteral("/proc/self/mem");
        if (!QFileInfo(path).isFile())
            GTEST_SKIP() << "no unreadable file to try";
    }
    EXPECT_THROW(splitter.AnalyseFile(path), textfile::efileerror);
    // The exception must not leave the splitter claiming that there is something to split.
    EXPECT_FALSE(splitter.cansplit());
}

TEST_F(Analyse, SearchThatGivesUpEndsTheAnalysis)
{
    // Thousands of blanks on one line make the header search give up (after a
    // few seconds): the analysis must say so rather than miss a header.
    QByteArray text = crlfbytes("A-MIB DEFINITIONS ::= BEGIN\nEND\n");
    // This line bypasses crlfbytes(), so its CR LF is written out. The module behind the blanks is
    // the one that would go unnoticed if a failed search were taken for "no more headers"; the
    // result would then be onlyone.
    text += QByteArray(6000, ' ') + "x\r\n" + crlfbytes("B-MIB DEFINITIONS ::= BEGIN\nEND\n");
    const QString path = put(text);
    EXPECT_FALSE(splitter.AnalyseFile(path));
    EXPECT_FALSE(splitter.cansplit());
    EXPECT_EQ(splitter.messages(),
              QStringList{QStringLiteral("Cannot search %1 for module headers after line 1: the text there is too "
                                         "complex for the search. Nothing has been split.")
                              .arg(QDir::toNativeSeparators(path))});
}

#include "import/clauses.h"
#include "import/modulesearch.h"
#include "import/names.h"
#include "import/units.h"
#include "printers.h"
#include "support/randomtext.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <iterator>

using namespace mibimport;

namespace {

tdescriptionwords wordsOf(const QString &description)
{
    tdescriptionwords w;
    collectDescriptionWords(description, w);
    return w;
}

} // namespace

TEST(DescriptionWords, KeepsWordsWithTwoCapitalsInCaseBlindOrder)
{
    const struct {
        const char *description;
        QStringList expected;
    } rows[] = {
        {"The ifInOctets (and IFMIB) counter, see RFC-1213; X.Y.Z abC", {"ifInOctets", "IFMIB", "RFC"}},
        {"IFMIB ifmib IfMib", {"IFMIB"}},                           // case-blind duplicate dropped
        {"MY_VALUE2 is a word; so is #AB", {"#AB", "MY_VALUE2"}},   // '_', digits and '#' join words
        {"Zeta ZZ aBC Abc ABc", {"aBC", "ZZ"}},                     // ABc folds like aBC: a duplicate
        {"\xC3\x84\xC3\x96 AB\xC3\x84", {"AB\xC3\x84"}},            // letters above 255 never split
        {"", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.description);
        EXPECT_EQ(wordsOf(QString::fromUtf8(row.description)).words(), row.expected);
    }
}

TEST(ReadableName, BuildsNameParts)
{
    const struct {
        const char *text;
        const char *description; // null: without description words
        QStringList replacelist;
        const char *expected;
    } rows[] = {
        {"ifInOctets", nullptr, {}, "if in octets"},
        {"ifNumber", nullptr, {}, "if number"},
        {"interfaces", nullptr, {}, "interfaces"},
        {"ifTable: #[1.3.6.1.2]", nullptr, {}, "if table: #[1.3.6.1.2]"},
        // the object's own name in its description is set off by blanks
        {"ifInOctets", "The ifInOctets counter.", {}, " if in octets "},
        // a plural word marks its singular
        {"ifMACAddr", "The MACs of the port", {}, "if mac addr"},
        // the search position carries over: XYz stands before ABc's place
        {"XYzThenABc", "ABc and XYz", {}, "xyz then abc "},
        // a lower-case letter followed by a blank loses the blank
        {"aBcde", nullptr, {}, "abcde"},
        {"aBc", nullptr, {}, "a bc"},
        // camel case: each split decided on the letters as written
        {"aBcDeFg", nullptr, {}, "abc de fg"},
        {"abCDef", nullptr, {}, "abcdef"},
        {"xYzAbC", nullptr, {}, "xyz abc"},
        {"ab", nullptr, {}, "ab"},
        // replace list: whole words, case-blind, value of the first equal key
        {"ifStatValue", nullptr, {"stat=status"}, "if status value"},
        {"ifStatValue", nullptr, {"STAT=Status"}, "if status value"},
        {"ifStatValue", nullptr, {"stat=one", "Stat=two"}, "if one value"},
        {"ifOperStat", nullptr, {"stat=status"}, "if oper stat"}, // last word has no blank after it
        {"ifStatus", nullptr, {"stat=status"}, "if status"},      // part of a word is no word
        {"ifStatValue", nullptr, {"", "noequals"}, "if stat value"},
        {"ifStatValue", nullptr, {"IF=interface"}, "interface stat value"},     // at the start
        {"ifStatValue", nullptr, {"if stat=ifstat"}, "ifstat value"},           // a key of two words
        {"ifStatStatValue", nullptr, {"stat=x"}, "if x stat value"},            // the first place only
        {"ifStatValue", nullptr, {"stat=oper stat", "oper=op"}, "if op stat value"}, // later keys see earlier values
        {"ifStatValue", nullptr, {"stat="}, "if  value"},                       // an empty value
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        const tdescriptionwords words = wordsOf(QString::fromUtf8(row.description ? row.description : ""));
        EXPECT_EQ(readableName(QString::fromUtf8(row.text), row.description ? &words : nullptr, row.replacelist),
                  QString::fromUtf8(row.expected));
    }
}

TEST(GuessUnit, FirstTokenDecides)
{
    const struct {
        const char *name;
        const char *indicator;
        const char *units;
        tunitclass unitclass;
        const char *scale;
        bool multiply;
    } rows[] = {
        {"hrStorageSizeKBytes", "hrStorageSize", "bytes", tunitclass::bytes, "1024", true},
        {"memFreeKilobytes", "memFree", "bytes", tunitclass::bytes, "1024", true},
        {"diskMBytes", "disk", "bytes", tunitclass::bytes, "1048576", true},
        {"diskMegabytesPerSec", "diskPerSec", "bytes/second", tunitclass::custom, "1048576", true},
        {"xBytesPerSec", "xPerSec", "bytes/second", tunitclass::custom, "1", false},
        {"ifInBytes", "ifIn", "bytes", tunitclass::bytes, "1", false},
        {"queueLength", "queue", "length", tunitclass::custom, "1", false},
        {"avgSecPerPacket", "avgPacket", "seconds", tunitclass::custom, "1", false},
        {"cpuLoadPercent", "cpuLoad", "%", tunitclass::percent, "1", false},
        {"lossPercentPerSec", "lossPerSec", "%/second", tunitclass::percent, "1", false},
        {"rateKBPerSec", "rate", "kbytes/sec", tunitclass::custom, "1", false},
        {"ifInOctets", "ifInOctets", "#", tunitclass::custom, "1", false},
        {"inPktsPerSec", "inPktsPerSec", "#/second", tunitclass::custom, "1", false},
        {"ifInbytes", "ifInbytes", "#", tunitclass::custom, "1", false}, // tokens keep their case
        // the first token of the list that occurs decides, not the first in the name
        {"xBytesThenMBytes", "xBytesThen", "bytes", tunitclass::bytes, "1048576", true},
        {"aKBPerSecKBytes", "aKBPerSec", "bytes/second", tunitclass::custom, "1024", true},
        // only its first occurrence is removed
        {"aBytesbBytes", "abBytes", "bytes", tunitclass::bytes, "1", false},
        {"MByte", "MByte", "#", tunitclass::custom, "1", false},
        {"", "", "#", tunitclass::custom, "1", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const tunitguess g = guessUnit(QString::fromUtf8(row.name));
        EXPECT_EQ(g.indicator, QString::fromUtf8(row.indicator));
        EXPECT_EQ(g.units, QString::fromUtf8(row.units));
        EXPECT_EQ(g.unitclass, row.unitclass);
        EXPECT_EQ(g.scale, QString::fromUtf8(row.scale));
        EXPECT_EQ(g.multiply, row.multiply);
    }
}

TEST(CutDescription, CutsAboveTheLimitOnly)
{
    const QString whole(4096, u'x');
    EXPECT_EQ(cutDescription(whole), whole);
    const QString cut = cutDescription(whole + u'y');
    EXPECT_EQ(cut, QString(3800, u'x') + descriptionCutNotice);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("Please refer to the MIB file for more information!")));
}

TEST(HeaderScan, FindsTheFirstRealHeader)
{
    const struct {
        const char *text;
        const char *expected;
    } rows[] = {
        {"REAL-MIB DEFINITIONS ::= BEGIN\r\nEND\r\n", "REAL-MIB"},
        {"-- FAKE-MIB DEFINITIONS ::= BEGIN\r\nREAL-MIB DEFINITIONS ::= BEGIN\r\n", "REAL-MIB"},
        {"-- old\rREAL-MIB DEFINITIONS ::= BEGIN\r", "REAL-MIB"},
        {"/* BLOCK-MIB DEFINITIONS ::= BEGIN */ REAL-MIB DEFINITIONS ::= BEGIN", "REAL-MIB"},
        {"real-mib definitions ::= begin", "REAL-MIB"},
        {"REAL-MIB\r\n  DEFINITIONS\r\n ::= BEGIN", "REAL-MIB"},
        {"REAL-MIB DEFINITIONS::= BEGIN", ""},                 // the character after the word is skipped
        {"REAL-MIB DEFINITIONS IMPLICIT TAGS ::= BEGIN", ""},  // only "::=" may follow
        {"X\tREAL-MIB DEFINITIONS ::= BEGIN", "X\tREAL-MIB"},  // a tab separates nothing
        {"no header here", ""},
        {"", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(headerModuleName(stripComments(QString::fromUtf8(row.text))), QString::fromUtf8(row.expected));
    }
}

TEST(HeaderScan, StripCommentsRemovesOnlyTheFirstBlockComment)
{
    EXPECT_EQ(stripComments(QStringLiteral("a /* x */ b /* y */ c")), QStringLiteral("a  b /* y */ c"));
    EXPECT_EQ(stripComments(QStringLiteral("a -- x\r\nb \"--\" c")), QStringLiteral("a \r\nb \""));
}

// The start-of-file scan (plain walks) must strip exactly what the two
// regular expressions strip from the whole file: where it answers for a
// start, the whole file's header is the same whatever follows that start.
TEST(HeaderScan, StartScanAgreesWithTheExpressions)
{
    // What may follow a start: nothing, or a header that counts only when a
    // comment left open at the start's end does not swallow it.
    const QString tails[] = {"", "X-MIB DEFINITIONS ::= BEGIN\n", "*/ Y-MIB DEFINITIONS ::= BEGIN\n",
                             "/ Z DEFINITIONS ::=\n", "-- W DEFINITIONS ::=\n"};
    qsizetype answered = 0;
    const auto agree = [&](const QString &text) {
        const QString start = text + u'\n';
        const std::optional<QString> fromstart = headerModuleNameOfStart(start);
        if (!fromstart)
            return;
        ++answered;
        for (const QString &tail : tails) {
            SCOPED_TRACE(tail.toStdString());
            ASSERT_EQ(*fromstart, headerModuleName(stripCommentsByExpression(start + tail)));
        }
    };
    const QString rows[] = {
        "", "-", "--", "---", "a--b\r\nc--", "--\r--\n--\x0b--\x0c-",
        QString::fromUtf8("x--y\xc2\x85z--w\xe2\x80\xa8v--u\xe2\x80\xa9t"),
        "/**/", "/*/", "/* a * b */ c", "/* a ^ b */ /* c */", "/*/* x */", "//* x */", "/* x *//* y */",
        "/* -- */ x", "-- /* \n */ y", "a/*b*/c/*d*/e", "/*\r\n*/", "/* x **/",
        QString(QChar(0xD800)) + "-- x\n/* y */",  // broken UTF-16: the expressions match nothing
        QString::fromUtf8("\xf0\x9f\x98\x80-- x\n/* \xf0\x9f\x98\x80 */"),
        "A-MIB DEFINITIONS ::= BEGIN", "-- A-MIB DEFINITIONS ::= BEGIN\nB-MIB DEFINITIONS ::= BEGIN",
        "/* A-MIB */ B-MIB DEFINITIONS ::= BEGIN", "A /* B */ C DEFINITIONS ::= BEGIN",
    };
    for (const QString &text : rows) {
        SCOPED_TRACE(text.toStdString());
        agree(text);
    }
    // Random texts over the characters that matter, with headers in them.
    QRandomGenerator random(12345);
    const int count = 20000;
    answered = 0;
    for (int k = 0; k < count; ++k) {
        QString text = testsupport::randomtext(random, 24, u"--/*^a \r\n\x0B\x85\x2028");
        text.insert(random.bounded(text.size() + 1), QStringLiteral("M DEFINITIONS ::= "));
        SCOPED_TRACE(text.toStdString());
        agree(text);
        if (HasFatalFailure())
            return;
    }
    // A scan that gives up on everything would agree trivially: most starts
    // hold their header whole.
    EXPECT_GT(answered, count / 2);
}

// The fast case-blind order must agree with Qt's full folding, also where
// ASCII sorts differently lowered than raised and where non-ASCII text
// appears before, at or after the first difference.
TEST(DescriptionWords, CaseBlindCompareAgreesWithQt)
{
    const char *const texts[] = {
        "", "a", "A", "ab", "aB", "AB", "abc", "A_", "Aa", "A[", "a`", "Z", "z", "_", "[", "`", "{",
        "ä", "Ä", "aä", "AÄ", "aäb", "aÄc", "äa", "ÄB", "ß", "ss", "SS", "ǅ", "ǆ", "Ǆ", "aǅ",
        "µ", "Μ", "a😀", "A😀b", "😀", "ı", "I", "i", "İ", "K", "k", "\u212A",
    };
    const auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    for (const char *x : texts) {
        for (const char *y : texts) {
            const QString a = QString::fromUtf8(x), b = QString::fromUtf8(y);
            SCOPED_TRACE(std::string(x) + " | " + y);
            EXPECT_EQ(sign(caseBlindCompare(a, b)), sign(QString::compare(a, b, Qt::CaseInsensitive)));
        }
    }
}

TEST(ParamValue, FirstLineWhoseNameMatches)
{
    const QStringList params = {
        QStringLiteral("SYNTAXX=wrong"), QStringLiteral("SYNTAX"),         QStringLiteral("a=b=c"),
        QStringLiteral("syntax=Integer32"), QStringLiteral("SYNTAX=second"), QStringLiteral("=empty name"),
        QStringLiteral("UNITS="),
    };
    const struct {
        const char *name;
        const char *expected;
    } rows[] = {
        {"SYNTAX", "Integer32"}, // case-blind, the first of two
        {"Syntax", "Integer32"},
        {"a", "b=c"},            // the name ends at the first "="
        {"a=b", ""},             // so a name holding "=" matches nothing
        {"", "empty name"},
        {"UNITS", ""},
        {"MISSING", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(paramValue(params, QString::fromUtf8(row.name)), QString::fromUtf8(row.expected));
    }
}

TEST(ParamValue, ValueSharingItsLineStaysIndependentOfIt)
{
    // The value shares its line's storage; changing either leaves the other
    // as it was, also when the line is gone or was built at run time.
    QStringList params = {QStringLiteral("DESCRIPTION=") + QString(3000, u'd'), QStringLiteral("UNITS=")};
    QString value = paramValue(params, QStringLiteral("description"));
    EXPECT_EQ(value, QString(3000, u'd'));
    EXPECT_EQ(value.constData()[value.size()], QChar(u'\0'));
    EXPECT_FALSE(paramValue(params, QStringLiteral("UNITS")).isNull());
    EXPECT_TRUE(paramValue(params, QStringLiteral("MISSING")).isNull());

    params[0].append(u'x');
    params[0][12] = u'e';
    EXPECT_EQ(value, QString(3000, u'd'));
    value[0] = u'v';
    value.append(QStringLiteral("tail"));
    EXPECT_EQ(params[0], QStringLiteral("DESCRIPTION=e") + QString(2999, u'd') + u'x');
    EXPECT_EQ(value, u'v' + QString(2999, u'd') + QStringLiteral("tail"));

    QString kept = paramValue(params, QStringLiteral("DESCRIPTION"));
    params.clear();
    EXPECT_EQ(kept, u'e' + QString(2999, u'd') + u'x');
    kept.prepend(u'>');
    kept.chop(1);
    EXPECT_EQ(kept, QStringLiteral(">e") + QString(2999, u'd'));
}

// Without replace keys, a name is split, cut and lowered in one pass; a
// replace list whose key matches no word takes the step-by-step way. Both
// must give the same name for any text.
TEST(ReadableName, OnePassAgreesWithTheSteps)
{
    const QStringList nomatch = {QStringLiteral("zzqqzz=never")};
    QStringList texts = {
        QString(), QStringLiteral("a"), QStringLiteral("aB"), QStringLiteral("aBc"), QStringLiteral("aBcd"),
        QStringLiteral("aBcde"), QStringLiteral("a bcd"), QStringLiteral("a bcde"), QStringLiteral("aBcDeFg"),
        QStringLiteral("A bcde"), QStringLiteral("ab cde"), QStringLiteral("ifInOctets"),
    };
    QRandomGenerator random(99);
    for (int round = 0; round < 4000; ++round)
        texts << testsupport::randomtext(random, 12, u"absABC 1-\xE4\xC4");
    const tdescriptionwords words = wordsOf(QStringLiteral("The ABs and BCa words"));
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(readableName(text, nullptr, {}), readableName(text, nullptr, nomatch));
        EXPECT_EQ(readableName(text, &words, {}), readableName(text, &words, nomatch));
        EXPECT_EQ(readableName(text, &words, {QStringLiteral("=x"), QString()}), readableName(text, &words, nomatch));
    }
}

TEST(IndexOfTable, AgreesWithQtCaseBlindSearch)
{
    const QString texts[] = {
        QStringLiteral("ifTable"), QStringLiteral("ifTABLE"), QStringLiteral("TaBlEs"), QStringLiteral("tabl"),
        QStringLiteral("xtablextable"), QString(), QStringLiteral("table"),
        QStringLiteral("\u212Atable"),  // Kelvin sign, which folds to k
        QStringLiteral("ta\u017Fble table"), QStringLiteral("T\u00C4BLE table"), QStringLiteral("\u00E4Table"),
    };
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(indexOfTable(text), text.indexOf(QStringLiteral("table"), 0, Qt::CaseInsensitive));
    }
}

// The word collection jumps from capital to capital; it must find the words
// a walk over every word finds.
TEST(DescriptionWords, CapitalScanAgreesWithAWalkOverEveryWord)
{
    const auto separator = [](char16_t c) {
        return c <= 34 || QStringView(u"()*+,-./:;<=>?[\\]^{|}").contains(QChar(c));
    };
    const auto walk = [&separator](const QString &text) {
        tdescriptionwords words;
        qsizetype i = 0;
        while (i < text.size()) {
            while (i < text.size() && separator(text[i].unicode()))
                ++i;
            const qsizetype start = i;
            int capitals = 0;
            while (i < text.size() && !separator(text[i].unicode())) {
                capitals += text[i] >= u'A' && text[i] <= u'Z' ? 1 : 0;
                ++i;
            }
            if (i > start && capitals >= 2)
                words.add(text.mid(start, i - start));
        }
        return words.words();
    };
    QRandomGenerator random(4242);
    for (int round = 0; round < 4000; ++round) {
        // Small letters c to l, then the characters that separate or count.
        const QString text = testsupport::randomtext(random, 40, u"cdefghijklabABZ@[` .-\n\xC4\xFF21");
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(wordsOf(text).words(), walk(text));
    }
}

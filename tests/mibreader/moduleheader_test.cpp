// The module header count (a plain scan) against the header expression it
// stands for: the same number of non-overlapping matches on tricky texts,
// on random texts made of header pieces, and the same case folding for
// every character of the Basic Multilingual Plane.

#include "readertest.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

TEST(ModuleHeaders, CountEqualsExpressionOnTrickyTexts)
{
    const struct {
        const char *text;
        int count;
    } cases[] = {
        {"", 0},
        {"A DEFINITIONS ::= BEGIN", 1},
        {"A DEFINITIONS ::= BEGIN END\r\n-- B DEFINITIONS ::= BEGIN\r\n", 2}, // a header in a comment counts
        {"A DEFINITIONS ::= BEGIN\r\nB definitions::=begin END", 2},
        {"a DEFINITIONS::=BEGIN b DeFiNiTiOnS ::=\r\nbegin", 2},
        {"A DEFINITIONS ::= BEGIN DEFINITIONS ::= BEGIN END", 1}, // the second lacks a word of its own
        {"A DEFINITIONS DEFINITIONS ::= BEGIN", 1},               // the first DEFINITIONS is the word
        {"A DEFINITIONS ::= BEGINB DEFINITIONS ::= BEGIN", 2},   // BEGIN needs no word end
        {"A DEFINITIONS ::= BEGIN B DEFINITIONS ::= BEGINNING", 2},
        {"DEFINITIONS ::= BEGIN", 0},                            // no word before
        {" DEFINITIONS ::= BEGIN", 0},
        {"ADEFINITIONS ::= BEGIN", 0},                           // no white space before
        {"A DEFINITIONS BEGIN B DEFINITIONS ::= BEGIN", 1},      // without "::="
        {"A DEFINITIONS : := BEGIN", 0},
        {"A DEFINITIONS ::= BEG IN", 0},
        {"A DEFINITIONS ::=", 0},
        {"A DEFINITION ::= BEGIN", 0},
        {"A\tDEFINITIONS\r::=\x0b" "BEGIN x\x0c" "Definitions ::=BEGIN", 2},
        {"A DEFINITIONSDEFINITIONS ::= BEGIN", 0},
        {"A DEFINITIONS ::= BEGIN\r\nB DEFINITIONS ::= BEGIN\r\nC DEFINITIONS ::= BEGIN", 3},
        {"A DEFINITIONS ::= BEGIN B DEFINITIONS ::= BEGIN", 2},
        {"BEGIN DEFINITIONS ::= BEGIN DEFINITIONS ::= BEGIN", 1},
        {"x DEFINITIONS ::= BEGINx DEFINITIONS ::= BEGIN", 2},
        {"DEFINITIONS DEFINITIONS ::= BEGIN DEFINITIONS ::= BEGIN", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(countmoduleheadersbyexpression(text), c.count);
        EXPECT_EQ(countmoduleheaders(text), c.count);
    }
}

TEST(ModuleHeaders, CountEqualsExpressionOnNonAsciiTexts)
{
    const QString longs = QString(QChar(0x017F));     // long s, folds to s
    const QString kelvin = QString(QChar(0x212A));    // folds to k, not to any letter of the words
    const QString dotless = QString(QChar(0x0131));   // dotless i, upper case I but no folding
    const QString dotted = QString(QChar(0x0130));    // capital I with dot
    const QString nbsp = QString(QChar(0x00A0));      // no \s without Unicode properties
    const QString nel = QString(QChar(0x0085));
    const QString ideographic = QString(QChar(0x3000));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QStringList texts = {
        "A DEFINITION" + longs + " ::= BEGIN B DEFINITIONS ::= BEGIN",
        "A DEFINITION" + longs + " ::= BEGIN B definition" + longs + "::=begin",
        "A DEF" + dotless + "NITIONS ::= BEGIN B DEFINITIONS ::= BEGIN",
        "A DEF" + dotted + "NITIONS ::= BEGIN B DEFINITIONS ::= BEGIN",
        "A DEFINITIONS ::= BEG" + dotless + "N B DEFINITIONS ::= BEGIN",
        kelvin + " DEFINITIONS ::= BEGIN " + kelvin + " DEFINITIONS ::= BEGIN",
        "A" + nbsp + "DEFINITIONS ::= BEGIN B DEFINITIONS ::= BEGIN",
        "A DEFINITIONS ::= BEGIN" + nbsp + "DEFINITIONS ::= BEGIN",
        "A DEFINITIONS ::= BEGIN " + nel + " DEFINITIONS ::= BEGIN",
        "A DEFINITIONS" + ideographic + "::= BEGIN B DEFINITIONS ::= BEGIN",
        emoji + " DEFINITIONS ::= BEGIN " + emoji + " DEFINITIONS ::= BEGIN",
        QString::fromUtf8("\xC3\xA9 DEFINITIONS ::= BEGIN \xC3\xA9 DEFINITIONS ::= BEGIN"),
    };
    for (const QString &t : texts) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(countmoduleheaders(t), countmoduleheadersbyexpression(t));
    }
}

// Which characters the expression takes for each letter of its two words,
// ignoring case: the scan must accept exactly the same ones.
TEST(ModuleHeaders, CaseFoldingEqualsExpressionForEveryCharacter)
{
    const QString letters = "DEFINTOSBG";
    for (QChar letter : letters) {
        SCOPED_TRACE(QString(letter).toStdString());
        const QRegularExpression one(QStringLiteral("^") + letter + QStringLiteral("$"),
                                     QRegularExpression::CaseInsensitiveOption);
        // A header with the letter replaced in both words, so each text holds
        // two would-be headers: the count tells whether c stood for the letter.
        const QString base = "DEFINITIONS ::= BEGIN";
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const QString ch = QString(QChar(char16_t(c)));
            if (!one.match(ch).hasMatch())
                continue;
            QString h = base;
            h.replace(letter, ch);
            const QString text = "A " + h + " B " + h;
            EXPECT_EQ(countmoduleheaders(text), 2) << "U+" << std::hex << unsigned(c);
        }
        // And no other character: the scan's own rule, checked the other way.
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const QString ch = QString(QChar(char16_t(c)));
            QString h = base;
            h.replace(letter, ch);
            const QString text = "A " + h;
            if (countmoduleheaders(text) == 1) {
                EXPECT_TRUE(one.match(ch).hasMatch()) << "U+" << std::hex << unsigned(c);
            }
        }
    }
}

TEST(ModuleHeaders, CountEqualsExpressionOnRandomTexts)
{
    const QStringList pieces = {
        "DEFINITIONS", "definitions", "DeFiNiTiOnS", "::=", ":", "=", "BEGIN", "begin", "BEG", "A", "x-MIB",
        " ", "  ", "\r\n", "\t", "\x0b", "--", "{", QString(QChar(0x017F)), QString(QChar(0x00A0)),
        "DEFINITION", "DEFINITIONSDEFINITIONS", "BEGINBEGIN"};
    QRandomGenerator rng(20261215);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int n = 1 + int(rng.bounded(24));
        for (int k = 0; k < n; ++k)
            text += pieces[int(rng.bounded(pieces.size()))];
        const int expected = countmoduleheadersbyexpression(text);
        ASSERT_EQ(countmoduleheaders(text), expected) << text.toStdString();
        ASSERT_EQ(countmoduleheaders(text, 2), qMin(expected, 2)) << text.toStdString();
    }
}

// In text that is not valid UTF-16 the expression finds nothing; the reader
// follows the expression there.
TEST(ModuleHeaders, LoneSurrogateFollowsTheExpression)
{
    const QString text = "A DEFINITIONS ::= BEGIN " + QString(QChar(0xD800)) + " B DEFINITIONS ::= BEGIN END";
    const bool multiple = countmoduleheadersbyexpression(text) > 1;
    tmibfile reader;
    bool raised = false;
    try {
        reader.loadfromtext(text, "m.mib");
    } catch (const eparseexception &) {
        raised = true;
    }
    EXPECT_EQ(raised, multiple);
}

} // namespace

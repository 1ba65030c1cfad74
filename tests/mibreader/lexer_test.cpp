// The lexer: item sequences, the fields each item writes, first-letter
// corrections, errors with their positions, and the text operations.

#include "readertest.h"

#include "support/textcombinations.h"
#include "common/asciicase.h"

#include <set>

namespace {

// The parser's context for the lexer. The same word can come out as an identifier or a type
// depending on these, because the lexer corrects a wrong first letter where the context makes the
// intended kind clear.
struct flags {
    // Set where a definition may begin. It lets IfEntry before OBJECT-TYPE become ifEntry, and
    // displayString before a separate ::= become DisplayString.
    bool newdefblock = false;
    // Has no effect on a first word by itself: Foo Bar stays two types unless newdefblock is set
    // as well, as it is after the brace that follows SEQUENCE.
    bool insequence = false;
    // Turns capitalised words into identifiers wherever they stand in an index list, so both names
    // in IfIndex IMPLIED IfName are lowered.
    bool isindex = false;
};

struct lexcase {
    const char *input;
    const char *items;
    flags f = {};
};

TEST(Lexer, ItemSequences)
{
    const flags ndb{true, false, false};
    const flags seq{false, true, false};
    const flags idx{false, false, true};
    // Several results depend on spacing or range. A line comment runs to the line's end, so the
    // second -- in the third row does not close it, while hyphens inside foo--bar belong to the
    // word. Sixteen hex digits F fill all 64 bits and read as -1, but a decimal number too large
    // stops at 9223372036854775807. Doubled braces may merge: {{ x gives one brace and {{x gives
    // two. Counter32 is a type when it is being defined by a tagged type, and stays reserved
    // before BEGIN or a single opening brace.
    const lexcase cases[] = {
        {"", "END"},
        {"  -- only a comment\r\n /* and another */  ", "END"},
        {"-- a -- b\r\nc", "I:c END"},
        {"foo--bar", "I:foo--bar END"},
        {"foo --bar", "I:foo END"},
        {"/* a\r\n b */x /* open", "I:x END"},
        {"'0A'H '1010'B 'ff'h '11'b", "N:10 N:10 N:255 N:3 END"},
        {"'FFFFFFFFFFFFFFFF'H", "N:-1 END"},
        {"'0000000000000000001'H", "N:1 END"},
        {"''H ''B", "H: H: END"},
        {"12345678901234567890", "N:9223372036854775807 END"},
        {"-5 007", "N:-5 N:7 END"},
        {"1..10", "N:1 .. N:10 END"},
        {"{ 1.3.6 }", "{ N:1 N:3 N:6 } END"},
        {"a ... b", "I:a ... I:b END"},
        {"a::=b", "I:a ::= I:b END"},
        {". : x", "I:x END"},
        {"[[ a ]]", "[[ I:a ]] END"},
        {"]] ] ]", "]] ] ] END"},
        {"{ { 0 } }", "{ N:0 } END"},
        {"{{ x", "{ I:x END"},
        {"{{x", "{ { I:x END"},
        {"INTEGER { a(1) } }", "R:INTEGER { I:a ( N:1 ) } } END"},
        {"{ a } }", "{ I:a } END"},
        {"\"ab\"\"cd\"", "S:ab S:cd END"},
        {"\"line\r\nbreak\"", "S:line\r\nbreak END"},
        {"\"open", "S:open\r\n END"},
        {"! ( ) , ; < = > @ ^ | }", "! ( ) , ; < = > @ ^ | } END"},
        {"Counter32 ::= [APPLICATION 1] IMPLICIT INTEGER (0..4294967295)",
         "T:Counter32 ::= R:INTEGER ( N:0 .. N:4294967295 ) END"},
        {"[APPLICATION 4] IMPLICIT OCTET STRING", "R:OCTET R:STRING END"},
        {"[0] EXPLICIT NULL", "R:NULL END"},
        {"[0] INTEGER (0..5)", "END"},
        {"[0]IMPLICITXX a", "END"},
        {"Counter32 ::= BEGIN", "R:Counter32 ::= R:BEGIN END"},
        {"Counter32 ::= { x }", "R:Counter32 ::= { I:x } END"},
        {"Counter32 ::=INTEGER", "R:Counter32 ::= R:INTEGER END"},
        {"counter32 GAUGE integer Integer32 TimeTicks", "R:counter32 R:GAUGE R:integer R:Integer32 R:TimeTicks END"},
        {"begin Sequence SEQUENCE", "I:begin T:Sequence R:SEQUENCE END"},
        {"rfc1213-mib DEFINITIONS ::= BEGIN", "T:Rfc1213-mib R:DEFINITIONS ::= R:BEGIN END"},
        {"foo-mib definitions", "T:Foo-mib I:definitions END"},
        {"IfIndex Foo", "T:IfIndex T:Foo END"},
        {"_x", "T:_x END"},
        {"{ Foo 5 }", "{ I:Foo N:5 } END"},
        {"{ Foo 5}", "{ I:Foo N:5 } END"},
        {"{ Foo 00000000000000000000000000000000005}", "{ I:Foo N:9223372036854775807 } END"},
        {"Foo 00000000000000000000000000000000000x}", "T:Foo N:9223372036854775807 I:x } END"},
        {"{ a } } }", "{ I:a } } END"},
        {"{a,B,c}", "{ I:a , T:B , I:c } END"},
        {"IfEntry OBJECT-TYPE", "I:ifEntry T:OBJECT-TYPE END", ndb},
        {"IfEntry OBJECT IDENTIFIER", "I:ifEntry R:OBJECT R:IDENTIFIER END", ndb},
        {"Foo MODULE-IDENTITY", "I:foo T:MODULE-IDENTITY END", ndb},
        {"Foo TRAP-TYPE", "I:foo T:TRAP-TYPE END", ndb},
        {"Foo NOTIFICATION-TYPE", "I:foo T:NOTIFICATION-TYPE END", ndb},
        {"Foo OBJECT-GROUP", "T:Foo T:OBJECT-GROUP END", ndb},
        {"displayString ::= OCTET STRING", "T:DisplayString ::= R:OCTET R:STRING END", ndb},
        {"displayString ::=OCTET", "I:displayString ::= R:OCTET END", ndb},
        {"displayString ::= x", "I:displayString ::= I:x END"},
        {"Foo Bar", "I:foo T:Bar END", {true, true, false}},
        {"Foo Bar", "T:Foo T:Bar END", seq},
        {"SEQUENCE { Foo Bar, Baz Qux }", "R:SEQUENCE { I:foo T:Bar , T:Baz T:Qux } END", seq},
        {"SEQUENCE OF { Foo }", "R:SEQUENCE R:OF { T:Foo } END", seq},
        {"IfIndex IMPLIED IfName", "I:ifIndex R:IMPLIED I:ifName END", idx},
        // The word after may carry one closing brace; DEFINITIONS in any case.
        {"foo-mib Definitions}", "T:Foo-mib T:Definitions } END"},
        {"foo-mib DEFINITIONSX", "I:foo-mib T:DEFINITIONSX END"},
        {"foo-mib DEFINITIONS}}", "I:foo-mib R:DEFINITIONS } END"},
        {"Foo OBJECT-TYPE}", "I:foo T:OBJECT-TYPE } END", ndb},
        {"Foo OBJECT-TYPEX", "T:Foo T:OBJECT-TYPEX END", ndb},
        {"displayString ::=} x", "T:DisplayString ::= } I:x END", ndb},
        {"Counter32\t::=\r\nBEGIN", "R:Counter32 ::= R:BEGIN END"},
        {"Counter32 ::=  {", "R:Counter32 ::= { END"},
        {"Counter32 ::= {{", "T:Counter32 ::= { END"},
    };
    for (const lexcase &c : cases) {
        SCOPED_TRACE(c.input);
        // A new reader for each case keeps context flags and position from carrying over.
        tmibfile reader;
        reader.loadfromtext(QString::fromUtf8(c.input), "t.mib");
        reader.newdefblock = c.f.newdefblock;
        reader.insequence = c.f.insequence;
        reader.isindex = c.f.isindex;
        EXPECT_EQ(lexall(reader), QString::fromUtf8(c.items));
    }
}

TEST(Lexer, EndIsReturnedAgainAndAgain)
{
    tmibfile reader;
    reader.loadfromtext("x", "t.mib");
    tmibitem item;
    reader.nextitem(item);
    for (int i = 0; i < 3; ++i) {
        reader.nextitem(item);
        EXPECT_EQ(item.kind, liEnd);
    }
    // Positions count from 1. The source is x with the added CR LF, 3 characters, so the end lies
    // at 4 and repeated reads do not move beyond it.
    EXPECT_EQ(reader.pos(), reader.source().size() + 1);
    // A position set beyond the end reads the end too, and stays.
    reader.setpos(int(reader.source().size()) + 10);
    reader.nextitem(item);
    EXPECT_EQ(item.kind, liEnd);
    EXPECT_EQ(reader.pos(), reader.source().size() + 10);
}

TEST(Lexer, ReadingAnotherTextStartsAfresh)
{
    // After a word the lexer knows where the next item begins; a reader
    // given another text must not take that over. The number ends where the
    // white space after "ab" began in the first text.
    tmibfile reader;
    reader.loadfromtext("ab   c", "a.mib");
    tmibitem item;
    reader.nextitem(item);
    EXPECT_EQ(describe(item), "I:ab");
    // Position 3, where the white space began in the first text, is also where the number 12 ends
    // here. A remembered start of the next item would skip ahead and lose part of xyz.
    reader.loadfromtext("12 xyz", "b.mib");
    EXPECT_EQ(lexall(reader), "N:12 I:xyz END");
    // The same for a re-read after the parser moved back.
    reader.loadfromtext("ab   c", "a.mib");
    reader.nextitem(item);
    // Position 2 is the b inside ab, so reading must resume in the middle of the word, giving I:b,
    // and not at the remembered start of c.
    reader.setpos(2);
    EXPECT_EQ(lexall(reader), "I:b I:c END");
}

TEST(Lexer, ItemsWriteOnlyTheirOwnFields)
{
    tmibfile reader;
    reader.loadfromtext("{ up(1), down(2) }", "t.mib");
    // What the record must hold after one call: the kind of the new item together with whatever
    // text and number earlier items left behind.
    struct step {
        TLexicalItem kind;
        const char *text;
        qint64 number;
    };
    // The text up lasts through the parentheses and the number 1, until down replaces it. In the
    // same way number stays 1 while down is read and changes to 2 at the next number.
    const step steps[] = {
        {liCharakter, "", 0}, {liIdentifier, "up", 0}, {liCharakter, "up", 0},
        {liNumber, "up", 1},  {liCharakter, "up", 1},  {liCharakter, "up", 1},
        {liIdentifier, "down", 1}, {liCharakter, "down", 1}, {liNumber, "down", 2},
        {liCharakter, "down", 2},  {liCharakter, "down", 2}, {liEnd, "down", 2},
    };
    // One record serves the whole sequence. A fresh one for each step would hide which fields an
    // item leaves alone.
    tmibitem item;
    int i = 0;
    for (const step &s : steps) {
        SCOPED_TRACE(i++);
        reader.nextitem(item);
        EXPECT_EQ(item.kind, s.kind);
        EXPECT_EQ(item.text, QString(s.text));
        EXPECT_EQ(item.number, s.number);
    }
}

TEST(Lexer, ReservedAndCharakterFields)
{
    tmibfile reader;
    reader.loadfromtext("SEQUENCE , foo 'FF'H \"s\" x -- note\r\n", "t.mib");
    tmibitem item;
    // The record is again shared by all reads below, so each check covers either a field the item
    // wrote or one left over from before.
    reader.nextitem(item);
    EXPECT_EQ(item.reserved, rkSEQUENCE);
    reader.nextitem(item); // punctuation writes charakter only
    EXPECT_EQ(item.charakter, QChar(u','));
    EXPECT_EQ(item.reserved, rkSEQUENCE);
    EXPECT_EQ(item.text, u"SEQUENCE");
    reader.nextitem(item); // an ordinary word resets reserved
    EXPECT_EQ(item.reserved, rkNone);
    reader.nextitem(item); // a quoted number writes number, not text
    EXPECT_EQ(item.number, 255);
    EXPECT_EQ(item.text, u"foo");
    reader.nextitem(item);
    EXPECT_EQ(item.kind, liCString);
    // The comma was read three items earlier: a string does not touch the punctuation field.
    EXPECT_EQ(item.charakter, QChar(u','));
    reader.nextitem(item);
    EXPECT_EQ(item.text, u"x");
    // The comment's text survives into the end item, which writes nothing.
    reader.nextitem(item);
    EXPECT_EQ(item.kind, liEnd);
    EXPECT_EQ(item.text, u"-- note\r"); // the CR ends it and belongs to it
}

// A comment or tag writes its text into the record; the item after it keeps
// that text unless it writes a text of its own. The same holds when that
// item cannot be read.
TEST(Lexer, CommentTextSurvivesItemsThatWriteNoText)
{
    const struct {
        const char *input;
        const char *item; // describe() of the item, "error" when reading it fails
        const char *text;
    } cases[] = {
        {"-- c\r\n5", "N:5", "-- c\r"},
        {"-- c\r\n'0A'H", "N:10", "-- c\r"},
        {"/* c */ ::=", "::=", "/* c */"},
        {"/* c */..", "..", "/* c */"},
        {"/* c */...", "...", "/* c */"},
        {"/* c */[[", "[[", "/* c */"},
        {"/* c */]]", "]]", "/* c */"},
        {"[APPLICATION 1] IMPLICIT (", "(", "[APPLICATION 1] IMPLICIT"},
        {"-- a\r\n/* b */ -- c\r\n,", ",", "-- c\r"},
        {"-- c\r\n. : }", "}", "-- c\r"},
        {"-- c", "END", "-- c\r"}, // the text is given a final line break
        {"-- c\r\n''H", "H:", ""},
        {"-- c\r\n\"s\"", "S:s", "s"},
        {"-- c\r\nfoo", "I:foo", "foo"},
        {"-- c\r\nBEGIN", "R:BEGIN", "BEGIN"},
        {"-- c\r\n*", "error", "-- c\r"},
        {"-- c\r\n1-2", "error", "-- c\r"},
        {"/* c */'0A' H", "error", "/* c */"},
        {"-- c\r\n'0G'H", "error", "-- c\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        // The item's text is a view into this reader's source, so the reader has to live until the
        // text has been compared.
        tmibfile reader;
        reader.loadfromtext(c.input, "t.mib");
        tmibitem item;
        // A marker that no row expects. If neither the comment nor the item wrote a text, it would
        // still be there and the comparison would fail.
        item.text = u"before";
        QString got;
        try {
            reader.nextitem(item);
            got = describe(item);
        } catch (const eparseexception &) {
            // The failed read is noted and the checks go on, since the comment's text has to be in
            // the record even when the item after it could not be read.
            got = "error";
        }
        EXPECT_EQ(got, QString(c.item));
        EXPECT_EQ(item.text, QString(c.text));
    }
}

TEST(Lexer, CapitalFollowedByNumberCarriesTheNumber)
{
    tmibfile reader;
    reader.loadfromtext("{ Foo 5} Bar -7 Baz 0x10 Qux 4294967296", "t.mib");
    tmibitem item;
    reader.nextitem(item);
    // A capitalised word before a number becomes an identifier, and the number is looked up ahead
    // without being consumed: it sits in the record now and still comes as an item of its own.
    reader.nextitem(item);
    EXPECT_EQ(item.kind, liIdentifier);
    EXPECT_EQ(item.number, 5);
    // These three calls read the 5, the closing brace and then Bar.
    reader.nextitem(item);
    reader.nextitem(item);
    reader.nextitem(item);
    EXPECT_EQ(describe(item), "I:Bar");
    EXPECT_EQ(item.number, -7);
    reader.nextitem(item);
    reader.nextitem(item);
    EXPECT_EQ(describe(item), "I:Baz");
    EXPECT_EQ(item.number, 16);
    reader.nextitem(item); // "0x10" is a number run and a word
    EXPECT_EQ(describe(item), "N:0");
    reader.nextitem(item);
    EXPECT_EQ(describe(item), "I:x10");
    reader.nextitem(item); // beyond 32 bits is no number
    EXPECT_EQ(describe(item), "T:Qux");
    // The chunk is far longer than any 32-bit number, yet its value is 12, so length alone must
    // not rule it out. The closing brace attached to it is left out of the number.
    reader.loadfromtext("Foo 0000000000000000000000000000000000000000012}", "t.mib");
    reader.nextitem(item); // a long chunk of leading zeros still reads as a number
    EXPECT_EQ(describe(item), "I:Foo");
    EXPECT_EQ(item.number, 12);

    // Every way a number text can begin, and chunks that only look close.
    const struct {
        const char *next;
        const char *item;
        qint64 number;
    } cases[] = {
        {"+5", "I:Foo", 5},  {"$1F", "I:Foo", 31}, {"x1f", "I:Foo", 31}, {"X10", "I:Foo", 16},
        {"7}", "I:Foo", 7},  {"}", "T:Foo", -1},   {"a1", "T:Foo", -1},  {"-", "T:Foo", -1},
        {"5a", "T:Foo", -1}, {"", "T:Foo", -1},    {"_1", "T:Foo", -1},  {"(1)", "T:Foo", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.next);
        reader.loadfromtext(QStringLiteral("Foo ") + c.next, "t.mib");
        // No row with a number expects -1, so a -1 afterwards shows that the field was left alone
        // when the next chunk was not a number.
        item.number = -1;
        reader.nextitem(item);
        EXPECT_EQ(describe(item), c.item);
        EXPECT_EQ(item.number, c.number);
    }
}

// An item's text is a view of the reader's source. A text that needs no
// line break change may come in shared with the caller: a correction goes
// into the reader's own copy, which the item shows, and never into the
// caller's text.
TEST(Lexer, CorrectionOfSharedTextReachesTheItemOnly)
{
    const QString text = QStringLiteral("rfc1213-mib DEFINITIONS ::= BEGIN\r\n");
    const QString before = text;
    tmibfile reader;
    reader.loadfromtext(text, "t.mib");
    tmibitem item;
    reader.nextitem(item);
    EXPECT_EQ(item.kind, liType);
    EXPECT_EQ(item.text, u"Rfc1213-mib");
    EXPECT_EQ(text, before);
    // The corrected letter is in the reader's source, which is what the item's view shows.
    EXPECT_TRUE(reader.source().startsWith(u"Rfc1213-mib"));
}

TEST(Lexer, CorrectionsStayInTheSource)
{
    // The source expected after a single item has been read. It ends in CR LF although the input
    // does not, because loading adds a final line break.
    struct corr {
        const char *input;
        flags f;
        const char *source;
    };
    const corr cases[] = {
        {"IfEntry OBJECT-TYPE", {true, false, false}, "ifEntry OBJECT-TYPE\r\n"},
        {"displayString ::= OCTET STRING", {true, false, false}, "DisplayString ::= OCTET STRING\r\n"},
        {"rfc1213-mib DEFINITIONS", {}, "Rfc1213-mib DEFINITIONS\r\n"},
        {"IfIndex", {false, false, true}, "ifIndex\r\n"},
        {"IfIndex Foo", {}, "IfIndex Foo\r\n"},
    };
    for (const corr &c : cases) {
        SCOPED_TRACE(c.input);
        tmibfile reader;
        reader.loadfromtext(c.input, "t.mib");
        reader.newdefblock = c.f.newdefblock;
        reader.insequence = c.f.insequence;
        reader.isindex = c.f.isindex;
        tmibitem item;
        reader.nextitem(item);
        EXPECT_EQ(reader.source(), QString(c.source));
    }
    // A rewind reads the corrected word even without the context.
    tmibfile reader;
    reader.loadfromtext("IfEntry OBJECT-TYPE", "t.mib");
    reader.newdefblock = true;
    tmibitem item;
    reader.nextitem(item);
    // Reading the word has cleared newdefblock, so without the correction in the source this
    // second read would see IfEntry and report a type.
    reader.setpos(1);
    reader.nextitem(item);
    EXPECT_EQ(describe(item), "I:ifEntry");
}

TEST(Lexer, NewdefblockLifecycle)
{
    tmibfile reader;
    reader.loadfromtext("-- c\r\nx SEQUENCE { y } SEQUENCE OF {", "t.mib");
    tmibitem item;
    // Set by hand, as for the start of a definition. The rest of the test follows when the lexer
    // itself clears and sets the flag.
    reader.newdefblock = true;
    reader.nextitem(item); // the comment does not clear it, the word does
    EXPECT_EQ(describe(item), "I:x");
    EXPECT_FALSE(reader.newdefblock);
    reader.nextitem(item);
    EXPECT_FALSE(reader.newdefblock);
    reader.nextitem(item); // "{" after SEQUENCE
    EXPECT_TRUE(reader.newdefblock);
    reader.nextitem(item);
    EXPECT_FALSE(reader.newdefblock);
    // Steps over the closing brace, SEQUENCE and OF to reach the last brace. A brace after
    // SEQUENCE opens a member list and sets the flag, while one after OF does not.
    reader.nextitem(item);
    reader.nextitem(item);
    reader.nextitem(item);
    reader.nextitem(item); // "{" after OF
    EXPECT_EQ(describe(item), "{");
    EXPECT_FALSE(reader.newdefblock);
    reader.newdefblock = true;
    reader.nextitem(item); // the end leaves it
    EXPECT_EQ(item.kind, liEnd);
    EXPECT_TRUE(reader.newdefblock);
}

struct errcase {
    const char *input;
    const char *message;
    // Counts characters from 1. An unexpected character is reported at its own place, so the star
    // in a * b is at 3. A malformed number is reported just behind its text: in x 1-2 y the run
    // covers 3 to 5 and the position is 6. For quoted values it is the place after the closing
    // quote, or the end of the text when the quote stays open.
    int position;
};

TEST(Lexer, Errors)
{
    // The row with the no-break space splits its literal because b is a hex digit and would
    // otherwise be taken into the escape. The é of café is at 4, since positions count characters
    // and not UTF-8 bytes.
    const errcase cases[] = {
        {"a * b", "Unexpected character \"*\".", 3},
        {"+", "Unexpected character \"+\".", 1},
        {"x / y", "Unexpected character \"/\".", 3},
        {"# $ %", "Unexpected character \"#\".", 1},
        {"ab\\", "Unexpected character \"\\\".", 3},
        {"caf\xc3\xa9", "Unexpected character \"\xc3\xa9\".", 4},
        {"a\xc2\xa0" "b", "Unexpected character \"\xc2\xa0\".", 2},
        {"'0A' H", "Unsupported Hex or binary number format.", 5},
        {"'0A'X", "Unsupported Hex or binary number format.", 5},
        {"'0A'", "Unsupported Hex or binary number format.", 5},
        {"x '0A", "Unsupported Hex or binary number format.", 8},
        {"'0G'H", "Unsupported Hex or binary number format (Value=0G).", 5},
        {"'2'B", "Unsupported Hex or binary number format (Value=2).", 4},
        {"'-1'H", "Unsupported Hex or binary number format (Value=-1).", 5},
        {"' 1'H", "Unsupported Hex or binary number format (Value= 1).", 5},
        {"-", "Unsupported number format (Value=-).", 2},
        {"x 1-2 y", "Unsupported number format (Value=1-2).", 6},
        {"5-", "Unsupported number format (Value=5-).", 3},
        {"--5\r\n5--", "Unsupported number format (Value=5--).", 9},
    };
    for (const errcase &c : cases) {
        SCOPED_TRACE(c.input);
        tmibfile reader;
        reader.loadfromtext(QString::fromUtf8(c.input), "lex.mib");
        // The whole text is read, because the faulty item need not be the first: in x 1-2 y the
        // word x is read without complaint.
        expectparseerror([&] { lexall(reader); }, QString::fromUtf8(c.message), c.position, "lex.mib");
    }
}

// A quoted hex or binary value of more than 64 bits is a valid octet string
// (an IPv6 address as DEFVAL): a string item, not an error. Up to 64 bits it
// stays a number.
TEST(Lexer, QuotedValuesWiderThanSixtyFourBitsAreStrings)
{
    // The first row, a 1 with sixteen zeros, needs 65 bits and stays text. Thirty-two zeros need
    // none and give 0. Sixteen digits f just fit, and as a signed value they are -1. Kept text has
    // the letter case of the input.
    const struct {
        const char *input;
        const char *items;
    } cases[] = {
        {"'10000000000000000'H", "H:10000000000000000 END"},
        {"'ffffffffffffffffffffffffffffffff'h x", "H:ffffffffffffffffffffffffffffffff I:x END"},
        {"'00000000000000000000000000000000'H", "N:0 END"}, // leading zeros count for nothing
        {"'ffffffffffffffff'h", "N:-1 END"},
        {"'11111111111111111111111111111111111111111111111111111111111111111'B", "H:11111111111111111111111111111111111111111111111111111111111111111 END"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        tmibfile reader;
        reader.loadfromtext(QString::fromUtf8(c.input), "lex.mib");
        EXPECT_EQ(lexall(reader), QString::fromUtf8(c.items));
    }
}

TEST(Lexer, PreviewAndReviewToken)
{
    tmibfile reader;
    reader.loadfromtext("  ab cd\tef  ", "t.mib");
    // source: "  ab cd\tef  \r\n"
    struct tok {
        bool preview;
        int pos, nth;
        const char *chunk;
    };
    // In this source ab is at 3 and 4, cd at 6 and 7, ef at 9 and 10. A look-up that starts inside
    // a word gives the part on its side: preview from 4 gives b, review from 6 gives c. An nth of
    // 0, too few chunks or a position beyond the end gives an empty string.
    const tok cases[] = {
        {true, 1, 1, "ab"}, {true, 1, 2, "cd"}, {true, 1, 3, "ef"}, {true, 1, 4, ""},
        {true, 4, 1, "b"},  {true, 1, 0, ""},   {true, 100, 1, ""},
        {false, 10, 1, "ef"}, {false, 10, 2, "cd"}, {false, 12, 1, "ef"}, {false, 6, 1, "c"},
        {false, 4, 2, ""}, {false, 3, 1, "a"}, {false, 2, 1, ""}, {false, 10, 0, ""},
    };
    for (const tok &t : cases) {
        SCOPED_TRACE(std::string(t.preview ? "preview " : "review ") + std::to_string(t.pos) + " " +
                     std::to_string(t.nth));
        const QString got = t.preview ? reader.previewtoken(t.pos, t.nth) : reader.reviewtoken(t.pos, t.nth);
        EXPECT_EQ(got, QString(t.chunk));
    }
    // Neither look-up moves the reading position, so the parser can look around freely between
    // items.
    EXPECT_EQ(reader.pos(), 1);
}

TEST(ReservedWords, TableRules)
{
    int ignorecase = 0;
    // A multiset keeps duplicates, so a kind listed in two rows is counted twice and fails the
    // check below.
    std::multiset<int> exactkinds;
    for (const treservedrow &row : reservedwords) {
        if (row.ignorecase) {
            ++ignorecase;
            EXPECT_EQ(row.kind, rkINTEGER);
        } else {
            exactkinds.insert(row.kind);
        }
    }
    EXPECT_EQ(ignorecase, 9);
    // The loop depends on the kinds being numbered without gaps, with rkNone first and rkMacro
    // last. A new kind placed after rkMacro would escape the check.
    for (int k = rkNone; k <= rkMacro; ++k) {
        SCOPED_TRACE(k);
        // Each kind has exactly one row matched by exact case, apart from rkNone, which has no
        // row, and rkINTEGER, whose rows all ignore case.
        const size_t expected = (k == rkNone || k == rkINTEGER) ? 0 : 1;
        EXPECT_EQ(exactkinds.count(k), expected);
    }
}

TEST(ReservedWords, Lookup)
{
    // The spellings of rkINTEGER match in any letter case. The others must match exactly, so begin
    // and Macro are ordinary words.
    const std::pair<const char *, TReservedKind> cases[] = {
        {"ABSTRACT-SYNTAX", rkABSTRACTSYNTAX}, {"MACRO", rkMacro}, {"BMPString", rkBMPString},
        {"RELATIVE-OID", rkRELATIVEOID}, {"MINUS-INFINITY", rkMINUSINFINITY},
        {"counter32", rkINTEGER}, {"GAUGE", rkINTEGER}, {"integer", rkINTEGER}, {"UNSIGNED32", rkINTEGER},
        {"timeticks", rkINTEGER}, {"counter64", rkINTEGER}, {"begin", rkNone}, {"Sequence", rkNone},
        {"bmpstring", rkNone}, {"Macro", rkNone}, {"OBJECT-TYPE", rkNone}, {"", rkNone},
    };
    for (const auto &[word, kind] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(reservedkindof(QString(word)), kind);
    }
}

// The table walked row by row, as the look-up is defined.
TReservedKind reservedkindbywalk(QStringView word)
{
    // The first matching row decides. This slow walk is the reference that the test below compares
    // reservedkindof with.
    for (const treservedrow &row : reservedwords) {
        const QString spelling = QString::fromUtf16(row.spelling);
        if (row.ignorecase ? asciicase::equals(word, spelling) : word == spelling)
            return row.kind;
    }
    return rkNone;
}

TEST(ReservedWords, LookupEqualsTableWalk)
{
    // Every spelling in several case forms, with a letter changed, cut short,
    // lengthened, and with non-ASCII look-alikes.
    QStringList words = {"", "A", "_", "-", "a-b", "INTEGER32", "Integer32x", QString::fromUtf8("\xC3\x89ND"),
                         QString::fromUtf8("BEG\xC4\xB0N"), QString(QChar(0x017F)) + "ET",
                         QString::fromUtf8("TimeTick\xC5\xBF")};
    for (const treservedrow &row : reservedwords) {
        const QString s = QString::fromUtf16(row.spelling);
        words << s << s.toLower() << s.toUpper() << asciicase::toLower(s.left(1)) + s.mid(1) << s.left(s.size() - 1)
              << s + "s" << s + "0" << "x" + s << s.mid(1);
        for (qsizetype i = 0; i < s.size(); ++i) {
            QString t = s;
            // Flipping this bit swaps the case of an ASCII letter, while other characters become
            // something else: a hyphen, 0x2D, turns into the control code 0x0D. Both kinds of
            // change must leave the look-up and the walk in agreement.
            t[i] = QChar(t[i].unicode() ^ 0x20);
            words << t;
            t[i] = u'#';
            words << t;
        }
    }
    for (const QString &w : std::as_const(words)) {
        SCOPED_TRACE(w.toStdString());
        EXPECT_EQ(reservedkindof(w), reservedkindbywalk(w));
    }
}

TEST(TextOperations, MatchCopyPos)
{
    const QString text = "abcabc";
    // Positions count from 1. At 5 only bc is left, so abc cannot match, and position 0 matches
    // nothing.
    EXPECT_TRUE(matchat(u"abc", text, 1));
    EXPECT_TRUE(matchat(u"abc", text, 4));
    EXPECT_FALSE(matchat(u"abc", text, 5));
    EXPECT_FALSE(matchat(u"ABC", text, 1));
    EXPECT_FALSE(matchat(u"a", text, 0));
    // Both ends are included, so 2 to 4 is bca. An end beyond the text is cut back, and an end
    // before the start gives an empty string.
    EXPECT_EQ(copyrange(text, 2, 4), "bca");
    EXPECT_EQ(copyrange(text, 5, 100), "bc");
    EXPECT_EQ(copyrange(text, 4, 3), "");
    // The result is a position from the start of the text, not from where the search began, and 0
    // means not found.
    EXPECT_EQ(posfrom(u"bc", text, 1), 2);
    EXPECT_EQ(posfrom(u"bc", text, 3), 5);
    EXPECT_EQ(posfrom(u"bc", text, 6), 0);
    EXPECT_EQ(posfrom(u"x", text, 1), 0);
    EXPECT_EQ(upcasechar(u'q'), QChar(u'Q'));
    // Case changes cover ASCII letters and leave é as it is, here and in upperinplace.
    EXPECT_EQ(upcasechar(QChar(0xE9)), QChar(0xE9));
    EXPECT_EQ(lowcasechar(u'Q'), QChar(u'q'));
    QString s = QString::fromUtf8("abc-\xc3\xa9Z");
    upperinplace(s);
    EXPECT_EQ(s, QString::fromUtf8("ABC-\xc3\xa9Z"));
}

TEST(TextOperations, IsInteger)
{
    // Decimal text must fit a signed 32-bit integer, whereas hex text may use all 32 bits. Leading
    // blanks are accepted and trailing ones are not, and a prefix without digits is no number.
    const std::pair<const char *, bool> cases[] = {
        {"0", true}, {"5", true}, {"-7", true}, {"+7", true}, {"  12", true}, {"2147483647", true},
        {"-2147483648", true}, {"2147483648", false}, {"$1F", true}, {"x1f", true}, {"X1F", true},
        {"0x1F", true}, {"0XfF", true}, {"$FFFFFFFF", true}, {"$100000000", false}, {"", false},
        {"-", false}, {"12 ", false}, {"1a", false}, {"0x", false}, {"$", false}, {"a1", false},
    };
    for (const auto &[text, ok] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(isinteger(QString(text)), ok);
    }
    // All 32 bits are set, which is -1 in a signed integer. Decimal 4294967295 would be out of
    // range.
    EXPECT_EQ(strtoint32(u"$FFFFFFFF"), -1);
    EXPECT_EQ(strtoint32(u"0x10"), 16);
    EXPECT_EQ(strtoint32(u"-2147483648"), INT32_MIN);
}

TEST(TextOperations, Joinlines)
{
    // One final break is dropped and every other break becomes a blank: a with two breaks leaves
    // the lines a and an empty one, joined as a followed by a blank. White space around each line
    // goes first, so indented text is joined with single blanks.
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"one", "one"},
        {"The desired state\r\n    of the interface.", "The desired state of the interface."},
        {"a\r\n\r\nb", "a  b"},
        {"a\rb\nc", "a b c"},
        {"a\r\n", "a"},
        {"a\r\n\r\n", "a "},
        {"  a \t\r\n  b  ", "a b"},
    };
    for (const auto &[in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(joinlines(QString(in)), QString(out));
    }
    EXPECT_EQ(replaceall("aXbxX", "X", "--"), "a--bx--");
}

// The lines of s the plain way: breaks unified on LF, one final break
// dropped, split, each line trimmed of codes up to 32, joined with blanks.
QString joinlinesbysplitting(const QString &s)
{
    QString t = s;
    // The pairs have to be replaced first. Otherwise the CR of each CR LF would become a line
    // break of its own and add an empty line.
    t.replace("\r\n", "\n").replace("\r", "\n");
    if (t.isEmpty())
        return QString();
    if (t.endsWith(u'\n'))
        t.chop(1);
    QStringList out;
    for (const QString &line : t.split(u'\n')) {
        qsizetype a = 0, b = line.size();
        while (a < b && line[a].unicode() <= 32)
            ++a;
        // The bound b > a stops at the start found above, so a line of blanks becomes empty. It
        // still takes part in the join and adds its blank.
        while (b > a && line[b - 1].unicode() <= 32)
            --b;
        out << line.mid(a, b - a);
    }
    return out.join(u' ');
}

TEST(TextOperations, JoinlinesEqualsSplitTrimJoin)
{
    // CR and LF occur both as a pair and alone, so pairs also form across neighbouring pieces. The
    // code 1 is trimmed like a blank, while the no-break space, code 160, is kept.
    const QStringList pieces = {"a", "bc", " ", "\t", "\r\n", "\r", "\n", "\x01", QString(QChar(0xA0)),
                                QString::fromUtf8("\xC3\xA9")};
    const QStringList texts = testsupport::textcombinations(pieces, 4);
    for (const QString &t : texts) {
        SCOPED_TRACE(QString(t).replace("\r", "<CR>").replace("\n", "<LF>").toStdString());
        EXPECT_EQ(joinlines(t), joinlinesbysplitting(t));
    }
}

} // namespace

// Type assignments and the type parser.

#include "readertest.h"

namespace {

// Feeds short module texts to the reader and checks either the type records that come out or the
// error and its position. Most tests wrap a body with module(), load it, call parse() and read the
// rows back through typecount() and gettype(); one calls parsetype() directly on bare text. Error
// positions are worked out from the loaded text, so a text has to be loaded before posafter() or
// posat() is asked about it. Table rows each get their own reader, so row counts start from
// nothing.
struct typecase {
    const char *body;
    const char *name;
    const char *typ;
    // The fields from here on have defaults, so a row stops at the last one it needs. A row that
    // sets lookup must spell out subtyp, both flags and choice first.
    const char *subtyp = "";
    bool isunsigned = false;
    bool is64bit = false;
    // A line is the member's name, "=", and its type, with "|" and the element type added for a
    // SEQUENCE OF inside a SEQUENCE.
    const char *choice = ""; // lines joined by ";"
    const char *lookup = ""; // lines joined by ";"
};

TEST(TypeParser, Types)
{
    // The numeric type names match in either case, as integer32 and counter32 show. Tags,
    // IMPLICIT, ranges and sizes are read past and leave nothing in the record. The type comes
    // from the right-hand side alone: Counter64 defined as a tagged INTEGER is a plain "@integer"
    // with neither flag set.
    const typecase cases[] = {
        {"T ::= BOOLEAN", "T", "@bool"},
        {"T ::= INTEGER", "T", "@integer"},
        {"T ::= integer32 (1..10)", "T", "@integer"},
        {"T ::= unsigned32", "T", "@integer", "", true},
        {"T ::= TimeTicks", "T", "@integer", "", true},
        {"T ::= GAUGE", "T", "@gauge", "", true},
        {"T ::= Gauge32 (0..100)", "T", "@gauge", "", true},
        {"T ::= Counter", "T", "@counter", "", true},
        {"T ::= counter32", "T", "@counter", "", true},
        {"T ::= Counter64", "T", "@counter", "", true, true},
        {"DisplayString ::= OCTET STRING (SIZE (0..255))", "DisplayString", "@string"},
        {"IpAddress ::= [APPLICATION 0] IMPLICIT OCTET STRING (SIZE (4))", "IpAddress", "@string"},
        {"Counter64 ::= [APPLICATION 6] IMPLICIT INTEGER (0..18446744073709551615)", "Counter64", "@integer"},
        {"T ::= BIT STRING", "T", "@bstring"},
        {"T ::= NULL", "T", "@null"},
        {"T ::= OBJECT IDENTIFIER", "T", "@objectid"},
        {"T ::= DisplayString (SIZE (0..10))", "T", "DisplayString"},
        {"T ::= IA5String", "T", ""},
        {"T ::= foo", "T", ""},
        {"T ::= 5", "T", ""},
        {"T ::= SEQUENCE OF IfEntry", "T", "@sequence", "IfEntry"},
        {"IfEntry ::= SEQUENCE { ifIndex InterfaceIndex, IfDescr DisplayString, ifType IANAifType }",
         "IfEntry", "@sequence", "", false, false, "ifIndex=InterfaceIndex;ifDescr=DisplayString;ifType=IANAifType"},
        {"T ::= SEQUENCE { a INTEGER { x(1) } }", "T", "@sequence", "", false, false, "a=@integer"},
        {"T ::= SEQUENCE { entries SEQUENCE OF IfEntry, n Counter32 }", "T", "@sequence", "", false, false,
         "entries=@sequence|IfEntry;n=@counter"},
        {"T ::= SEQUENCE { a OCTET STRING (SIZE (0..4)), b BITS { x(0) }, C INTEGER }", "T", "@sequence", "", false,
         false, "a=@string;b=BITS;c=@integer"},
        {"T ::= SEQUENCE { }", "T", "@sequence"},
        {"T ::= CHOICE { a INTEGER, b OCTET STRING, NULL NULL }", "T", "@choice", "", false, false,
         "a=@integer;b=@string;NULL=@null"},
        {"T ::= CHOICE { l SEQUENCE OF X }", "T", "@choice", "", false, false, "l=@sequence"},
        {"T ::= INTEGER { up(1), down(2), testing(3) }", "T", "@integer", "", false, false, "", "up(1);down(2);testing(3)"},
        {"T ::= INTEGER { neg(-1), big(4294967295) }", "T", "@integer", "", false, false, "", "neg(-1);big(4294967295)"},
        {"T ::= BITS { a(0), b(1) }", "T", "BITS", "", false, false, "", "a(0);b(1)"},
        {"TruthValue ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"x\" SYNTAX INTEGER { true(1), false(2) }",
         "TruthValue", "@integer", "", false, false, "", "true(1);false(2)"},
        {"T ::= TEXTUAL-CONVENTION DISPLAY-HINT \"255a\" STATUS current DESCRIPTION \"d\"\r\n REFERENCE \"r\"\r\n"
         " SYNTAX OCTET STRING (SIZE (0..255))",
         "T", "@string"},
        {"T ::= TEXTUAL-CONVENTION STATUS current SYNTAX OCTET X", "T", "@string"},
        {"T ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"d\" SYNTAX Unsigned32 (0..10)", "T", "@integer"},
        {"T ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"d\" SYNTAX OBJECT IDENTIFIER", "T", "@integer"},
        {"T ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"d\" SYNTAX BITS { a(0) }", "T", "@integer", "", false,
         false, "", "a(0)"},
        {"x ::= INTEGER", "X", "@integer"},
    };
    for (const typecase &c : cases) {
        SCOPED_TRACE(c.body);
        tmibfile reader;
        reader.loadfromtext(module(c.body), "t.mib");
        ASSERT_NO_THROW(reader.parse());
        // An ASSERT, because gettype(0) below needs a row; a failure here ends the test and the
        // remaining cases do not run.
        ASSERT_EQ(reader.typecount(), 1);
        EXPECT_EQ(reader.valuecount(), 0);
        const tasntype *t = reader.gettype(0);
        // The first letter of a type's name is put in upper case, so "x ::= INTEGER" is recorded
        // as X.
        EXPECT_EQ(t->name(), QString(c.name));
        // IA5String, a lower-case word or a number gives an empty type and no error. Inside a
        // TEXTUAL-CONVENTION, OBJECT IDENTIFIER and BITS come out as "@integer", where a direct
        // assignment gives "@objectid" and "BITS".
        EXPECT_EQ(t->typ(), QString(c.typ));
        EXPECT_EQ(t->subtyp(), QString(c.subtyp));
        // Gauges, counters, TimeTicks and unsigned32 set this in a direct assignment; Unsigned32
        // as the SYNTAX of a TEXTUAL-CONVENTION does not.
        EXPECT_EQ(t->isunsigned(), c.isunsigned);
        EXPECT_EQ(t->is64bit(), c.is64bit);
        EXPECT_FALSE(t->isfloat());
        // Member names get a lower-case first letter, so IfDescr becomes ifDescr, but the keyword
        // NULL used as a name stays as it is. In a CHOICE a SEQUENCE OF member loses its element
        // type: "l=@sequence".
        EXPECT_EQ(t->choice.join(u';'), QString(c.choice));
        EXPECT_EQ(t->lookup.join(u';'), QString(c.lookup));
    }
}

struct errcase {
    const char *body;
    const char *message;
    const char *after; // the error stands just past the first occurrence of this
};

TEST(TypeParser, Errors)
{
    // The position is past the item that was refused, not before it: for "BIT X" it stands after
    // X. With "{ a INTEGER" left open, END is the refused item; with a comma after INTEGER the
    // reader goes on past END and fails at the end of the text. FooCompliance fails because its
    // capital makes it a type name, which needs "::=" next.
    const errcase cases[] = {
        {"T ::= ENUMERATED { a(1) }", "Enumerated Type not supported.", "ENUMERATED"},
        {"T ::= REAL", "Real Type not supported yet.", "REAL"},
        {"T ::= SET { a INTEGER }", "Set Type not supported.", "SET"},
        {"T ::= RELATIVE-OID", "Relative OID not supported.", "RELATIVE-OID"},
        {"T ::= EMBEDDED PDV", "Embedded PDV not supported.", "PDV"},
        {"T ::= EMBEDDED X", "\"PDV\" expected.", "EMBEDDED X"},
        {"T ::= EXTERNAL", "External not supported.", "EXTERNAL"},
        {"T ::= BIT X", "\"STRING\" expected.", "BIT X"},
        {"T ::= OCTET INTEGER", "\"STRING\" expected.", "OCTET INTEGER"},
        {"T ::= OBJECT TYPE", "\"IDENTIFIER\" expected.", "OBJECT TYPE"},
        {"T ::= CHOICE a", "\"{\" expected.", "CHOICE a"},
        {"T ::= CHOICE { 5 }", "Identifier expected.", "{ 5"},
        {"T ::= CHOICE { a INTEGER b }", "\"}\" or \",\" expected.", "INTEGER b"},
        {"T ::= CHOICE { a INTEGER,", "\"}\" or \",\" expected.", "<end>"},
        {"T ::= SEQUENCE { 5 }", "Identifier expected.", "{ 5"},
        {"T ::= SEQUENCE { a INTEGER b }", "\"}\" or \",\" expected.", "INTEGER b"},
        {"T ::= SEQUENCE { a INTEGER, \"s\" }", "Identifier expected.", "\"s\""},
        {"T ::= SEQUENCE { a ENUMERATED }", "Enumerated Type not supported.", "ENUMERATED"},
        {"T ::= SEQUENCE { a INTEGER", "\"}\" or \",\" expected.", "END"},
        {"T ::= TEXTUAL-CONVENTION STATUS current SYNTAX OCTET BIT", "\"STRING\" expected.", "OCTET BIT"},
        {"Foo BAR", "\"::=\" expected.", "BAR"},
        {"T INTEGER", "\"::=\" expected.", "INTEGER"},
        {"FooCompliance MODULE-COMPLIANCE STATUS current ::= { x 1 }", "\"::=\" expected.", "MODULE-COMPLIANCE"},
    };
    for (const errcase &c : cases) {
        SCOPED_TRACE(c.body);
        tmibfile reader;
        reader.loadfromtext(module(c.body), "t.mib");
        // The position is worked out before the helper runs the lambda, so it refers to the text
        // as loaded, before parsing can change it.
        expectparseerror([&] { reader.parse(); }, QString(c.message), posafter(reader, c.after), "t.mib");
        // A type that fails part way leaves no row behind.
        EXPECT_EQ(reader.typecount(), 0);
    }
}

// The constraint step reads the item after a type, so an item there that
// cannot be read stops the assignment before the type is recorded; an item
// that reads, whatever it is, leaves the type recorded and is read again.
TEST(TypeParser, ItemAfterTheTypeIsReadBeforeTheTypeIsRecorded)
{
    // After a lone dot or colon the "*" is met in the same read, so T is not recorded and types is
    // 0. A string, a comma or "::=" reads as an item by itself: T is recorded, and the error is
    // about that item. The marker "INTEGER ::=" is needed because a bare "::=" would match the
    // DEFINITIONS line first.
    const struct {
        const char *follower;
        const char *message; // empty: no error
        const char *at;      // error position: the marker, "<end>" for the end of the text
        bool afterat = false; // the position is just past the marker rather than on it
        // Types recorded by the time parsing stops, whether or not it stopped on an error.
        int types = 0;
    } cases[] = {
        {"*", "Unexpected character \"*\".", "*"},
        {"-- c\r\n+", "Unexpected character \"+\".", "+"},
        {"[1] x", "\"EXPORTS\", \"IMPORTS\" or assignment expected.", "<end>", true, 1},
        {"1-2", "Unsupported number format (Value=1-2).", "1-2", true},
        {"'0A' H", "Unsupported Hex or binary number format.", "'0A'", true},
        {"'0G'H", "Unsupported Hex or binary number format (Value=0G).", "'0G'", true},
        {". *", "Unexpected character \"*\".", "*"},
        {": *", "Unexpected character \"*\".", "*"},
        {"::= *", "\"EXPORTS\", \"IMPORTS\" or assignment expected.", "INTEGER ::=", true, 1},
        {"\"s\" *", "\"EXPORTS\", \"IMPORTS\" or assignment expected.", "\"s\"", true, 1},
        {", *", "\"EXPORTS\", \"IMPORTS\" or assignment expected.", ",", true, 1},
        {"U ::= NULL *", "Unexpected character \"*\".", "*", false, 1},
        {"u OBJECT IDENTIFIER ::= { x 1 }", "", "", false, 1},
        {"u ::= NULL", "", "", false, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.follower);
        tmibfile reader;
        reader.loadfromtext("M DEFINITIONS ::= BEGIN\r\nT ::= INTEGER " + QString(c.follower) + "\r\nEND\r\n", "t.mib");
        // Looks at the first character, since comparing the pointer with "" would not tell whether
        // the text is empty.
        if (*c.message == 0) {
            EXPECT_NO_THROW(reader.parse());
        } else {
            // Errors about an unexpected character stand on that character; the other messages
            // stand past the item that was read.
            const int at = c.afterat ? posafter(reader, c.at) : posat(reader, c.at);
            expectparseerror([&] { reader.parse(); }, QString(c.message), at, "t.mib");
        }
        EXPECT_EQ(reader.typecount(), c.types);
    }
}

TEST(TypeParser, NestingIsBounded)
{
    QString nested;
    for (int i = 0; i < 150; ++i)
        nested += "SEQUENCE OF ";
    tmibfile reader;
    reader.loadfromtext(module("T ::= " + nested + "INTEGER"), "t.mib");
    ASSERT_NO_THROW(reader.parse());
    // The element of the outermost SEQUENCE OF is another SEQUENCE OF, so the subtype is the
    // built-in code and not INTEGER.
    EXPECT_EQ(reader.gettype(0)->subtyp(), "@sequence");

    // A malformed file nesting without end gets an error, not a stack overflow.
    for (int i = 0; i < 10000; ++i)
        nested += "SEQUENCE { a ";
    reader.loadfromtext(module("T ::= " + nested), "t.mib");
    try {
        reader.parse();
        FAIL() << "no error";
    } catch (const eparseexception &e) {
        // The braces are never closed, so the text would fail anyway; only the message shows that
        // the depth limit stopped it first.
        EXPECT_EQ(e.message(), "Type nested too deeply.");
    }
}

TEST(TypeParser, MacroDefinitionsArePassedOver)
{
    tmibfile reader;
    // The macro body holds its own "::=" signs, which must not be taken for assignments, and its
    // own END, which must not end the module: T comes after it and is still read.
    reader.loadfromtext(module("OBJECT-TYPE MACRO ::=\r\nBEGIN\r\n"
                               "  TYPE NOTATION ::= \"SYNTAX\" type(TYPE ObjectName) | empty\r\n"
                               "  VALUE NOTATION ::= value(VALUE ObjectName)\r\n"
                               "END\r\n"
                               "T ::= INTEGER"),
                        "t.mib");
    reader.parse();
    ASSERT_EQ(reader.typecount(), 1);
    EXPECT_EQ(reader.gettype(0)->name(), "T");
}

TEST(TypeParser, ComplianceAndCapabilitiesLeaveNothing)
{
    tmibfile reader;
    // Both constructs must be consumed up to and including their own "::= { ... }". The last
    // assignment shows that reading picks up at the right place afterwards.
    reader.loadfromtext(module("fooCompliance MODULE-COMPLIANCE\r\n"
                               "  STATUS current\r\n  DESCRIPTION \"d\"\r\n"
                               "  MODULE -- this module\r\n"
                               "    MANDATORY-GROUPS { fooGroup, barGroup }\r\n"
                               "    OBJECT fooObject MIN-ACCESS read-only DESCRIPTION \"x\"\r\n"
                               "  ::= { fooConformance 1 }\r\n"
                               "fooAgent AGENT-CAPABILITIES PRODUCT-RELEASE \"1\" STATUS current\r\n"
                               "  DESCRIPTION \"d\" SUPPORTS FOO-MIB INCLUDES { fooGroup }\r\n"
                               "  ::= { fooAgents 1 }\r\n"
                               "after OBJECT IDENTIFIER ::= { foo 2 }"),
                        "t.mib");
    reader.parse();
    EXPECT_EQ(reader.typecount(), 0);
    ASSERT_EQ(reader.valuecount(), 1);
    EXPECT_EQ(reader.getvalue(0)->name(), "after");
}

TEST(TypeParser, Findchoice)
{
    tmibfile reader;
    // IfDescr is corrected to ifDescr, so the sequence holds that name twice, at 1 and at 3.
    reader.loadfromtext(module("IfEntry ::= SEQUENCE { ifIndex InterfaceIndex, IfDescr DisplayString, "
                               "ifType IANAifType, ifDescr X }"),
                        "t.mib");
    reader.parse();
    const tasntype *t = reader.gettype(0);
    // The argument is not corrected the way the member was, and the comparison minds case.
    EXPECT_EQ(t->findchoice("IfDescr"), -1);
    // The first of two equal names is returned.
    EXPECT_EQ(t->findchoice("ifDescr"), 1);
    EXPECT_EQ(t->findchoice("ifIndex"), 0);
    // Only the part before "=" is compared, not the whole stored line.
    EXPECT_EQ(t->findchoice("ifIndex=InterfaceIndex"), -1);
    EXPECT_EQ(t->findchoice(""), -1);

    tasntype copy;
    copy.Assign(*t);
    EXPECT_EQ(copy.name(), "IfEntry");
    EXPECT_EQ(copy.choice, t->choice);
}

TEST(TypeParser, ParsetypeLeavesThePositionAfterTheType)
{
    tmibfile reader;
    reader.loadfromtext("OCTET STRING (SIZE (0..255)) next", "t.mib");
    // No module header is needed here. The argument becomes the type's name, and the caller owns
    // the result.
    std::unique_ptr<tasntype> t = reader.parsetype("none");
    EXPECT_EQ(t->name(), "none");
    EXPECT_EQ(t->typ(), "@string");
    EXPECT_EQ(reader.pos(), posafter(reader, "))"));
    reader.loadfromtext("INTEGER next", "t.mib");
    t = reader.parsetype("none");
    // Looking for a constraint means reading the next item; when it is not one, the position must
    // go back, or the caller would lose "next".
    EXPECT_EQ(reader.pos(), posafter(reader, "INTEGER"));
}

} // namespace

// Value assignments, their clauses and values, and the look-ups.

#include "readertest.h"

namespace {

// "name(number)" per value line, joined by blanks; "#" stands for the "???" of a bare number.
QString valueof(const tmibentry *e)
{
    QStringList out;
    for (qsizetype i = 0; i < e->value().size(); ++i)
        out << (e->value()[i] == u"???" ? QStringLiteral("#") : e->value()[i]) + '(' +
                   QString::number(e->valuenumber(int(i))) + ')';
    return out.join(u' ');
}

// Parses a body that should hold exactly one value assignment and returns its entry. The caller
// supplies the reader so that it is still there while the entry is being checked.
const tmibentry *parseone(tmibfile &reader, const QString &body)
{
    reader.loadfromtext(module(body), "v.mib");
    reader.parse();
    // An ASSERT cannot be used in a function that returns a value, so a wrong count is reported
    // here and the caller still gets a result.
    EXPECT_EQ(reader.valuecount(), 1);
    // Null when nothing was recorded, which is why callers assert on the pointer before using it.
    return reader.valuecount() > 0 ? reader.getvalue(reader.valuecount() - 1) : nullptr;
}

TEST(ValueParser, ObjectTypeWithEnumeration)
{
    tmibfile reader;
    const tmibentry *e = parseone(reader, "ifAdminStatus OBJECT-TYPE\r\n"
                                          "    SYNTAX  INTEGER { up(1), down(2), testing(3) }\r\n"
                                          "    MAX-ACCESS read-write\r\n"
                                          "    STATUS  current\r\n"
                                          "    DESCRIPTION\r\n"
                                          "        \"The desired state\r\n"
                                          "            of the interface.\"\r\n"
                                          "    ::= { ifEntry 7 }");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name(), "ifAdminStatus");
    EXPECT_EQ(e->typ(), "OBJECT-TYPE");
    EXPECT_FALSE(e->isunsigned());
    EXPECT_FALSE(e->is64bit());
    EXPECT_FALSE(e->imported());
    EXPECT_EQ(e->augments(), "");
    // The clauses keep the order of the text, and the enumeration gets a LOOKUPS line of its own
    // right after SYNTAX. The description's two lines are joined by one blank, with the second
    // line's indent dropped.
    EXPECT_EQ(e->params(), (QStringList{"SYNTAX=@integer", "LOOKUPS=up(1),down(2),testing(3)",
                                        "MAX-ACCESS=read-write", "STATUS=current",
                                        "DESCRIPTION=The desired state of the interface."}));
    EXPECT_EQ(valueof(e), "ifEntry(0) #(7)");
}

struct valuecase {
    const char *body;
    const char *typ;
    const char *params; // joined by " | "
    // Written in the form valueof() gives, so an empty value list is an empty string.
    const char *value;
    bool isunsigned = false;
    bool is64bit = false;
    // AUGMENTS is kept apart from the other clauses: it fills this field and adds no line to
    // params.
    const char *augments = "";
};

TEST(ValueParser, Assignments)
{
    // A list keeps a place for an item it cannot use: INDEX { INTEGER, "s", Foo } gives ",,foo".
    // IMPLIED is dropped. DEFVAL turns 'ff'H into 255 and a quoted string into nothing, and
    // without a brace it holds its own name. LOOKUPS puts quotes around an entry with blanks or
    // commas and doubles the quotes inside it, so the list can be split again.
    const valuecase cases[] = {
        {"ifEntry OBJECT-TYPE SYNTAX IfEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION \"...\" "
         "INDEX { ifIndex } ::= { ifTable 1 }",
         "OBJECT-TYPE", "SYNTAX=IfEntry | MAX-ACCESS=not-accessible | STATUS=current | DESCRIPTION=... | INDEX=ifIndex",
         "ifTable(0) #(1)"},
        {"ifTable OBJECT-TYPE SYNTAX SEQUENCE OF IfEntry MAX-ACCESS not-accessible ::= { interfaces 2 }",
         "OBJECT-TYPE", "SYNTAX=@sequence|IfEntry | MAX-ACCESS=not-accessible", "interfaces(0) #(2)"},
        {"t OBJECT-TYPE SYNTAX SEQUENCE OF INTEGER { a(1) } ::= { x 2 }", "OBJECT-TYPE", "SYNTAX=@sequence|@integer",
         "x(0) #(2)"},
        {"snmpMIB OBJECT IDENTIFIER ::= { snmpModules 1 }", "@objectid", "", "snmpModules(0) #(1)"},
        {"c OBJECT-TYPE SYNTAX Counter64 ::= { x 1 }", "OBJECT-TYPE", "SYNTAX=@counter", "x(0) #(1)", true, true},
        {"c OBJECT-TYPE SYNTAX Counter32 ::= { x 1 }", "OBJECT-TYPE", "SYNTAX=@counter", "x(0) #(1)", true},
        {"c OBJECT-TYPE SYNTAX Integer32 (0..100) ::= { x 1 }", "OBJECT-TYPE", "SYNTAX=@integer", "x(0) #(1)"},
        {"c OBJECT-TYPE SYNTAX Gauge32 UNITS \"seconds\" ::= { x 1 }", "OBJECT-TYPE", "SYNTAX=@gauge | UNITS=seconds",
         "x(0) #(1)", true},
        {"c OBJECT-TYPE SYNTAX BITS { a(0), b(1) } ::= { x 1 }", "OBJECT-TYPE", "SYNTAX=BITS | LOOKUPS=a(0),b(1)",
         "x(0) #(1)"},
        {"c OBJECT-TYPE SYNTAX INTEGER { \"a b\"(1), \"c,d\"(2), -- say \"hi\"\r\n(3) } ::= { x 1 }", "OBJECT-TYPE",
         "SYNTAX=@integer | LOOKUPS=\"a b(1)\",\"c,d(2)\",\"-- say \"\"hi\"\"\r(3)\"", "x(0) #(1)"},
        {"c OBJECT-TYPE INDEX { IMPLIED IfName, ifIndex } ::= { x 1 }", "OBJECT-TYPE", "INDEX=ifName,ifIndex",
         "x(0) #(1)"},
        {"c OBJECT-TYPE INDEX { IMPLIED ifName } ::= { x 1 }", "OBJECT-TYPE", "INDEX=ifName", "x(0) #(1)"},
        {"c OBJECT-TYPE INDEX { INTEGER, \"s\", Foo } ::= { x 1 }", "OBJECT-TYPE", "INDEX=,,foo", "x(0) #(1)"},
        {"c OBJECT-TYPE AUGMENTS { ifEntry } STATUS current ::= { x 1 }", "OBJECT-TYPE", "STATUS=current",
         "x(0) #(1)", false, false, "ifEntry"},
        {"c OBJECT-TYPE DEFVAL { { 0 } } ::= { x 1 }", "OBJECT-TYPE", "DEFVAL=0", "x(0) #(1)"},
        {"c OBJECT-TYPE DEFVAL { 'ff'H } ::= { x 1 }", "OBJECT-TYPE", "DEFVAL=255", "x(0) #(1)"},
        {"c OBJECT-TYPE DEFVAL { \"abc\" } ::= { x 1 }", "OBJECT-TYPE", "DEFVAL=", "x(0) #(1)"},
        {"c OBJECT-TYPE DEFVAL { up } ::= { x 1 }", "OBJECT-TYPE", "DEFVAL=up", "x(0) #(1)"},
        {"c OBJECT-TYPE DEFVAL 5 ::= { x 1 }", "OBJECT-TYPE", "DEFVAL=DEFVAL", "x(0) #(1)"},
        {"g OBJECT-GROUP OBJECTS { ifIndex, ifAdminStatus } STATUS current ::= { x 1 }", "OBJECT-GROUP",
         "OBJECTS=ifIndex,ifAdminStatus | STATUS=current", "x(0) #(1)"},
        {"c OBJECT-TYPE NAME ::= { x 1 }", "OBJECT-TYPE", "NAME=NAME", "x(0) #(1)"},
        {"c OBJECT-TYPE Foo Bar ::= { x 1 }", "OBJECT-TYPE", "Foo=Bar", "x(0) #(1)"},
        // A clause's one item: a word is taken as it is, any other text has
        // its lines joined, among them a comment's that a number leaves.
        {"c OBJECT-TYPE FOO INTEGER ::= { x 1 }", "OBJECT-TYPE", "FOO=INTEGER", "x(0) #(1)"},
        {"c OBJECT-TYPE MAX-ACCESS -- was read-write\r\n read-only ::= { x 1 }", "OBJECT-TYPE",
         "MAX-ACCESS=read-only", "x(0) #(1)"},
        {"c OBJECT-TYPE UNITS -- note \r\n 5 ::= { x 1 }", "OBJECT-TYPE", "UNITS=-- note", "x(0) #(1)"},
        {"c OBJECT-TYPE UNITS \"\r\n  a\tb \r\n\r\n c \" ::= { x 1 }", "OBJECT-TYPE", "UNITS= a\tb  c",
         "x(0) #(1)"},
        {"t TRAP-TYPE ENTERPRISE foo VARIABLES { a, b } ::= 6", "TRAP-TYPE", "ENTERPRISE=foo | VARIABLES=a,b", "#(6)"},
        {"v OBJECT IDENTIFIER ::= 4294967295", "@objectid", "", "#(-1)"},
        {"v OBJECT IDENTIFIER ::= { 1 3 6 1 }", "@objectid", "", "#(1) #(3) #(6) #(1)"},
        {"v OBJECT IDENTIFIER ::= { iso(1) org(3) }", "@objectid", "", "iso(1) org(3)"},
        {"v OBJECT IDENTIFIER ::= { iso org(3) dod(6) 1 }", "@objectid", "", "iso(0) org(3) dod(6) #(1)"},
        {"v OBJECT IDENTIFIER ::= { Foo 5 }", "@objectid", "", "Foo(0) #(5)"},
        {"v OBJECT IDENTIFIER ::= { x 4294967296 y(-1) }", "@objectid", "", "x(0) #(0) y(-1)"},
        {"v OBJECT IDENTIFIER ::= { }", "@objectid", "", ""},
        // INTEGER before "::=" and a value is read as a type reference.
        {"v INTEGER ::= 5", "INTEGER", "", "#(5)"},
        {"v Integer32 ::= { 5 }", "@integer", "", "#(5)"},
        {"IfEntry OBJECT-TYPE SYNTAX X ::= { ifTable 1 }", "OBJECT-TYPE", "SYNTAX=X", "ifTable(0) #(1)"},
    };
    for (const valuecase &c : cases) {
        SCOPED_TRACE(c.body);
        tmibfile reader;
        const tmibentry *e = nullptr;
        // The assignment sits inside the macro so that an exception is reported as a failure of
        // this case; the pointer is declared outside to outlive the macro's block.
        ASSERT_NO_THROW(e = parseone(reader, c.body));
        ASSERT_TRUE(e);
        // Integer32 before "::=" is turned into "@integer", while INTEGER in the same place keeps
        // its spelling.
        EXPECT_EQ(e->typ(), QString(c.typ));
        // Joined in order, so a clause that is missing, added or moved shows up. For SEQUENCE OF
        // INTEGER { a(1) } the named numbers leave no LOOKUPS line.
        EXPECT_EQ(e->params().join(" | "), QString(c.params));
        // Numbers are held as signed 32-bit values: 4294967295 reads back as -1, and 4294967296
        // wraps to 0. A capitalised parent such as Foo keeps its capital here, unlike names in an
        // INDEX.
        EXPECT_EQ(valueof(e), QString(c.value));
        // The flags follow the SYNTAX clause: Counter64 sets both, Counter32 and Gauge32 only this
        // one, Integer32 neither.
        EXPECT_EQ(e->isunsigned(), c.isunsigned);
        EXPECT_EQ(e->is64bit(), c.is64bit);
        EXPECT_EQ(e->augments(), QString(c.augments));
        EXPECT_FALSE(e->isfloat());
    }
}

TEST(ValueParser, ModuleIdentityKeepsEveryClause)
{
    tmibfile reader;
    const tmibentry *e = parseone(reader, "fooMIB MODULE-IDENTITY\r\n"
                                          "  LAST-UPDATED \"200001010000Z\"\r\n"
                                          "  ORGANIZATION \"Org\"\r\n"
                                          "  CONTACT-INFO \"Someone\r\n   Somewhere\r\n\r\n   Phone\"\r\n"
                                          "  DESCRIPTION \"The module.\"\r\n"
                                          "  REVISION \"199901010000Z\"\r\n"
                                          "  DESCRIPTION \"First version.\"\r\n"
                                          "  ::= { enterprises 99 }");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name(), "fooMIB");
    EXPECT_EQ(e->typ(), "MODULE-IDENTITY");
    // The clauses form a list, not a map, so both DESCRIPTION lines survive, and the second stays
    // next to the REVISION it belongs to. The empty line in CONTACT-INFO adds a join of its own,
    // hence the two blanks before Phone.
    EXPECT_EQ(e->params(), (QStringList{"LAST-UPDATED=200001010000Z", "ORGANIZATION=Org",
                                        "CONTACT-INFO=Someone Somewhere  Phone", "DESCRIPTION=The module.",
                                        "REVISION=199901010000Z", "DESCRIPTION=First version."}));
    EXPECT_EQ(valueof(e), "enterprises(0) #(99)");
}

TEST(ValueParser, WithoutDescriptionsOnlyTheirTextsGo)
{
    // For a module only imported: DESCRIPTION and REFERENCE keep their place
    // and name, every other clause and the value stay as they are, and an
    // error in a description's place is still found.
    const QString body = "fooEntry OBJECT-TYPE\r\n"
                         "  SYNTAX INTEGER { up(1), down(2) }\r\n"
                         "  MAX-ACCESS read-only\r\n"
                         "  STATUS current\r\n"
                         "  DESCRIPTION \"A long\r\n   text.\"\r\n"
                         "  REFERENCE { rfc 1213 }\r\n"
                         "  DEFVAL { up }\r\n"
                         "  ::= { fooTable 1 }";
    tmibfile full;
    const tmibentry *e = parseone(full, body);
    ASSERT_TRUE(e);
    // The words of a braced REFERENCE are run together without a blank, giving "rfc1213".
    EXPECT_EQ(e->params(), (QStringList{"SYNTAX=@integer", "LOOKUPS=up(1),down(2)", "MAX-ACCESS=read-only",
                                        "STATUS=current", "DESCRIPTION=A long text.", "REFERENCE=rfc1213",
                                        "DEFVAL=up"}));
    tmibfile lean;
    // Has to be set before parsing, since the texts are dropped while the clauses are read.
    lean.setdescriptions(false);
    const tmibentry *l = parseone(lean, body);
    ASSERT_TRUE(l);
    // The emptied clauses still hold their places, so the lines after them have the same index in
    // both readers.
    EXPECT_EQ(l->params(), (QStringList{"SYNTAX=@integer", "LOOKUPS=up(1),down(2)", "MAX-ACCESS=read-only",
                                        "STATUS=current", "DESCRIPTION=", "REFERENCE=", "DEFVAL=up"}));
    EXPECT_EQ(valueof(l), valueof(e));

    tmibfile broken;
    broken.setdescriptions(false);
    // 'xyz' is not a hex number, so the fault lies in the very text that this reader is told to
    // drop.
    broken.loadfromtext(module("x OBJECT-TYPE DESCRIPTION 'xyz'h ::= { y 1 }"), "x.mib");
    tmibfile brokenfull;
    brokenfull.loadfromtext(module("x OBJECT-TYPE DESCRIPTION 'xyz'h ::= { y 1 }"), "x.mib");
    QString leanerror, fullerror;
    try {
        broken.parse();
    } catch (const eparseexception &err) {
        // Message and position go into one string, so the comparison below covers both.
        leanerror = err.message() + QString::number(err.position());
    }
    try {
        brokenfull.parse();
    } catch (const eparseexception &err) {
        fullerror = err.message() + QString::number(err.position());
    }
    // Without this check, two readers that both raised nothing would also compare as equal.
    EXPECT_FALSE(fullerror.isEmpty());
    EXPECT_EQ(leanerror, fullerror);
}

TEST(ValueParser, CapitalisedNamesAreCorrected)
{
    tmibfile reader;
    // A capitalised name followed by one of these words is still taken as a value. The correction
    // covers the first letter only, so IfEntry becomes ifEntry.
    reader.loadfromtext(module("IfEntry OBJECT-TYPE SYNTAX X ::= { ifTable 1 }\r\n"
                               "Foo OBJECT IDENTIFIER ::= { x 1 }\r\n"
                               "Bar MODULE-IDENTITY ::= { x 2 }\r\n"
                               "Baz NOTIFICATION-TYPE ::= { x 3 }\r\n"
                               "Qux TRAP-TYPE ::= 4"),
                        "v.mib");
    reader.parse();
    // The getvalue() calls below need all five rows.
    ASSERT_EQ(reader.valuecount(), 5);
    EXPECT_EQ(reader.getvalue(0)->name(), "ifEntry");
    EXPECT_EQ(reader.getvalue(1)->name(), "foo");
    EXPECT_EQ(reader.getvalue(2)->name(), "bar");
    EXPECT_EQ(reader.getvalue(3)->name(), "baz");
    EXPECT_EQ(reader.getvalue(4)->name(), "qux");
    // The correction is also written into the text the reader holds, so source() can differ from
    // what was loaded.
    EXPECT_TRUE(reader.source().contains("ifEntry OBJECT-TYPE"));
}

// The type tests have a struct of the same name. The unnamed namespaces keep the two apart, so
// moving either one out or joining the files would make them clash.
struct errcase {
    const char *body;
    const char *message;
    // The error stands just past the first occurrence of this text in the loaded module, header
    // included. A marker therefore needs enough context to be unique, such as "TYPE 5" and not
    // "5".
    const char *after;
};

TEST(ValueParser, Errors)
{
    // "{ Foo }" is refused although "{ Foo 5 }" is accepted above: a capitalised name cannot stand
    // alone as the whole value. Where "::=" is missing, END is read in place of the next clause
    // and refused there. For the wide hex values the error stands after the closing quote, before
    // the H.
    const errcase cases[] = {
        {"c OBJECT-TYPE \"s\" ::= { x 1 }", "Identifier or Type expected.", "\"s\""},
        {"c OBJECT-TYPE 5 ::= { x 1 }", "Identifier or Type expected.", "TYPE 5"},
        {"c OBJECT-TYPE STATUS current , ::= { x 1 }", "Identifier or Type expected.", ","},
        {"c OBJECT-TYPE OBJECT x ::= { x 1 }", "Identifier or Type expected.", "TYPE OBJECT"},
        {"c OBJECT-TYPE AUGMENTS ifEntry ::= { x 1 }", "\"{\" expected.", "AUGMENTS ifEntry"},
        {"c OBJECT-TYPE INDEX ifIndex ::= { x 1 }", "\"{\" expected.", "INDEX ifIndex"},
        {"c OBJECT IDENTIFIER ::= foo", "\"{\" or number expected.", "foo"},
        {"c OBJECT IDENTIFIER ::= \"s\"", "\"{\" or number expected.", "\"s\""},
        {"c OBJECT IDENTIFIER ::= { a( b }", "Number expected.", "( b"},
        {"c OBJECT IDENTIFIER ::= { a(1 }", "\")\" expected.", "(1 }"},
        {"c OBJECT IDENTIFIER ::= { iso, 3 }", "Identifier or Number expected.", "iso,"},
        {"c OBJECT IDENTIFIER ::= { Foo }", "Identifier or Number expected.", "Foo"},
        {"c OBJECT IDENTIFIER ::= { a \"s\" }", "Identifier or Number expected.", "\"s\""},
        {"c OBJECT IDENTIFIER ::= { a OBJECT }", "Identifier or Number expected.", "a OBJECT"},
        {"c OBJECT-TYPE SYNTAX INTEGER", "Identifier or Type expected.", "END"},
        // a quoted value too wide for a number, where a number is needed
        {"c OBJECT IDENTIFIER ::= '10000000000000000'H", "Unsupported Hex or binary number format (Value=10000000000000000).",
         "'10000000000000000'"},
        {"c OBJECT IDENTIFIER ::= { a '10000000000000000'H }",
         "Unsupported Hex or binary number format (Value=10000000000000000).", "'10000000000000000'"},
        {"c OBJECT IDENTIFIER ::= { a('10000000000000000'H) }",
         "Unsupported Hex or binary number format (Value=10000000000000000).", "'10000000000000000'"},
    };
    for (const errcase &c : cases) {
        SCOPED_TRACE(c.body);
        tmibfile reader;
        reader.loadfromtext(module(c.body), "v.mib");
        expectparseerror([&] { reader.parse(); }, QString(c.message), posafter(reader, c.after), "v.mib");
        // The value is recorded only once it has been read in full, so a failure leaves no row.
        EXPECT_EQ(reader.valuecount(), 0);
    }
}

TEST(ValueParser, WideHexDefaultValueIsAccepted)
{
    tmibfile reader;
    // Thirty-two hex digits make the 16 octets of the SYNTAX, far more than an integer holds. A
    // default value is not needed as a number, so the same kind of text that is an error after
    // "::=" must pass here.
    const tmibentry *e = parseone(reader, "addr OBJECT-TYPE\r\n"
                                          "    SYNTAX  OCTET STRING (SIZE(16))\r\n"
                                          "    DEFVAL { 'ffffffffffffffffffffffffffffffff'h }\r\n"
                                          "    ::= { x 1 }");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name(), "addr");
    // The value after the clause is read as usual, so the wide number has not upset the position.
    EXPECT_EQ(valueof(e), "x(0) #(1)");
}

TEST(ValueParser, FirstItemMustBeAnIdentifier)
{
    tmibfile reader;
    // There is no module around this text, because the item reader and the assignment parser are
    // called directly.
    reader.loadfromtext("Foo OBJECT IDENTIFIER ::= { x 1 }", "v.mib");
    tmibitem item;
    // parsevalueassignment() expects its caller to have read the first item already and goes on
    // from there.
    reader.nextitem(item);
    EXPECT_EQ(item.kind, liType);
    // The correction of capitalised names does not happen on this path, so a type name is refused.
    // Position 4 is just past the three letters of Foo, counting from 1.
    expectparseerror([&] { reader.parsevalueassignment(item); }, "Identifier expected.", 4, "v.mib");
}

TEST(ValueParser, ImportedFlagFollowsTheReader)
{
    tmibfile reader;
    reader.loadfromtext(module("a OBJECT IDENTIFIER ::= { x 1 }"), "a.mib");
    reader.parse();
    // Applies to the entries parsed from now on; the one already recorded keeps its flag.
    reader.setimporting(true);
    // Loading a second text keeps the rows of the first, so b becomes row 1.
    reader.loadfromtext(module("b OBJECT IDENTIFIER ::= { x 2 }"), "b.mib");
    reader.parse();
    EXPECT_FALSE(reader.getvalue(0)->imported());
    EXPECT_TRUE(reader.getvalue(1)->imported());
}

TEST(Lookups, FirstRowWinsAndCaseRules)
{
    tmibfile reader;
    reader.loadfromtext("A-MIB DEFINITIONS ::= BEGIN\r\n"
                        "DisplayString ::= OCTET STRING (SIZE (0..255))\r\n"
                        "ifEntry OBJECT-TYPE SYNTAX DisplayString ::= { ifTable 1 }\r\n"
                        "END",
                        "a.mib");
    reader.parse();
    // The rows of both modules share one table: the values are ifEntry from A-MIB at 0, ifEntry
    // from B-MIB at 1 and ifentry at 2.
    reader.loadfromtext("B-MIB DEFINITIONS ::= BEGIN\r\n"
                        "DISPLAYSTRING ::= INTEGER\r\n"
                        "ifEntry OBJECT-TYPE SYNTAX INTEGER ::= { other 2 }\r\n"
                        "ifentry OBJECT IDENTIFIER ::= { other 3 }\r\n"
                        "END",
                        "b.mib");
    reader.parse();
    EXPECT_EQ(reader.findvalue("ifEntry"), 0);
    // Values are compared with case, so this skips the two ifEntry rows.
    EXPECT_EQ(reader.findvalue("ifentry"), 2);
    // The look-up does not correct the first letter the way parsing does.
    EXPECT_EQ(reader.findvalue("IfEntry"), -1);
    EXPECT_EQ(reader.findvalue("nothing"), -1);
    EXPECT_EQ(reader.searchvalue("ifEntry"), reader.getvalue(0));
    EXPECT_EQ(reader.searchvalue("IfEntry"), nullptr);
    EXPECT_EQ(reader.findtype("displaystring"), 0);
    // Types are compared without case, so the earlier DisplayString wins even over a later row
    // with exactly this spelling.
    EXPECT_EQ(reader.findtype("DISPLAYSTRING"), 0);
    EXPECT_EQ(reader.findtype("Display"), -1);
    // The syntax names a type, which is followed to its built-in code; the next entry holds a
    // built-in code already and gives it back.
    EXPECT_EQ(reader.findsyntax(reader.getvalue(0)), "@string");
    EXPECT_EQ(reader.findsyntax(reader.getvalue(1)), "@integer");
    // An entry without a SYNTAX clause gives an empty string.
    EXPECT_EQ(reader.findsyntax(reader.getvalue(2)), "");
}

// The look-ups answer from an index; a walk over the rows from the first
// gives the same answers, also for repeated names, names that differ only
// in case and tables far larger than the index's first size.
TEST(Lookups, IndexAgreesWithAWalkOverTheRows)
{
    QString body;
    // Each round adds two values and two types. The remainders make names repeat: v0 to v199
    // appear twice, Type0 to Type299 twice and TYPE0 to TYPE249 twice, while the vX names are
    // unique.
    for (int i = 0; i < 700; ++i) {
        body += QStringLiteral("v%1 OBJECT IDENTIFIER ::= { p %2 }\r\n").arg(i % 500).arg(i);
        body += QStringLiteral("vX%1 OBJECT IDENTIFIER ::= { p %2 }\r\n").arg(i).arg(i);
        // Type0 and TYPE0 are one name to findtype(), which must give row 0 for both. TYPE400 to
        // TYPE449 have no counterpart in the other spelling.
        body += QStringLiteral("Type%1 ::= INTEGER\r\n").arg(i % 400);
        body += QStringLiteral("TYPE%1 ::= OCTET STRING\r\n").arg(i % 450);
    }
    tmibfile reader;
    reader.loadfromtext(module(body), "t.mib");
    ASSERT_NO_THROW(reader.parse());
    // Two rows a round over 700 rounds; repeated names are kept as rows of their own and not
    // merged.
    ASSERT_EQ(reader.valuecount(), 1400);
    ASSERT_EQ(reader.typecount(), 1400);

    // The plain walks below define the right answer: the first row that matches, with case for
    // values and without it for types.
    const auto firstvalue = [&](const QString &s) {
        for (int i = 0; i < reader.valuecount(); ++i)
            if (reader.getvalue(i)->name() == s)
                return i;
        return -1;
    };
    const auto firsttype = [&](const QString &s) {
        for (int i = 0; i < reader.typecount(); ++i)
            if (reader.gettype(i)->name().compare(s, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    QStringList queries;
    // The range runs past the names that exist, so misses are covered too: v500 and up, vX700 and
    // up and type450 and up are not there. The V and vx forms must miss among the values, and the
    // blank after the tYpE form must make it miss among the types.
    for (int i = 0; i < 800; i += 7)
        queries << QStringLiteral("v%1").arg(i) << QStringLiteral("V%1").arg(i) << QStringLiteral("vX%1").arg(i)
                << QStringLiteral("vx%1").arg(i) << QStringLiteral("type%1").arg(i) << QStringLiteral("TYPE%1").arg(i)
                << QStringLiteral("Type%1").arg(i) << QStringLiteral("tYpE%1 ").arg(i);
    // An empty name, a parent that is used but never defined, and two bare prefixes; none of them
    // may match a row.
    queries << "" << "p" << "v" << "Type";
    for (const QString &q : std::as_const(queries)) {
        SCOPED_TRACE(q.toStdString());
        // Every query goes to both look-ups, so a type's name is also tried among the values and
        // the other way round.
        EXPECT_EQ(reader.findvalue(q), firstvalue(q));
        EXPECT_EQ(reader.findtype(q), firsttype(q));
    }
}

TEST(Lookups, Findsyntax)
{
    struct syncase {
        const char *body;
        const char *code;
    };
    // A type name is followed from type to type, wherever the types stand in the text: AB finds
    // Ab, then B, then C, and ends at "@counter". An unknown name is given back as it is, and a
    // SEQUENCE OF is not followed into its element. Loops end with an empty string; in the one
    // where A leads to B and C and back to B, the start is never met again, so comparing with the
    // first name would not be enough. The clause name is matched without case, so "Syntax X" is
    // found before SYNTAX INTEGER.
    const syncase cases[] = {
        {"v OBJECT-TYPE SYNTAX DisplayString ::= { x 1 }\r\nDisplayString ::= OCTET STRING", "@string"},
        {"TruthValue ::= TEXTUAL-CONVENTION STATUS current SYNTAX INTEGER { true(1) }\r\n"
         "v OBJECT-TYPE SYNTAX TruthValue ::= { x 1 }",
         "@integer"},
        {"Ab ::= B\r\nB ::= C\r\nC ::= Counter64\r\nv OBJECT-TYPE SYNTAX AB ::= { x 1 }", "@counter"},
        {"Foo ::= IA5String\r\nv OBJECT-TYPE SYNTAX Foo ::= { x 1 }", ""},
        {"v OBJECT-TYPE SYNTAX Unknown ::= { x 1 }", "Unknown"},
        {"A ::= B\r\nB ::= A\r\nv OBJECT-TYPE SYNTAX A ::= { x 1 }", ""},
        {"A ::= A\r\nv OBJECT-TYPE SYNTAX A ::= { x 1 }", ""},
        {"A ::= B\r\nB ::= C\r\nC ::= B\r\nv OBJECT-TYPE SYNTAX A ::= { x 1 }", ""},
        {"v OBJECT-TYPE STATUS current ::= { x 1 }", ""},
        {"v OBJECT-TYPE SYNTAX SEQUENCE OF E ::= { x 1 }\r\nE ::= INTEGER", "@sequence|E"},
        {"v OBJECT-TYPE Syntax X SYNTAX INTEGER ::= { x 1 }\r\nX ::= OCTET STRING", "@string"},
    };
    for (const syncase &c : cases) {
        SCOPED_TRACE(c.body);
        tmibfile reader;
        reader.loadfromtext(module(c.body), "s.mib");
        reader.parse();
        // Fetched by name, as v is looked up among the values alone and the types around it do not
        // matter.
        const tmibentry *v = reader.searchvalue("v");
        ASSERT_TRUE(v);
        EXPECT_EQ(reader.findsyntax(v), QString(c.code));
    }
}

TEST(Lookups, EntryAssignCopiesEverything)
{
    tmibfile reader;
    // Counter64 and AUGMENTS set the fields that lie outside the clause list, so a copy that took
    // only the lists would be noticed.
    const tmibentry *e = parseone(reader, "c OBJECT-TYPE SYNTAX Counter64 AUGMENTS { b } ::= { x 1 }");
    tmibentry copy;
    copy.Assign(*e);
    EXPECT_EQ(copy.name(), "c");
    EXPECT_EQ(copy.params(), e->params());
    // Covers the names and the numbers together, which must stay in step for the copy to be
    // usable.
    EXPECT_EQ(valueof(&copy), valueof(e));
    EXPECT_TRUE(copy.is64bit());
    EXPECT_EQ(copy.augments(), "b");
}

} // namespace

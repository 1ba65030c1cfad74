// The module grammar: loading, module count, header, body, IMPORTS/EXPORTS,
// the import lists and the parse error.

#include "readertest.h"

#include "textfile/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// One row of the error table: reading text must fail with exactly this message at the place after
// names. In after, "<end>" stands for the position past the last character, and an empty string
// goes with position 1.
struct modcase {
    const char *text;
    const char *message;
    const char *after; // the error stands just past the first occurrence of this
};

// Apart from the two rows with several headers, the grammar breaks at one item and the expected
// position lies just past that item, or past the end when the text runs out. For "5" that is
// position 2.
TEST(Module, Errors)
{
    // An import list runs on until its semicolon. In "IMPORTS a FROM X-MIB END" the word END is
    // therefore taken as the next name and refused there. The last two rows hold two headers: one
    // sits in a comment, the other is in lower case and split over two lines, and both still
    // count.
    const modcase cases[] = {
        {"", "Module Identifier expected.", "<end>"},
        {"   -- nothing but a comment\r\n", "Module Identifier expected.", "<end>"},
        {"foo", "Module Identifier expected.", "foo"},
        {"5", "Module Identifier expected.", "5"},
        {"FOO-MIB { 1 } DEFINITIONS ::= BEGIN END", "\"DEFINITIONS\" expected.", "{"},
        {"FOO-MIB BEGIN", "\"DEFINITIONS\" expected.", "BEGIN"},
        {"FOO-MIB DEFINITIONS BEGIN", "\"::=\" expected.", "<end>"},
        {"FOO-MIB DEFINITIONS x ::= BEGIN", "\"::=\" expected.", " x"},
        {"FOO-MIB DEFINITIONS ::= START", "\"BEGIN\" expected.", "START"},
        {"FOO-MIB DEFINITIONS ::= BEGIN\r\n", "\"EXPORTS\", \"IMPORTS\" or assignment expected.", "<end>"},
        {"FOO-MIB DEFINITIONS ::= BEGIN 5 END", "\"EXPORTS\", \"IMPORTS\" or assignment expected.", "5"},
        {"FOO-MIB DEFINITIONS ::= BEGIN \"s\" END", "\"EXPORTS\", \"IMPORTS\" or assignment expected.", "\"s\""},
        {"FOO-MIB DEFINITIONS ::= BEGIN IMPORTS 5 FROM X; END", "Identifier or Type expected.", "5"},
        {"FOO-MIB DEFINITIONS ::= BEGIN IMPORTS a, \"b\" FROM X; END", "Identifier or Type expected.", "\"b\""},
        {"FOO-MIB DEFINITIONS ::= BEGIN IMPORTS OBJECT FROM X; END", "Identifier or Type expected.", "OBJECT"},
        {"FOO-MIB DEFINITIONS ::= BEGIN IMPORTS a,", "Identifier or Type expected.", "<end>"},
        {"FOO-MIB DEFINITIONS ::= BEGIN IMPORTS a", "\"FROM\" expected.", "<end>"},
        {"FOO-MIB DEFINITIONS ::= BEGIN IMPORTS a, b", "\"FROM\" expected.", "<end>"},
        {"FOO-MIB DEFINITIONS ::= BEGIN IMPORTS a FROM X", "Identifier or Type expected.", "<end>"},
        {"FOO-MIB DEFINITIONS ::= BEGIN EXPORTS a, b", "\"EXPORTS\", \"IMPORTS\" or assignment expected.", "<end>"},
        {"FOO-MIB DEFINITIONS ::= BEGIN IMPORTS a FROM 5; END", "Module Reference expected.", "5"},
        {"FOO-MIB DEFINITIONS ::= BEGIN IMPORTS a FROM X-MIB END", "Identifier or Type expected.", "END"},
        {"FOO-MIB DEFINITIONS ::= BEGIN\r\n-- BAR-MIB DEFINITIONS ::= BEGIN\r\nEND",
         "File contains more than one \"DEFINITIONS ::=\" blocks. Please run the Zelquor Modcleaver tool "
         "before importing it.",
         ""},
        {"a DEFINITIONS::=BEGIN b definitions ::=\r\nbegin",
         "File contains more than one \"DEFINITIONS ::=\" blocks. Please run the Zelquor Modcleaver tool "
         "before importing it.",
         ""},
    };
    for (const modcase &c : cases) {
        SCOPED_TRACE(c.text);
        // A new reader for each row, since tables and imports would otherwise carry over from the
        // row before.
        tmibfile reader;
        try {
            // Loading belongs inside the try as well: a text with more than one header is already
            // refused here, before parse() runs.
            reader.loadfromtext(c.text, "m.mib");
            reader.parse();
            // ADD_FAILURE lets the loop go on to the remaining rows, where FAIL would leave the
            // test.
            ADD_FAILURE() << "no error";
        } catch (const eparseexception &e) {
            EXPECT_EQ(e.message(), QString(c.message));
            EXPECT_EQ(e.position(), *c.after ? posafter(reader, c.after) : 1);
            EXPECT_EQ(e.filename(), "m.mib");
            // Line and column of that position, as an editor counts them.
            const QString before = reader.source().left(e.position() - 1);
            EXPECT_EQ(e.line(), before.count(u'\n') + 1);
            // lastIndexOf gives -1 when there is no line feed, so the first line needs no special
            // case: for "foo" the position is 4, before holds 3 characters and the column is 3 + 1
            // = 4. After a line feed as the last character the column is 1.
            EXPECT_EQ(e.column(), before.size() - before.lastIndexOf(u'\n'));
        }
    }
}

TEST(Module, HeaderForms)
{
    // A lower-case module name is accepted before DEFINITIONS and only its first letter is raised,
    // so foo-mib reads as Foo-mib. The row with text after END holds a stray "*" and an open
    // quote; it passes only because nothing behind the closing END is read.
    const std::pair<const char *, const char *> cases[] = {
        {"FOO-MIB DEFINITIONS ::= BEGIN END", "FOO-MIB"},
        {"foo-mib DEFINITIONS ::= BEGIN END", "Foo-mib"},
        {"FOO-MIB DEFINITIONS IMPLICIT TAGS ::= BEGIN END", "FOO-MIB"},
        {"FOO-MIB DEFINITIONS AUTOMATIC TAGS ::= BEGIN END", "FOO-MIB"},
        {"FOO-MIB DEFINITIONS ::= BEGIN OBJECT IDENTIFIER END", "FOO-MIB"},
        {"FOO-MIB DEFINITIONS ::= BEGIN END trailing * text 'x", "FOO-MIB"},
        {"FOO-MIB DEFINITIONS ::= BEGIN EXPORTS a, b; END", "FOO-MIB"},
    };
    for (const auto &[text, name] : cases) {
        SCOPED_TRACE(text);
        tmibfile reader;
        reader.loadfromtext(text, "m.mib");
        EXPECT_NO_THROW(reader.parse());
        EXPECT_EQ(reader.mibname(), QString(name));
    }
}

// Several IMPORTS clauses in one module add to the same lists. An empty clause adds nothing, and a
// name that meets the semicolon before any FROM, like h here, is dropped without an error.
TEST(Module, Imports)
{
    tmibfile reader;
    reader.loadfromtext(module("IMPORTS Counter32, TimeTicks FROM SNMPv2-SMI\r\n"
                               "  a, b FROM X-MIB c FROM Y-MIB\r\n"
                               "  d, e FROM rfc1155-smi;\r\n"
                               "IMPORTS ;\r\n"
                               "IMPORTS f, g FROM Z-MIB h, ;\r\n"
                               "IMPORTS OBJECT-TYPE, MODULE-IDENTITY, mib-2, gauge32 FROM W-MIB;"),
                        "dir/test.mib");
    reader.parse();
    // Entries read "module:name", in the order of the text, with the case of both parts kept as
    // written.
    const QStringList expected = {
        "SNMPv2-SMI:Counter32", "SNMPv2-SMI:TimeTicks", "X-MIB:a", "X-MIB:b", "Y-MIB:c",
        "rfc1155-smi:d", "rfc1155-smi:e", "Z-MIB:f", "Z-MIB:g", "W-MIB:OBJECT-TYPE",
        "W-MIB:MODULE-IDENTITY", "W-MIB:mib-2", "W-MIB:gauge32",
    };
    EXPECT_EQ(reader.imports(), expected);
    // The three lists run in parallel, one entry per imported name. These checks must stop the
    // test on a mismatch, because the loop below indexes all of them with the same i.
    ASSERT_EQ(reader.importpos().size(), expected.size());
    ASSERT_EQ(reader.importfile().size(), expected.size());
    // The recorded position is the one just past the module reference, not past the name, so names
    // sharing one FROM share one position.
    const QStringList refs = {"SNMPv2-SMI", "SNMPv2-SMI", "X-MIB", "X-MIB", "Y-MIB", "rfc1155-smi",
                              "rfc1155-smi", "Z-MIB", "Z-MIB", "W-MIB", "W-MIB", "W-MIB", "W-MIB"};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reader.importpos()[i], posafter(reader, refs[i]));
        EXPECT_EQ(reader.importfile()[i], "dir/test.mib");
    }
}

TEST(Module, ErrorAtRecordedImportPosition)
{
    // The import driver reports a missing module where it was imported.
    tmibfile reader;
    reader.loadfromtext(module("IMPORTS a FROM NOWHERE-MIB;"), "x.mib");
    reader.parse();
    // Loading the text again does not touch the recorded imports, so importpos()[0] still comes
    // from the first parse. It is 59 here: 32 characters of header line, 26 up to the end of
    // NOWHERE-MIB, plus 1.
    reader.loadfromtext(module("IMPORTS a FROM NOWHERE-MIB;"), "x.mib");
    reader.setpos(reader.importpos()[0]);
    expectparseerror([&] { reader.niceposerror("Missing import module: NOWHERE-MIB"); },
                     "Missing import module: NOWHERE-MIB", posafter(reader, "NOWHERE-MIB"), "x.mib");
}

TEST(Module, TablesGrowAcrossModulesAndClear)
{
    tmibfile reader;
    reader.loadfromtext("A-MIB DEFINITIONS ::= BEGIN IMPORTS x FROM B-MIB; T1 ::= INTEGER a OBJECT IDENTIFIER ::= { b 1 } END",
                        "a.mib");
    reader.parse();
    reader.loadfromtext("B-MIB DEFINITIONS ::= BEGIN T2 ::= OCTET STRING x OBJECT IDENTIFIER ::= { y 2 } "
                        "a OBJECT IDENTIFIER ::= { z 3 } END",
                        "b.mib");
    reader.parse();
    // Each parse replaces the module name, while types, values and imports pile up until clear().
    EXPECT_EQ(reader.mibname(), "B-MIB");
    ASSERT_EQ(reader.typecount(), 2);
    EXPECT_EQ(reader.gettype(0)->name(), "T1");
    EXPECT_EQ(reader.gettype(1)->name(), "T2");
    ASSERT_EQ(reader.valuecount(), 3);
    EXPECT_EQ(reader.getvalue(0)->name(), "a");
    EXPECT_EQ(reader.getvalue(1)->name(), "x");
    EXPECT_EQ(reader.getvalue(2)->name(), "a");
    // Both rows named a are kept, at 0 and 2, and the lookup answers with the earlier one.
    EXPECT_EQ(reader.findvalue("a"), 0);
    EXPECT_EQ(reader.imports(), QStringList{"B-MIB:x"});

    reader.clear();
    EXPECT_EQ(reader.typecount(), 0);
    EXPECT_EQ(reader.valuecount(), 0);
    EXPECT_TRUE(reader.imports().isEmpty());
    EXPECT_TRUE(reader.importpos().isEmpty());
    EXPECT_TRUE(reader.importfile().isEmpty());
    // The name lookup has to be emptied together with the rows; a leftover entry would hand out an
    // index into an empty table.
    EXPECT_EQ(reader.findvalue("a"), -1);
    EXPECT_EQ(reader.findtype("T1"), -1);
}

// parse() does not roll back: the type and the value read before the "*" remain in the tables
// after the exception.
TEST(Module, RowsBeforeAnErrorStay)
{
    tmibfile reader;
    reader.loadfromtext(module("T1 ::= INTEGER\r\nv OBJECT IDENTIFIER ::= { a 1 }\r\n* oops"), "m.mib");
    EXPECT_THROW(reader.parse(), eparseexception);
    EXPECT_EQ(reader.typecount(), 1);
    EXPECT_EQ(reader.valuecount(), 1);
}

// A parse nobody waits for any more stops at the next statement once its
// flag is set, and an unset flag changes nothing.
TEST(Module, StopFlagEndsTheParse)
{
    const QString text = module("T1 ::= INTEGER\r\nv OBJECT IDENTIFIER ::= { a 1 }\r\nw OBJECT IDENTIFIER ::= { a 2 }");
    // The reader is given the flag's address, so the flag has to live as long as a parse may look
    // at it.
    std::atomic<bool> stop = false;
    tmibfile reader;
    reader.setstop(&stop);
    reader.loadfromtext(text, "m.mib");
    reader.parse();
    EXPECT_EQ(reader.valuecount(), 2);

    stop = true;
    // A separate reader, so that a count of 0 shows this parse added nothing; the first reader
    // already holds two values.
    tmibfile stopped;
    stopped.setstop(&stop);
    stopped.loadfromtext(text, "m.mib");
    EXPECT_THROW(stopped.parse(), eparsestopped);
    EXPECT_EQ(stopped.valuecount(), 0);
}

// A module parsed by a reader of its own and added to others, as a run's
// cache hands it out.
std::shared_ptr<const tmibmodule> parsedmodule(const QString &text)
{
    // This reader is gone when the function returns, so the module taken from it must own its rows
    // by itself.
    tmibfile own;
    own.loadfromtext(text, "m.mib");
    own.parse();
    return std::make_shared<const tmibmodule>(own.takemodule());
}

// Everything the import reads of a reader's tables.
void expectsametables(const tmibfile &got, const tmibfile &want, const QStringList &names)
{
    // An ASSERT in a helper leaves only the helper, not the calling test. It is needed here to
    // keep the loop below from reading past the shorter table.
    ASSERT_EQ(got.typecount(), want.typecount());
    for (int i = 0; i < want.typecount(); ++i)
        EXPECT_EQ(got.gettype(i)->name(), want.gettype(i)->name()) << i;
    ASSERT_EQ(got.valuecount(), want.valuecount());
    for (int i = 0; i < want.valuecount(); ++i) {
        EXPECT_EQ(got.getvalue(i)->name(), want.getvalue(i)->name()) << i;
        EXPECT_EQ(got.getvalue(i)->params(), want.getvalue(i)->params()) << i;
        // The mark is asked of the reader on one side and of the row on the other: a shared row is
        // const and cannot carry a mark that differs between readers.
        EXPECT_EQ(got.isimported(i), want.getvalue(i)->imported()) << i;
    }
    for (const QString &name : names) {
        EXPECT_EQ(got.findvalue(name), want.findvalue(name)) << name.toStdString();
        EXPECT_EQ(got.findtype(name), want.findtype(name)) << name.toStdString();
    }
    EXPECT_EQ(got.imports(), want.imports());
    EXPECT_EQ(got.mibname(), want.mibname());
}

// Adding parsed modules gives the tables that parsing the same texts into
// the reader gives: the same rows, the first row of a name found (types
// ignoring case), the same imported marks. The rows are the modules' own
// objects, marked imported per reader, and stay while a reader holds them.
TEST(Module, AddedModulesReadAsParsedOnes)
{
    // After C, A and B the types are Tx, Tx, TX, tx and the values x, a, dup, x, dup, x. So every
    // spelling of Tx finds type 0, x finds value 0 and dup finds value 2.
    const QString a = "A-MIB DEFINITIONS ::= BEGIN IMPORTS x FROM B-MIB; Tx ::= INTEGER "
                      "a OBJECT IDENTIFIER ::= { b 1 } dup OBJECT IDENTIFIER ::= { a 1 } END";
    const QString b = "B-MIB DEFINITIONS ::= BEGIN TX ::= OCTET STRING tx ::= BITS { q(0) } "
                      "x OBJECT IDENTIFIER ::= { y 2 } dup OBJECT IDENTIFIER ::= { x 3 } "
                      "x OBJECT IDENTIFIER ::= { y 4 } END";
    const QString own = "C-MIB DEFINITIONS ::= BEGIN Tx ::= Counter32 x OBJECT IDENTIFIER ::= { z 5 } END";
    const QStringList names = {"Tx", "TX", "tx", "tX", "a", "x", "dup", "y", "Dup", "none"};

    tmibfile want;
    want.loadfromtext(own, "c.mib");
    want.parse();
    // Switched on only after the reader's own module, so x in row 0 stays unmarked and the rows
    // that follow count as imported.
    want.setimporting(true);
    for (const QString &text : {a, b}) {
        want.loadfromtext(text, "m.mib");
        want.parse();
    }

    std::shared_ptr<const tmibmodule> ma = parsedmodule(a);
    const tmibentry *first = ma->values.front().get();
    tmibfile got;
    got.loadfromtext(own, "c.mib");
    got.parse();
    got.setimporting(true);
    got.addmodule(ma);
    got.addmodule(parsedmodule(b));
    expectsametables(got, want, names);
    // Comparing addresses shows that the row is the module's own object and not a copy. It is row
    // 1 because C-MIB's x comes first.
    EXPECT_EQ(got.getvalue(1), first);

    // Another reader marks the same rows as it imports them; the module's
    // objects keep what their parse gave them.
    tmibfile other;
    other.addmodule(ma);
    EXPECT_FALSE(other.isimported(0));
    EXPECT_TRUE(got.isimported(1));
    EXPECT_FALSE(first->imported());

    // The readers keep the module when nothing else does.
    ma.reset();
    EXPECT_EQ(other.getvalue(0)->name(), "a");
    EXPECT_EQ(got.searchvalue("a"), first);

    // Taken over instead of shared, a module reads the same.
    tmibfile moved;
    moved.loadfromtext(own, "c.mib");
    moved.parse();
    moved.setimporting(true);
    for (const QString &text : {a, b}) {
        tmibfile parser;
        parser.loadfromtext(text, "m.mib");
        parser.parse();
        moved.addmodule(parser.takemodule());
    }
    expectsametables(moved, want, names);
}

// A module put together by hand, without its names' hashes, is indexed all
// the same.
TEST(Module, AddedModuleWithoutHashes)
{
    // Built as a non-const module so that it can be filled, then handed over as a pointer to
    // const.
    auto made = std::make_shared<tmibmodule>();
    made->name = "H-MIB";
    auto t = std::make_unique<tasntype>(QStringLiteral("Kind"));
    made->types.push_back(std::move(t));
    for (const char *name : {"p", "q", "p"}) {
        auto v = std::make_unique<tmibentry>();
        v->setname(name);
        made->values.push_back(std::move(v));
    }
    // Two rows are named p, so only the address can tell whether the search returned the first.
    const tmibentry *firstp = made->values[0].get();
    tmibfile reader;
    reader.addmodule(std::shared_ptr<const tmibmodule>(made));
    EXPECT_EQ(reader.findtype("KIND"), 0);
    EXPECT_EQ(reader.findvalue("q"), 1);
    EXPECT_EQ(reader.searchvalue("p"), firstp);
    EXPECT_EQ(reader.mibname(), "H-MIB");
}

class ModuleFiles : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        // EXPECT and not ASSERT, because a function that returns a value cannot use ASSERT. The
        // file is closed, and so fully written, when f goes out of scope.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ModuleFiles, LineBreaksCountAsCrLf)
{
    // Three LF-only lines before the fault: its position counts CR LF each.
    const QString path = write("lf.mib", "FOO-MIB DEFINITIONS ::= BEGIN\n\nT ::= INTEGER\n* END\n");
    tmibfile reader;
    reader.loadfromfile(path);
    EXPECT_EQ(reader.source(), "FOO-MIB DEFINITIONS ::= BEGIN\r\n\r\nT ::= INTEGER\r\n* END\r\n");
    try {
        reader.parse();
        FAIL() << "no error";
    } catch (const eparseexception &e) {
        EXPECT_EQ(e.message(), "Unexpected character \"*\".");
        EXPECT_EQ(e.filename(), path);
        const QString before = reader.source().left(e.position() - 1);
        EXPECT_EQ(before.count(u'\n') + 1, 4);
        EXPECT_EQ(e.position(), 31 + 2 + 15 + 1);
        EXPECT_EQ(e.line(), 4);
        EXPECT_EQ(e.column(), 1);
    }
}

TEST_F(ModuleFiles, EncodingsAndMissingFile)
{
    const QByteArray text = "FOO-MIB DEFINITIONS ::= BEGIN\r\nEND\r\n";
    // The length is given explicitly for the two bytes of the UTF-16 little-endian byte order
    // mark. Each ASCII character then follows as its own byte and a zero byte.
    QByteArray utf16le("\xFF\xFE", 2);
    for (char c : text) {
        utf16le.append(c);
        utf16le.append('\0');
    }
    tmibfile reader;
    reader.loadfromfile(write("le.mib", utf16le));
    EXPECT_EQ(reader.source(), QString(text));
    EXPECT_EQ(reader.pos(), 1);
    reader.parse();
    EXPECT_EQ(reader.mibname(), "FOO-MIB");

    // These bytes are not valid UTF-8 and must be read as Windows-1252, giving é and €. The second
    // byte tells it from Latin-1, where 0x80 is a control character.
    reader.loadfromfile(write("ansi.mib", "X DEFINITIONS ::= BEGIN\r\n-- \xe9\x80\r\nEND"));
    EXPECT_TRUE(reader.source().contains(QString::fromUtf8("\xc3\xa9\xe2\x82\xac")));

    EXPECT_THROW(reader.loadfromfile(dir.filePath("absent.mib")), textfile::efileerror);
}

TEST(Module, ParseErrorIsAStdException)
{
    // Three different numbers, so that position, line and column cannot be swapped unnoticed.
    const eparseexception e("Boom.", "f.mib", 42, 3, 7);
    const std::exception &base = e;
    EXPECT_STREQ(base.what(), "Boom.");
    EXPECT_EQ(e.message(), "Boom.");
    EXPECT_EQ(e.filename(), "f.mib");
    EXPECT_EQ(e.position(), 42);
    EXPECT_EQ(e.line(), 3);
    EXPECT_EQ(e.column(), 7);
}

TEST(Module, StatusReceiver)
{
    tmibfile reader;
    EXPECT_EQ(reader.verbose(), 1);
    reader.status("nobody listens"); // no receiver: nothing happens
    QStringList lines;
    const void *sender = nullptr;
    reader.setonstatus([&](const void *s, const QString &t) {
        sender = s;
        lines << t;
    });
    reader.loadfromtext(module("T ::= INTEGER\r\nv OBJECT IDENTIFIER ::= { a 1 }"), "m.mib");
    reader.parse();
    EXPECT_TRUE(lines.isEmpty()) << "verbose 1 reports nothing";
    reader.setverbose(2);
    reader.loadfromtext(module("T ::= INTEGER\r\nv OBJECT-TYPE SYNTAX T ::= { a 1 }"), "m.mib");
    reader.parse();
    // Only the parse at level 2 reports, one line per type and value, a value with its macro name.
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(lines, (QStringList{"Type: T", "Value: v (OBJECT-TYPE)"}));
    EXPECT_EQ(sender, &reader);
}

} // namespace

/*
 * Pins down, byte for byte, how an element tree is written as XML and what comes back when such
 * bytes are read. Trees are built through TECXMLParser::Root() and its items, saved with
 * SaveToBytes() and compared with literal bytes or fixture files. The reader tests go the other
 * way through the Load functions and look at the resulting tree or at the error thrown.
 * TXMLStreamWriter, which writes to a sink without a tree, is checked against the tree writer and
 * against a slow reference encoder. Its calls have to nest like the elements, and finish() comes
 * before the sink's bytes are looked at.
 */
#include "xml/xmldocument.h"

#include "textfile/textfile.h"
#include "support/randomtext.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The file is opened without text translation, so CR LF pairs reach the comparison unchanged.
// ADD_FAILURE is used because a fatal assertion cannot stand in a function that returns a value;
// the test then goes on with an empty array. XML_FIXTURES has to be a string literal from the
// build, as it is joined with "/" by the preprocessor stage.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(XML_FIXTURES "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "missing fixture " << name;
    return f.readAll();
}

// Every saved document starts with these 43 bytes: 3 of byte-order mark, 38 of declaration and 2
// of line break. leafBytes and the encoding tests cut off header.size() bytes to get at the
// elements alone.
const QByteArray header = QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");

// The text of the single child of the root of a parsed document.
QString readBack(const QByteArray &body)
{
    TECXMLParser doc;
    doc.LoadFromBytes(body);
    return doc.Root()->Text();
}

} // namespace

// ---------------------------------------------------------------- writer

TEST(XmlWriter, EmptyLibraryShape)
{
    TECXMLParser doc;
    TXMLItem *root = doc.Root();
    root->SetName(QStringLiteral("oidlist"));
    // GetNamedItem creates the child it does not find, so this chain builds system and, inside it,
    // version. The order of these calls is the order of the elements in the saved file.
    root->GetNamedItem(QStringLiteral("system"))->GetNamedItem(QStringLiteral("version"))->SetText(QStringLiteral("2"));
    root->GetNamedItem(QStringLiteral("list"));
    root->GetNamedItem(QStringLiteral("lookups"));
    EXPECT_EQ(doc.SaveToBytes().toStdString(), fixture("empty_library.xml").toStdString());
}

TEST(XmlWriter, EscapingAttributesTextAndChildren)
{
    TECXMLParser doc;
    TXMLItem *root = doc.Root();
    root->SetName(QStringLiteral("root"));
    root->SetParam(QStringLiteral("a"), QStringLiteral("1"));
    root->SetParam(QStringLiteral("b"), QStringLiteral("x & <y> \"q\" it's"));
    root->New()->SetName(QStringLiteral("desc"));
    root->SubItems(0)->SetText(QStringLiteral("line one\r\nline two & <b> <c> \"d\" 'e' Grüße ✓"));
    TXMLItem *blank = root->New();
    blank->SetName(QStringLiteral("blank"));
    // Characters up to 0x20 count as blank, the control character 0x01 included. A text of nothing
    // else is written as an empty element, so this value does not survive a save.
    blank->SetText(QStringLiteral(" \t\x01\r\n "));
    TXMLItem *spaced = root->New();
    spaced->SetName(QStringLiteral("spaced"));
    spaced->SetText(QStringLiteral("  padded  "));
    TXMLItem *parent = root->New();
    parent->SetName(QStringLiteral("parent"));
    // An element may carry text and children at once. The text is set before the children are
    // added.
    parent->SetText(QStringLiteral("text before children"));
    TXMLItem *c1 = parent->New();
    c1->SetName(QStringLiteral("child"));
    c1->SetParam(QStringLiteral("k"), QStringLiteral("v"));
    TXMLItem *c2 = parent->New();
    c2->SetName(QStringLiteral("child"));
    c2->SetText(QStringLiteral("2"));
    EXPECT_EQ(doc.SaveToBytes().toStdString(), fixture("escaping.xml").toStdString());
}

TEST(XmlWriter, OnlyCrLfPairsAreEscapedLoneBreaksAndControlsStayRaw)
{
    struct Row {
        QString text;
        QByteArray written;
    };
    // A CR is escaped only if an LF follows directly, and the one reference stands for both. In
    // "a\r\r\nb" the first CR is followed by another CR and stays raw, while the second takes the
    // LF with it, giving "a\r&#x0d;b". An ampersand is escaped even where it already starts a
    // reference, a surrogate without its partner becomes U+FFFD, and NUL is dropped.
    const Row rows[] = {
        {QStringLiteral("a\nb"), "a\nb"},
        {QStringLiteral("a\rb"), "a\rb"},
        {QStringLiteral("a\r\r\nb"), "a\r&#x0d;b"},
        {QStringLiteral("a\n\r\nb"), "a\n&#x0d;b"},
        {QStringLiteral("tab\there"), "tab\there"},
        {QStringLiteral("&amp;"), "&amp;amp;"},
        {QStringLiteral("&#x0d;"), "&amp;#x0d;"},
        {QStringLiteral("ä€😀"), "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {QString(QChar(0xD800)) + QStringLiteral("x"), "\xEF\xBF\xBDx"},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("gone"), "nulgone"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        TECXMLParser doc;
        doc.Root()->SetName(QStringLiteral("v"));
        doc.Root()->SetText(row.text);
        // This is the layout of an element with text: the root is indented by two spaces, its text
        // stands on a line of its own with four, and each line ends in CR LF. The reader has to
        // strip this padding again to give back the value.
        EXPECT_EQ(doc.SaveToBytes(), header + "  <v>\r\n    " + row.written + "\r\n  </v>\r\n");
    }
}

TEST(XmlWriter, SetParamReplacesExistingAndAppendsNew)
{
    TECXMLParser doc;
    TXMLItem *root = doc.Root();
    root->SetName(QStringLiteral("e"));
    root->SetParam(QStringLiteral("row"), QStringLiteral("1"));
    root->SetParam(QStringLiteral("col"), QStringLiteral("2"));
    // Setting "row" again changes the value in place, so it stays ahead of "col". Attribute names
    // are compared with case, so "Row" below becomes a third attribute, unlike child elements,
    // whose lookup ignores case.
    root->SetParam(QStringLiteral("row"), QStringLiteral("3"));
    root->SetParam(QStringLiteral("Row"), QStringLiteral("4"));
    EXPECT_EQ(doc.SaveToBytes(), header + "  <e row=\"3\" col=\"2\" Row=\"4\"/>\r\n");
}

TEST(XmlWriter, SaveToFileReplacesContentAndFailsCleanly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.oidlib"));
    {
        // The inner scope closes the file before the save. Its 5000 bytes are far more than the
        // new document, so a save that overwrote without shortening would leave a tail of x that
        // the comparison shows.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'x'));
    }
    TECXMLParser doc;
    doc.Root()->SetName(QStringLiteral("r"));
    doc.SaveToFile(path);
    EXPECT_EQ(textfile::readBytes(path), header + "  <r/>\r\n");

    EXPECT_THROW(doc.SaveToFile(dir.filePath(QStringLiteral("missing/sub/out.oidlib"))), textfile::efileerror);
    // A folder in the way of the file: the save fails and the folder stays.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkdir(blocked));
    EXPECT_THROW(doc.SaveToFile(blocked), textfile::efileerror);
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

// ---------------------------------------------------------------- reader

TEST(XmlReader, TextRules)
{
    struct Row {
        const char *raw; // element content as it stands in the file
        QString expected;
    };
    // The rows fix an order of steps. Line feeds are dropped first, then a CR with the spaces
    // after it becomes one space, but a tab is kept: "a\r\n\tb" gives "a \tb". Blanks at both ends
    // go before references are decoded, which is why "&#x0d;lead" keeps its leading break.
    // Decoding makes one pass, so "&amp;lt;" ends as "&lt;", and it knows only the five spellings
    // the writer uses; "&#x0D;" and "&apos;" stay as they are.
    const Row rows[] = {
        {"plain", QStringLiteral("plain")},
        {"  \t padded \t ", QStringLiteral("padded")},
        {"\r\n    written by us\r\n  ", QStringLiteral("written by us")},
        {"a\r\n     b", QStringLiteral("a b")},
        {"a\nb", QStringLiteral("ab")},
        {"a\n  b", QStringLiteral("a  b")},
        {"a\r  b", QStringLiteral("a b")},
        {"a \r\n b", QStringLiteral("a  b")},
        {"a\r\n\tb", QStringLiteral("a \tb")},
        {"a&#x0d;b", QStringLiteral("a\r\nb")},
        {"&l\nt;&#x\r\n0d;", QStringLiteral("<&#x 0d;")},
        {"&#x0d;lead", QStringLiteral("\r\nlead")},
        {"&#x0D;upper", QStringLiteral("&#x0D;upper")},
        {"&#13;&#xd;&apos;&nbsp;", QStringLiteral("&#13;&#xd;&apos;&nbsp;")},
        {"&lt;&gt;&quot;&amp;", QStringLiteral("<>\"&")},
        {"&amp;lt;", QStringLiteral("&lt;")},
        {"&amp;#x0d;", QStringLiteral("&#x0d;")},
        {"a & b", QStringLiteral("a & b")},
        {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93", QStringLiteral("Grüße ✓")},
        {"it's", QStringLiteral("it's")},
        {"", QString()},
        {"   ", QString()},
        {"a<!-- note -->b", QStringLiteral("ab")},
        {"<![CDATA[x<y]]>", QStringLiteral("x<y")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(readBack(QByteArray("<r>") + row.raw + "</r>"), row.expected);
    }
}

TEST(XmlReader, AttributeValuesFollowTheSameRules)
{
    TECXMLParser doc;
    // The value of c shows that line breaks inside the quotes follow the text rules: LF is
    // dropped, then CR and three spaces become one space, giving "p q". Single quotes delimit a
    // value as well as double ones.
    doc.LoadFromBytes("<r a=\" x \" b=\"1&amp;2&#x0d;3&lt;&quot;\" c=\"p\r\n   q\" d='single'/>");
    const TXMLItem *r = doc.Root();
    ASSERT_EQ(r->Params().size(), 4);
    EXPECT_EQ(r->Params()[0].Name, QStringLiteral("a"));
    EXPECT_EQ(r->Param(u"a"), QStringLiteral("x"));
    EXPECT_EQ(r->Param(u"b"), QStringLiteral("1&2\r\n3<\""));
    EXPECT_EQ(r->Param(u"c"), QStringLiteral("p q"));
    EXPECT_EQ(r->Param(u"d"), QStringLiteral("single"));
    EXPECT_EQ(r->Params()[3].Name, QStringLiteral("d"));
    EXPECT_FALSE(r->HasParam(u"A"));
    // An absent attribute reads as an empty string and raises no error. HasParam is what tells it
    // from an attribute that is present but empty.
    EXPECT_EQ(r->Param(u"missing"), QString());
}

TEST(XmlReader, RoundTripKeepsInnerBreaksAndEscapesButNotEndsOrLoneBreaks)
{
    struct Row {
        QString value;
        QString reloaded;
    };
    // What survives depends on both sides. A CR LF pair is written as a reference, so neither
    // trimming nor the joining of lines touches it, even at the start of a value. Lone breaks are
    // written raw and then read as layout: "lone\nfeed" loses its LF and "lone\rreturn" gets a
    // space. NUL is already gone when the bytes are written.
    const Row rows[] = {
        {QStringLiteral("first\r\nsecond\r\n\r\nthird"), QStringLiteral("first\r\nsecond\r\n\r\nthird")},
        {QStringLiteral("A & B <c> \"d\" 'e'"), QStringLiteral("A & B <c> \"d\" 'e'")},
        {QStringLiteral("ends in blanks   "), QStringLiteral("ends in blanks")},
        {QStringLiteral("\r\nleading pair"), QStringLiteral("\r\nleading pair")},
        {QStringLiteral("lone\nfeed"), QStringLiteral("lonefeed")},
        {QStringLiteral("lone\rreturn"), QStringLiteral("lone return")},
        {QStringLiteral("&#x0d; literal"), QStringLiteral("&#x0d; literal")},
        {QStringLiteral("ctl\x01\x1f\x7f chars"), QStringLiteral("ctl\x01\x1f\x7f chars")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("ab")},
        {QStringLiteral("日本語 Ελληνικά 😀"), QStringLiteral("日本語 Ελληνικά 😀")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value.toStdString());
        TECXMLParser out;
        out.Root()->SetName(QStringLiteral("r"));
        // The same value goes out as an attribute and as element text, so one expected string
        // checks that both paths lose exactly the same things.
        out.Root()->SetParam(QStringLiteral("v"), row.value);
        TXMLItem *child = out.Root()->New();
        child->SetName(QStringLiteral("c"));
        child->SetText(row.value);
        TECXMLParser in;
        in.LoadFromBytes(out.SaveToBytes());
        ASSERT_EQ(in.Root()->SubItemCount(), 1);
        EXPECT_EQ(in.Root()->SubItems(0)->Text(), row.reloaded);
        EXPECT_EQ(in.Root()->Param(u"v"), row.reloaded);
    }
}

TEST(XmlReader, FixturesReadBackToTheTreeThatWroteThem)
{
    TECXMLParser doc;
    doc.LoadFromBytes(fixture("escaping.xml"));
    // Only the blanks around "padded" are lost on the way.
    QByteArray expected = fixture("escaping.xml");
    // The eight spaces are six of indent for text one level below the root plus the two that
    // belonged to the value. After a load the value is "padded", so only the six of the indent are
    // written again.
    expected.replace("        padded  \r\n", "      padded\r\n");
    EXPECT_EQ(doc.SaveToBytes().toStdString(), expected.toStdString());
}

TEST(XmlReader, TreeShapeAndCaseBlindLookup)
{
    TECXMLParser doc;
    doc.LoadFromBytes("<?xml version=\"1.0\"?>\n<!-- lead -->\n<Root><List><Entry/><entry>2</entry>"
                      "<other/><ENTRY>3</ENTRY></List><?pi stuff?></Root>\n<!-- tail -->");
    TXMLItem *root = doc.Root();
    EXPECT_EQ(root->Name(), QStringLiteral("Root"));
    // The comments around the root and the processing instruction inside it leave no items in the
    // tree, so List is the root's only child.
    ASSERT_EQ(root->SubItemCount(), 1);
    TXMLItem *list = root->GetNamedItem(QStringLiteral("list"));
    EXPECT_EQ(list, root->SubItems(0));
    ASSERT_EQ(list->SubItemCount(), 4);
    EXPECT_EQ(list->SubItems(3)->Text(), QStringLiteral("3"));
    EXPECT_EQ(list->SubItems(4), nullptr);
    EXPECT_EQ(list->SubItems(-1), nullptr);

    struct Row {
        const char16_t *name;
        int from;
        int expected;
    };
    // The children are Entry, entry, other and ENTRY at 0 to 3. The search starts at the given
    // index itself: "Entry" from 2 passes over "other" and finds 3, while "entry" from 1 finds 1.
    // A negative start means 0, a start past the end finds nothing, and the whole name has to
    // match, so "entr" gives -1.
    const Row rows[] = {
        {u"entry", 0, 0}, {u"ENTRY", 1, 1}, {u"Entry", 2, 3}, {u"entry", 4, -1},
        {u"Other", 0, 2}, {u"entr", 0, -1}, {u"entry", -5, 0}, {u"éntry", 0, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.name).toStdString() + " from " + std::to_string(row.from));
        EXPECT_EQ(list->IndexOfName(row.name, row.from), row.expected);
    }

    // GetNamedItem appends what it does not find, empty and childless.
    TXMLItem *lookups = root->GetNamedItem(QStringLiteral("lookups"));
    EXPECT_EQ(root->SubItemCount(), 2);
    EXPECT_EQ(lookups->Name(), QStringLiteral("lookups"));
    EXPECT_TRUE(lookups->Text().isEmpty());
    EXPECT_EQ(root->GetNamedItem(QStringLiteral("LOOKUPS")), lookups);
    EXPECT_EQ(root->SubItemCount(), 2);
}

TEST(XmlReader, ByteOrderMarkAndStreams)
{
    QByteArray bytes = QByteArray("\xEF\xBB\xBF") + "<r>\xC3\xA4</r>";
    // The buffer works on the array it is given and does not copy it, so bytes has to outlive it.
    QBuffer buffer(&bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TECXMLParser doc;
    doc.LoadFromStream(buffer);
    EXPECT_EQ(doc.Root()->Text(), QStringLiteral("ä"));

    // UTF-16 with its byte-order mark is converted before parsing.
    const QString text = QStringLiteral("<r>ä&amp;</r>");
    QByteArray utf16("\xFF\xFE");
    // The low byte goes first, as the mark FF FE announces. Splitting each unit by hand gives the
    // same bytes on any host, whatever its own byte order.
    for (QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    doc.LoadFromBytes(utf16);
    EXPECT_EQ(doc.Root()->Text(), QStringLiteral("ä&"));

    // The declaration's encoding is honoured.
    doc.LoadFromBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE4</r>");
    EXPECT_EQ(doc.Root()->Text(), QStringLiteral("ä"));
    // The bytes 0x80, 0x93 and 0x94 tell Windows-1252 from ISO-8859-1, where they are control
    // characters; here they have to become the euro sign and the curly quotes.
    doc.LoadFromBytes("<?xml version='1.0' encoding='Windows-1252'?><r a=\"\x80\">\xE4\x93q\x94</r>");
    EXPECT_EQ(doc.Root()->Text(), QStringLiteral("ä“q”"));
    EXPECT_EQ(doc.Root()->Param(u"a"), QStringLiteral("€"));
    try {
        doc.LoadFromBytes("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<r>\xE4\xE4</x>");
        ADD_FAILURE() << "no error";
    } catch (const exmlerror &e) {
        EXPECT_EQ(e.line(), 2);
        // Columns count characters of the source, not bytes of a converted copy. In "<r>ää</x>"
        // the x is the eighth character; with each ä as two UTF-8 bytes it would be at 10.
        EXPECT_EQ(e.column(), 8);
    }
}

TEST(XmlReader, EntitiesOfTheDocumentTypeAreNeverResolved)
{
    TECXMLParser doc;
    // One entity points to a file and the other has its value inline. Both references come back as
    // plain text, so nothing the document type declares gets into the tree.
    doc.LoadFromBytes("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\"><!ENTITY y \"inner\">]>"
                      "<r>&x;&y;</r>");
    EXPECT_EQ(doc.Root()->Text(), QStringLiteral("&x;&y;"));
}

TEST(XmlReader, MalformedDocumentsNameTheirPosition)
{
    struct Row {
        const char *input;
        int line;
        int column;
        const char *description;
    };
    // For mismatched tags the position is that of the end tag's name: in "<a><b></a>" the second a
    // is at column 9. An element never closed is reported at the last character, column 3 for
    // "<a>". The last row counts characters, as its ä and check mark take one column each and put
    // the b at 13. A line of 0 means the position is not compared, and an empty description only
    // asks for some text to be there.
    const Row rows[] = {
        {"<a>\r\n  <b>\r\n  </c>\r\n</a>", 3, 5, "Start-end tags mismatch"},
        {"<a>\n<b x=\"1></b></a>", 2, 7, "Error parsing element attribute"},
        {"", 0, 0, "No document element found"},
        {"   <!-- only a comment -->", 0, 0, "No document element found"},
        {"<a><b></a>", 1, 9, "Start-end tags mismatch"},
        {"<a>", 1, 3, "Start-end tags mismatch"},
        {"<a b></a>", 1, 6, "Error parsing element attribute"},
        {"<a>text</a>\n  <second/>", 2, 4, "More than one document element"},
        {"<a/>junk", 1, 5, "Text outside the document element"},
        {"<1a/>", 1, 2, ""},
        {"\xEF\xBB\xBF<a>\r\n<b>\r\n</a>", 3, 3, "Start-end tags mismatch"},
        {"<a x=\"\xC3\xA4\xE2\x9C\x93\"></b>", 1, 13, "Start-end tags mismatch"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.input);
        TECXMLParser doc;
        // The name marks the old content. Some inputs, such as the one with a second root, fail
        // only after a complete element has been read, so the parser may not touch this root until
        // the whole input has been accepted.
        doc.Root()->SetName(QStringLiteral("before"));
        try {
            doc.LoadFromBytes(row.input);
            ADD_FAILURE() << "no error";
        } catch (const exmlerror &e) {
            if (row.line > 0) {
                EXPECT_EQ(e.line(), row.line) << e.message().toStdString();
                EXPECT_EQ(e.column(), row.column) << e.message().toStdString();
            }
            if (*row.description) {
                EXPECT_EQ(e.description(), QLatin1String(row.description));
            }
            EXPECT_FALSE(e.description().isEmpty());
        }
        // A failed load leaves the document as it was.
        EXPECT_EQ(doc.Root()->Name(), QStringLiteral("before"));
    }
}

TEST(XmlReader, LoadFromFileNamesTheFileInItsErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("bad.oidlib"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<a>\r\n<b>\r\n</a>");
    }
    TECXMLParser doc;
    try {
        doc.LoadFromFile(path);
        FAIL() << "no error";
    } catch (const exmlerror &e) {
        EXPECT_EQ(e.filename(), path);
        EXPECT_EQ(e.line(), 3);
        EXPECT_TRUE(e.message().contains(path));
        EXPECT_TRUE(e.message().contains(QStringLiteral("line 3")));
    }
    // A file that cannot be opened is reported as textfile::efileerror, while content that cannot
    // be parsed raises exmlerror. Callers have to be ready for both.
    EXPECT_THROW(doc.LoadFromFile(dir.filePath(QStringLiteral("none.oidlib"))), textfile::efileerror);
}

TEST(XmlReader, LoadReplacesContentButKeepsTheRootObject)
{
    TECXMLParser doc;
    TXMLItem *root = doc.Root();
    root->SetName(QStringLiteral("old"));
    root->SetParam(QStringLiteral("p"), QStringLiteral("1"));
    root->New()->SetName(QStringLiteral("gone"));
    doc.LoadFromBytes("<new>t</new>");
    // Callers may hold on to Root() across loads, as the load refills the same object. Its old
    // name, attributes and children are all replaced.
    EXPECT_EQ(doc.Root(), root);
    EXPECT_EQ(root->Name(), QStringLiteral("new"));
    EXPECT_EQ(root->Text(), QStringLiteral("t"));
    EXPECT_TRUE(root->Params().isEmpty());
    EXPECT_EQ(root->SubItemCount(), 0);
}

TEST(XmlReader, DeeplyNestedDocumentLoadsAndFrees)
{
    // Only loading and freeing: written out, each level is indented further,
    // so the file of such a tree grows with the square of its depth.
    constexpr int depth = 100000;
    QByteArray bytes;
    bytes.reserve(depth * 8);
    for (int i = 0; i < depth; ++i)
        bytes += "<a>";
    bytes += "x";
    for (int i = 0; i < depth; ++i)
        bytes += "</a>";
    TECXMLParser doc;
    doc.LoadFromBytes(bytes);
    const TXMLItem *item = doc.Root();
    // The count starts at 1 for the root, so the loop goes down 99999 times to reach the innermost
    // element, the one that holds the text.
    int levels = 1;
    while (item->SubItemCount() == 1) {
        item = item->SubItems(0);
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(item->Text(), QStringLiteral("x"));
}

TEST(XmlName, WritableNames)
{
    struct Row {
        const char16_t *name;
        bool valid;
    };
    // A name starts with a letter or an underscore; digits, dots and hyphens may only follow, and
    // a colon is allowed. Letters beyond ASCII count as letters. Blanks, slashes and ampersands
    // are refused, which matters because names are written without escaping.
    const Row rows[] = {
        {u"oid.if-mib.if.ifoperstatus", true}, {u"_x", true},  {u"a:b", true},   {u"Grüße", true},
        {u"", false},                          {u"a b", false}, {u"1abc", false}, {u"-a", false},
        {u".a", false},                        {u"a/b", false}, {u"a&b", false},  {u"oid.m.multiple.x-y...", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.name).toStdString());
        EXPECT_EQ(xml::isXmlName(row.name), row.valid);
        if (row.valid) {
            // What isXmlName accepts the reader takes back unchanged.
            TECXMLParser doc;
            doc.Root()->SetName(QString::fromUtf16(row.name));
            TECXMLParser back;
            back.LoadFromBytes(doc.SaveToBytes());
            EXPECT_EQ(back.Root()->Name(), QString::fromUtf16(row.name));
        }
    }
}

namespace {

// Collects what the stream writer hands over. The writer may deliver its output in several pieces,
// and appending them in order gives the whole document, complete once finish() has been called.
class tbytessink : public TXMLSink {
public:
    void write(const char *data, std::size_t size) override { bytes.append(data, qsizetype(size)); }
    QByteArray bytes;
};

} // namespace

// The piecewise writer must give the bytes of the element tree for the same
// document: blank and non-blank leaves, elements that stay empty, nested
// elements, whole trees with attributes, escapes, NUL, non-ASCII and lone
// surrogates, and more than one flush block.
TEST(XmlWriter, StreamWriterMatchesTreeWriter)
{
    const QString texts[] = {
        QString(),
        QStringLiteral(" \t\r\n"),
        QStringLiteral("plain"),
        QStringLiteral("  padded  "),
        QStringLiteral("a&b<c>d\"e'f"),
        QStringLiteral("cr\r\nlf\rlone\nend"),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("gone"),
        QString(QChar(0)),
        QStringLiteral("ä€😀"),
        QString(QChar(0xDC00)) + QStringLiteral("x") + QChar(0xD800),
        QString(70000, u'y'),
        QString(30000, u'"'), // six bytes each: more than the writer's block and the room it starts with
    };

    TECXMLParser doc;
    TXMLItem *root = doc.Root();
    root->SetName(QStringLiteral("oidlist"));
    tbytessink sink;
    TXMLStreamWriter writer(sink);
    writer.open(u"oidlist");

    TXMLItem *list = root->New();
    list->SetName(QStringLiteral("list"));
    writer.open(u"list");
    // The two largest texts alone take 70000 and 180000 bytes, so three rounds give more than
    // 750000 and the writer has to hand over its output many times. Each step adds to the tree and
    // to the stream side by side, and the two have to stay in the same order.
    for (int round = 0; round < 3; ++round) {
        for (const QString &text : texts) {
            TXMLItem *entry = list->New();
            entry->SetName(QStringLiteral("entry"));
            writer.open(u"entry");
            TXMLItem *field = entry->New();
            field->SetName(QStringLiteral("name"));
            field->SetText(text);
            writer.leaf(u"name", text);
            writer.close();
        }
    }
    writer.close();

    TXMLItem *empty = root->New();
    empty->SetName(QStringLiteral("empty"));
    // Nothing comes between open and close, and the result has to be the short form "<empty/>".
    // The writer can therefore not end a start tag before it knows whether content follows.
    writer.open(u"empty");
    writer.close();

    // This tree does not belong to doc. writer.item() has to write it at the current depth, and
    // the copy built under root below supplies the bytes to expect, so the two have to be kept
    // alike.
    TXMLItem tree;
    tree.SetName(QStringLiteral("lookups"));
    TXMLItem *table = tree.New();
    table->SetName(QStringLiteral("t"));
    table->SetParam(QStringLiteral("row"), QStringLiteral("1&\"2\""));
    table->SetText(QStringLiteral("  text  "));
    TXMLItem *cell = table->New();
    cell->SetName(QStringLiteral("c"));
    cell->SetParam(QStringLiteral("col"), QStringLiteral("0"));
    TXMLItem *copy = root->New();
    copy->SetName(QStringLiteral("lookups"));
    TXMLItem *copytable = copy->New();
    copytable->SetName(QStringLiteral("t"));
    copytable->SetParam(QStringLiteral("row"), QStringLiteral("1&\"2\""));
    copytable->SetText(QStringLiteral("  text  "));
    TXMLItem *copycell = copytable->New();
    copycell->SetName(QStringLiteral("c"));
    copycell->SetParam(QStringLiteral("col"), QStringLiteral("0"));
    writer.item(tree);

    writer.close();
    writer.finish();
    EXPECT_EQ(sink.bytes, doc.SaveToBytes());
}

// A handler sees each complete grandchild of the root with its parent's
// position; what it takes leaves the tree, the rest stays as LoadFromBytes
// builds it.
TEST(XmlReader, GrandchildHandlerTakesElements)
{
    const QByteArray bytes = "<?xml version=\"1.0\"?><r><a><x>1<y/></x><z>2</z></a><b/><c><x>3</x></c></r>";
    QStringList seen;
    TECXMLParser doc;
    doc.LoadFromBytes(bytes, [&seen](const TXMLItem &root, int parentindex, TXMLItem &element) {
        seen << root.SubItems(parentindex)->Name() + u'/' + element.Name() + u'=' + element.Text() + u'#'
                    + QString::number(element.SubItemCount());
        // Returning true takes the element out of the tree; false leaves it there. Both x elements
        // go, so z moves up to index 0 under a, and c ends up with no children.
        return element.Name() == u"x";
    });
    // An element is reported once it is complete, so x already has its text and its child y.
    // Deeper elements such as y get no call of their own, and b, which has no children, causes
    // none. The index passed for the last x is 2, the place of c under the root.
    EXPECT_EQ(seen, QStringList({"a/x=1#1", "a/z=2#0", "c/x=3#0"}));
    const TXMLItem *root = doc.Root();
    ASSERT_EQ(root->SubItemCount(), 3);
    ASSERT_EQ(root->SubItems(0)->SubItemCount(), 1);
    EXPECT_EQ(root->SubItems(0)->SubItems(0)->Name(), u"z");
    EXPECT_EQ(root->SubItems(1)->SubItemCount(), 0);
    EXPECT_EQ(root->SubItems(2)->SubItemCount(), 0);

    // Without a handler the same document keeps every element.
    TECXMLParser whole;
    whole.LoadFromBytes(bytes);
    EXPECT_EQ(whole.Root()->SubItems(0)->SubItemCount(), 2);
    EXPECT_EQ(whole.Root()->SubItems(2)->SubItemCount(), 1);
}

namespace {

// The escaping and UTF-8 rules of the writer, one code unit at a time.
QByteArray plainEncoding(QStringView text, bool escape)
{
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // NUL is dropped in names too, as this comes before the test for escaping.
        if (c == 0)
            continue;
        if (escape) {
            if (c == u'&') { out += "&amp;"; continue; }
            if (c == u'<') { out += "&lt;"; continue; }
            if (c == u'>') { out += "&gt;"; continue; }
            if (c == u'"') { out += "&quot;"; continue; }
            // The pair is looked for in the input, not in the output. CR, NUL, LF is therefore no
            // pair: the NUL is dropped and both breaks are written raw.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                out += "&#x0d;";
                ++i;
                continue;
            }
        }
        // Both halves have to be converted together: D83D and DE00 give the four bytes F0 9F 98
        // 80. Taken one at a time, each would become the three bytes of U+FFFD.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += text.mid(i, 2).toUtf8();
            ++i;
        } else if (QChar::isSurrogate(c)) {
            out += "\xEF\xBF\xBD";
        } else {
            out += QString(QChar(c)).toUtf8();
        }
    }
    return out;
}

QByteArray leafBytes(const QString &name, const QString &text)
{
    tbytessink sink;
    TXMLStreamWriter writer(sink);
    writer.leaf(name, text);
    writer.finish();
    return sink.bytes.mid(header.size());
}

} // namespace

// Texts are copied in blocks where they are plain ASCII; whatever stands
// where in a block, and wherever a text ends, the bytes are those of the
// rules applied unit by unit.
TEST(XmlWriter, EncodingAgreesWithTheRulesAtEveryPosition)
{
    // The characters stand at the edges of the encoding: 0x7F is the last one-byte unit and 0x80
    // the first that needs two bytes. 0x8000 and 0xFFFF are negative if a unit is read as a signed
    // 16-bit number, so a signed comparison would take them for small ones.
    const QString specials[] = {
        QStringLiteral("&"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("\""), QStringLiteral("'"),
        QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\n\r"),
        QString(QChar(0)), QString(QChar(0x7F)), QString(QChar(0x80)), QString(QChar(0xE4)),
        QString(QChar(0x20AC)), QString(QChar(0x8000)), QString(QChar(0xFFFF)),
        QStringLiteral("😀"), QString(QChar(0xD800)), QString(QChar(0xDC00)),
    };
    const auto expectedLeaf = [](const QString &text) {
        const QByteArray body = plainEncoding(text, true);
        // Blankness is judged on the text, not on the encoded bytes. A lone CR LF is blank and
        // gives "<n/>", although it would encode to a visible reference. An empty text is blank
        // too, as the loop never runs.
        bool blank = true;
        for (QChar c : text)
            blank = blank && c.unicode() <= 0x20;
        return blank ? QByteArray("  <n/>\r\n") : "  <n>\r\n    " + body + "\r\n  </n>\r\n";
    };
    for (const QString &special : specials) {
        // Each length from 0 to 36 is combined with each insert position, which gives 703 texts
        // for a special and 13357 for all 19. The special so falls on every offset within blocks
        // of 8, 16 or 32 units, and the plain rest after it takes many lengths.
        for (qsizetype length = 0; length <= 36; ++length) {
            for (qsizetype at = 0; at <= length; ++at) {
                QString text(length, u'a');
                text.insert(at, special);
                SCOPED_TRACE(text.toStdString());
                EXPECT_EQ(leafBytes(QStringLiteral("n"), text), expectedLeaf(text));
                // Names are written without escaping.
                tbytessink sink;
                TXMLStreamWriter writer(sink);
                // open() writes the name it is given without checking it, even one holding "<" or
                // "&". Names from outside have to pass xml::isXmlName first.
                writer.open(text);
                writer.close();
                writer.finish();
                EXPECT_EQ(sink.bytes.mid(header.size()), "  <" + plainEncoding(text, false) + "/>\r\n");
            }
        }
    }
    // Mixed texts from a small alphabet of plain and special units.
    // Mostly plain letters (a to t), so that long plain runs occur.
    using namespace std::string_view_literals;
    // The sv suffix keeps the length of the literal; taken as a plain pointer, the text would end
    // at the NUL inside it. The two surrogate halves are separate units of the alphabet.
    const std::u16string_view alphabet = u"abcdefghijklmnopqrstab &<\r\n\0\xE9\xD83D\xDE00\x4E2D"sv;
    // The fixed seed makes the generator give the same sequence in every run, so a failing text
    // can be met again.
    QRandomGenerator random(12345);
    for (int round = 0; round < 2000; ++round) {
        const QString text = testsupport::randomtext(random, 40, alphabet);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(leafBytes(QStringLiteral("n"), text), expectedLeaf(text));
    }
}

// Leaves at every depth from shallow to deeper than the usual indents.
TEST(XmlWriter, StreamWriterIndentsLeavesAtAnyDepth)
{
    TECXMLParser doc;
    TXMLItem *element = doc.Root();
    element->SetName(QStringLiteral("d0"));
    tbytessink sink;
    TXMLStreamWriter writer(sink);
    writer.open(u"d0");
    // Each level adds two spaces. At depth 12 the leaf v is indented by 26 and its text by 28. A
    // blank leaf is written beside it at each level, as it takes the short form and has no text
    // line.
    for (int depth = 1; depth <= 12; ++depth) {
        TXMLItem *leaf = element->New();
        leaf->SetName(QStringLiteral("v"));
        leaf->SetText(QStringLiteral("text at %1").arg(depth));
        writer.leaf(u"v", leaf->Text());
        TXMLItem *blank = element->New();
        blank->SetName(QStringLiteral("b"));
        writer.leaf(u"b", u"");
        element = element->New();
        element->SetName(QStringLiteral("d%1").arg(depth));
        writer.open(element->Name());
    }
    // Thirteen elements, d0 to d12, are still open here. finish() has to close them all from the
    // inside out, as the result is compared with a complete tree.
    writer.finish();
    EXPECT_EQ(sink.bytes, doc.SaveToBytes());
}

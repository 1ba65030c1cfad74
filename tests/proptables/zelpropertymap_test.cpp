// The property map: key order and key rules, copies, and its XML form both ways.

#include "proptables/cellcipher.h"
#include "griddump.h"
#include "proptables/zelproperty.h"
#include "xml/xmldocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace {

std::string flagsOf(const TZelProperty &t)
{
    // Each name is preceded by a space, so the result can be appended to a grid dump as it is and
    // adds nothing when no flag is set. The loop counts through the flag values, which gives
    // enumeration order whatever order the flags were set in.
    std::string out;
    for (int f = 0; f < ZelPropertyFlagCount; ++f)
        if (t.FlagSet().contains(TZelPropertyFlag(f)))
        {
            out += ' ';
            out += zelPropertyFlagName(TZelPropertyFlag(f)).toStdString();
        }
    return out;
}

// Every entry as "key = grid [flags]", one per line, in map order.
std::string dump(const TZelPropertyMap &map)
{
    std::string out;
    for (int i = 0; i < map.Count(); ++i) {
        const TZelProperty *t = map.getproperties(i);
        // The inner dump is the grid helper from griddump.h. The map overload in this namespace
        // hides it from ordinary lookup, and it is found through the namespace of its argument's
        // type instead.
        out += map.getnames(i).toStdString() + " = " + dump(*t->DataList()) + flagsOf(*t) + "\n";
    }
    return out;
}

std::vector<std::string> keys(const TZelPropertyMap &map)
{
    std::vector<std::string> out;
    for (int i = 0; i < map.Count(); ++i)
        out.push_back(map.getnames(i).toStdString());
    return out;
}

// The bytes the map writes into an element named `lookups`, without the
// document's first line; lines joined with "\n" for readable expectations.
// Written through an element tree and straight to a writer, which must give
// the same bytes.
std::string written(const TZelPropertyMap &map, const QStringList *skip = nullptr, bool mask = false)
{
    TECXMLParser doc;
    // The root must carry the same name as the element opened on the stream writer further down,
    // or the two outputs would differ.
    doc.Root()->SetName(QStringLiteral("lookups"));
    map.SaveToXml(doc.Root(), skip, mask);
    QByteArray bytes = doc.SaveToBytes();

    QByteArray streamed;
    TByteArraySink sink(streamed);
    TXMLStreamWriter writer(sink);
    // The map writes only its entries on this path, so the surrounding element is opened and
    // closed here. The writer is finished before the collected bytes are compared.
    writer.open(u"lookups");
    map.SaveToXml(writer, skip, mask);
    writer.close();
    writer.finish();
    // A mismatch is recorded as a failure of the calling test without stopping it, so each use of
    // this helper checks both ways of writing.
    EXPECT_EQ(streamed.toStdString(), bytes.toStdString()) << "written straight to the writer";

    // The cut goes through the first line feed, which also takes a carriage return before it.
    // Without any line feed indexOf gives -1, and removing 0 bytes leaves the text whole.
    bytes.remove(0, bytes.indexOf('\n') + 1);
    bytes.replace("\r\n", "\n");
    return bytes.toStdString();
}

// Reads `xml` (the content of a lookups element) into `map`.
void load(TZelPropertyMap &map, const char *xml)
{
    TECXMLParser doc;
    // The wrapper element becomes the document root, so the elements in xml are its children and
    // each of them is read as one map entry.
    doc.LoadFromBytes(QByteArray("<lookups>") + xml + "</lookups>");
    map.LoadFromXml(doc.Root());
}

std::string loadError(TZelPropertyMap &map, const char *xml)
{
    // Only epropertyerror becomes text. An exception of another type, raised by the parser for
    // instance, escapes and fails the test rather than matching a message.
    try {
        load(map, xml);
    } catch (const epropertyerror &e) {
        return e.message().toStdString();
    }
    return "no error";
}

// A lookup table with `rows` rows of value and label; an empty label is skipped.
TZelProperty *lookupTable(std::initializer_list<std::pair<const char *, const char *>> rows)
{
    // The table is handed out as a bare pointer. Callers pass it to setitem and do not delete it
    // themselves.
    auto *t = new TZelProperty(1);
    int i = 0;
    for (const auto &[value, label] : rows) {
        t->AddRow();
        t->SetStrings(i, QString::fromUtf8(value));
        // Storing a label widens the grid, so skipping empty ones keeps a table without labels at
        // one column: {"a", ""}, {"b", ""} gives 2x1, while one real label in any row gives 2x2.
        if (*label)
            t->SetDescriptions(i, QString::fromUtf8(label));
        ++i;
    }
    return t;
}

} // namespace

// ---------------------------------------------------------------- keys and order

TEST(ZelPropertyMap, OrdinalKeyOrder)
{
    TZelPropertyMap map;
    for (const char16_t *k : {u"oid.b", u"oid.A", u"a", u"Z", u"\u00e4", u"oid.a", u"oid", u"B"})
        map.getitem(QString::fromUtf16(k));
    // Keys are ordered by character code, not by language rules: capitals come before small
    // letters, "oid" before the longer keys it begins, and U+00E4 after all ASCII letters. It
    // appears here as its two UTF-8 bytes.
    EXPECT_EQ(keys(map), (std::vector<std::string>{"B", "Z", "a", "oid", "oid.A", "oid.a", "oid.b", "\xC3\xA4"}));
    // Counting from 0 the order is B, Z, a, oid, oid.A, which makes the position 4. IndexOf
    // respects case, so the capital spelling gives -1.
    EXPECT_EQ(map.IndexOf(u"oid.A"), 4);
    EXPECT_EQ(map.IndexOf(u"OID.A"), -1);
}

TEST(ZelPropertyMap, GetitemCreatesUntouchedTablesThatAreNotWritten)
{
    TZelPropertyMap map;
    TZelProperty *t = map.getitem(QStringLiteral("oid.x.status"));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->Unused());
    EXPECT_EQ(t->GetColCount(), 1);
    EXPECT_EQ(t->Owner(), &map);
    // A second getitem must hand back the same table, not a new one, since callers keep and edit
    // the pointer.
    EXPECT_EQ(map.getitem(QStringLiteral("oid.x.status")), t);
    EXPECT_EQ(map.Count(), 1);
    // The entry counts in the map but has no data, so the written element stays empty. Merely
    // asking for a key therefore leaves no trace in a file.
    EXPECT_EQ(written(map), "  <lookups/>\n");
}

TEST(ZelPropertyMap, ExistsLowerCasesOnlyItsArgument)
{
    TZelPropertyMap map;
    map.getitem(QStringLiteral("oid.x"));
    EXPECT_TRUE(map.Exists(u"OID.X"));
    EXPECT_TRUE(map.Exists(u"oid.x"));
    EXPECT_FALSE(map.Exists(u"oid.y"));
    // Unlike Exists, getitem takes the key as it is spelled, so this makes a second entry beside
    // oid.x instead of finding the first.
    TZelProperty *upper = map.getitem(QStringLiteral("OID.X"));
    EXPECT_NE(upper, map.getitem(QStringLiteral("oid.x")));
    EXPECT_EQ(keys(map), (std::vector<std::string>{"OID.X", "oid.x"}));

    // Only A to Z are lower-cased.
    map.getitem(QStringLiteral("\u00e4"));
    EXPECT_FALSE(map.Exists(u"\u00c4"));
}

TEST(ZelPropertyMap, SetitemDeleteClear)
{
    TZelPropertyMap map;
    map.setitem(QStringLiteral("k"), lookupTable({{"1", "one"}}));
    TZelProperty *replacement = lookupTable({{"2", "two"}});
    map.setitem(QStringLiteral("k"), replacement);
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.getitem(QStringLiteral("k")), replacement);
    EXPECT_EQ(replacement->GetName(), QStringLiteral("Property \"k\": "));
    // Setting the stored table again must not release it as the replaced value; the dump that
    // follows reads through it and would show the damage.
    map.setitem(QStringLiteral("k"), replacement); // the same table again changes nothing
    EXPECT_EQ(dump(map), "k = 1x2: 2|two\n");
    // A null table is refused before the key is stored: once j is added, the count is 2, for j and
    // k, with no entry n.
    EXPECT_THROW(map.setitem(QStringLiteral("n"), static_cast<TZelProperty *>(nullptr)), epropertyerror);

    map.getitem(QStringLiteral("j"));
    map.Delete(u"absent");
    // Delete respects case and ignores keys it does not find, so neither this call nor the one
    // before it removes k.
    map.Delete(u"K");
    EXPECT_EQ(map.Count(), 2);
    map.Delete(u"k");
    EXPECT_EQ(keys(map), (std::vector<std::string>{"j"}));
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
}

TEST(ZelPropertyMap, PositionErrors)
{
    TZelPropertyMap map;
    map.getitem(QStringLiteral("a"));
    map.getitem(QStringLiteral("b"));
    struct Row {
        std::function<void()> op;
        const char *message;
    };
    // The number in parentheses is the count of entries here, not the last valid position as in
    // the grid messages: with two entries, position 2 gives 2(2).
    const Row rows[] = {
        {[&] { map.getnames(2); }, "TZelPropertyMap.GetNames: Map key out of bounds: 2(2)"},
        {[&] { map.getnames(-1); }, "TZelPropertyMap.GetNames: Map key out of bounds: -1(2)"},
        {[&] { map.getproperties(2); }, "TZelPropertyMap.GetProperties: Map key out of bounds: 2(2)"},
        {[&] { map.getproperties(-3); }, "TZelPropertyMap.GetProperties: Map key out of bounds: -3(2)"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.message);
        try {
            row.op();
            // Without this line a call that returned normally would pass the row unnoticed, since
            // the comparison sits in the handler.
            ADD_FAILURE() << "no error";
        } catch (const epropertyerror &e) {
            EXPECT_EQ(e.message().toStdString(), row.message);
        }
    }
}

TEST(ZelPropertyMap, MergeAndAssignCopyTables)
{
    TZelPropertyMap source;
    source.setitem(QStringLiteral("a"), lookupTable({{"1", "up"}}));
    source.setitem(QStringLiteral("b"), lookupTable({{"2", "down"}}));
    source.getitem(QStringLiteral("b"))->SetFlagSet({ppfInherited});

    TZelPropertyMap target;
    target.setitem(QStringLiteral("b"), lookupTable({{"9", "old"}}));
    target.setitem(QStringLiteral("c"), lookupTable({{"3", "kept"}}));
    // Merge adds a, replaces b together with its flags, and leaves c, which the source lacks.
    // Assign further down makes the map equal to the source, so c goes.
    target.Merge(source);
    EXPECT_EQ(dump(target), "a = 1x2: 1|up\nb = 1x2: 2|down inherited\nc = 1x2: 3|kept\n");
    EXPECT_NE(target.getitem(QStringLiteral("a")), source.getitem(QStringLiteral("a")));
    EXPECT_EQ(target.getitem(QStringLiteral("a"))->Owner(), &target);
    // The edit is made in the target and looked for in the source, which proves that the cells
    // were copied and not only the table objects.
    target.getitem(QStringLiteral("a"))->SetStrings(0, QStringLiteral("changed"));
    EXPECT_EQ(source.getitem(QStringLiteral("a"))->GetStrings(0), QStringLiteral("1"));

    target.Assign(source);
    EXPECT_EQ(dump(target), "a = 1x2: 1|up\nb = 1x2: 2|down inherited\n");
    // Assigning a map to itself has to keep its entries; clearing the target before copying would
    // empty the source as well.
    target.Assign(target);
    EXPECT_EQ(target.Count(), 2);
    // Here source and target are one map, so replacing entries while walking over them must
    // neither lose nor repeat any.
    target.Merge(target);
    EXPECT_EQ(dump(target), "a = 1x2: 1|up\nb = 1x2: 2|down inherited\n");
}

TEST(ZelPropertyMap, GetName)
{
    TZelPropertyMap map;
    TZelProperty *t = map.getitem(QStringLiteral("oid.k"));
    TZelProperty loose(1);
    EXPECT_EQ(map.getName(t, QStringLiteral("<"), QStringLiteral(">")), QStringLiteral("<oid.k>"));
    // A table that is not in the map gives an empty text, without even the prefix and suffix.
    EXPECT_EQ(map.getName(&loose, QStringLiteral("<"), QStringLiteral(">")), QString());
}

// ---------------------------------------------------------------- writing

TEST(ZelPropertyMapXml, WrittenForms)
{
    struct Row {
        const char *what;
        std::function<void(TZelPropertyMap &)> build;
        std::string expected;
    };
    // Empty cells are left out, and a row or col attribute appears only when the grid has more
    // than one row or column. In the first table row 1 has an empty label, so its col 1 is missing
    // while rows 0 and 2 have both cells. The plain single-value form needs exactly one cell and
    // no flags, since flags take a child element of their own.
    const Row rows[] = {
        {"three rows, two columns, one empty label",
         [](TZelPropertyMap &m) { m.setitem(QStringLiteral("oid.t"), lookupTable({{"1", "up"}, {"2", ""}, {"3", "testing"}})); },
         "  <lookups>\n"
         "    <oid.t>\n"
         "      <cell row=\"0\" col=\"0\">\n        1\n      </cell>\n"
         "      <cell row=\"0\" col=\"1\">\n        up\n      </cell>\n"
         "      <cell row=\"1\" col=\"0\">\n        2\n      </cell>\n"
         "      <cell row=\"2\" col=\"0\">\n        3\n      </cell>\n"
         "      <cell row=\"2\" col=\"1\">\n        testing\n      </cell>\n"
         "    </oid.t>\n"
         "  </lookups>\n"},
        {"one row, two columns: col only",
         [](TZelPropertyMap &m) { m.setitem(QStringLiteral("k"), lookupTable({{"7", "seven"}})); },
         "  <lookups>\n    <k>\n"
         "      <cell col=\"0\">\n        7\n      </cell>\n"
         "      <cell col=\"1\">\n        seven\n      </cell>\n"
         "    </k>\n  </lookups>\n"},
        {"three rows, one column: row only",
         [](TZelPropertyMap &m) { m.setitem(QStringLiteral("k"), lookupTable({{"a", ""}, {"", ""}, {"c", ""}})); },
         "  <lookups>\n    <k>\n"
         "      <cell row=\"0\">\n        a\n      </cell>\n"
         "      <cell row=\"2\">\n        c\n      </cell>\n"
         "    </k>\n  </lookups>\n"},
        {"one cell without flags: the single-value form",
         [](TZelPropertyMap &m) { m.getitem(QStringLiteral("k"))->SetStrings(0, QStringLiteral("v & w")); },
         "  <lookups>\n    <k>\n      v &amp; w\n    </k>\n  </lookups>\n"},
        {"one cell with a flag: flags, then a cell without attributes",
         [](TZelPropertyMap &m) {
             TZelProperty *t = m.getitem(QStringLiteral("k"));
             t->SetStrings(0, QStringLiteral("v"));
             t->SetFlagSet({ppfInherited});
         },
         "  <lookups>\n    <k>\n      <flags>\n        <inherited/>\n      </flags>\n"
         "      <cell>\n        v\n      </cell>\n    </k>\n  </lookups>\n"},
        {"flags in enumeration order; a flagged table without cells is written",
         [](TZelPropertyMap &m) {
             TZelProperty *t = m.getitem(QStringLiteral("k"));
             // The row is what touches the table. A table still untouched counts as having no data
             // even with flags set, and would not be written.
             t->AddRow();
             // The flags are listed out of order on purpose: the expected text has them in
             // enumeration order.
             t->SetFlagSet({ppfMasked, ppfRevert, ppfEmpty, ppfInherited});
         },
         "  <lookups>\n    <k>\n      <flags>\n        <inherited/>\n        <empty/>\n        <revert/>\n"
         "        <masked/>\n      </flags>\n    </k>\n  </lookups>\n"},
        {"skipped: untouched, all empty, dontsave, empty key, unwritable keys",
         [](TZelPropertyMap &m) {
             m.getitem(QStringLiteral("untouched"));
             // This one is touched, unlike the entry before it, and is left out because all its
             // cells are empty.
             m.getitem(QStringLiteral("blank"))->AddRow();
             TZelProperty *d = m.getitem(QStringLiteral("dont"));
             d->SetStrings(0, QStringLiteral("x"));
             d->SetFlagSet({ppfDontSave});
             // These keys cannot serve as element names: an empty name, one with a space, one
             // starting with a digit and one with a markup character. They hold text, so the key
             // alone is the reason they are left out.
             for (const char16_t *k : {u"", u"a b", u"1st", u"a<b"})
                 m.getitem(QString::fromUtf16(k))->SetStrings(0, QStringLiteral("x"));
             m.getitem(QStringLiteral("oid.A"))->SetStrings(0, QStringLiteral("A"));
             m.getitem(QStringLiteral("oid.b"))->SetStrings(0, QStringLiteral("b"));
         },
         "  <lookups>\n    <oid.A>\n      A\n    </oid.A>\n    <oid.b>\n      b\n    </oid.b>\n  </lookups>\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TZelPropertyMap map;
        row.build(map);
        EXPECT_EQ(written(map), row.expected);
    }
}

TEST(ZelPropertyMapXml, SkipListAndMasking)
{
    TZelPropertyMap map;
    map.getitem(QStringLiteral("a"))->SetStrings(0, QStringLiteral("plain"));
    map.getitem(QStringLiteral("b"))->SetStrings(0, QStringLiteral("skipped"));
    TZelProperty *m = map.getitem(QStringLiteral("m"));
    m->SetStrings(0, QStringLiteral("secret"));
    m->SetFlagSet({ppfMasked});
    TZelProperty *e = map.getitem(QStringLiteral("e"));
    e->SetStrings(0, QStringLiteral("secret"));
    e->SetFlagSet({ppfEncrypted});

    // The capital A does not match the key a, which is still written: the skip list respects case.
    const QStringList skip{QStringLiteral("b"), QStringLiteral("A")};
    // With masking on, masked and encrypted tables both show asterisks in place of their text. The
    // entry e comes before m although it was added later, because output follows key order.
    EXPECT_EQ(written(map, &skip, true),
              "  <lookups>\n    <a>\n      plain\n    </a>\n"
              "    <e>\n      <flags>\n        <encrypted/>\n      </flags>\n      <cell>\n        *****\n      </cell>\n    </e>\n"
              "    <m>\n      <flags>\n        <masked/>\n      </flags>\n      <cell>\n        *****\n      </cell>\n    </m>\n"
              "  </lookups>\n");
    // Without the mask option a masked table is written as it is.
    const std::string unmasked = written(map, &skip, false);
    // Both tables hold the same word, so the searches tell them apart by position: the first finds
    // it as the masked table's plain cell, while the last includes the closing tag of e and must
    // find nothing there.
    EXPECT_NE(unmasked.find("<cell>\n        secret\n"), std::string::npos);
    EXPECT_EQ(unmasked.find("*****"), std::string::npos);
    EXPECT_EQ(unmasked.find("secret\n      </cell>\n    </e>"), std::string::npos) << "enciphered";
}

// ---------------------------------------------------------------- reading

TEST(ZelPropertyMapXml, ReadForms)
{
    struct Row {
        const char *xml;
        std::string expected;
    };
    // The grid grows to the largest row and column named, so a lone cell at row 2, col 1 would
    // make it 3x2, with the gaps empty. For a repeated cell the last text wins, but for a repeated
    // key the first table stays. Element names are lower-cased into keys and flag names are read
    // in any case, while cell must be spelled in small letters; an unreadable number counts as 0.
    const Row rows[] = {
        {"<oid.t><cell row=\"0\" col=\"0\">1</cell><cell row=\"0\" col=\"1\">up</cell>"
         "<cell row=\"2\" col=\"1\">testing</cell></oid.t>",
         "oid.t = 3x2: 1|up / | / |testing\n"},
        {"<k><cell col=\"1\">b</cell><cell col=\"0\">a</cell></k>", "k = 1x2: a|b\n"},
        {"<k><cell row=\"2\">c</cell><cell row=\"0\">a</cell></k>", "k = 3x1: a /  / c\n"},
        {"<k>  single value  </k>", "k = 1x1: single value\n"},
        {"<k/>", "k = 1x1: \n"},
        {"<OID.If.Type>x</OID.If.Type>", "oid.if.type = 1x1: x\n"},
        {"<Dup>first</Dup><dup>second</dup>", "dup = 1x1: first\n"},
        {"<k><cell row=\"0\" col=\"0\">a</cell><cell row=\"0\" col=\"1\">b</cell><cell row=\"0\" col=\"3\">d</cell></k>",
         "k = 1x4: a|b||d\n"},
        {"<k><cell row=\"1\" col=\"1\">first</cell><cell col=\"1\" row=\"1\">second</cell></k>",
         "k = 2x2: | / |second\n"},
        {"<k><Cell>ignored</Cell><cell>kept</cell></k>", "k = 1x1: kept\n"},
        {"<k><cell row=\"x\" col=\"\">bad numbers read as 0</cell></k>", "k = 1x1: bad numbers read as 0\n"},
        {"<k>own text ignored<cell row=\"1\">cell</cell></k>", "k = 2x1:  / cell\n"},
        {"<k><flags><inherited/></flags></k>", "k = 0x1: inherited\n"},
        {"<k><FLAGS><DontSave/><Revert/><unknown/><ppfMasked/></FLAGS><cell>v</cell></k>",
         "k = 1x1: v dontsave revert\n"},
        {"<b>2</b><a>1</a><C>3</C>", "a = 1x1: 1\nb = 1x1: 2\nc = 1x1: 3\n"},
        {"", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.xml);
        TZelPropertyMap map;
        // This entry is missing from all the expected dumps, which shows that loading replaces the
        // contents of the map instead of merging into them.
        map.getitem(QStringLiteral("previous"))->SetStrings(0, QStringLiteral("gone"));
        load(map, row.xml);
        EXPECT_EQ(dump(map), row.expected);
        for (int i = 0; i < map.Count(); ++i) {
            const TZelProperty *t = map.getproperties(i);
            // A table that was read counts as touched even when its element was empty, yet not as
            // changed, although reading stored texts in it.
            EXPECT_FALSE(t->Unused());
            EXPECT_FALSE(t->Changed());
            EXPECT_EQ(t->Owner(), &map);
        }
    }
}

TEST(ZelPropertyMapXml, DontSaveTablesAreReadButNotWrittenBack)
{
    TZelPropertyMap map;
    load(map, "<k><flags><DontSave/></flags><cell>v</cell></k><j>w</j>");
    EXPECT_TRUE(map.Exists(u"k"));
    // The flag acts only on writing: k is present in the map after the load and missing from the
    // output.
    EXPECT_EQ(written(map), "  <lookups>\n    <j>\n      w\n    </j>\n  </lookups>\n");
}

TEST(ZelPropertyMapXml, RoundTripsKeepTheShape)
{
    // Builders are listed instead of tables, so that each table is made just before the map takes
    // it over. Each one has text in its last row: empty cells are not written, so an empty last
    // row would be lost and the shape would shrink. The literal with \x9F is split before the e,
    // which the hex escape would otherwise take in as a digit.
    const std::vector<std::function<TZelProperty *()>> tables = {
        [] { return lookupTable({{"1", "up"}, {"2", ""}, {"3", "testing"}}); },
        [] { return lookupTable({{"7", "seven"}}); },
        [] { return lookupTable({{"a", ""}, {"b", ""}, {"c", ""}}); },
        [] { return lookupTable({{"only", ""}}); },
        [] { return lookupTable({{"multi\r\nline & <tag> \"q\"", "Gr\xC3\xBC\xC3\x9F" "e"}}); },
        [] {
            TZelProperty *t = lookupTable({{"v", ""}});
            t->SetFlagSet({ppfInherited, ppfRevert});
            return t;
        },
        [] {
            TZelProperty *t = lookupTable({{"1", "secret"}, {"2", "\xE2\x9C\x93"}});
            t->SetFlagSet({ppfEncrypted});
            return t;
        },
    };
    for (std::size_t i = 0; i < tables.size(); ++i) {
        SCOPED_TRACE(i);
        TZelPropertyMap map;
        map.setitem(QStringLiteral("oid.t"), tables[i]());
        // The dump is taken before saving, so a save that altered the map would show up as a
        // difference as well.
        const std::string before = dump(map);
        TECXMLParser doc;
        doc.Root()->SetName(QStringLiteral("lookups"));
        map.SaveToXml(doc.Root());
        TECXMLParser again;
        // Going through bytes rather than handing over the first tree puts escaping, line breaks
        // inside a cell and enciphering to the test too.
        again.LoadFromBytes(doc.SaveToBytes());
        TZelPropertyMap back;
        back.LoadFromXml(again.Root());
        EXPECT_EQ(dump(back), before);
    }
}

TEST(ZelPropertyMapXml, StructureErrors)
{
    struct Row {
        const char *xml;
        std::string message;
        std::string left; // what the map holds after the error
    };
    // Reading stops at the first bad cell. Entries before it stay, the failing table keeps what it
    // held so far, and later elements such as z are not reached. The sizes asked for are large:
    // row 5000 with col 50000 means 5001 x 50001, or 250055001 cells, and 2000000001 rows of two
    // columns exceed a 32-bit count. The message spells the element as in the file while the key
    // is lower-cased, and a repeated key is still read, so a bad cell in K raises although k
    // stays.
    const Row rows[] = {
        {"<a>1</a><oid.x><cell row=\"-1\">v</cell></oid.x><z>9</z>",
         "TZelInternalList.LoadFromXML: Wrong XML structure in Node: oid.x, SubNode: cell",
         "a = 1x1: 1\noid.x = 0x1:\n"},
        {"<oid.x><cell row=\"1\" col=\"-2\">v</cell></oid.x>",
         "TZelInternalList.LoadFromXML: Wrong XML structure in Node: oid.x, SubNode: cell", "oid.x = 0x1:\n"},
        {"<OID.X><cell row=\"2000000000\" col=\"1\">v</cell></OID.X>",
         "TZelInternalList.LoadFromXML: Wrong XML structure in Node: OID.X, SubNode: cell", "oid.x = 0x1:\n"},
        {"<k><cell row=\"5000\" col=\"50000\">v</cell></k>",
         "TZelInternalList.LoadFromXML: Wrong XML structure in Node: k, SubNode: cell", "k = 0x1:\n"},
        // A few bytes may not claim millions of cells.
        {"<k><cell row=\"9999999\" col=\"1\">v</cell></k>",
         "TZelInternalList.LoadFromXML: Wrong XML structure in Node: k, SubNode: cell", "k = 0x1:\n"},
        {"<k><cell row=\"0\" col=\"0\">v</cell><cell row=\"40000\" col=\"1\">w</cell></k>",
         "TZelInternalList.LoadFromXML: Wrong XML structure in Node: k, SubNode: cell", "k = 1x1: v\n"},
        {"<k><flags><encrypted/></flags><cell>not enciphered</cell></k>",
         "TZelInternalList.LoadFromXML: Wrong XML structure in Node: k, SubNode: cell", "k = 0x1: encrypted\n"},
        {"<k>first</k><K><flags><encrypted/></flags><cell>!!</cell></K>",
         "TZelInternalList.LoadFromXML: Wrong XML structure in Node: K, SubNode: cell", "k = 1x1: first\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.xml);
        TZelPropertyMap map;
        EXPECT_EQ(loadError(map, row.xml), row.message);
        EXPECT_EQ(dump(map), row.left);
        // The owner is checked after the failure as well, so a table left half read must already
        // belong to the map.
        for (int i = 0; i < map.Count(); ++i)
            EXPECT_EQ(map.getproperties(i)->Owner(), &map);
    }
}

TEST(ZelPropertyMap, OperationsFromTwoThreadsKeepTheKeyListWhole)
{
    // Each operation holds the map's lock; without it the sorted key list
    // would be corrupted by concurrent inserts and deletes.
    TZelPropertyMap map;
    TZelPropertyMap other;
    other.getitem(QStringLiteral("shared"))->SetStrings(0, QStringLiteral("x"));
    auto work = [&](const QString &prefix) {
        for (int i = 0; i < 2000; ++i) {
            // Each thread works on 50 keys of its own, a0 to a49 or b0 to b49, so the threads meet
            // in the shared key list and not on the same entry.
            const QString key = prefix + QString::number(i % 50);
            map.getitem(key);
            // Since 3 and 50 share no factor, the deletions wander over all the keys instead of
            // hitting the same few: a0 is deleted at i = 0 and again at i = 150.
            if (i % 3 == 0)
                map.Delete(key);
            // Each thread merges 20 times, at i = 0, 100 and so on up to 1900, and both put the
            // same key shared into the map while only reading from other.
            if (i % 100 == 0)
                map.Merge(other);
            map.Exists(key);
            (void)map.Count();
        }
    };
    std::thread a(work, QStringLiteral("a"));
    std::thread b(work, QStringLiteral("b"));
    // Both threads must have ended before the keys are listed, because keys asks for the count and
    // each name in separate calls and the list could change between them.
    a.join();
    b.join();
    std::vector<std::string> k = keys(map);
    EXPECT_TRUE(std::is_sorted(k.begin(), k.end()));
    // In a sorted list equal keys stand side by side, so finding no equal neighbours proves that
    // no key was inserted twice.
    EXPECT_TRUE(std::adjacent_find(k.begin(), k.end()) == k.end());
    // No thread deletes this key, as the deleted ones all consist of a or b and a number, so it
    // must outlast all the merges.
    EXPECT_TRUE(map.Exists(u"shared"));
}

// Lookup tables: building, sharing, final names and listing.

#include "importtest.h"
#include "support/randomtext.h"
#include "import/lookupindex.h"
#include "proptables/zelproperty.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <iterator>
#include <memory>

using mibimport::lookuptag;

namespace {

// Checks how the enumerations of MIB objects become lookup tables that entries refer to by
// lookupname. convert takes one object through syncLookups, which reuses a table with the same
// rows or stores a new one, and the tag of a reused table collects the names of the further
// objects. optimizeLookups then builds the final name of a shared table from its own name and that
// tag, so it has to run after the conversions. Other tests run the whole import against tables
// stored beforehand, and the last one holds the index notation scan to a regular expression.
class LookupTest : public ImportTest {
protected:
    // Converts an object with an inline enumeration, as the import does
    // after adding its entry.
    TOidData *convert(const QString &entryname, const QString &objectname, const QString &items)
    {
        auto object = std::make_unique<tmibentry>();
        object->setname(objectname);
        object->addparam(QStringLiteral("SYNTAX=@integer"));
        object->addparam(QStringLiteral("LOOKUPS=") + items);
        // The library owns the entry once it is added. The returned pointer serves to read
        // lookupname and is dead after lib.clear().
        auto entry = new TOidData;
        entry->name = entryname;
        lib.add(entry);
        syncLookups(lib, *entry, *object, reader);
        objects.push_back(std::move(object));
        return entry;
    }

    // Fills the table stored under `name` with the rows "1", "2", "3" and
    // the three descriptions.
    void storeUpDownTable(const QString &name, const char *up, const char *down, const char *testing)
    {
        // getitem creates the table when the name is not stored yet. The name must be new, because
        // rows are written from index 0 up and each call adds three more.
        TZelProperty *t = lib.Lookups.getitem(name);
        const char *descriptions[] = {up, down, testing};
        for (int r = 0; r < 3; ++r) {
            t->AddRow();
            t->SetStrings(r, QString::number(r + 1));
            t->SetDescriptions(r, QString::fromUtf8(descriptions[r]));
        }
    }

    QStringList rows(const QString &table)
    {
        QStringList lines;
        fillWithLookup(lib, lines, table);
        return lines;
    }

    tmibfile reader;
    // Holds the converted objects until the test ends, longer than the entries if the library is
    // cleared.
    std::vector<std::unique_ptr<tmibentry>> objects;
};

} // namespace

TEST_F(LookupTest, IdenticalEnumerationsShareOneTable)
{
    const struct {
        const char *first;
        const char *second;
        bool shared;
    } cases[] = {
        {"up(1),down(2)", "UP(1),Down(2)", true},   // labels compare without case
        {"x(1a)", "x(1A)", false},                   // values do not
        {"up(1)", "up(1),down(2)", false},
        {"a,b", "c,d", true},                        // no brackets: empty rows
        {"\"odd one(1)\",x(2)", "\"ODD ONE(1)\",X(2)", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second);
        // Drops the tables along with the entries. Otherwise the table of the previous case, which
        // has the same name, would still be there and upset the counts.
        lib.clear();
        TOidData *a = convert(QStringLiteral("M-MIB|g|a state"), QStringLiteral("aState"), QString::fromUtf8(c.first));
        TOidData *b = convert(QStringLiteral("M-MIB|h|b state"), QStringLiteral("bState"), QString::fromUtf8(c.second));
        EXPECT_EQ(a->lookupname, QStringLiteral("oid.m-mib.g.astate"));
        if (c.shared) {
            EXPECT_EQ(b->lookupname, QStringLiteral("oid.m-mib.g.astate"));
            // The tag holds only the second object, in lower case with a closing "-"; the first
            // one is already in the table's name.
            EXPECT_EQ(lookuptag(*lib.Lookups.getitem(a->lookupname)), QStringLiteral("bstate-"));
            EXPECT_EQ(lib.Lookups.Count(), 1);
        } else {
            // Different rows, so the second object gets a table named after its own group and
            // object.
            EXPECT_EQ(b->lookupname, QStringLiteral("oid.m-mib.h.bstate"));
            EXPECT_EQ(lib.Lookups.Count(), 2);
        }
    }
    // The library still holds the last case. The bracket inside the quotes belongs to the label,
    // the quotes themselves are gone, and the letter case is that of the object that came first.
    EXPECT_EQ(rows(QStringLiteral("oid.m-mib.g.astate")), QStringList({"odd one(1)", "x(2)"}));
}

TEST_F(LookupTest, NamesDropTheIndexNotationAndBlanks)
{
    // The last part of the table name comes from the object, "ifOperStatus", not from the entry's
    // text " if oper status". The group "if: #[..]" shrinks to "if".
    const TOidData *e = convert(QStringLiteral("IF-MIB|if: #[1.3.6.1.2.1.2.2.1.1]| if oper status"),
                                QStringLiteral("ifOperStatus"), QStringLiteral("up(1),down(2)"));
    EXPECT_EQ(e->lookupname, QStringLiteral("oid.if-mib.if.ifoperstatus"));
    // An index of several columns is dropped whole: "my group: #[1.2] [1.3]" leaves "mygroup".
    const TOidData *f = convert(QStringLiteral("IF-MIB|my group: #[1.2] [1.3]|x"), QStringLiteral("xKind"),
                                QStringLiteral("a(7)"));
    EXPECT_EQ(f->lookupname, QStringLiteral("oid.if-mib.mygroup.xkind"));
}

TEST_F(LookupTest, OptimizeGivesSharedTablesTheirFinalName)
{
    TOidData *a = convert(QStringLiteral("M-MIB|g|a state"), QStringLiteral("aState"), QStringLiteral("on(1),off(2)"));
    TOidData *b = convert(QStringLiteral("M-MIB|g|b state"), QStringLiteral("bState"), QStringLiteral("on(1),off(2)"));
    TOidData *c = convert(QStringLiteral("M-MIB|g|c state"), QStringLiteral("cState"), QStringLiteral("on(1),off(2)"));
    TOidData *alone = convert(QStringLiteral("M-MIB|g|d"), QStringLiteral("d"), QStringLiteral("x(1)"));
    // A table of its own whose name is as long as the one renamed.
    TOidData *aslong = convert(QStringLiteral("M-MIB|g|e state"), QStringLiteral("eState"), QStringLiteral("y(1)"));
    const QString aslongname = aslong->lookupname;
    // Both names must have the same length and differ, or the test would not show that entries are
    // moved to the new name by its text and not by its length.
    ASSERT_EQ(aslongname.size(), a->lookupname.size());
    ASSERT_NE(aslongname, a->lookupname);
    optimizeLookups(lib);
    // The table began as "oid.m-mib.g.astate" with the tag "bstate-cstate-". The group gives way
    // to "multiple", the tag follows the object name, and its closing "-" is dropped.
    const QString shared = QStringLiteral("oid.m-mib.multiple.astate-bstate-cstate");
    // Tables are listed in key order, so the shared one moves behind those of group "g" once it is
    // renamed.
    EXPECT_EQ(lookupNames(), QStringList({"oid.m-mib.g.d", aslongname, shared}));
    EXPECT_EQ(a->lookupname, shared);
    EXPECT_EQ(b->lookupname, shared);
    EXPECT_EQ(c->lookupname, shared);
    EXPECT_EQ(alone->lookupname, QStringLiteral("oid.m-mib.g.d"));
    EXPECT_EQ(aslong->lookupname, aslongname);
    EXPECT_EQ(rows(shared), QStringList({"on(1)", "off(2)"}));

    // The tag stays with the table; its name holds the tag's names now.
    optimizeLookups(lib);
    // A second run must change nothing; taking the tag's names in again would make the name grow
    // with each run.
    EXPECT_EQ(lookupNames(), QStringList({"oid.m-mib.g.d", aslongname, shared}));
}

TEST_F(LookupTest, LongSharedNamesAreCutTo150Characters)
{
    const QString longname = QStringLiteral("b") + QString(80, u'x');
    convert(QStringLiteral("M-MIB|g|a"), QStringLiteral("aState"), QStringLiteral("on(1)"));
    convert(QStringLiteral("M-MIB|g|b"), longname, QStringLiteral("on(1)"));
    convert(QStringLiteral("M-MIB|g|c"), QStringLiteral("c") + QString(80, u'y'), QStringLiteral("on(1)"));
    optimizeLookups(lib);
    ASSERT_EQ(lib.Lookups.Count(), 1);
    const QString name = lib.Lookups.getnames(0);
    // The full name would have 189 characters: 19 up to "multiple.", 7 for "astate-", 81 for the
    // second object, a "-" and 81 for the third. It is cut to 147, and "..." brings it to 150.
    EXPECT_EQ(name.size(), 150);
    EXPECT_TRUE(name.startsWith(QStringLiteral("oid.m-mib.multiple.astate-b") + QString(80, u'x') + QStringLiteral("-cy")));
    EXPECT_TRUE(name.endsWith(QStringLiteral("...")));
    // The entry has to carry the cut name too, since that is the key its table is stored under.
    EXPECT_EQ(lib.GetOidData(0)->lookupname, name);

    // An object name that fills the 150 characters alone leaves no room for
    // the other names.
    const QString verylong = QStringLiteral("e") + QString(160, u'w');
    convert(QStringLiteral("M-MIB|g|e"), verylong, QStringLiteral("e(1)"));
    convert(QStringLiteral("M-MIB|g|f"), QStringLiteral("fState"), QStringLiteral("e(1)"));
    optimizeLookups(lib);
    // The prefix of 19 and the object name of 161 characters already pass 147, so "fstate" does
    // not appear at all.
    const QString filled = (QStringLiteral("oid.m-mib.multiple.") + verylong).left(147) + QStringLiteral("...");
    EXPECT_TRUE(lookupNames().contains(filled));

    // A table whose cut name comes out the same again stays as it is.
    const QString tagnames = QStringLiteral("z") + QString(200, u'q');
    // Built to be exactly what the optimization makes of this table again, so that the old and the
    // new key are the same.
    const QString cutname = (QStringLiteral("oid.m.multiple.-") + tagnames).left(147) + QStringLiteral("...");
    TZelProperty *t = lib.Lookups.getitem(cutname);
    t->AddRow();
    t->SetStrings(0, QStringLiteral("5"));
    mibimport::setlookuptag(*t, tagnames + u'-');
    optimizeLookups(lib);
    // Asked before getitem below, which would create a missing table and hide its loss.
    EXPECT_TRUE(lookupNames().contains(cutname));
    // Storing under the new name and then deleting the old one would lose the table when both are
    // equal; the row shows it is still the same table.
    EXPECT_EQ(lib.Lookups.getitem(cutname)->GetStrings(0), QStringLiteral("5"));
}

TEST_F(LookupTest, OrvaneTablesAreReusedUnderTheirOwnName)
{
    storeUpDownTable(QStringLiteral("orvane.updown"), "up", "down", "testing");
    // The import adds to the library as it is, so the table stored above is there for the
    // enumerations to match.
    ASSERT_TRUE(importBasic());
    EXPECT_EQ(byOid(QStringLiteral("1.3.6.1.4.1.64999.1.1.5.0"))->lookupname, QStringLiteral("orvane.updown"));
    EXPECT_EQ(byOid(QStringLiteral("1.3.6.1.4.1.64999.1.1.6.0"))->lookupname, QStringLiteral("orvane.updown"));
    // The two state objects made no table of their own; only zqEnabled, with other rows, did.
    EXPECT_EQ(lookupNames(), QStringList({"oid.zq-basic-mib.zqscalars.zqenabled", "orvane.updown"}));
    // The table gets no tag although two objects share it, so there is nothing to rename it by.
    EXPECT_EQ(lookuptag(*lib.Lookups.getitem(QStringLiteral("orvane.updown"))), QString());
}

TEST_F(LookupTest, ImportTakesTheFirstIdenticalTableInMapOrder)
{
    // Stored in the opposite of map order: the import must still take the
    // table that comes first by key, as a walk of the map would.
    for (const char *name : {"orvane.zz-updown", "orvane.aa-updown"})
        storeUpDownTable(QString::fromUtf8(name), "Up", "DOWN", "testing");
    // The stored labels "Up" and "DOWN" differ from the module's in letter case only, so both
    // tables match and only the order decides.
    ASSERT_TRUE(importBasic());
    EXPECT_EQ(byOid(QStringLiteral("1.3.6.1.4.1.64999.1.1.5.0"))->lookupname, QStringLiteral("orvane.aa-updown"));
    EXPECT_EQ(byOid(QStringLiteral("1.3.6.1.4.1.64999.1.1.6.0"))->lookupname, QStringLiteral("orvane.aa-updown"));
}

TEST_F(LookupTest, ImportNamesSharedTablesWithMultiple)
{
    ASSERT_TRUE(importBasic());
    const QString shared = QStringLiteral("oid.zq-basic-mib.multiple.zqadminstate-zqoperstate");
    // The import itself gives shared tables their final name; no call of optimizeLookups is needed
    // afterwards.
    EXPECT_EQ(lookupNames(), QStringList({shared, "oid.zq-basic-mib.zqscalars.zqenabled"}));
    EXPECT_EQ(byOid(QStringLiteral("1.3.6.1.4.1.64999.1.1.5.0"))->lookupname, shared);
    EXPECT_EQ(byOid(QStringLiteral("1.3.6.1.4.1.64999.1.1.6.0"))->lookupname, shared);
    EXPECT_EQ(rows(shared), QStringList({"up(1)", "down(2)", "testing(3)"}));
    // An enumeration of a named type.
    EXPECT_EQ(rows(QStringLiteral("oid.zq-basic-mib.zqscalars.zqenabled")), QStringList({"true(1)", "false(2)"}));
    // An object without an enumeration keeps an empty lookupname.
    EXPECT_EQ(byOid(QStringLiteral("1.3.6.1.4.1.64999.1.1.1.0"))->lookupname, QString());
}

TEST_F(LookupTest, FillWithLookupLeavesLinesAloneForAnUnknownTable)
{
    convert(QStringLiteral("M-MIB|g|a"), QStringLiteral("aState"), QStringLiteral("on(1),off(2),gone(3)"));
    QStringList lines{QStringLiteral("kept")};
    fillWithLookup(lib, lines, QStringLiteral("oid.no.such"));
    EXPECT_EQ(lines, QStringList({"kept"}));
    // Table names are found in any letter case. A known table replaces the lines, so "kept" is
    // gone.
    fillWithLookup(lib, lines, QStringLiteral("OID.M-MIB.G.ASTATE"));
    EXPECT_EQ(lines, QStringList({"on(1)", "off(2)", "gone(3)"}));
    // Asking for the unknown name has not created a table, unlike getitem.
    EXPECT_EQ(lib.Lookups.Count(), 1);
}

// The plain scan for the index notation finds what its defining expression
// finds: the leftmost match, with every " [..]" that follows it.
TEST(IndexNotation, ScanAgreesWithTheExpression)
{
    // Each bracket holds numbers parted by single dots, with no dot at either end. Further
    // brackets count only after exactly one blank.
    static const QRegularExpression expression(
        QStringLiteral("(: #\\[([0-9]+\\.)*[0-9]+\\]( \\[([0-9]+\\.)*[0-9]+\\])*)"));
    // The near misses matter most. In "M|g: #[1..2]|: #[7]" the start at 3 fails and the scan has
    // to go on to the one at 13; with "[5.]" last, the match ends after "[3.4]" with a length of
    // 14.
    QStringList texts = {
        QStringLiteral("M|if: #[1.3.6.1.2.1.2.2.1.1]|"),
        QStringLiteral("M|g: #[1.2] [3.4] [5]|x"),
        QStringLiteral("M|g: #[1.2] [3.4] [5.]|x"),
        QStringLiteral("M|g: #[1..2]|: #[7]"),
        QStringLiteral("M|g: #[.1]: #[1.]: #[]: #[1]"),
        QStringLiteral(": #[1] [2] [] [3]"),
        QStringLiteral(": #[1]  [2]"),
        QStringLiteral(": #[1] [2"),
        QStringLiteral(": #[1"),
        QStringLiteral(": #["),
        QStringLiteral(": # [1]"),
        QStringLiteral("::: #[12]"),
        QStringLiteral(": #[١٢]"), // digits other than 0-9 are no digits here
        QStringLiteral(": #[1] [2.3.4] [5] "),
        QString(),
    };
    // Random texts from the notation's own characters.
    QRandomGenerator random(7);
    // The fixed seed gives the same texts in every run, so a failure can be repeated.
    for (int round = 0; round < 3000; ++round) {
        // Every second text opens with the start of the notation, which random characters alone
        // would seldom form.
        const QString prefix = round % 2 ? QStringLiteral(": #[") : QString();
        texts << prefix + testsupport::randomtext(random, 24, u": #[]12.x");
    }
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QRegularExpressionMatch m = expression.match(text);
        qsizetype length = -1;
        const qsizetype at = mibimport::findIndexNotation(text, &length);
        // Both sides give -1 when there is no match.
        EXPECT_EQ(at, m.hasMatch() ? m.capturedStart() : -1);
        // The length is compared only for a match; what the scan leaves in it otherwise is not
        // laid down here.
        if (m.hasMatch()) {
            EXPECT_EQ(length, m.capturedLength());
        }
    }
}

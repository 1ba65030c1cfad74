// Comparing two libraries: pairing by name then OID, field and table lines.

#include "oidlibrary/librarydiff.h"
#include "oidlibrary/toidfile.h"
#include "proptables/zelproperty.h"
#include "support/oidentries.h"

#include <gtest/gtest.h>

namespace {

using testsupport::addentry;

// The loop index doubles as the row number, so the table must still be empty. Call this once per
// name and library; a second call would write into the earlier rows and leave the added ones
// unfilled.
void addtable(TOidFile &lib, const QString &name, const QList<std::pair<QString, QString>> &rows)
{
    TZelProperty *t = lib.Lookups.getitem(name);
    for (int r = 0; r < rows.size(); ++r) {
        t->AddRow();
        t->SetStrings(r, rows[r].first);
        t->SetDescriptions(r, rows[r].second);
    }
}

// Both libraries get the same entry and the same table. The second check pins that an empty
// difference formats to no lines at all, not even a heading.
TEST(LibraryDiff, SameLibrariesGiveNothing)
{
    TOidFile a, b;
    for (TOidFile *lib : {&a, &b}) {
        addentry(*lib, QStringLiteral("M|g|x"), QStringLiteral("1.1.0"));
        addtable(*lib, QStringLiteral("oid.m.g.x"), {{u"1"_qs, u"up"_qs}});
    }
    EXPECT_TRUE(difflibraries(a, b).isEmpty());
    EXPECT_TRUE(difflines(difflibraries(a, b)).isEmpty());
}

// "kept" has equal name, OID and fields and gives no line. Changes follow the older library's
// order, each pair's differing fields indented below it, and an entry found only in the newer
// library comes last.
TEST(LibraryDiff, EntriesArePairedByNameThenByOid)
{
    TOidFile older, newer;
    addentry(older, QStringLiteral("M|g|kept"), QStringLiteral("1.1.0"));
    addentry(older, QStringLiteral("M|g|gone"), QStringLiteral("1.2.0"));
    addentry(older, QStringLiteral("M|g|old name"), QStringLiteral("1.3.0"));
    TOidData *changed = addentry(older, QStringLiteral("M|g|edited"), QStringLiteral("1.4.0"));
    changed->units = QStringLiteral("KB");
    changed->description = QStringLiteral("two\nlines");

    addentry(newer, QStringLiteral("M|g|kept"), QStringLiteral("1.1.0"));
    // No older entry has this name, but 1.3.0 belongs to "old name", which found no partner by
    // name either. The two pair by OID and give a "=" line with both names.
    TOidData *moved = addentry(newer, QStringLiteral("M|g|new name"), QStringLiteral("1.3.0"));
    moved->typ = vmDiff;
    TOidData *edited = addentry(newer, QStringLiteral("M|g|edited"), QStringLiteral("1.4.0"));
    // The description stays empty here, so its line ends after the arrow. The line break in the
    // older text is shown as a backslash and an n, which keeps one field on one line.
    edited->units = QStringLiteral("MB");
    edited->is64bit = true;
    addentry(newer, QStringLiteral("M|g|fresh"), QStringLiteral("1.5.0"));
    // A same name with another OID is the same entry with another OID.
    addentry(older, QStringLiteral("M|g|renumbered"), QStringLiteral("1.6.0"));
    addentry(newer, QStringLiteral("M|g|renumbered"), QStringLiteral("1.7.0"));

    EXPECT_EQ(difflines(difflibraries(older, newer)), (QStringList{
                                                          u"- M|g|gone"_qs,
                                                          u"= M|g|old name -> M|g|new name"_qs,
                                                          u"  type: vmAbsolute -> vmDiff"_qs,
                                                          u"~ M|g|edited"_qs,
                                                          u"  units: KB -> MB"_qs,
                                                          u"  is64bit: no -> yes"_qs,
                                                          u"  description: two\\nlines -> "_qs,
                                                          u"~ M|g|renumbered"_qs,
                                                          u"  oid: 1.6.0 -> 1.7.0"_qs,
                                                          u"+ M|g|fresh"_qs,
                                                      }));
}

// In b, value 2 agrees and gives no line, value 1 differs only in case and is still reported, 4
// exists only in the older table, and 3 only in the newer one, so it follows the older rows.
TEST(LibraryDiff, TablesAreComparedRowByValue)
{
    TOidFile older, newer;
    addtable(older, QStringLiteral("a"), {{u"1"_qs, u"up"_qs}});
    addtable(older, QStringLiteral("b"), {{u"1"_qs, u"up"_qs}, {u"2"_qs, u"down"_qs}, {u"4"_qs, u"gone"_qs}});
    addtable(older, QStringLiteral("d"), {{u"1"_qs, u"up"_qs}, {u"2"_qs, u"down"_qs}});
    addtable(newer, QStringLiteral("b"), {{u"1"_qs, u"Up"_qs}, {u"2"_qs, u"down"_qs}, {u"3"_qs, u"testing"_qs}});
    addtable(newer, QStringLiteral("c"), {{u"1"_qs, u"up"_qs}});
    // The same pairs in reverse order: no value has another text, so a single "rows" line shows
    // both sequences.
    addtable(newer, QStringLiteral("d"), {{u"2"_qs, u"down"_qs}, {u"1"_qs, u"up"_qs}});
    EXPECT_EQ(difflines(difflibraries(older, newer)), (QStringList{
                                                          u"- lookup a"_qs,
                                                          u"~ lookup b"_qs,
                                                          u"  1: up -> Up"_qs,
                                                          u"  4: gone -> (none)"_qs,
                                                          u"  3: (none) -> testing"_qs,
                                                          u"+ lookup c"_qs,
                                                          u"~ lookup d"_qs,
                                                          u"  rows: up(1), down(2) -> down(2), up(1)"_qs,
                                                      }));
}

TEST(LibraryDiff, DuplicateNamesAndOidsArePairedInOrder)
{
    TOidFile older, newer;
    addentry(older, QStringLiteral("M|g|a"), QStringLiteral("1.1.0"));
    // The copy repeats both name and OID. The one newer entry can pair with just one of the two,
    // so the other is reported as removed.
    older.insert(1, new TOidData(*older.GetOidData(0)));
    addentry(newer, QStringLiteral("M|g|a"), QStringLiteral("1.1.0"));
    EXPECT_EQ(difflines(difflibraries(older, newer)), QStringList{u"- M|g|a"_qs});
}

} // namespace

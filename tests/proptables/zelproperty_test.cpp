// Rules of the grids and tables: first-row rule, range checks and their
// messages, changed and untouched marks, HasNoData, Assign.

#include "griddump.h"
#include "proptables/zelproperty.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The message of the epropertyerror `op` raises, or "no error".
std::string errorOf(const std::function<void()> &op)
{
    // Only epropertyerror is turned into text. Any other exception passes through and fails the
    // test, so it cannot be mistaken for an expected message.
    try {
        op();
    } catch (const epropertyerror &e) {
        return e.message().toStdString();
    }
    return "no error";
}

} // namespace

TEST(ZelProperty, NewTable)
{
    TZelProperty t(1);
    EXPECT_EQ(t.GetRowCount(), 0);
    EXPECT_EQ(t.GetColCount(), 1);
    EXPECT_EQ(t.LookupList()->ColCount(), 1);
    EXPECT_TRUE(t.LookupList()->IsLookupList());
    EXPECT_FALSE(t.DataList()->IsLookupList());
    EXPECT_EQ(t.GetStrings(0), QString());
    // The message ends with the row asked for and, in parentheses, the last valid row, which is
    // the row count minus one: with no rows, asking for row 0 gives 0(-1). GetStrings(0) answers
    // with empty text on the same grid instead of raising.
    EXPECT_EQ(errorOf([&] { t.GetDescriptions(0); }),
              "TZelInternalList.GetDescriptions: List index out of bounds: 0(-1)");
    EXPECT_TRUE(t.HasNoData());
    EXPECT_TRUE(t.Unused());
    EXPECT_FALSE(t.Changed());
    EXPECT_TRUE(t.FlagSet().isEmpty());
    EXPECT_EQ(t.GetName(), QString());
}

TEST(ZelProperty, SettersGettersAndRangeErrors)
{
    using Op = std::function<void(TZelProperty &)>;
    const Op none = [](TZelProperty &) {};
    // The first SetStrings makes row 0 by itself on an empty grid, so one AddRow is enough to
    // reach two rows.
    const Op twoRows = [](TZelProperty &t) {
        t.SetStrings(0, QStringLiteral("1"));
        t.AddRow();
        t.SetStrings(1, QStringLiteral("2"));
    };
    struct Row {
        const char *what;
        Op setup;
        Op op;
        std::string error;  // "no error" when the call succeeds
        std::string after;  // dump of the content grid after the call
        bool unused;        // untouched mark after the call
    };
    // The outcomes pin the order of steps inside the setters. SetStrings compares with the stored
    // text first: an empty text for row 3 of an empty grid equals what the read gives, so nothing
    // is raised. With -1 a first row is made before that read fails, hence -1(0) and an empty row
    // left behind. SetDescriptions checks the range before it widens, so a refused row 5 leaves
    // the grid at one column.
    const Row rows[] = {
        {"GetStrings beyond an empty grid", none, [](TZelProperty &t) { t.GetStrings(5); }, "no error", "0x1:", true},
        {"GetStrings(-1) of an empty grid", none, [](TZelProperty &t) { t.GetStrings(-1); }, "no error", "0x1:", true},
        {"SetStrings(0) makes row 0", none, [](TZelProperty &t) { t.SetStrings(0, QStringLiteral("v")); },
         "no error", "1x1: v", false},
        {"SetStrings(3) on an empty grid", none, [](TZelProperty &t) { t.SetStrings(3, QStringLiteral("v")); },
         "TZelInternalList.SetValues: List index out of bounds: 3(-1)", "0x1:", true},
        {"SetStrings(3) of an empty text on an empty grid", none,
         [](TZelProperty &t) { t.SetStrings(3, QString()); }, "no error", "0x1:", true},
        {"SetStrings(-1) on an empty grid makes a row, then fails the read", none,
         [](TZelProperty &t) { t.SetStrings(-1, QStringLiteral("v")); },
         "TZelInternalList.GetValues: List index out of bounds: -1(0)", "1x1: ", false},
        {"SetValues(-1) on an empty grid stores into row 0", none,
         [](TZelProperty &t) { t.DataList()->SetValues(-1, QStringLiteral("v")); }, "no error", "1x1: v", false},
        {"SetDescriptions(-1) on an empty grid widens and stores into row 0", none,
         [](TZelProperty &t) { t.SetDescriptions(-1, QStringLiteral("d")); }, "no error", "1x2: |d", false},
        {"GetStrings beyond a grid with rows", twoRows, [](TZelProperty &t) { t.GetStrings(2); },
         "TZelInternalList.GetValues: List index out of bounds: 2(1)", "2x1: 1 / 2", false},
        {"SetStrings(-1) on a grid with rows", twoRows, [](TZelProperty &t) { t.SetStrings(-1, QStringLiteral("v")); },
         "TZelInternalList.GetValues: List index out of bounds: -1(1)", "2x1: 1 / 2", false},
        {"SetValues beyond a grid with rows", twoRows,
         [](TZelProperty &t) { t.DataList()->SetValues(2, QStringLiteral("v")); },
         "TZelInternalList.SetValues: List index out of bounds: 2(1)", "2x1: 1 / 2", false},
        {"SetDescriptions beyond a grid with rows keeps one column", twoRows,
         [](TZelProperty &t) { t.SetDescriptions(5, QStringLiteral("d")); },
         "TZelInternalList.SetDescriptions: List index out of bounds: 5(1)", "2x1: 1 / 2", false},
        {"GetDescriptions(-1)", twoRows, [](TZelProperty &t) { t.GetDescriptions(-1); },
         "TZelInternalList.GetDescriptions: List index out of bounds: -1(1)", "2x1: 1 / 2", false},
        {"SetDescriptions widens; earlier rows get empty labels", twoRows,
         [](TZelProperty &t) { t.SetDescriptions(1, QStringLiteral("two")); }, "no error", "2x2: 1| / 2|two", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a table of its own, since an operation may leave a new row and a cleared
        // untouched mark behind even when it raises.
        TZelProperty t(1);
        row.setup(t);
        // The setup runs outside errorOf, so only the operation under test can supply the expected
        // message. Grid and mark are checked after a failure too, because some failing calls do
        // change them.
        EXPECT_EQ(errorOf([&] { row.op(t); }), row.error);
        EXPECT_EQ(dump(*t.DataList()), row.after);
        EXPECT_EQ(t.Unused(), row.unused);
    }
}

TEST(ZelProperty, RangeErrorsOfAMappedTableNameIt)
{
    TZelPropertyMap map;
    TZelProperty *t = map.getitem(QStringLiteral("oid.x.status"));
    EXPECT_EQ(t->GetName(), QStringLiteral("Property \"oid.x.status\": "));
    EXPECT_EQ(errorOf([&] { t->GetDescriptions(0); }),
              "Property \"oid.x.status\": TZelInternalList.GetDescriptions: List index out of bounds: 0(-1)");
    // The lookup list reports under its table's name as well. The message says SetValues although
    // SetStrings was called, because the range check that fails is the one made while storing.
    EXPECT_EQ(errorOf([&] { t->LookupList()->SetStrings(4, QStringLiteral("x")); }),
              "Property \"oid.x.status\": TZelInternalList.SetValues: List index out of bounds: 4(-1)");
}

TEST(ZelProperty, BuildingALookupTable)
{
    TZelProperty t(1);
    const char *members[][2] = {{"1", "up"}, {"2", "down"}, {"3", ""}};
    for (int i = 0; i < 3; ++i) {
        // AddRow has to come first: the setters make a row only while the grid is empty, so
        // SetStrings(1, ...) without it would be out of range.
        t.AddRow();
        t.SetStrings(i, QString::fromLatin1(members[i][0]));
        if (*members[i][1])
            t.SetDescriptions(i, QString::fromLatin1(members[i][1]));
    }
    // The first label widens the whole grid to two columns, and the third row, which was given no
    // label, then has an empty second cell.
    EXPECT_EQ(dump(*t.DataList()), "3x2: 1|up / 2|down / 3|");
    EXPECT_EQ(t.GetDescriptions(1), QStringLiteral("down"));

    // A one-column grid answers GetDescriptions with column 0.
    TZelProperty single(1);
    single.SetStrings(0, QStringLiteral("only"));
    EXPECT_EQ(single.GetDescriptions(0), QStringLiteral("only"));
}

TEST(ZelProperty, ChangedAndUntouchedMarks)
{
    TZelProperty t(1);
    // SetSize creates empty cells without touching the table, so the marks checked after the next
    // calls come from SetStrings alone.
    t.DataList()->SetSize(2, 2);
    EXPECT_TRUE(t.Unused()) << "SetSize leaves the untouched mark alone";
    EXPECT_FALSE(t.Changed());
    t.SetStrings(0, QString());
    EXPECT_FALSE(t.Changed()) << "storing the text already there";
    EXPECT_FALSE(t.Unused()) << "even an equal text touches the table";
    t.SetStrings(0, QStringLiteral("a"));
    EXPECT_TRUE(t.Changed());
    t.DataList()->Clear();
    EXPECT_FALSE(t.Changed());
    EXPECT_EQ(dump(*t.DataList()), "0x2:") << "Clear keeps the column count";

    TZelProperty fresh(1);
    fresh.LookupList()->SetStrings(0, QStringLiteral("tag-"));
    EXPECT_FALSE(fresh.Unused()) << "the lookup list touches its table";
    EXPECT_FALSE(fresh.LookupList()->Changed()) << "a lookup list never sets its changed mark";
    EXPECT_EQ(fresh.LookupList()->GetStrings(0), QStringLiteral("tag-"));
    EXPECT_FALSE(fresh.Changed());
    EXPECT_TRUE(fresh.HasNoData()) << "the lookup list does not count as data";

    TZelProperty widened(1);
    // AddColumn touches the table, unlike SetSize, although both can change the number of columns.
    widened.DataList()->AddColumn();
    EXPECT_FALSE(widened.Unused());
    EXPECT_EQ(widened.GetColCount(), 2);
}

TEST(ZelProperty, HasNoData)
{
    TZelProperty t(1);
    // AddRow clears the untouched mark but adds only empty cells, so HasNoData has to look into
    // the cells to answer true.
    t.AddRow();
    t.AddRow();
    EXPECT_FALSE(t.Unused());
    EXPECT_TRUE(t.HasNoData()) << "touched, but every cell empty";
    t.SetFlagSet({ppfRevert});
    EXPECT_FALSE(t.HasNoData()) << "any flag counts as data";
    // The flag is taken away again so that the text stored next is the only thing that can make
    // HasNoData false.
    t.SetFlagSet({});
    t.SetDescriptions(1, QStringLiteral("x"));
    EXPECT_FALSE(t.HasNoData());

    TZelProperty untouched(1);
    // Setting flags leaves the untouched mark in place, which is why the first table had to be
    // touched by AddRow before its flag could count.
    untouched.SetFlagSet({ppfInherited});
    EXPECT_TRUE(untouched.HasNoData()) << "the untouched mark wins over flags";
}

TEST(ZelProperty, AssignCopiesEverythingAndStaysIndependent)
{
    TZelProperty source(1);
    source.SetStrings(0, QStringLiteral("1"));
    source.SetDescriptions(0, QStringLiteral("up"));
    source.LookupList()->SetStrings(0, QStringLiteral("astate-"));
    source.SetFlagSet({ppfEncrypted, ppfMasked});
    // The source must be marked changed here; otherwise the copy's unset mark would not show that
    // Assign leaves this mark behind.
    ASSERT_TRUE(source.Changed());

    TZelProperty copy(1);
    copy.Assign(source);
    EXPECT_EQ(dump(*copy.DataList()), "1x2: 1|up");
    EXPECT_EQ(dump(*copy.LookupList()), "1x1: astate-");
    EXPECT_TRUE(copy.LookupList()->IsLookupList());
    EXPECT_EQ(copy.FlagSet(), (TZelPropertyFlagSet{ppfEncrypted, ppfMasked}));
    EXPECT_FALSE(copy.Unused());
    EXPECT_FALSE(copy.Changed());

    // Both tables are edited before either is compared: cells shared between them would show the
    // other side's text in one of the dumps.
    copy.SetDescriptions(0, QStringLiteral("changed"));
    source.SetStrings(0, QStringLiteral("9"));
    EXPECT_EQ(dump(*copy.DataList()), "1x2: 1|changed");
    EXPECT_EQ(dump(*source.DataList()), "1x2: 9|up");

    // Assigning from an untouched table makes the target untouched again.
    TZelProperty blank(1);
    // The copy has a row, two columns and flags at this point, so the blank source shows that
    // Assign replaces the shape and the flags, not only the texts.
    copy.Assign(blank);
    EXPECT_TRUE(copy.Unused());
    EXPECT_EQ(dump(*copy.DataList()), "0x1:");
    EXPECT_TRUE(copy.FlagSet().isEmpty());
}

TEST(ZelProperty, SetSizeKeepsTextsInsideTheNewSize)
{
    TZelProperty t(1);
    t.SetStrings(0, QStringLiteral("a"));
    t.SetDescriptions(0, QStringLiteral("b"));
    // The grid already has two columns when this row is added, so it stands at 2x2, a|b / c|,
    // before the size changes.
    t.AddRow();
    t.SetStrings(1, QStringLiteral("c"));
    // Rows grow from two cells to three, so c must stay at row 1, column 0, although its place
    // counted row by row moves from 2 to 3.
    t.DataList()->SetSize(3, 3);
    EXPECT_EQ(dump(*t.DataList()), "3x3: a|b| / c|| / ||");
    t.DataList()->SetSize(1, 1);
    EXPECT_EQ(dump(*t.DataList()), "1x1: a");
}

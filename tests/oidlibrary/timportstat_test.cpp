/*
 * Checks how the results of a MIB import are collected and turned into a text report. addimported
 * and addoid sort their input into string lists of "key=value" lines, and report derives its
 * counts and listings from what those lists hold at that moment. Objects are normally recorded
 * twice, once with the macro name and once with the OID, so the counts of imported OIDs are half
 * the list sizes. The tests call the collecting methods first and then compare either the lists or
 * the report lines.
 */
#include "oidlibrary/timportstat.h"

#include <gtest/gtest.h>

namespace {

// report appends to the list it is given, so starting from an empty one yields exactly the lines
// of a single report.
QStringList reportof(const timportstat &stat)
{
    QStringList lines;
    stat.report(lines);
    return lines;
}

} // namespace

// clear empties what was collected but keeps the file name, which the heading still shows. The
// sections for missing modules and unresolved OIDs have no entries and are left out, while the
// three summary counts appear even at zero.
TEST(timportstat, ReportAfterClear)
{
    timportstat stat;
    stat.filename = QStringLiteral("C:\\mibs\\IF-MIB.mib");
    stat.addimported(QStringLiteral("SNMPv2-SMI"), true);
    stat.addoid(QStringLiteral("x"), QStringLiteral("OBJECT-TYPE"), timportstat::toidline::valid);
    stat.clear();
    EXPECT_EQ(stat.filename, u"C:\\mibs\\IF-MIB.mib");
    const QStringList expected = {
        "",
        "Report for C:\\mibs\\IF-MIB.mib:",
        "Sucessfully included files: 0 of 0",
        "Sucessfully imported OIDs: 0 of 0",
        "OIDs that were useful for Orvane: 0",
    };
    EXPECT_EQ(reportof(stat), expected);
}

// Four valid lines count as 2 objects and two invalid lines as 1, hence "2 of 3". The heading
// above the unresolved listing is not halved: it counts the 2 lines printed below it. Modules are
// counted singly, 2 found and 1 missing.
TEST(timportstat, ReportWithEveryListing)
{
    timportstat stat;
    stat.filename = QStringLiteral("/m/TEST-MIB.mib");
    stat.addimported(QStringLiteral("SNMPv2-SMI"), true);
    stat.addimported(QStringLiteral("IF-MIB"), true);
    stat.addimported(QStringLiteral("GONE-MIB"), false);
    // Two resolved objects, each recorded with its macro name and its OID.
    stat.addoid(QStringLiteral("a"), QStringLiteral("OBJECT-TYPE"), timportstat::toidline::valid);
    stat.addoid(QStringLiteral("a"), QStringLiteral("1.3.6.1.1"), timportstat::toidline::valid);
    stat.addoid(QStringLiteral("b"), QStringLiteral("OBJECT-TYPE"), timportstat::toidline::valid);
    stat.addoid(QStringLiteral("b"), QStringLiteral("1.3.6.1.2"), timportstat::toidline::valid);
    // One unresolved object with an existing parent.
    stat.addoid(QStringLiteral("c"), QStringLiteral("OBJECT-TYPE"), timportstat::toidline::invalid);
    stat.addoid(QStringLiteral("c"), QStringLiteral("lost.4.5"), timportstat::toidline::invalid);
    // A type that was not found has its own section and does not enter the "2 of 3" total.
    stat.addoid(QStringLiteral("FooType"), QStringLiteral("FooType"), timportstat::toidline::notfound);
    // Used OIDs are recorded once each, so their count is not halved, and they are not listed.
    stat.addoid(QStringLiteral("T|G|a"), QStringLiteral("1.3.6.1.1.0"), timportstat::toidline::used);
    stat.addoid(QStringLiteral("T|G|b"), QStringLiteral("1.3.6.1.2.0"), timportstat::toidline::used);

    const QStringList expected = {
        "",
        "Report for /m/TEST-MIB.mib:",
        "Sucessfully included files: 2 of 3",
        "Import files/modules that could not be found: 1",
        "  - GONE-MIB",
        "Sucessfully imported OIDs: 2 of 3",
        "OIDs that could not be completely resolved: 2",
        "  - c -> OBJECT-TYPE",
        "  - c -> lost.4.5",
        "OIDs that could not be found at all: 1",
        "  - FooType -> FooType",
        "OIDs that were useful for Orvane: 2",
    };
    EXPECT_EQ(reportof(stat), expected);
}

// Valid and invalid counts are halved separately and then added. With 3 and 3 that is 1 + 1 = 2,
// where halving the sum would give 3; with 5 and 1 it is 2 + 0 = 2. A lone line counts as nothing.
TEST(timportstat, HalvingRoundsDown)
{
    struct row {
        int valid, invalid;
        QString line;
    };
    const QList<row> rows = {
        {1, 0, "Sucessfully imported OIDs: 0 of 0"},
        {3, 0, "Sucessfully imported OIDs: 1 of 1"},
        {3, 3, "Sucessfully imported OIDs: 1 of 2"},
        {5, 1, "Sucessfully imported OIDs: 2 of 2"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.line.toStdString());
        timportstat stat;
        for (int i = 0; i < r.valid; ++i)
            stat.addoid(QStringLiteral("v%1").arg(i), QStringLiteral("OBJECT-TYPE"), timportstat::toidline::valid);
        for (int i = 0; i < r.invalid; ++i)
            stat.addoid(QStringLiteral("i%1").arg(i), QStringLiteral("OBJECT-TYPE"), timportstat::toidline::invalid);
        const QStringList lines = reportof(stat);
        EXPECT_TRUE(lines.contains(r.line)) << lines.join(u'\n').toStdString();
    }
}

// A repeated module replaces the earlier line in place, so the latest spelling stands at the first
// position. Both lists store "=1"; which list holds the module tells whether it was found. The
// report then counts 2 + 1 = 3 modules.
TEST(timportstat, AddimportedListsEachModuleOnceWithoutRegardToCase)
{
    timportstat stat;
    stat.addimported(QStringLiteral("IF-MIB"), true);
    stat.addimported(QStringLiteral("SNMPv2-SMI"), true);
    stat.addimported(QStringLiteral("if-mib"), true);
    stat.addimported(QStringLiteral("X-MIB"), false);
    stat.addimported(QStringLiteral("x-mib"), false);
    EXPECT_EQ(stat.importedlist, QStringList({"if-mib=1", "SNMPv2-SMI=1"}));
    EXPECT_EQ(stat.notimportedlist, QStringList({"x-mib=1"}));
    EXPECT_TRUE(reportof(stat).contains(u"Sucessfully included files: 2 of 3"));
}

// The last argument alone picks the list. Unlike modules, identical OID lines are kept, since the
// report counts lines.
TEST(timportstat, AddoidRoutesByValidAndKeepsDuplicates)
{
    timportstat stat;
    stat.addoid(QStringLiteral("e"), QStringLiteral("1.2"), timportstat::toidline::used);
    stat.addoid(QStringLiteral("e"), QStringLiteral("1.2"), timportstat::toidline::used);
    stat.addoid(QStringLiteral("v"), QStringLiteral("1"), timportstat::toidline::valid);
    stat.addoid(QStringLiteral("i"), QStringLiteral("0"), timportstat::toidline::invalid);
    stat.addoid(QStringLiteral("m"), QStringLiteral("m"), timportstat::toidline::notfound);
    stat.addoid(QStringLiteral("z"), QStringLiteral("z"), timportstat::toidline::notfound);
    EXPECT_EQ(stat.usedoidlist, QStringList({"e=1.2", "e=1.2"}));
    EXPECT_EQ(stat.validoidlist, QStringList({"v=1"}));
    EXPECT_EQ(stat.invalidoidlist, QStringList({"i=0"}));
    EXPECT_EQ(stat.notfoundoidlist, QStringList({"m=m", "z=z"}));
}

TEST(timportstat, ReportAppendsEveryTimeAndKeepsExistingLines)
{
    timportstat stat;
    stat.filename = QStringLiteral("f");
    QStringList lines = {"before"};
    stat.report(lines);
    stat.report(lines);
    // One existing line plus two reports of five lines each. The size is asserted first because
    // the index and the ranges below depend on it.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], u"before");
    EXPECT_EQ(lines.mid(1, 5), lines.mid(6, 5));
}

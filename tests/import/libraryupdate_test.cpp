// Updating a curated library from a newer version of its MIB: the user's
// edits stay, what follows the MIB is taken over, new objects join their
// group, retired ones are kept and listed, lookup tables follow.

#include "importtest.h"
#include "support/oidentries.h"
#include "oidlibrary/libraryupdate.h"
#include "proptables/zelproperty.h"

#include <QTemporaryDir>

namespace {

// The tests put two libraries side by side, one that stands for the user's and a fresh one, and
// take them through planupdate, resolveupdate and applyedits. The plan is checked by its report
// lines or item counts; after the edits are applied, the library is read back by entry name and by
// the rows of its lookup tables. Edits are resolved against the library as it is at that moment,
// so any curation has to come before the plan. The undo test needs one more step in order: the
// inverse edits are taken before anything is applied.
const QString scalars = QStringLiteral("ZQ-UPDATE-MIB|zq upd scalars|");
// The group part of a table column's name carries the index notation, and names are compared
// whole, so the prefix must hold it too.
const QString ports = QStringLiteral("ZQ-UPDATE-MIB|zq upd port: #[1.3.6.1.4.1.64999.40.2.1.1]|");
// Table names are the module, group and object in lower case with blanks dropped: "zq upd scalars"
// turns into "zqupdscalars".
const QString statetable = QStringLiteral("oid.zq-update-mib.zqupdscalars.zqupdstate");

// ASSERT_TRUE ends only this helper, not its caller. Called from SetUp, a failure still keeps the
// test body from running; called from a test body, the test goes on with whatever the library
// holds.
void importversion(TOidFile &lib, const char *version)
{
    // The module has the same file name in both versions, so the version's own folder is passed as
    // the user folder too. The standard folder is common to both.
    const QString dir = fixture(QStringLiteral("update/") + QString::fromLatin1(version));
    ASSERT_TRUE(importfrommib(lib, dir + QStringLiteral("/ZQ-UPDATE-MIB.mib"), folder(dir),
                              folder(fixture(QStringLiteral("program/stdmib"))), fixture(QStringLiteral("program"))));
}

// Compares the full name, letter case included, and gives the first match or -1. Several callers
// pass the result straight on to rename or GetOidData, so the name they ask for must exist.
int indexof(const TOidFile &lib, const QString &name)
{
    for (int i = 0; i < lib.count(); ++i) {
        if (lib.GetOidData(i)->name == name)
            return i;
    }
    return -1;
}

// The entry stays the library's; nullptr when no entry has the name.
const TOidData *entry(const TOidFile &lib, const QString &name)
{
    const int i = indexof(lib, name);
    return i < 0 ? nullptr : lib.GetOidData(i);
}

QStringList rows(const TOidFile &lib, const QString &table)
{
    QStringList lines;
    // fillWithLookup wants a library it may change, hence the cast; the libraries passed here are
    // not const objects themselves. An unknown table leaves lines untouched, so the result is then
    // an empty list.
    fillWithLookup(const_cast<TOidFile &>(lib), lines, table);
    return lines;
}

// lib plays the user's library, imported from v1, and fresh is the v2 import it is compared with.
// Nothing is curated here: a test that needs the user's edits calls curate before it plans.
class LibraryUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        importversion(lib, "v1");
        importversion(fresh, "v2");
    }

    // The user's curation of the first version.
    void curate()
    {
        // Looked up before the rename, since the old name finds nothing afterwards. The same index
        // then still leads to the entry.
        const int octets = indexof(lib, scalars + QStringLiteral("zq upd in octets"));
        ASSERT_GE(octets, 0);
        lib.rename(octets, scalars + QStringLiteral("Traffic in"));
        TOidData *e = lib.GetOidData(octets);
        e->units = QStringLiteral("Mbit/s");
        e->unittype = sutCustom;
        // A megabit is 125000 octets, so the scale is a divisor here and scalemultiply is false.
        e->scale = QStringLiteral("125000");
        e->scalemultiply = false;
        e->indicator = QStringLiteral("in");
        TOidData *t = lib.GetOidData(indexof(lib, scalars + QStringLiteral("zq upd temperature")));
        t->units = QStringLiteral("degrees C");
        t->unittype = sutCustom;
        t->description = QStringLiteral("Measured next to the CPU.");
    }

    TOidFile lib;
    TOidFile fresh;
};

TEST_F(LibraryUpdateTest, KeepsTheUsersEditsAndTakesWhatFollowsTheMib)
{
    curate();
    const int before = lib.count();
    // Planned after the curation, so the report below names the renamed entry "Traffic in".
    const tupdateplan plan = planupdate(lib, fresh);
    // The counts come first, then added (+), changed (~) and gone (!) items. A changed entry
    // counts once however many fields differ: the port speed has two lines but adds one to the 3.
    // The units, scale and description set by curate give no line, as they are the user's.
    EXPECT_EQ(updatereportlines(plan),
              (QStringList{
                  QStringLiteral("Added: 2"), QStringLiteral("Changed: 3"), QStringLiteral("No longer in the MIB: 1"),
                  QStringLiteral("+ ") + scalars + QStringLiteral("zq upd fan speed"),
                  QStringLiteral("+ ") + ports + QStringLiteral("zq upd port errors"),
                  QStringLiteral("~ ") + scalars + QStringLiteral("Traffic in"), QStringLiteral("  is64bit: no -> yes"),
                  QStringLiteral("~ ") + scalars + QStringLiteral("zq upd state"),
                  QStringLiteral("  lookup: up(1), down(2) -> up(1), down(2), testing(3)"),
                  QStringLiteral("~ ") + ports + QStringLiteral("zq upd port speed"),
                  QStringLiteral("  type: vmAbsolute -> vmDiff"), QStringLiteral("  is64bit: no -> yes"),
                  QStringLiteral("! ") + scalars + QStringLiteral("zq upd retired"),
              }));

    // Without a list of choices everything in the plan is taken, and an entry gone from the MIB is
    // kept.
    applyedits(lib, resolveupdate(lib, plan));
    // Two entries are added and the retired one stays, so nothing is taken off the count.
    EXPECT_EQ(lib.count(), before + 2);
    // The renamed entry is updated under its own name, not added again
    // under the generated one.
    EXPECT_EQ(entry(lib, scalars + QStringLiteral("zq upd in octets")), nullptr);
    const TOidData *octets = entry(lib, scalars + QStringLiteral("Traffic in"));
    ASSERT_NE(octets, nullptr);
    EXPECT_TRUE(octets->is64bit);
    EXPECT_EQ(octets->units, QStringLiteral("Mbit/s"));
    EXPECT_EQ(octets->unittype, sutCustom);
    EXPECT_EQ(octets->scale, QStringLiteral("125000"));
    EXPECT_EQ(octets->indicator, QStringLiteral("in"));
    EXPECT_EQ(octets->description, QStringLiteral("Octets received.")); // the user's field stays
    const TOidData *temperature = entry(lib, scalars + QStringLiteral("zq upd temperature"));
    EXPECT_EQ(temperature->units, QStringLiteral("degrees C"));
    EXPECT_EQ(temperature->description, QStringLiteral("Measured next to the CPU."));
    // The changed enumeration, under the same table name.
    const TOidData *state = entry(lib, scalars + QStringLiteral("zq upd state"));
    EXPECT_EQ(state->lookupname, statetable);
    EXPECT_EQ(rows(lib, statetable), (QStringList{u"up(1)"_qs, u"down(2)"_qs, u"testing(3)"_qs}));
    // Still one table: no other entry uses it, so its rows are replaced in place and no second
    // table is made beside it.
    EXPECT_EQ(lib.Lookups.Count(), 1);
    // The table column follows the MIB.
    const TOidData *speed = entry(lib, ports + QStringLiteral("zq upd port speed"));
    EXPECT_EQ(speed->kind, mkTable);
    EXPECT_EQ(speed->typ, vmDiff);
    // Kept, not deleted.
    EXPECT_NE(entry(lib, scalars + QStringLiteral("zq upd retired")), nullptr);
    // New entries stand after the last entry of their group.
    EXPECT_EQ(indexof(lib, scalars + QStringLiteral("zq upd fan speed")),
              indexof(lib, scalars + QStringLiteral("zq upd retired")) + 1);
    EXPECT_EQ(indexof(lib, ports + QStringLiteral("zq upd port errors")),
              indexof(lib, ports + QStringLiteral("zq upd port speed")) + 1);

    // The same update again finds nothing to do.
    TOidFile again;
    importversion(again, "v2");
    const tupdateplan second = planupdate(lib, again);
    EXPECT_EQ(second.count(tupdatekind::added), 0);
    EXPECT_EQ(second.count(tupdatekind::changed), 0);
    // The retired entry was kept and v2 still lacks it, so it is listed again by each later update
    // until it is deleted.
    EXPECT_EQ(second.count(tupdatekind::gone), 1);
}

// The entries are told apart by OID: the retired object ends in 1.4.0, the new one in 1.5.0. A
// match by name alone would turn the user's entry into the new object.
TEST_F(LibraryUpdateTest, AnObjectSharingOnlyANameIsAddedBesideTheUsersEntry)
{
    // The user gave the retired object the name the new object is given.
    const QString taken = scalars + QStringLiteral("zq upd fan speed");
    lib.rename(indexof(lib, scalars + QStringLiteral("zq upd retired")), taken);
    const tupdateplan plan = planupdate(lib, fresh);
    // The free name is already chosen in the plan, so the report shows the name the entry will
    // get.
    EXPECT_TRUE(updatereportlines(plan).contains(QStringLiteral("+ ") + taken + QStringLiteral(" (2)")));
    EXPECT_TRUE(updatereportlines(plan).contains(QStringLiteral("! ") + taken));
    applyedits(lib, resolveupdate(lib, plan));
    ASSERT_NE(entry(lib, taken), nullptr);
    // The user's entry keeps both its name and its OID; it is the newcomer that gives way with "
    // (2)".
    EXPECT_EQ(entry(lib, taken)->oid, QStringLiteral("1.3.6.1.4.1.64999.40.1.4.0"));
    ASSERT_NE(entry(lib, taken + QStringLiteral(" (2)")), nullptr);
    EXPECT_EQ(entry(lib, taken + QStringLiteral(" (2)"))->oid, QStringLiteral("1.3.6.1.4.1.64999.40.1.5.0"));

    // Both survive the file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lib.oidlib"));
    lib.savetofile(path);
    TOidFile loaded;
    // loadfromfile returns an error text, empty when the file was read. The count below would show
    // an entry lost on the way.
    ASSERT_EQ(loaded.loadfromfile(path), QString());
    EXPECT_EQ(loaded.count(), lib.count());
}

TEST_F(LibraryUpdateTest, ItemsLeftOutStayAsTheyWereAndAnUntickedGoneEntryIsDeleted)
{
    const tupdateplan plan = planupdate(lib, fresh);
    // One flag for each plan item, at the same index.
    QList<bool> chosen(plan.items.size(), true);
    for (qsizetype i = 0; i < plan.items.size(); ++i) {
        const tupdateitem &item = plan.items.at(i);
        // A cleared flag means two things: an added or changed item is left out, but a gone entry
        // is deleted from the library, because a set flag is what keeps it.
        if (item.name.endsWith(QStringLiteral("zq upd state")) || item.kind == tupdatekind::gone ||
            item.name.endsWith(QStringLiteral("port errors")))
            chosen[i] = false;
    }
    const int before = lib.count();
    applyedits(lib, resolveupdate(lib, plan, chosen));
    // Plus one for the fan speed, minus one for the retired entry. The port errors were left out
    // and count for nothing.
    EXPECT_EQ(lib.count(), before + 1 - 1);
    EXPECT_EQ(entry(lib, scalars + QStringLiteral("zq upd retired")), nullptr);
    EXPECT_EQ(entry(lib, ports + QStringLiteral("zq upd port errors")), nullptr);
    EXPECT_NE(entry(lib, scalars + QStringLiteral("zq upd fan speed")), nullptr);
    // The state item was left out, so its table keeps the two rows of v1 without "testing".
    EXPECT_EQ(rows(lib, statetable), (QStringList{u"up(1)"_qs, u"down(2)"_qs}));
    EXPECT_TRUE(entry(lib, scalars + QStringLiteral("zq upd in octets"))->is64bit);
}

// New rows written into a shared table would also change what the other entry shows. The updated
// entry therefore gets a table of its own, named with "-2", and the old one stays for the other
// entry.
TEST_F(LibraryUpdateTest, ATableStillUsedByOtherEntriesKeepsItsRows)
{
    // An entry the update does not touch uses the same table.
    auto other = std::make_unique<TOidData>();
    other->name = QStringLiteral("OTHER-MIB|g|x");
    other->oid = QStringLiteral("1.3.6.1.4.1.1.0");
    other->lookupname = statetable;
    lib.add(std::move(other));
    applyedits(lib, resolveupdate(lib, planupdate(lib, fresh)));
    EXPECT_EQ(rows(lib, statetable), (QStringList{u"up(1)"_qs, u"down(2)"_qs}));
    const TOidData *state = entry(lib, scalars + QStringLiteral("zq upd state"));
    EXPECT_EQ(state->lookupname, statetable + QStringLiteral("-2"));
    EXPECT_EQ(rows(lib, state->lookupname), (QStringList{u"up(1)"_qs, u"down(2)"_qs, u"testing(3)"_qs}));
}

// A table counts as unchanged by its rows, not by its name, and labels are compared without letter
// case. Only when the rows differ does the entry go back to the generated name.
TEST_F(LibraryUpdateTest, ARenamedTableIsKeptWhileItsRowsStayAndDroppedWhenTheyChange)
{
    // The library holds the enumeration under another name (a shared
    // table's name, say), with the labels in other letter case.
    const QString renamed = QStringLiteral("oid.zq-update-mib.multiple.zqupdstate-zqother-");
    auto copy = std::make_unique<TZelProperty>(1);
    // Copied before the original is deleted, as the rows are read from it.
    copy->Assign(*lib.Lookups.getitem(statetable));
    copy->SetDescriptions(0, QStringLiteral("UP"));
    lib.Lookups.setitem(renamed, std::move(copy));
    // With the original gone, the renamed copy is the only table, and the update can't simply find
    // the generated name in place.
    lib.Lookups.Delete(statetable);
    TOidData *state = lib.GetOidData(indexof(lib, scalars + QStringLiteral("zq upd state")));
    state->lookupname = renamed;

    TOidFile same;
    importversion(same, "v1");
    const tupdateplan unchanged = planupdate(lib, same);
    EXPECT_EQ(unchanged.count(tupdatekind::changed), 0);
    // No changed items and nothing else in the plan: the edits are empty, so applying them would
    // touch neither entries nor tables.
    EXPECT_TRUE(resolveupdate(lib, unchanged).isEmpty());

    applyedits(lib, resolveupdate(lib, planupdate(lib, fresh)));
    // state was fetched before the update and is read after it, so this also relies on the update
    // changing the entry in place, not replacing the object.
    EXPECT_EQ(state->lookupname, statetable);
    // No entry uses the renamed table any more, so the update removes it instead of leaving it
    // beside the new one.
    EXPECT_FALSE(lib.Lookups.Exists(renamed));
    EXPECT_EQ(lib.Lookups.Count(), 1);
}

// The fresh import lacks this entry as well, yet it must not be listed as gone: an update speaks
// only for the modules it imported.
TEST_F(LibraryUpdateTest, AnotherModulesEntriesAreLeftAlone)
{
    auto other = std::make_unique<TOidData>();
    other->name = QStringLiteral("OTHER-MIB|g|x");
    other->oid = QStringLiteral("1.3.6.1.4.1.1.0");
    lib.add(std::move(other));
    const tupdateplan plan = planupdate(lib, fresh);
    for (const tupdateitem &item : plan.items)
        EXPECT_FALSE(item.name.startsWith(QStringLiteral("OTHER-MIB"))) << item.name.toStdString();
}

} // namespace

namespace {

using testsupport::addentry;

// A module and its renamed successor define the same objects: each entry
// follows its own module, and a new object of both is added twice, as an
// import adds it.
TEST(LibraryUpdate, TwoModulesOfOneOidEachFollowTheirOwn)
{
    TOidFile lib, fresh;
    addentry(lib, u"OLD-MIB|g|x"_qs, u"1.1.0"_qs);
    addentry(lib, u"NEW-MIB|g|x"_qs, u"1.1.0"_qs);
    addentry(fresh, u"OLD-MIB|g|x"_qs, u"1.1.0"_qs);
    // Only the successor's object changes. Matching by OID alone could give the change to the
    // OLD-MIB entry, which shares 1.1.0.
    addentry(fresh, u"NEW-MIB|g|x"_qs, u"1.1.0"_qs)->is64bit = true;
    addentry(fresh, u"OLD-MIB|g|y"_qs, u"1.2.0"_qs);
    addentry(fresh, u"NEW-MIB|g|y"_qs, u"1.2.0"_qs);
    const tupdateplan plan = planupdate(lib, fresh);
    EXPECT_EQ(updatereportlines(plan), (QStringList{u"Added: 2"_qs, u"Changed: 1"_qs, u"No longer in the MIB: 0"_qs,
                                                    u"+ OLD-MIB|g|y"_qs, u"+ NEW-MIB|g|y"_qs, u"~ NEW-MIB|g|x"_qs,
                                                    u"  is64bit: no -> yes"_qs}));
    applyedits(lib, resolveupdate(lib, plan));
    EXPECT_EQ(lib.count(), 4);
    // The first entry is still the OLD-MIB one, untouched by the change to its twin.
    EXPECT_FALSE(lib.GetOidData(0)->is64bit);
    EXPECT_TRUE(lib.findentry(u"NEW-MIB|g|x"_qs)->is64bit);
}

} // namespace

namespace {

// Names in order and every table's rows: what an undo must bring back.
QStringList snapshot(const TOidFile &lib)
{
    QStringList lines;
    // An entry is compared by these four fields only. A further field that undo and redo should be
    // held to has to be added to this line.
    for (const TOidData *e : lib.Data())
        lines << e->name + u'=' + e->oid + u'=' + e->lookupname + u'=' + (e->is64bit ? u"64"_qs : u"32"_qs);
    // Table names are listed with the rows, so a table left behind or lost by an undo shows as
    // well as a changed one.
    for (int t = 0; t < lib.Lookups.Count(); ++t)
        lines << lib.Lookups.getnames(t) + u':' + tabletext(lib.Lookups.getproperties(t));
    return lines;
}

TEST_F(LibraryUpdateTest, TheInverseEditsUndoAndTheEditsRedo)
{
    // A table shared with an entry the update leaves alone, a table under a
    // name of its own, an entry deleted and entries added in two groups.
    auto other = std::make_unique<TOidData>();
    other->name = QStringLiteral("OTHER-MIB|g|x");
    other->oid = QStringLiteral("1.3.6.1.4.1.1.0");
    other->lookupname = statetable;
    // The library takes over the released pointer. Standing first, the entry shifts every other
    // one by a position, so the edits have to work with positions as they are now.
    lib.insert(0, other.release());
    auto renamed = std::make_unique<TZelProperty>(1);
    renamed->Assign(*lib.Lookups.getitem(statetable));
    lib.Lookups.setitem(QStringLiteral("oid.zq-update-mib.kept"), std::move(renamed));
    lib.GetOidData(indexof(lib, scalars + QStringLiteral("zq upd state")))->lookupname =
        QStringLiteral("oid.zq-update-mib.kept");

    const tupdateplan plan = planupdate(lib, fresh);
    QList<bool> chosen(plan.items.size(), true);
    // False for a gone entry asks for its deletion, so the undo has to bring an entry back at its
    // old place.
    for (qsizetype i = 0; i < plan.items.size(); ++i)
        chosen[i] = plan.items.at(i).kind != tupdatekind::gone;
    const tupdateedits edits = resolveupdate(lib, plan, chosen);
    // The undo is only worth testing if each kind of edit occurs, so the test stops here if one of
    // them is missing.
    ASSERT_FALSE(edits.removed.isEmpty());
    ASSERT_FALSE(edits.inserted.isEmpty());
    ASSERT_FALSE(edits.tables.isEmpty());
    ASSERT_EQ(edits.droppedtables, QStringList{QStringLiteral("oid.zq-update-mib.kept")});

    const QStringList before = snapshot(lib);
    // Must be taken before applyedits: the old values, positions and table rows are read from the
    // library while it still holds them.
    const tupdateedits inverse = inverseedits(lib, edits);
    applyedits(lib, edits);
    const QStringList after = snapshot(lib);
    EXPECT_NE(after, before);
    applyedits(lib, inverse);
    EXPECT_EQ(snapshot(lib), before);
    // The same edits are applied a second time, so applyedits must leave them usable and the undo
    // must have restored the exact state they were resolved for.
    applyedits(lib, edits);
    EXPECT_EQ(snapshot(lib), after);
}

} // namespace

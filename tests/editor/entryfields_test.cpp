// The editor panel's values: from an entry, blank, and back into an entry.
#include "editor/tentryfields.h"
#include "editortesthelpers.h"

using namespace oidwright;
using namespace editortest;

// Two sources of defaults have to agree: blankfields() and a default-constructed TOidData sent
// through fieldsfromentry(). A default changed on one side must be changed on the other. Scale and
// the unsigned flag are pinned to values as well, since equality alone would still hold if both
// sides changed together.
TEST(EntryFields, BlankFormHasTheDefaultsOfANewEntry)
{
    TOidFile lib;
    const TOidData fresh;
    TEntryFields f = fieldsfromentry(lib, fresh);
    EXPECT_EQ(f, blankfields());
    EXPECT_EQ(f.scale, QStringLiteral("1"));
    EXPECT_TRUE(f.isunsigned);
}

TEST(EntryFields, ListPositionsMapBothWays)
{
    struct tcase {
        TValueMode typ;
        int typitem;
        TUnitType unit;
        int unititem;
        TMIBDataKind kind;
        int kinditem;
        bool multiply;
    } cases[] = {
        {vmAbsolute, 0, sutBytes, 0, mkDirect, 0, false},
        {vmDiff, 1, sutPercent, 1, mkTable, 1, true},
        {vmString, 2, sutCustom, 2, mkDirect, 0, false},
    };
    for (const tcase &c : cases) {
        SCOPED_TRACE(c.typitem);
        TOidFile lib;
        TOidData e;
        e.name = QStringLiteral("A|G|x");
        e.typ = c.typ;
        e.unittype = c.unit;
        e.kind = c.kind;
        e.scalemultiply = c.multiply;
        const TEntryFields f = fieldsfromentry(lib, e);
        EXPECT_EQ(f.typ, c.typitem);
        EXPECT_EQ(f.unittype, c.unititem);
        EXPECT_EQ(f.kind, c.kinditem);
        EXPECT_EQ(f.scalemultiply, c.multiply ? 1 : 0);
        // Stored into a new entry and not into e, so that a value storefields() left unwritten
        // shows up in the rows that differ from the defaults.
        TOidData back;
        storefields(f, back);
        EXPECT_EQ(back.typ, c.typ);
        EXPECT_EQ(back.unittype, c.unit);
        EXPECT_EQ(back.kind, c.kind);
        EXPECT_EQ(back.scalemultiply, c.multiply);
    }
}

TEST(EntryFields, TrapShowsNoTypeAndStaysATrap)
{
    TOidFile lib;
    TOidData e;
    e.typ = vmTrap;
    TEntryFields f = fieldsfromentry(lib, e);
    // -1 is no position in the list. On the way back storefields() has to read it as "leave the
    // type alone".
    EXPECT_EQ(f.typ, -1);
    f.description = QStringLiteral("changed");
    storefields(f, e);
    EXPECT_EQ(e.typ, vmTrap);
    EXPECT_EQ(e.description, QStringLiteral("changed"));
}

TEST(EntryFields, StoreKeepsNameAndLookupAndJoinsTypedTexts)
{
    TOidFile lib;
    TOidData e;
    e.name = QStringLiteral("A|G|x");
    e.lookupname = QStringLiteral("g.x");
    TEntryFields f = fieldsfromentry(lib, e);
    // Neither change may reach the entry's name through storefields(). joinname() builds the full
    // name: " A ", "G" and the empty name give " A |G|", spaces and last separator included.
    f.agent = QStringLiteral(" A ");
    f.name.clear();
    storefields(f, e);
    EXPECT_EQ(QString(e.name), QStringLiteral("A|G|x"));
    EXPECT_EQ(e.lookupname, QStringLiteral("g.x"));
    EXPECT_EQ(joinname(f), QStringLiteral(" A |G|"));
}

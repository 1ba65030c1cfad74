// The library tree built from entries, without a window.
#include "editor/tlibrarytree.h"
#include "editortesthelpers.h"

using namespace oidwright;
using namespace editortest;

namespace {

// The tree as indented lines: "A", " G", "  x".
QStringList outline(const TLibraryTreeModel &m)
{
    QStringList lines;
    // Node numbers run depth first, a parent before its children, so a plain count gives the
    // outline. The level, 0 to 2, is the number of leading blanks.
    for (int n = 0; n < m.nodecount(); ++n)
        lines << QString(int(m.level(n)), u' ') + m.text(n);
    return lines;
}

} // namespace

TEST(SplitName, TakesAgentGroupAndTheRest)
{
    // Only the first two bars separate, so "A|G|x|y" keeps "x|y" as its name. A part with no bar
    // before it repeats the last one found: "A|G" gives the name "G" and "plain" fills all three.
    // In "||" the parts are there but empty.
    struct tcase {
        QString name, agent, group, rest;
    } cases[] = {
        {"A|G|x", "A", "G", "x"},
        {"A|G|x|y", "A", "G", "x|y"},
        {"plain", "plain", "plain", "plain"},
        {"A|G", "A", "G", "G"},
        {"||", "", "", ""},
        {"", "", "", ""},
    };
    for (const tcase &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const TNameParts p = splitname(c.name);
        EXPECT_EQ(p.agent, c.agent);
        EXPECT_EQ(p.group, c.group);
        EXPECT_EQ(p.name, c.rest);
    }
}

TEST(SplitName, CutsEachPartTo1024Characters)
{
    // Three parts of 1500 and two bars make 4502 characters. Each part is cut by itself, so a long
    // agent takes no room from the group or the name.
    const QString longtext(1500, u'a');
    const TNameParts p = splitname(longtext + u'|' + longtext + u'|' + longtext);
    EXPECT_EQ(p.agent.size(), 1024);
    EXPECT_EQ(p.group.size(), 1024);
    EXPECT_EQ(p.name.size(), 1024);
}

TEST(BuildTree, GroupsOnlyNeighbours)
{
    // An entry is compared only with the one before it, so an agent that comes back later gets a
    // second node. The counts are of nodes, not entries: two equal neighbours give a namecount of
    // 1, and G under both A and B gives a groupcount of 2.
    struct tcase {
        const char *what;
        QStringList names;
        QStringList outline;
        int namecount, groupcount;
    } cases[] = {
        {"empty", {}, {}, 0, 0},
        {"two agents", {"A|G|x", "B|G|y"}, {"A", " G", "  x", "B", " G", "  y"}, 2, 2},
        {"two groups", {"A|G|x", "A|H|x"}, {"A", " G", "  x", " H", "  x"}, 2, 2},
        {"agent again later", {"A|G|x", "B|H|y", "A|G|z"},
         {"A", " G", "  x", "B", " H", "  y", "A", " G", "  z"}, 3, 3},
        {"equal neighbours", {"A|G|x", "A|G|x"}, {"A", " G", "  x"}, 1, 1},
        {"bars in the name", {"A|G|x|y"}, {"A", " G", "  x|y"}, 1, 1},
        {"no bar", {"plain"}, {"plain", " plain", "  plain"}, 1, 1},
        {"case differs", {"A|G|x", "a|G|x"}, {"A", " G", "  x", "a", " G", "  x"}, 2, 2},
    };
    for (const tcase &c : cases) {
        SCOPED_TRACE(c.what);
        TOidFile lib;
        fill(lib, c.names);
        TLibraryTreeModel m;
        m.build(lib);
        EXPECT_EQ(outline(m), c.outline);
        EXPECT_EQ(m.namecount(), c.namecount);
        EXPECT_EQ(m.groupcount(), c.groupcount);
    }
}

TEST(BuildTree, EqualNeighboursShowTheFirstEntry)
{
    TOidFile lib;
    fill(lib, {"A|G|x"});
    // Same name but another OID, put behind the first, so the pointer check below can tell which
    // of the two the node holds.
    lib.insert(1, entry("A|G|x", "1.2"));
    TLibraryTreeModel m;
    m.build(lib);
    ASSERT_EQ(m.nodecount(), 3);
    EXPECT_EQ(m.entry(2), lib.GetOidData(0));
    // Agent and group nodes stand for no entry, so a caller of entry() has to expect null.
    EXPECT_EQ(m.entry(0), nullptr);
    EXPECT_EQ(m.entry(1), nullptr);
    EXPECT_EQ(m.path(2), QStringLiteral("A|G|x"));
}

TEST(BuildTree, ModelIndexesMatchTheNodes)
{
    TOidFile lib;
    fill(lib, {"A|G|x", "A|G|y", "A|H|z", "B|I|w"});
    TLibraryTreeModel m;
    m.build(lib);
    EXPECT_EQ(m.rowCount(), 2);
    const QModelIndex a = m.index(0, 0);
    EXPECT_EQ(m.rowCount(a), 2);
    // Rows count within the parent: H is row 1 of A although its node number is 4.
    const QModelIndex h = m.index(1, 0, a);
    EXPECT_EQ(h.data().toString(), QStringLiteral("H"));
    const QModelIndex z = m.index(0, 0, h);
    EXPECT_EQ(z.data().toString(), QStringLiteral("z"));
    EXPECT_EQ(m.parent(z), h);
    EXPECT_EQ(m.parent(h), a);
    // Qt marks the root by an invalid index, and that is what a top-level node must have as
    // parent.
    EXPECT_FALSE(m.parent(a).isValid());
    EXPECT_EQ(m.indexof(TLibraryTreeModel::nodeof(z)), z);
}

TEST(PartialChecks, SubtreeFollowsAndCounterCountsLeaves)
{
    TOidFile lib;
    fill(lib, {"A|G|x", "A|G|y", "A|H|z", "B|I|w"});
    TLibraryTreeModel m;
    m.build(lib);
    // A freshly built tree has no check boxes until setallchecks gives the nodes a state.
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsUserCheckable);
    m.setallchecks(ncUnchecked);
    EXPECT_EQ(m.leafcount(), 4);
    EXPECT_EQ(m.checkedleafcount(), 0);
    // Ticking the Agent through the model, as the view does on a click.
    ASSERT_TRUE(m.setData(m.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    // A holds x, y and z, three of the four leaves. Agents and groups are not counted.
    EXPECT_EQ(m.checkedleafcount(), 3);
    // Nodes 0 to 5 are A, G, x, y, H and z, the whole subtree of A, and node 6 is B.
    for (int n = 0; n <= 5; ++n)
        EXPECT_EQ(m.checkstate(n), ncChecked) << n;
    EXPECT_EQ(m.checkstate(6), ncUnchecked);
    // Unticking one Name leaves its ancestors ticked.
    const QModelIndex x = m.index(0, 0, m.index(0, 0, m.index(0, 0)));
    ASSERT_TRUE(m.setData(x, Qt::Unchecked, Qt::CheckStateRole));
    // A ticked parent therefore does not mean that all its leaves are ticked. Only the leaves tell
    // what is chosen.
    EXPECT_EQ(m.checkstate(0), ncChecked);
    EXPECT_EQ(m.checkstate(1), ncChecked);
    EXPECT_EQ(m.checkedleafcount(), 2);
    m.setallchecks(ncNone);
    // An invalid value for this role makes a Qt view draw no box.
    EXPECT_FALSE(m.data(m.index(0, 0), Qt::CheckStateRole).isValid());
}

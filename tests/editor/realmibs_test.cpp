// The window on a library imported from a real vendor MIB (skipped when the
// shared MIB folder is absent): the tree shows every entry under its own
// path, and showing and applying entries unchanged changes no byte of the
// saved library.
#include "editortesthelpers.h"
#include "import/importer.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeView>

using namespace oidwright;
using namespace editortest;

namespace {

const QString projectfolder = QStringLiteral(IMPORT_FIXTURES "/../../..");

QByteArray bytesof(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class RealMibs : public WindowTest {
protected:
    void SetUp() override
    {
        mib = QStringLiteral(SHARED_MIBS "/apc/powernet.mib");
        if (!QFileInfo::exists(mib))
            GTEST_SKIP() << "no shared MIBs at " << SHARED_MIBS;
        WindowTest::SetUp();
        const QString program = QDir(projectfolder).absolutePath() + u'/';
        ASSERT_TRUE(importfrommib(form->document().oidlist, mib, QFileInfo(mib).absolutePath() + u'/', program + "stdmib/",
                                  program));
        ASSERT_GT(form->document().oidlist.count(), 1000);
        form->BuildTree();
        idle();
    }
    QString mib;
};

TEST_F(RealMibs, EveryEntryHasItsNodeUnderItsOwnPath)
{
    const TLibraryTreeModel &m = form->treemodel();
    EXPECT_EQ(form->statustext(),
              QStringLiteral("%1 OIDs in %2 Groups").arg(m.namecount()).arg(m.groupcount()));
    int carried = 0;
    for (int n = 0; n < m.nodecount(); ++n) {
        if (const TOidData *e = m.entry(n)) {
            ++carried;
            EXPECT_EQ(m.path(n), QString(e->name)) << n;
        }
    }
    EXPECT_EQ(carried, m.namecount());
    EXPECT_LE(carried, form->document().oidlist.count());
}

TEST_F(RealMibs, ShowingAndApplyingUnchangedKeepsTheFile)
{
    const QString before = path("before.oidlib");
    form->document().oidlist.savetofile(before, false);
    // Every entry through the panel's values and back.
    for (TOidData *e : form->document().oidlist.Data())
        storefields(fieldsfromentry(form->document().oidlist, *e), *e);
    // Some through the window itself: shown, marked edited, applied.
    const TLibraryTreeModel &m = form->treemodel();
    int applied = 0;
    for (int n = 0; n < m.nodecount() && applied < 25; n += 97) {
        if (!m.entry(n))
            continue;
        ASSERT_TRUE(form->selectnode(n));
        form->MarkEntryChanged();
        form->ApplyButton->click();
        ++applied;
    }
    const QString after = path("after.oidlib");
    form->document().oidlist.savetofile(after, false);
    EXPECT_TRUE(bytesof(before) == bytesof(after));
    EXPECT_EQ(applied, 25);
}

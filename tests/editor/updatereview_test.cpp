// The review of an update and of a comparison: sections, details, ticks,
// and the review window offscreen.

#include "editor/tupdatereviewdlg.h"
#include "editor/updatereview.h"
#include "editortesthelpers.h"
#include "oidlibrary/toidfile.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace oidwright;
using editortest::ensureapplication;

namespace {

// Checks TUpdateReview, which turns an update plan or a library comparison into sections of items
// with ticks, and TUpdateReviewDlg, which shows it. The tests build two small libraries, make a
// review with planupdate or difflibraries, and change ticks directly or through the window. The
// window writes its ticks into the review, whose edits() gives the changes for applyedits. A
// review from difflibraries is read-only and takes no ticks.
TOidData *addentry(TOidFile &lib, const char *name, const char *oid)
{
    auto *e = new TOidData;
    e->name = QString::fromLatin1(name);
    e->oid = QString::fromLatin1(oid);
    lib.add(e);
    // Lets the caller set further fields on an entry already in the library, as SetUp does with
    // is64bit.
    return e;
}

// A library and a newer import of its module: one entry changed (and
// renamed by the user), one added, one gone.
class UpdateReviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addentry(lib, "M|g|Traffic in", "1.1.0");
        addentry(lib, "M|g|retired", "1.2.0");
        // Pairs with "Traffic in" through the OID 1.1.0, although the names differ. The entry thus
        // counts as changed and not as one added and one gone.
        addentry(fresh, "M|g|in octets", "1.1.0")->is64bit = true;
        addentry(fresh, "M|g|fan", "1.3.0");
    }
    TOidFile lib, fresh;
};

TEST_F(UpdateReviewTest, SectionsDetailsAndTicks)
{
    TUpdateReview review(planupdate(lib, fresh));
    EXPECT_FALSE(review.readonly());
    EXPECT_EQ(review.summary(), QStringLiteral("1 added, 1 changed, 1 no longer in the MIB"));
    ASSERT_EQ(review.sections().size(), 3);
    EXPECT_EQ(review.sections().at(0).title, QStringLiteral("Added (1)"));
    EXPECT_EQ(review.itemtext(review.sections().at(1).items.first()), QStringLiteral("M|g|Traffic in"));
    // The differing name is not among the details, since an update keeps the name the user gave.
    EXPECT_EQ(review.itemdetails(review.sections().at(1).items.first()), QStringList{u"is64bit: no -> yes"_qs});
    // One flag for each item in the order of the sections: added, changed, no longer in the MIB.
    // All start ticked.
    EXPECT_EQ(review.chosen(), (QList<bool>{true, true, true}));

    // Leaving out the new entry and the kept one: only the change is made,
    // and the entry no longer in the MIB is deleted.
    review.settick(review.sections().at(0).items.first(), false);
    // A tick in this section means that the entry is kept, so clearing it asks for the deletion.
    review.settick(review.sections().at(2).items.first(), false);
    applyedits(lib, review.edits(lib));
    // Of the two entries, 1.2.0 is deleted and 1.1.0 changed in its place, while 1.3.0 is left
    // out: 2 - 1 = 1.
    ASSERT_EQ(lib.count(), 1);
    EXPECT_EQ(lib.GetOidData(0)->name, QStringLiteral("M|g|Traffic in"));
    EXPECT_TRUE(lib.GetOidData(0)->is64bit);
}

TEST_F(UpdateReviewTest, AComparisonIsReadOnly)
{
    TUpdateReview review(difflibraries(lib, fresh));
    EXPECT_TRUE(review.readonly());
    QStringList titles;
    for (const auto &s : review.sections())
        titles << s.title;
    // The changed entries come last here, at index 2, where an update has them at index 1.
    EXPECT_EQ(titles, (QStringList{u"Only in the file (1)"_qs, u"Only in the library (1)"_qs, u"Changed (1)"_qs}));
    // A comparison shows both names where they differ, the library's first.
    EXPECT_EQ(review.itemtext(review.sections().at(2).items.first()), QStringLiteral("M|g|Traffic in -> M|g|in octets"));
    // Must have no effect on a read-only review, where the item stays ticked.
    review.settick(0, false);
    EXPECT_TRUE(review.ticked(0));
}

TEST_F(UpdateReviewTest, TheWindowTicksIntoTheReviewAndApplies)
{
    ensureapplication();
    TUpdateReview review(planupdate(lib, fresh));
    TUpdateReviewDlg dlg;
    // Fills the window without running it, so its widgets can be checked before any event loop
    // starts.
    dlg.prepare(review, QStringLiteral("Update from MIB"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Update from MIB"));
    EXPECT_EQ(dlg.summarylabel->text(), review.summary());
    ASSERT_EQ(dlg.itemtree->topLevelItemCount(), 3);
    QTreeWidgetItem *added = dlg.itemtree->topLevelItem(0);
    EXPECT_EQ(added->text(0), QStringLiteral("Added (1)"));
    ASSERT_EQ(added->childCount(), 1);
    EXPECT_EQ(added->child(0)->checkState(0), Qt::Checked);
    // The levels are section, item and detail line.
    EXPECT_EQ(dlg.itemtree->topLevelItem(1)->child(0)->child(0)->text(0), QStringLiteral("is64bit: no -> yes"));
    // Unticking a section unticks its items.
    dlg.itemtree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // The ticks reach the review at once, without waiting for Apply.
    EXPECT_EQ(review.chosen(), (QList<bool>{false, true, true}));

    // showreview() returns only when the window is closed, so the click is queued beforehand and
    // runs once the window handles events.
    QTimer::singleShot(0, dlg.applybutton, &QPushButton::click);
    EXPECT_TRUE(dlg.showreview(review, QStringLiteral("Update from MIB")));
    QTimer::singleShot(0, dlg.cancelbutton, &QPushButton::click);
    EXPECT_FALSE(dlg.showreview(review, QStringLiteral("Update from MIB")));
}

TEST_F(UpdateReviewTest, AReadOnlyWindowHasNoTicksAndOnlyClose)
{
    ensureapplication();
    TUpdateReview review(difflibraries(lib, fresh));
    TUpdateReviewDlg dlg;
    dlg.prepare(review, QStringLiteral("Compare with Library"));
    // isVisible() would prove nothing, as it is false for every widget of a window not yet shown.
    // isHidden() tells whether the button itself was hidden.
    EXPECT_TRUE(dlg.applybutton->isHidden());
    EXPECT_EQ(dlg.cancelbutton->text(), QStringLiteral("Close"));
    EXPECT_FALSE(dlg.itemtree->topLevelItem(0)->child(0)->flags() & Qt::ItemIsUserCheckable);
}

} // namespace

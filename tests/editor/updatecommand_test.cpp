// "Update from MIB File..." and "Compare with Library..." without widgets:
// the scratch import's run, the review it shows, and what comes back.

#include "editor/timportcommand.h"
#include "editor/updatecommand.h"
#include "import/importer.h"
#include "oidlibrary/toidfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace oidwright;

namespace {

// Runs TUpdateCommand on a library imported from the first version of a test module, with tquietui
// in place of the import's windows and tfakereview in place of the review window. update() imports
// the chosen files, shows the review and returns the edits without touching the library, so the
// caller has to pass them to applyedits. An empty result stands for a cancelled review, an aborted
// run or nothing to change. compare() shows a read-only review and returns only whether it could.
QString fixture(const QString &relative) { return QDir(QStringLiteral(IMPORT_FIXTURES)).filePath(relative); }

// Takes what the import run shows; parse errors are cancelled.
struct tquietui : TImportUi {
    QStringList messages;
    int summaries = 0;
    int parseerrors = 0;
    void showprogress() override {}
    void hideprogress() override {}
    void setprogresscaption(const QString &) override {}
    void setprogresslabel(const QString &) override {}
    void setprogresscount(const QString &) override {}
    void processevents() override {}
    void showmessage(const QString &text) override { messages << text; }
    TParseErrorAnswer askparseerror(const TParseErrorReport &) override
    {
        // The count shows that the parser did stop at an error, and the answer ends the run.
        ++parseerrors;
        return TParseErrorAnswer::cancel;
    }
    void setlogtext(const QStringList &) override {}
    // Counts the import's own log windows, not to be confused with the review texts tfakereview
    // keeps under the same name.
    void showlogmodal() override { ++summaries; }
};

// Records each review and answers with `apply`, after clearing the ticks
// of the items whose text ends with one of `untick`.
struct tfakereview : TReviewDialog {
    bool apply = true;
    QStringList untick;
    QStringList titles;
    QStringList summaries;
    bool lastreadonly = false;
    bool showreview(TUpdateReview &review, const QString &title) override
    {
        // Recorded before the answer is given, so the number of titles is the number of reviews
        // opened, refused ones included.
        titles << title;
        summaries << review.summary();
        lastreadonly = review.readonly();
        for (int i = 0; i < review.itemcount(); ++i) {
            // as_const keeps the range loop from detaching the shared Qt list.
            for (const QString &end : std::as_const(untick)) {
                if (review.itemtext(i).endsWith(end))
                    review.settick(i, false);
            }
        }
        return apply;
    }
};

class UpdateCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs on a half-filled
        // library.
        ASSERT_TRUE(importfrommib(lib, v(1), fixture(QStringLiteral("update/v1/")),
                                  fixture(QStringLiteral("program/stdmib/")), program()));
    }
    static QString program() { return fixture(QStringLiteral("program")); }
    // The file name is the same for each version, only the folder differs.
    static QString v(int n) { return fixture(QStringLiteral("update/v%1/ZQ-UPDATE-MIB.mib").arg(n)); }

    TOidFile lib;
    tquietui ui;
    tfakereview review;
};

TEST_F(UpdateCommandTest, TheImportRunsAsUsualAndTheTickedItemsComeBack)
{
    // One of the two added entries, so just one insertion may come back.
    review.untick = {QStringLiteral("zq upd fan speed")};
    const int before = lib.count();
    TUpdateCommand command(lib, ui, review, program());
    const std::optional<tupdateedits> edits = command.update({v(2)});
    // Nothing changed until the caller applies.
    EXPECT_EQ(lib.count(), before);
    // Has to stop the test on failure, since the lines below dereference the result.
    ASSERT_TRUE(edits.has_value());
    EXPECT_EQ(ui.summaries, 1);
    EXPECT_EQ(review.titles, QStringList{QStringLiteral("Update from MIB")});
    EXPECT_EQ(review.summaries, QStringList{QStringLiteral("2 added, 3 changed, 1 no longer in the MIB")});
    EXPECT_EQ(edits->inserted.size(), 1);
    EXPECT_EQ(edits->replaced.size(), 3);
    applyedits(lib, *edits);
    // One entry is inserted, the three replaced ones leave the count alone, and the one no longer
    // in the MIB stays because its item kept its tick.
    EXPECT_EQ(lib.count(), before + 1);
}

TEST_F(UpdateCommandTest, CancelledReviewsAndAbortedRunsGiveNothing)
{
    review.apply = false;
    TUpdateCommand command(lib, ui, review, program());
    // The review is shown and refused, which has to look to the caller like a run that found
    // nothing.
    EXPECT_FALSE(command.update({v(2)}).has_value());
    EXPECT_EQ(review.titles.size(), 1);

    // A parse error cancelled: no review.
    QTemporaryDir dir;
    const QString broken = dir.filePath(QStringLiteral("ZQ-UPDATE-MIB.mib"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The brace opened in the second line is never closed, which makes the parser ask.
    f.write("ZQ-UPDATE-MIB DEFINITIONS ::= BEGIN\nzq OBJECT IDENTIFIER ::= {\nEND\n");
    f.close();
    EXPECT_FALSE(command.update({broken}).has_value());
    EXPECT_EQ(ui.parseerrors, 1);
    // Still the one review from the first call, so the aborted run ended before it could show
    // another.
    EXPECT_EQ(review.titles.size(), 1);

    // The same version again: a message instead of an empty review.
    EXPECT_FALSE(command.update({v(1)}).has_value());
    EXPECT_EQ(ui.messages.last(), QStringLiteral("The library is up to date with the chosen files."));
    EXPECT_EQ(review.titles.size(), 1);
}

TEST_F(UpdateCommandTest, CompareShowsTheDifferencesReadOnly)
{
    QTemporaryDir dir;
    TOidFile newer;
    // The second version is imported into a library of its own and saved, because compare() takes
    // a file and not a library.
    ASSERT_TRUE(importfrommib(newer, v(2), fixture(QStringLiteral("update/v2/")),
                              fixture(QStringLiteral("program/stdmib/")), program()));
    const QString file = dir.filePath(QStringLiteral("newer.oidlib"));
    newer.savetofile(file);
    TUpdateCommand command(lib, ui, review, program());
    EXPECT_TRUE(command.compare(file));
    EXPECT_EQ(review.titles, QStringList{QStringLiteral("Compare with Library")});
    EXPECT_TRUE(review.lastreadonly);
    // Differing lookup tables are counted apart from the entries. The numbers need not match those
    // of an update between the same versions, which reports 3 changed.
    EXPECT_EQ(review.summaries.last(), QStringLiteral("2 only in the file, 1 only in the library, 2 changed; lookup tables differing: 1"));

    const QString missing = dir.filePath(QStringLiteral("missing.oidlib"));
    EXPECT_FALSE(command.compare(missing));
    // Being the first message, it also shows that the successful comparison gave none.
    ASSERT_EQ(ui.messages.size(), 1);
    // Only the path and the colon are fixed here, the reason after them is left open.
    EXPECT_TRUE(ui.messages.first().startsWith(missing + QStringLiteral(": ")));
    EXPECT_EQ(review.titles.size(), 1);
}

} // namespace

/*
 * Runs whole splits on real files in a temporary folder and compares the resulting bytes, folder
 * contents and messages. A test puts a file in place, calls AnalyseFile and then split, which
 * works from what the analysis kept in memory. The expected course is that splitMIBs is made
 * first, the modules are written beside the chosen file, and the chosen file moves into splitMIBs
 * last. The failure tests block one of these steps each and check what the steps before it left
 * behind.
 */
#include "splitter/tmodulesplitter.h"
#include "splittertesthelpers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using modcleaver::TModuleSplitter;
using modcleaver::tsplitoutcome;
using namespace splittertest;

namespace {

// The row that stands between two blank messages ahead of the closing text, after a success as
// well as after an error.
const QString stars = QStringLiteral("***********************************************");

// What the two modules of fixtures/two-modules.mib become.
const QByteArray alphaout = crlfbytes("ALPHA-MIB DEFINITIONS ::= BEGIN\n"
                                      "IMPORTS enterprises FROM SNMPv2-SMI;  \n"
                                      "alpha OBJECT IDENTIFIER ::= { enterprises 99991 }\n"
                                      "alphaDescr OBJECT-TYPE\n"
                                      "    SYNTAX DisplayString\n"
                                      "    DESCRIPTION \"names a \n"
                                      "    ::= { alpha 1 }\n"
                                      "/* a * b */\n"
                                      "END\n");
// The blank after \xE9 ends the hex escape; a hex digit in its place would be read as part of the
// number.
const QByteArray betaout = crlfbytes("BETA-MIB DEFINITIONS ::= BEGIN\n"
                                     "beta OBJECT IDENTIFIER ::= { enterprises 99992 }\n"
                                     "\n"
                                     "betaName OBJECT-TYPE\n"
                                     "    DESCRIPTION \"caf\xE9 for two\"\n"
                                     "    ::= { beta 1 }\n"
                                     "END\n");

// Googletest builds a new fixture object for each test, so folder and splitter start out fresh.
// Tests that loop over several inputs keep the same splitter and swap the folder themselves.
class Split : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works with an
        // invalid folder or without the fixture text.
        ASSERT_TRUE(dir.isValid());
        original = readfile(QStringLiteral(SPLITTER_FIXTURES "/two-modules.mib"));
        // readfile reports a file it cannot open by this text, not by an error.
        ASSERT_NE(original, QByteArray("<missing>"));
    }
    QString in(const QString &name) const { return dir.filePath(name); }
    // Returns the full path, ready for AnalyseFile. Folders within the name are created by
    // writefile, so "splitMIBs/x.mib" works before any split.
    QString put(const QString &name, const QByteArray &bytes)
    {
        writefile(in(name), bytes);
        return in(name);
    }
    // The six messages that a successful split adds to those of the analysis.
    QStringList successlines(const QString &chosen) const
    {
        return {QString(),
                stars,
                QString(),
                QDir::toNativeSeparators(chosen),
                QStringLiteral("has been successfully split and moved to:"),
                QDir::toNativeSeparators(in(QStringLiteral("splitMIBs/")))};
    }
    // QList::last() must not be called on an empty list, hence the check.
    QString lastmessage() const { return splitter.messages().isEmpty() ? QString() : splitter.messages().last(); }

    QTemporaryDir dir;
    QByteArray original;
    TModuleSplitter splitter;
};

} // namespace

TEST_F(Split, WritesEachModuleBesideTheFileAndMovesTheFileAway)
{
    const QString chosen = put(QStringLiteral("all-in-one.mib"), original);
    ASSERT_TRUE(splitter.AnalyseFile(chosen));
    ASSERT_EQ(splitter.split(), tsplitoutcome::soSplit);

    // Capitals sort before small letters here. The list is exact, so a leftover working file or an
    // unmoved all-in-one.mib would show up.
    EXPECT_EQ(entries(dir.path()), (QStringList{"ALPHA-MIB.mib", "BETA-MIB.mib", "splitMIBs"}));
    EXPECT_EQ(readfile(in("ALPHA-MIB.mib")), alphaout);
    EXPECT_EQ(readfile(in("BETA-MIB.mib")), betaout);
    EXPECT_EQ(entries(in("splitMIBs")), QStringList{"all-in-one.mib"});
    EXPECT_EQ(readfile(in("splitMIBs/all-in-one.mib")), original);

    // The analysis gives four messages: the heading, a blank one and the two module names. The
    // split appends its six to them.
    QStringList expected{QStringLiteral("Try to split %1 into:").arg(QDir::toNativeSeparators(chosen)), QString(),
                         "ALPHA-MIB", "BETA-MIB"};
    expected << successlines(chosen);
    EXPECT_EQ(splitter.messages(), expected) << str(splitter.messages());
    // A second split would write the modules from memory over files the
    // user may have edited since.
    EXPECT_FALSE(splitter.cansplit());
    // The changed content makes a rewrite visible; with the old content a second write would go
    // unnoticed.
    put(QStringLiteral("ALPHA-MIB.mib"), "edited\r\n");
    EXPECT_EQ(splitter.split(), tsplitoutcome::soRefused);
    EXPECT_EQ(readfile(in("ALPHA-MIB.mib")), QByteArray("edited\r\n"));
    // The refused call adds no message: the list still holds the same ten.
    EXPECT_EQ(splitter.messages(), expected);
}

TEST_F(Split, ReplacesAModuleFileThatIsAlreadyThere)
{
    // Shorter than the new module and different from its first byte on, so the comparison below
    // shows that the content was replaced and not appended to.
    put(QStringLiteral("BETA-MIB.mib"), "an older BETA-MIB\r\n");
    const QString chosen = put(QStringLiteral("all-in-one.mib"), original);
    ASSERT_TRUE(splitter.AnalyseFile(chosen));
    ASSERT_EQ(splitter.split(), tsplitoutcome::soSplit);
    EXPECT_EQ(readfile(in("BETA-MIB.mib")), betaout);
    EXPECT_EQ(readfile(in("splitMIBs/all-in-one.mib")), original);
}

TEST_F(Split, FileNamedAfterOneOfItsModulesIsKept)
{
    // The module file of the same name must not delete the chosen file: the
    // chosen file lands unchanged in splitMIBs, the module beside where it was.
    for (const QString &name : {QStringLiteral("ALPHA-MIB.mib"), QStringLiteral("BETA-MIB.mib"),
                               QStringLiteral("alpha-mib.mib")}) {
        // The third name differs from its module's file name only in case. Where the file system
        // ignores case it is the same file, elsewhere a separate one.
        SCOPED_TRACE(str(name));
        QTemporaryDir fresh;
        // After the swap, fresh holds the folder of the round before and removes it at the end of
        // this round. Each name thus starts in an empty folder.
        dir.swap(fresh);
        const QString chosen = put(name, original);
        ASSERT_TRUE(splitter.AnalyseFile(chosen));
        ASSERT_EQ(splitter.split(), tsplitoutcome::soSplit) << str(splitter.messages());
        EXPECT_EQ(readfile(in("ALPHA-MIB.mib")), alphaout);
        EXPECT_EQ(readfile(in("BETA-MIB.mib")), betaout);
        EXPECT_EQ(entries(in("splitMIBs")), QStringList{name});
        EXPECT_EQ(readfile(in("splitMIBs/") + name), original);
        // Skips the four messages of the analysis. As the splitter is reused, this also shows that
        // AnalyseFile drops the messages of the round before.
        EXPECT_EQ(splitter.messages().mid(4), successlines(chosen));
    }
}

TEST_F(Split, EarlierFilesInSplitMIBsAreNotOverwritten)
{
    // A file an earlier split moved into splitMIBs may have a module's name.
    put(QStringLiteral("splitMIBs/BETA-MIB.mib"), "kept from an earlier split\r\n");
    // With both names taken, the splitter has to prepare its own BETA-MIB without touching either
    // file.
    put(QStringLiteral("splitMIBs/BETA-MIB.mib.new"), "kept too\r\n");
    const QString chosen = put(QStringLiteral("all-in-one.mib"), original);
    ASSERT_TRUE(splitter.AnalyseFile(chosen));
    ASSERT_EQ(splitter.split(), tsplitoutcome::soSplit) << str(splitter.messages());
    EXPECT_EQ(readfile(in("BETA-MIB.mib")), betaout);
    // The exact list also proves that no working file of the split stays behind in splitMIBs.
    EXPECT_EQ(entries(in("splitMIBs")), (QStringList{"BETA-MIB.mib", "BETA-MIB.mib.new", "all-in-one.mib"}));
    EXPECT_EQ(readfile(in("splitMIBs/BETA-MIB.mib")), QByteArray("kept from an earlier split\r\n"));
    EXPECT_EQ(readfile(in("splitMIBs/BETA-MIB.mib.new")), QByteArray("kept too\r\n"));
}

TEST_F(Split, RefusedNameWritesAndMovesNothing)
{
    // The chosen file sits one level down so that a module written as "../EVIL-MIB.mib" would land
    // in dir itself, where the entries check sees it.
    QDir(dir.path()).mkdir(QStringLiteral("inner"));
    const QString chosen = put(QStringLiteral("inner/evil.mib"),
                               crlfbytes("../EVIL-MIB DEFINITIONS ::= BEGIN\nEND\nGOOD-MIB DEFINITIONS ::= BEGIN\nEND\n"));
    EXPECT_FALSE(splitter.AnalyseFile(chosen));
    // Called in spite of the failed analysis: split has to refuse by itself and not rely on its
    // caller.
    EXPECT_EQ(splitter.split(), tsplitoutcome::soRefused);
    EXPECT_EQ(entries(dir.path()), QStringList{"inner"});
    // The harmless GOOD-MIB is not written either, and no splitMIBs folder appears: one bad name
    // stops the whole split.
    EXPECT_EQ(entries(in("inner")), QStringList{"evil.mib"});
    EXPECT_EQ(splitter.messages().last(), QStringLiteral("Splitting refused: no file has been written or moved."));
}

TEST_F(Split, ErrorInTheMiddleKeepsTheStepsDone)
{
    // BETA-MIB.mib is a folder here: no file can replace it.
    QDir(dir.path()).mkpath(QStringLiteral("BETA-MIB.mib/inside"));
    const QString chosen = put(QStringLiteral("all-in-one.mib"), original);
    ASSERT_TRUE(splitter.AnalyseFile(chosen));
    ASSERT_EQ(splitter.split(), tsplitoutcome::soFailed);

    // Modules are written in the order of the text, so ALPHA-MIB is finished before BETA-MIB
    // fails.
    EXPECT_EQ(readfile(in("ALPHA-MIB.mib")), alphaout) << "the first module stays written";
    EXPECT_EQ(readfile(chosen), original) << "the chosen file is not moved";
    EXPECT_EQ(entries(in("splitMIBs")), QStringList{"BETA-MIB.mib"});
    // The module that could not be put in place remains complete in splitMIBs, so its text is not
    // lost.
    EXPECT_EQ(readfile(in("splitMIBs/BETA-MIB.mib")), betaout);
    // An error ends the messages with four entries: blank, stars, blank and the error text.
    const QStringList tail = splitter.messages().mid(splitter.messages().size() - 4);
    EXPECT_EQ(tail.mid(0, 3), (QStringList{QString(), stars, QString()}));
    // Only the start is compared; what follows the full stop is left open.
    EXPECT_TRUE(tail[3].startsWith(QStringLiteral("Error: Cannot replace file \"%1\". ")
                                       .arg(QDir::toNativeSeparators(in("BETA-MIB.mib")))))
        << str(tail[3]);
}

TEST_F(Split, FileOfTheSameNameInSplitMIBsStopsTheLastMove)
{
    // Takes the place the chosen file should move to. Nothing stands in the way of the modules, so
    // the split gets as far as its last step.
    put(QStringLiteral("splitMIBs/all-in-one.mib"), "an older copy\r\n");
    const QString chosen = put(QStringLiteral("all-in-one.mib"), original);
    ASSERT_TRUE(splitter.AnalyseFile(chosen));
    ASSERT_EQ(splitter.split(), tsplitoutcome::soFailed);
    EXPECT_EQ(readfile(in("ALPHA-MIB.mib")), alphaout);
    EXPECT_EQ(readfile(in("BETA-MIB.mib")), betaout);
    // A failed move leaves the chosen file where it was, while both module files are already
    // written.
    EXPECT_EQ(readfile(chosen), original);
    EXPECT_EQ(readfile(in("splitMIBs/all-in-one.mib")), QByteArray("an older copy\r\n"));
    // Giving both paths to one arg() call fills the places in a single pass, so a "%1" within a
    // path is not taken for a place to fill.
    EXPECT_TRUE(lastmessage().startsWith(QStringLiteral("Error: Cannot move file \"%1\" to \"%2\". ")
                                             .arg(QDir::toNativeSeparators(chosen),
                                                  QDir::toNativeSeparators(in("splitMIBs/all-in-one.mib")))))
        << str(lastmessage());
}

TEST_F(Split, TargetFolderThatCannotBeCreated)
{
    // A plain file of this name keeps the folder from being created.
    put(QStringLiteral("splitMIBs"), "a file, not a folder\r\n");
    const QString chosen = put(QStringLiteral("all-in-one.mib"), original);
    ASSERT_TRUE(splitter.AnalyseFile(chosen));
    ASSERT_EQ(splitter.split(), tsplitoutcome::soFailed);
    // No module file is there, which shows that the folder comes before the first write.
    EXPECT_EQ(entries(dir.path()), (QStringList{"all-in-one.mib", "splitMIBs"}));
    EXPECT_EQ(lastmessage(), QStringLiteral("Error: Cannot create folder \"%1\".")
                                 .arg(QDir::toNativeSeparators(in("splitMIBs/"))));
}

TEST_F(Split, ChoosingTheSplitFileAgainFindsItGone)
{
    const QString chosen = put(QStringLiteral("all-in-one.mib"), original);
    ASSERT_TRUE(splitter.AnalyseFile(chosen));
    ASSERT_EQ(splitter.split(), tsplitoutcome::soSplit);
    // The split moved the file into splitMIBs, so the old path leads nowhere.
    EXPECT_FALSE(splitter.AnalyseFile(chosen));
    // The whole list is compared: the ten messages of the split are gone, not followed by this
    // one.
    EXPECT_EQ(splitter.messages(),
              QStringList{QStringLiteral("File %1 does not exist").arg(QDir::toNativeSeparators(chosen))});
}

TEST_F(Split, ModulesAreWrittenInWindows1252WithCrLf)
{
    // The same text in each encoding the reader knows gives the same bytes;
    // a character Windows-1252 lacks becomes "?".
    const QString text = QString::fromUtf8("A-MIB DEFINITIONS ::= BEGIN\n"
                                           "a \"\xE2\x82\xAC \xC3\xA9 \xCE\xA9\"\n"
                                           "END\r"
                                           "B-MIB DEFINITIONS ::= BEGIN\r\n"
                                           "END\n");
    // The euro sign U+20AC becomes the byte 80 and U+00E9 becomes E9, while the Greek U+03A9 has
    // no place in Windows-1252. The input mixes LF, CR and CR LF on purpose; the output has CR LF
    // throughout.
    const QByteArray expecteda = crlfbytes("A-MIB DEFINITIONS ::= BEGIN\na \"\x80 \xE9 ?\"\nEND\n");
    struct row {
        const char *what;
        QByteArray bytes;
    };
    // The byte order marks: FF FE for low byte first, FE FF for high byte first.
    QByteArray utf16le("\xFF\xFE", 2), utf16be("\xFE\xFF", 2);
    for (const QChar c : text) {
        // Splits each 16-bit unit into its two bytes. The euro sign 20AC is stored as AC 20 in
        // utf16le and as 20 AC in utf16be.
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    const row rows[] = {
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
        {"UTF-16 LE", utf16le},
        {"UTF-16 BE", utf16be},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        QTemporaryDir fresh;
        dir.swap(fresh);
        ASSERT_TRUE(splitter.AnalyseFile(put(QStringLiteral("two.mib"), r.bytes)));
        ASSERT_EQ(splitter.split(), tsplitoutcome::soSplit);
        EXPECT_EQ(readfile(in("A-MIB.mib")), expecteda);
        EXPECT_EQ(readfile(in("B-MIB.mib")), crlfbytes("B-MIB DEFINITIONS ::= BEGIN\nEND\n"));
        // The chosen file is moved as it is: its encoding, mark and mixed line breaks survive.
        EXPECT_EQ(readfile(in("splitMIBs/two.mib")), r.bytes);
    }
}

TEST_F(Split, TextBeforeTheFirstHeaderGoesWithTheFirstModule)
{
    // The text covers the edges of the cut: blanks before the first word, text between END and the
    // next header, two blanks after a module name, an indented small "end", and text after the
    // last END.
    const QString chosen = put(QStringLiteral("two.mib"),
                               crlfbytes("  preface\n\nA-MIB DEFINITIONS ::= BEGIN\nEND\nmiddle\n"
                                         "B-MIB  DEFINITIONS ::= BEGIN\n end \nafter\n"));
    ASSERT_TRUE(splitter.AnalyseFile(chosen));
    ASSERT_EQ(splitter.split(), tsplitoutcome::soSplit);
    // One of the two blanks before DEFINITIONS stays part of the name, which gives "B-MIB .mib".
    EXPECT_EQ(entries(dir.path()), (QStringList{"A-MIB.mib", "B-MIB .mib", "splitMIBs"}));
    EXPECT_EQ(readfile(in("A-MIB.mib")), crlfbytes("preface\n\nA-MIB DEFINITIONS ::= BEGIN\nEND\n"));
    // "middle" opens the second module, and "after" is in neither file. Trimming works on the ends
    // of the module text alone: the blank after "end" goes, the one before it stays.
    EXPECT_EQ(readfile(in("B-MIB .mib")), crlfbytes("middle\nB-MIB  DEFINITIONS ::= BEGIN\n end\n"));
}

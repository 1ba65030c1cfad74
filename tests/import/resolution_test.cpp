// Finding and loading the modules a file imports.

#include "importtest.h"
#include "textfile/textfile.h"

#include <QTemporaryDir>

namespace {

// Modules from this folder put zelquor at enterprise number 64999, as the expected OIDs below
// show, so any other number in an OID means that another folder supplied ZQ-SMI. The path ends
// with its separator, since tests append a file name to it directly.
const QString stdFolder() { return folder(fixture(QStringLiteral("program/stdmib"))); }

// Builds a ZQ-SMI module whose enterprise number marks the copy: with 11111, zelquor becomes
// 1.3.6.1.4.1.11111, and an OID below it shows which file was loaded. The header text goes in
// front unchanged, because arg() binds to the literal before the + joins the two.
QString smiModule(const QString &header, int enterprise)
{
    return header
           + QStringLiteral("ZQ-SMI DEFINITIONS ::= BEGIN\r\n"
                            "IMPORTS enterprises FROM ZELQUOR-STANDARD-MIB;\r\n"
                            "zelquor OBJECT IDENTIFIER ::= { enterprises %1 }\r\n"
                            "END\r\n")
                 .arg(enterprise);
}

// Gives each test a temporary folder with a copy of ZQ-BASIC-MIB. Tests write their own modules
// beside it, so the shared fixtures stay unchanged and no test sees the files of another.
class ResolutionTest : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // the folder and the copied module.
        ASSERT_TRUE(dir.isValid());
        chosen = dir.filePath(QStringLiteral("ZQ-BASIC-MIB.mib"));
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("user/ZQ-BASIC-MIB.mib")), chosen));
    }

    // Gives an empty string when the entry is missing, so a failed import shows as an OID mismatch
    // and not as a null dereference.
    QString uptimeOid() const
    {
        const TOidData *e = byName(QStringLiteral("ZQ-BASIC-MIB|zq scalars|zq uptime"));
        return e ? e->oid : QString();
    }

    int statusCount(const QString &line) const { return int(status.count(line)); }

    // Removes the folder and its contents when the fixture object is destroyed at the end of the
    // test.
    QTemporaryDir dir;
    QString chosen;
};

} // namespace

TEST_F(ResolutionTest, UserFolderComesBeforeStandardFolder)
{
    // The standard folder holds a ZQ-SMI too, so 11111 in the OID instead of 64999 proves which
    // folder was asked first.
    writeText(dir.filePath(QStringLiteral("ZQ-SMI.mib")), smiModule(QString(), 11111));
    ASSERT_TRUE(import(chosen, folder(dir.path()), stdFolder()));
    EXPECT_EQ(uptimeOid(), QStringLiteral("1.3.6.1.4.1.11111.1.1.1.0"));
    EXPECT_EQ(statusCount(QStringLiteral("Load: ") + folder(dir.path()) + QStringLiteral("ZQ-SMI.mib")), 1);
}

TEST_F(ResolutionTest, HeaderScanFindsAModuleUnderAnyFileName)
{
    // A commented-out header names another module; the file's real header counts.
    writeText(dir.filePath(QStringLiteral("vendor-defs.txt")),
              smiModule(QStringLiteral("-- ZQ-OTHER DEFINITIONS ::= (the old name)\r\n"), 22222));
    writeText(dir.filePath(QStringLiteral("notes.txt")), QStringLiteral("no module here\r\n"));
    ASSERT_TRUE(import(chosen, folder(dir.path()), stdFolder()));
    // The user folder has no file named after ZQ-SMI, while the standard folder has one. Getting
    // 22222 therefore shows that the header scan of the user folder comes before the name match in
    // the standard folder.
    EXPECT_EQ(uptimeOid(), QStringLiteral("1.3.6.1.4.1.22222.1.1.1.0"));
    EXPECT_TRUE(progress.contains(QStringLiteral("ZQ-SMI|notes.txt")));
    EXPECT_TRUE(progress.contains(QStringLiteral("ZQ-SMI|vendor-defs.txt")));
    // The file being imported is never examined as one of its imports.
    EXPECT_FALSE(progress.contains(QStringLiteral("ZQ-SMI|ZQ-BASIC-MIB.mib")));
}

TEST_F(ResolutionTest, FileNamesMatchWithoutRegardToCase)
{
    // Both the base name and the extension differ in letter case from the usual spelling, and
    // 33333 in the OID shows that this file was still preferred to the standard folder's.
    writeText(dir.filePath(QStringLiteral("zq-smi.MY")), smiModule(QString(), 33333));
    ASSERT_TRUE(import(chosen, folder(dir.path()), stdFolder()));
    EXPECT_EQ(uptimeOid(), QStringLiteral("1.3.6.1.4.1.33333.1.1.1.0"));
}

TEST_F(ResolutionTest, EmptyUserFolderSeeksNoImport)
{
    // The import returns false but raises nothing, unlike an import that was searched for and not
    // found. The standard folder is not searched either, although it holds ZQ-SMI.
    EXPECT_FALSE(import(chosen, QString(), stdFolder()));
    EXPECT_TRUE(lib.importstat.importedlist.isEmpty());
    EXPECT_TRUE(progress.contains(QStringLiteral("ZQ-SMI|")));
    // zelquor is unknown: the objects do not reach the root but still become entries.
    EXPECT_EQ(uptimeOid(), QStringLiteral("1.1.1.1.0"));
}

TEST_F(ResolutionTest, ModulesAreLoadedOnce)
{
    // ZQ-SMI is reached twice, from this module and from ZQ-MIDDLE-MIB, and the two modules import
    // each other. A loader that did not remember what it had read would load ZQ-SMI again and go
    // round the cycle without end.
    writeText(dir.filePath(QStringLiteral("ZQ-TOP-MIB.mib")),
              QStringLiteral("ZQ-TOP-MIB DEFINITIONS ::= BEGIN\r\n"
                             "IMPORTS OBJECT-TYPE, Integer32, zelquor FROM ZQ-SMI\r\n"
                             "        zqMiddle FROM ZQ-MIDDLE-MIB;\r\n"
                             "zqTop OBJECT IDENTIFIER ::= { zqMiddle 1 }\r\n"
                             "zqTopValue OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current\r\n"
                             "    DESCRIPTION \"x\" ::= { zqTop 1 }\r\n"
                             "END\r\n"));
    // Imports back from the chosen module, in other letter case: not loaded again.
    writeText(dir.filePath(QStringLiteral("ZQ-MIDDLE-MIB.mib")),
              QStringLiteral("ZQ-MIDDLE-MIB DEFINITIONS ::= BEGIN\r\n"
                             "IMPORTS zelquor FROM ZQ-SMI zqTop FROM zq-top-mib;\r\n"
                             "zqMiddle OBJECT IDENTIFIER ::= { zelquor 9 }\r\n"
                             "END\r\n"));
    ASSERT_TRUE(import(dir.filePath(QStringLiteral("ZQ-TOP-MIB.mib")), folder(dir.path()), stdFolder()));
    EXPECT_EQ(statusCount(QStringLiteral("Load: ") + stdFolder() + QStringLiteral("ZQ-SMI.mib")), 1);
    EXPECT_EQ(statusCount(QStringLiteral("MIB: ZQ-TOP-MIB")), 1);
    EXPECT_EQ(statusCount(QStringLiteral("MIB: ZQ-MIDDLE-MIB")), 1);
    // Objects of import modules only serve to resolve names.
    EXPECT_EQ(names(), QStringList({QStringLiteral("ZQ-TOP-MIB|zq top|zq top value")}));
    // The arcs come from three modules: zelquor is 64999, zqMiddle adds 9, zqTop 1 and zqTopValue
    // 1, and the final 0 is the scalar's instance.
    EXPECT_EQ(byName(QStringLiteral("ZQ-TOP-MIB|zq top|zq top value"))->oid,
              QStringLiteral("1.3.6.1.4.1.64999.9.1.1.0"));
}

TEST_F(ResolutionTest, MissingImportRaisesAtTheImportsClauseThatNamesIt)
{
    const QString top = dir.filePath(QStringLiteral("ZQ-TOP-MIB.mib"));
    const QString middle = dir.filePath(QStringLiteral("ZQ-MIDDLE-MIB.mib"));
    // The two-argument arg() fills both places in one pass, so an inserted name is not itself
    // searched for place markers.
    const QString header = QStringLiteral("ZQ-%1-MIB DEFINITIONS ::= BEGIN\nIMPORTS\n    zelquor FROM ZQ-SMI\n"
                                          "    zqX FROM %2;\nEND\n");
    const struct {
        const char *topimport;
        const char *middleimport; // null: no middle module
        // The error belongs to the file whose clause names the module, which in the second row is
        // the middle module and not the file the caller chose.
        QString errorfile;
        const char *missing;
    } rows[] = {
        {"ZQ-ABSENT-MIB", nullptr, top, "ZQ-ABSENT-MIB"},
        {"ZQ-MIDDLE-MIB", "ZQ-GONE-MIB", middle, "ZQ-GONE-MIB"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.missing);
        writeText(top, header.arg(QStringLiteral("TOP"), QString::fromUtf8(row.topimport)));
        // A middle module left by an earlier row would satisfy the import. In the first row there
        // is nothing to remove, and the false result is ignored.
        QFile::remove(middle);
        if (row.middleimport)
            writeText(middle, header.arg(QStringLiteral("MIDDLE"), QString::fromUtf8(row.middleimport)));
        try {
            import(top, folder(dir.path()), stdFolder());
            // This failure is not fatal, so the remaining rows still run.
            ADD_FAILURE() << "no error raised";
        } catch (const eparseexception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Missing import module: ") + QString::fromUtf8(row.missing));
            EXPECT_EQ(e.filename(), row.errorfile);
            // Just after the module name, counting line breaks as CR LF.
            const QString text = textfile::readText(row.errorfile);
            const QString clause = QStringLiteral("FROM ") + QString::fromUtf8(row.missing);
            // indexOf counts from 0 and position() from 1, hence the added 1. In the first row the
            // clause starts at index 76 and is 18 long, so the position is 95, that of the
            // semicolon.
            EXPECT_EQ(e.position(), text.indexOf(clause) + clause.size() + 1);
        }
    }
}

namespace {

// A module that imports zelquor from `from`, with one scalar below it.
QString aliasedModule(const QString &from)
{
    // The doubtful import stands on the third line of the text, which the test for a missing
    // successor relies on when it checks the error's line.
    return QStringLiteral("ZQ-ALIASED-MIB DEFINITIONS ::= BEGIN\r\n"
                          "IMPORTS OBJECT-TYPE, Gauge32 FROM ZELQUOR-STANDARD-MIB\r\n"
                          "        zelquor FROM %1;\r\n"
                          "zqAliased OBJECT IDENTIFIER ::= { zelquor 9 }\r\n"
                          "zqValue OBJECT-TYPE\r\n"
                          "    SYNTAX Gauge32\r\n"
                          "    MAX-ACCESS read-only\r\n"
                          "    STATUS current\r\n"
                          "    DESCRIPTION \"A value.\"\r\n"
                          "    ::= { zqAliased 1 }\r\n"
                          "END\r\n")
        .arg(from);
}

} // namespace

TEST_F(ResolutionTest, ExtraFoldersAreSearchedAfterTheUserFolderAndBeforeTheStandardFolder)
{
    // The user folder is separate from dir, so dir, which holds no ZQ-SMI, can serve in the last
    // row as an extra folder that yields nothing.
    QTemporaryDir user, first, second;
    writeText(first.filePath(QStringLiteral("ZQ-SMI.mib")), smiModule(QString(), 33333));
    writeText(second.filePath(QStringLiteral("ZQ-SMI.mib")), smiModule(QString(), 44444));
    const QString program = fixture(QStringLiteral("program"));
    const struct {
        const char *title;
        QStringList extra;
        bool userhasit;
        QString enterprise;
    } rows[] = {
        {"first extra folder wins", {folder(first.path()), folder(second.path())}, false, "33333"},
        {"in the order given", {folder(second.path()), folder(first.path())}, false, "44444"},
        {"user folder first", {folder(first.path())}, true, "11111"},
        {"standard folder last", {folder(dir.path())}, false, "64999"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.title);
        // The third row writes a ZQ-SMI here. Left in place, it would win in the fourth row, which
        // expects the standard folder's 64999.
        QFile::remove(user.filePath(QStringLiteral("ZQ-SMI.mib")));
        if (r.userhasit)
            writeText(user.filePath(QStringLiteral("ZQ-SMI.mib")), smiModule(QString(), 11111));
        // The library is reused for each row, and entries of the previous row must not answer for
        // this one.
        lib.clear();
        ASSERT_TRUE(importfrommib(lib, chosen, folder(user.path()), stdFolder(), program, r.extra));
        EXPECT_EQ(uptimeOid(), QStringLiteral("1.3.6.1.4.1.%1.1.1.1.0").arg(r.enterprise));
    }
}

TEST_F(ResolutionTest, AliasStandsInForAModuleFoundNowhere)
{
    // A standard folder with the fixture modules and an alias table whose
    // first successor does not exist either.
    QTemporaryDir std;
    for (const char *f : {"ZELQUOR-STANDARD-MIB.mib", "ZQ-SMI.mib"})
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("program/stdmib/")) + f, std.filePath(f)));
    // Each row gives an old name, then its successors in order of preference, parted by blanks or
    // tabs, with # starting a comment. The old name is in lower case to show that case does not
    // matter, and the last row has a name without successors.
    writeText(std.filePath(QStringLiteral("module-aliases.txt")),
              QStringLiteral("# old names\r\nzq-old-smi  ZQ-GONE\tZQ-SMI # renamed\r\nZQ-LONELY\r\n"));
    const QString file = dir.filePath(QStringLiteral("ZQ-ALIASED-MIB.mib"));
    writeText(file, aliasedModule(QStringLiteral("ZQ-OLD-SMI")));

    ASSERT_TRUE(import(file, folder(dir.path()), folder(std.path())));
    EXPECT_EQ(statusCount(QStringLiteral("Module ZQ-SMI stands in for ZQ-OLD-SMI")), 1);
    ASSERT_NE(byName(QStringLiteral("ZQ-ALIASED-MIB|zq aliased|zq value")), nullptr);
    // The 64999 comes from ZQ-SMI, the second successor, after ZQ-GONE was not found.
    EXPECT_EQ(byName(QStringLiteral("ZQ-ALIASED-MIB|zq aliased|zq value"))->oid, u"1.3.6.1.4.1.64999.9.1.0");

    // A module found under its own name is never replaced.
    writeText(dir.filePath(QStringLiteral("ZQ-OLD-SMI.mib")),
              smiModule(QString(), 55555).replace(QStringLiteral("ZQ-SMI DEFINITIONS"), QStringLiteral("ZQ-OLD-SMI DEFINITIONS")));
    // The alias table still lists ZQ-OLD-SMI, so the new file in the user folder alone accounts
    // for the change from 64999 to 55555.
    lib.clear();
    ASSERT_TRUE(import(file, folder(dir.path()), folder(std.path())));
    EXPECT_EQ(statusCount(QStringLiteral("Module ZQ-SMI stands in for ZQ-OLD-SMI")), 0);
    EXPECT_EQ(byName(QStringLiteral("ZQ-ALIASED-MIB|zq aliased|zq value"))->oid, u"1.3.6.1.4.1.55555.9.1.0");
}

TEST_F(ResolutionTest, AliasWhoseSuccessorsAreMissingTooIsAMissingImport)
{
    QTemporaryDir std;
    for (const char *f : {"ZELQUOR-STANDARD-MIB.mib", "ZQ-SMI.mib"})
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("program/stdmib/")) + f, std.filePath(f)));
    writeText(std.filePath(QStringLiteral("module-aliases.txt")), QStringLiteral("ZQ-OLD-SMI ZQ-GONE\r\n"));
    const QString file = dir.filePath(QStringLiteral("ZQ-ALIASED-MIB.mib"));
    writeText(file, aliasedModule(QStringLiteral("ZQ-OLD-SMI")));
    try {
        import(file, folder(dir.path()), folder(std.path()));
        FAIL() << "no error";
    } catch (const eparseexception &e) {
        // The message names the module as the IMPORTS clause writes it, not the successor that was
        // tried last.
        EXPECT_EQ(e.message(), u"Missing import module: ZQ-OLD-SMI");
        EXPECT_EQ(e.filename(), file);
        EXPECT_EQ(e.line(), 3);
    }
}

TEST_F(ResolutionTest, ModuleFilesWithoutExtensionAreTheLastResort)
{
    const QString noext = folder(fixture(QStringLiteral("noext")));
    const QString file = noext + QStringLiteral("ZQ-NOEXT-MIB.mib");
    const QString named = QStringLiteral("ZQ-NOEXT-MIB|zq named|zq named value");
    const QString scanned = QStringLiteral("ZQ-NOEXT-MIB|zq scanned|zq scanned value");
    // For a missing entry the result lists the names that were loaded, so the failed comparison
    // itself shows what the import produced.
    auto oidOf = [this](const QString &name) {
        const TOidData *e = byName(name);
        return e ? e->oid : QStringLiteral("<none> among ") + names().join(u',');
    };

    // One found by its name, one by the header scan of the files without an
    // extension; a file with an unknown extension is never examined.
    ASSERT_TRUE(import(file, noext, stdFolder()));
    // Arc 21 comes from the file found by its name and arc 22 from the one found by its header.
    EXPECT_EQ(oidOf(named), u"1.3.6.1.4.1.64999.21.1.0");
    EXPECT_EQ(oidOf(scanned), u"1.3.6.1.4.1.64999.22.1.0");
    EXPECT_EQ(statusCount(QStringLiteral("Load: ") + noext + QStringLiteral("ZQ-NAMED-MIB")), 1);
    EXPECT_EQ(statusCount(QStringLiteral("Load: ") + noext + QStringLiteral("vendor-scanned-defs")), 1);
    EXPECT_TRUE(progress.contains(QStringLiteral("ZQ-SCANNED-MIB|vendor-scanned-defs")));
    EXPECT_FALSE(progress.contains(QStringLiteral("ZQ-SCANNED-MIB|ZQ-SCANNED-MIB.bak")));

    // Where the search by extension finds the module in any folder, even
    // the standard folder after the user folder, that file is taken.
    QTemporaryDir std;
    for (const char *f : {"ZELQUOR-STANDARD-MIB.mib", "ZQ-SMI.mib"})
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("program/stdmib/")) + f, std.filePath(f)));
    // Arc 31 in place of 21 tells this copy from the extension-less one in the user folder.
    writeText(std.filePath(QStringLiteral("ZQ-NAMED-MIB.mib")),
              QStringLiteral("ZQ-NAMED-MIB DEFINITIONS ::= BEGIN\r\n"
                             "IMPORTS zelquor FROM ZQ-SMI;\r\n"
                             "zqNamed OBJECT IDENTIFIER ::= { zelquor 31 }\r\n"
                             "END\r\n"));
    lib.clear();
    ASSERT_TRUE(import(file, noext, folder(std.path())));
    EXPECT_EQ(oidOf(named), u"1.3.6.1.4.1.64999.31.1.0");
    EXPECT_EQ(oidOf(scanned), u"1.3.6.1.4.1.64999.22.1.0");

    // And the extension-less files of the standard folder are searched too.
    QTemporaryDir user;
    ASSERT_TRUE(QFile::copy(file, user.filePath(QStringLiteral("ZQ-NOEXT-MIB.mib"))));
    // The new file name says nothing about the module inside, so the standard folder's header scan
    // has to find it. The new user folder holds the importing module alone.
    ASSERT_TRUE(QFile::copy(noext + QStringLiteral("vendor-scanned-defs"), std.filePath(QStringLiteral("scanned"))));
    lib.clear();
    ASSERT_TRUE(import(user.filePath(QStringLiteral("ZQ-NOEXT-MIB.mib")), folder(user.path()), folder(std.path())));
    EXPECT_EQ(oidOf(scanned), u"1.3.6.1.4.1.64999.22.1.0");
}

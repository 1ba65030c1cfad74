// Conversion of objects into entries, on the fixture modules ZQ-BASIC-MIB
// (well-formed) and ZQ-ODD-MIB (unresolved and malformed objects).

#include "importtest.h"

#include <QTemporaryDir>

namespace {

const QString basicPrefix = QStringLiteral("1.3.6.1.4.1.64999.1.");

bool importOdd(ImportTest *, TOidFile &lib)
{
    return importfrommib(lib, fixture(QStringLiteral("odd/ZQ-ODD-MIB.mib")), folder(fixture(QStringLiteral("odd"))),
                         folder(fixture(QStringLiteral("program/stdmib"))), fixture(QStringLiteral("program")));
}

} // namespace

TEST_F(ImportTest, ScalarsGetValueModesAndInstanceZero)
{
    ASSERT_TRUE(importBasic());
    const struct {
        const char *oid;
        const char *name;
        TValueMode typ;
        bool isunsigned;
        bool is64bit;
    } rows[] = {
        {"1.1.0", "ZQ-BASIC-MIB|zq scalars|zq uptime", vmAbsolute, true, false},
        {"1.2.0", "ZQ-BASIC-MIB|zq scalars|zq in packets", vmDiff, true, true},
        {"1.3.0", "ZQ-BASIC-MIB|zq scalars|zq name", vmString, false, false},
        {"1.8.0", "ZQ-BASIC-MIB|zq scalars|zq storage sizekbytes", vmAbsolute, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.oid);
        const TOidData *e = byOid(basicPrefix + QString::fromUtf8(row.oid));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, QString::fromUtf8(row.name));
        EXPECT_EQ(e->kind, mkDirect);
        EXPECT_EQ(e->typ, row.typ);
        EXPECT_EQ(e->isunsigned, row.isunsigned);
        EXPECT_EQ(e->is64bit, row.is64bit);
    }
    // OBJECT IDENTIFIER and a type defined nowhere are not polled values.
    EXPECT_EQ(byOid(basicPrefix + QStringLiteral("1.4.0")), nullptr);
    EXPECT_EQ(byOid(basicPrefix + QStringLiteral("1.10.0")), nullptr);
    EXPECT_EQ(byOid(basicPrefix + QStringLiteral("1.1.1")), nullptr);
    EXPECT_EQ(byName(QStringLiteral("ZQ-BASIC-MIB|zq scalars|zq uptime"))->description, QStringLiteral("Time since start."));
}

TEST_F(ImportTest, TableColumnsCarryTheirIndexNotation)
{
    ASSERT_TRUE(importBasic());
    const struct {
        const char *oid;
        const char *name;
    } rows[] = {
        // indexed by its own first column
        {"2.1.3", "ZQ-BASIC-MIB|zq port: #[1.3.6.1.4.1.64999.1.2.1.1]|zq port in octets"},
        // indexed by a column of the port table: that table's first string column
        {"3.1.1", "ZQ-BASIC-MIB|zq port stat: #[1.3.6.1.4.1.64999.1.2.1.2]|zq port stat drops"},
        // AUGMENTS: the base entry's OID and INDEX
        {"4.1.1", "ZQ-BASIC-MIB|zq port ext: #[1.3.6.1.4.1.64999.1.2.1.1]|zq port ext speed"},
        // two own indexes; a third that is no column of the table adds nothing
        {"5.1.3", "ZQ-BASIC-MIB|zq link: #[1.3.6.1.4.1.64999.1.5.1.1]|zq link bytes: #[1.3.6.1.4.1.64999.1.5.1.2]"},
        // the first index from another table, the second its own
        {"6.1.2", "ZQ-BASIC-MIB|zq mix: #[1.3.6.1.4.1.64999.1.2.1.2]|zq mix value: #[1.3.6.1.4.1.64999.1.6.1.1]"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.oid);
        const TOidData *e = byOid(basicPrefix + QString::fromUtf8(row.oid));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->name, QString::fromUtf8(row.name));
        EXPECT_EQ(e->kind, mkTable);
    }
    // The first index name is defined nowhere: the columns are dropped,
    // although the second index is a column of the table.
    EXPECT_EQ(byOid(basicPrefix + QStringLiteral("7.1.1")), nullptr);
    EXPECT_EQ(byOid(basicPrefix + QStringLiteral("7.1.2")), nullptr);
    EXPECT_EQ(lib.count(), 18);
}

TEST_F(ImportTest, UnitsScaleAndIndicatorComeFromTheName)
{
    ASSERT_TRUE(importBasic());
    const TOidData *kb = byOid(basicPrefix + QStringLiteral("1.8.0"));
    ASSERT_NE(kb, nullptr);
    EXPECT_EQ(kb->units, QStringLiteral("bytes"));
    EXPECT_EQ(kb->unittype, sutBytes);
    EXPECT_EQ(kb->scale, QStringLiteral("1024"));
    EXPECT_TRUE(kb->scalemultiply);
    EXPECT_EQ(kb->indicator, QStringLiteral("zq storage size"));
    EXPECT_EQ(kb->max, 0);

    // Its own name stands in its description: the name part keeps a leading blank.
    const TOidData *pct = byOid(basicPrefix + QStringLiteral("1.9.0"));
    ASSERT_NE(pct, nullptr);
    EXPECT_EQ(pct->name, QStringLiteral("ZQ-BASIC-MIB|zq scalars| zq cpu load percent"));
    EXPECT_EQ(pct->units, QStringLiteral("%"));
    EXPECT_EQ(pct->unittype, sutPercent);
    EXPECT_EQ(pct->max, 100);
    EXPECT_EQ(pct->indicator, QStringLiteral("zq cpu load"));

    const TOidData *plain = byOid(basicPrefix + QStringLiteral("1.1.0"));
    EXPECT_EQ(plain->units, QStringLiteral("#"));
    EXPECT_EQ(plain->unittype, sutCustom);
    EXPECT_EQ(plain->scale, QStringLiteral("1"));
    EXPECT_FALSE(plain->scalemultiply);
}

TEST_F(ImportTest, StatusProgressAndReportOfAGoodImport)
{
    ASSERT_TRUE(importBasic());
    const QString user = folder(fixture(QStringLiteral("user")));
    const QString std = folder(fixture(QStringLiteral("program/stdmib")));
    QStringList mainlines;
    for (const QString &s : status) {
        if (s.startsWith(QStringLiteral("Load: ")) || s.startsWith(QStringLiteral("MIB: ")))
            mainlines << s;
    }
    // The standard module is sought again because ZQ-SMI imports from it.
    EXPECT_EQ(mainlines, QStringList({
                             QStringLiteral("Load: ") + user + QStringLiteral("ZQ-BASIC-MIB.mib"),
                             QStringLiteral("MIB: ZQ-BASIC-MIB"),
                             QStringLiteral("Load: ") + std + QStringLiteral("ZQ-SMI.mib"),
                             QStringLiteral("MIB: ZQ-SMI"),
                             QStringLiteral("Load: ") + std + QStringLiteral("ZELQUOR-STANDARD-MIB.mib"),
                             QStringLiteral("MIB: ZELQUOR-STANDARD-MIB"),
                         }));
    EXPECT_TRUE(status.contains(QStringLiteral(
        "zqUptime:  org(iso,???) -> dod(org,???) -> internet(dod,???) -> private(internet,???) -> "
        "enterprises(private,???) -> zelquor(enterprises,???) -> zqBasic(zelquor,???) -> "
        "zqScalars(zqBasic,???) -> zqUptime(zqScalars,???) -> ")));
    EXPECT_EQ(progress, QStringList({"ZQ-SMI|", "ZELQUOR-STANDARD-MIB|"}));
    ASSERT_FALSE(counters.isEmpty());
    const QString total = counters.last().mid(counters.last().indexOf(u'/') + 1);
    EXPECT_EQ(counters.first(), QStringLiteral("raw counter 1/") + total);
    EXPECT_EQ(counters.size(), total.toInt());

    QStringList report;
    lib.importstat.report(report);
    EXPECT_EQ(report, QStringList({
                          QString(),
                          QStringLiteral("Report for ") + fixture(QStringLiteral("user/ZQ-BASIC-MIB.mib")) + u':',
                          QStringLiteral("Sucessfully included files: 2 of 2"),
                          QStringLiteral("Sucessfully imported OIDs: 20 of 20"),
                          QStringLiteral("OIDs that were useful for Orvane: 18"),
                      }));
}

TEST_F(ImportTest, UnresolvedObjectsAreReported)
{
    EXPECT_FALSE(importOdd(this, lib));
    expectNamedOids({
        {"1.7.1.0", "ZQ-ODD-MIB|zq floating|zq float value"},  // parent exists, no root
        {"1.2.1.3.0", "ZQ-ODD-MIB|zq loopa|zq loop value"},    // a ring of parents
        // AUGMENTS base missing: the table's own entry serves
        {"1.3.6.1.4.1.64999.2.1.1.1", "ZQ-ODD-MIB|zq ghost: #[1.3.6.1.4.1.64999.2.1.1.1]|zq ghost id"},
        // the naming column passes over a member of an unknown type
        {"1.3.6.1.4.1.64999.2.3.1.1", "ZQ-ODD-MIB|zq ref: #[1.3.6.1.4.1.64999.2.2.1.3]|zq ref value"},
    });
    EXPECT_TRUE(status.contains(QStringLiteral("base table zqNoEntrynot found")));
    EXPECT_EQ(lib.count(), 6);

    QStringList report;
    lib.importstat.report(report);
    EXPECT_EQ(report, QStringList({
                          QString(),
                          QStringLiteral("Report for ") + fixture(QStringLiteral("odd/ZQ-ODD-MIB.mib")) + u':',
                          QStringLiteral("Sucessfully included files: 2 of 2"),
                          QStringLiteral("Sucessfully imported OIDs: 4 of 6"),
                          QStringLiteral("OIDs that could not be completely resolved: 5"),
                          QStringLiteral("  - zqOrphan -> OBJECT-TYPE"),
                          QStringLiteral("  - zqFloatValue -> OBJECT-TYPE"),
                          QStringLiteral("  - zqFloatValue -> zqNowhereRoot.1.7.1"),
                          QStringLiteral("  - zqLoopValue -> OBJECT-TYPE"),
                          QStringLiteral("  - zqLoopValue -> zqLoopA.1.2.1.3"),
                          QStringLiteral("OIDs that could not be found at all: 1"),
                          QStringLiteral("  - MissingTextType -> MissingTextType"),
                          QStringLiteral("OIDs that were useful for Orvane: 6"),
                      }));
}

TEST_F(ImportTest, ReimportReplacesEntriesByName)
{
    ASSERT_TRUE(importBasic());
    const QStringList first = names();
    const QStringList firsttables = lookupNames();
    ASSERT_TRUE(importBasic());
    EXPECT_EQ(names(), first);
    EXPECT_EQ(lookupNames(), firsttables);
}

TEST_F(ImportTest, ReplaceListAndDescriptionLimit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("program"));
    QDir().mkpath(program + QStringLiteral("/stdmib"));
    for (const QString &f : {QStringLiteral("ZELQUOR-STANDARD-MIB.mib"), QStringLiteral("ZQ-SMI.mib")})
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("program/stdmib/") + f), program + QStringLiteral("/stdmib/") + f));
    writeText(program + QStringLiteral("/replacelist.txt"), QStringLiteral("ZQ=zelquor\r\nport=interface\r\n"));

    const QString body = QStringLiteral(
        "ZQ-LONG-MIB DEFINITIONS ::= BEGIN\r\n"
        "IMPORTS OBJECT-TYPE, Integer32, zelquor FROM ZQ-SMI;\r\n"
        "zqLong OBJECT IDENTIFIER ::= { zelquor 3 }\r\n"
        "zqPortWhole OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current\r\n"
        "    DESCRIPTION \"%1\" ::= { zqLong 1 }\r\n"
        "zqPortCut OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current\r\n"
        "    DESCRIPTION \"%2\" ::= { zqLong 2 }\r\n"
        "END\r\n");
    const QString file = dir.filePath(QStringLiteral("ZQ-LONG-MIB.mib"));
    writeText(file, body.arg(QString(4096, u'w'), QString(4097, u'c')));

    ASSERT_TRUE(import(file, folder(dir.path()), folder(program + QStringLiteral("/stdmib")), program));
    const TOidData *whole = byOid(QStringLiteral("1.3.6.1.4.1.64999.3.1.0"));
    const TOidData *cut = byOid(QStringLiteral("1.3.6.1.4.1.64999.3.2.0"));
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(whole->name, QStringLiteral("ZQ-LONG-MIB|zelquor long|zelquor interface whole"));
    EXPECT_EQ(whole->indicator, QStringLiteral("zelquor interface whole"));
    EXPECT_EQ(whole->description, QString(4096, u'w'));
    EXPECT_EQ(cut->description.size(), 3800 + 109);
    EXPECT_TRUE(cut->description.startsWith(QString(3800, u'c') + QStringLiteral(" ###### This description is too long")));
}

TEST_F(ImportTest, ObjectsOfTheStandardModuleJoinEveryImport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString stdmib = program + QStringLiteral("/stdmib/");
    QDir().mkpath(stdmib);
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("program/stdmib/ZQ-SMI.mib")), stdmib + QStringLiteral("ZQ-SMI.mib")));
    QFile std(fixture(QStringLiteral("program/stdmib/ZELQUOR-STANDARD-MIB.mib")));
    ASSERT_TRUE(std.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(std.readAll());
    text.replace(QStringLiteral("\nEND"), QStringLiteral("\nzqStdCounter OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-only\n"
                                                         "    STATUS current DESCRIPTION \"x\" ::= { enterprises 64999 100 }\nEND"));
    writeText(stdmib + QStringLiteral("ZELQUOR-STANDARD-MIB.mib"), text);

    ASSERT_TRUE(import(fixture(QStringLiteral("user/ZQ-BASIC-MIB.mib")), folder(fixture(QStringLiteral("user"))), stdmib,
                       program));
    // First in the library, named after the chosen module; the second copy of
    // the standard module (ZQ-SMI imports from it) is not converted again.
    ASSERT_EQ(lib.count(), 19);
    EXPECT_EQ(lib.GetOidData(0)->name, QStringLiteral("ZQ-BASIC-MIB|enterprises|zq std counter"));
    EXPECT_EQ(lib.GetOidData(0)->oid, QStringLiteral("1.3.6.1.4.1.64999.100.0"));
    EXPECT_EQ(lib.GetOidData(0)->typ, vmDiff);
}

TEST_F(ImportTest, ConversionErrorKeepsWhatWasAddedAndNamesSharedTables)
{
    const QString file = writeOwnModule(QStringLiteral("ZQ-INPLACE-MIB.mib"), QStringLiteral(
                        "ZQ-INPLACE-MIB DEFINITIONS ::= BEGIN\n"
                        "IMPORTS OBJECT-TYPE, Integer32, zelquor FROM ZQ-SMI;\n"
                        "zqIn OBJECT IDENTIFIER ::= { zelquor 4 }\n"
                        "zqA OBJECT-TYPE SYNTAX INTEGER { on(1), off(2) } MAX-ACCESS read-only STATUS current\n"
                        "    DESCRIPTION \"a\" ::= { zqIn 1 }\n"
                        "zqB OBJECT-TYPE SYNTAX INTEGER { on(1), off(2) } MAX-ACCESS read-only STATUS current\n"
                        "    DESCRIPTION \"b\" ::= { zqIn 2 }\n"
                        "zqTable OBJECT-TYPE SYNTAX SEQUENCE OF ZqEntry MAX-ACCESS not-accessible STATUS current\n"
                        "    DESCRIPTION \"t\" ::= { zqIn 3 }\n"
                        "zqEntry OBJECT-TYPE SYNTAX SEQUENCE { zqCol Integer32 } MAX-ACCESS not-accessible\n"
                        "    STATUS current DESCRIPTION \"e\" INDEX { zqCol } ::= { zqTable 1 }\n"
                        "zqCol OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current\n"
                        "    DESCRIPTION \"c\" ::= { zqEntry 1 }\n"
                        "END\n"));
    try {
        importOwn(file);
        ADD_FAILURE() << "no error raised";
    } catch (const eimporterror &e) {
        EXPECT_EQ(e.filename(), file);
        EXPECT_TRUE(e.message().contains(QStringLiteral("zqEntry"))) << e.message().toStdString();
    }
    EXPECT_EQ(names(), QStringList({"ZQ-INPLACE-MIB|zq in|zqa", "ZQ-INPLACE-MIB|zq in|zqb"}));
    EXPECT_EQ(lookupNames(), QStringList({"oid.zq-inplace-mib.multiple.zqa-zqb"}));
}

// Objects that are each other's parent, a value below such a pair, and
// siblings that share a parent: each chain is walked from its own object,
// so the pair stops at its own repeated name.
TEST_F(ImportTest, ChainsOfPairsAndSiblings)
{
    EXPECT_FALSE(importfrommib(lib, fixture(QStringLiteral("ring/ZQ-RING-MIB.mib")), folder(fixture(QStringLiteral("ring"))),
                               folder(fixture(QStringLiteral("program/stdmib"))), fixture(QStringLiteral("program"))));
    expectNamedOids({
        {"1.2.1.0", "ZQ-RING-MIB|zq ringb|zq ringa"},
        {"1.1.2.0", "ZQ-RING-MIB|zq ringa|zq ringb"},
        {"1.2.1.3.0", "ZQ-RING-MIB|zq ringa|zq ringc"},
        {"1.3.6.1.4.1.64999.3.1.1.0", "ZQ-RING-MIB|zq ring scalars|zq ring one"},
        {"1.3.6.1.4.1.64999.3.1.2.0", "ZQ-RING-MIB|zq ring scalars|zq ring two"},
        {"1.3.6.1.4.1.64999.3.1.3.1.0", "ZQ-RING-MIB|zq ring deeper|zq ring three"},
    });
    EXPECT_EQ(lib.count(), 6);

    QStringList report;
    lib.importstat.report(report);
    const QStringList unresolved = report.mid(4, 7);
    EXPECT_EQ(unresolved, QStringList({
                              QStringLiteral("OIDs that could not be completely resolved: 6"),
                              QStringLiteral("  - zqRingA -> OBJECT-TYPE"),
                              QStringLiteral("  - zqRingA -> zqRingA.1.2.1"),
                              QStringLiteral("  - zqRingB -> OBJECT-TYPE"),
                              QStringLiteral("  - zqRingB -> zqRingB.1.1.2"),
                              QStringLiteral("  - zqRingC -> OBJECT-TYPE"),
                              QStringLiteral("  - zqRingC -> zqRingA.1.2.1.3"),
                          }));
}

// A name defined twice, the second time below a value that is below its
// first definition: the parent name finds the first definition, so the
// second one's chain runs into its own name and stops there, while the
// objects below the first definition resolve.
TEST_F(ImportTest, NameDefinedTwiceStopsAtItsOwnName)
{
    EXPECT_FALSE(importfrommib(lib, fixture(QStringLiteral("ring/ZQ-TWICE-MIB.mib")), folder(fixture(QStringLiteral("ring"))),
                               folder(fixture(QStringLiteral("program/stdmib"))), fixture(QStringLiteral("program"))));
    expectNamedOids({
        {"1.3.6.1.4.1.64999.4.1.1.0", "ZQ-TWICE-MIB|zq twice node|zq twice value"},
        {"1.1.2.0", "ZQ-TWICE-MIB|zq twice value|zq twice node"},
        {"1.3.6.1.4.1.64999.4.1.3.0", "ZQ-TWICE-MIB|zq twice node|zq twice leaf"},
    });
    EXPECT_EQ(lib.count(), 3);
    EXPECT_TRUE(status.contains(QStringLiteral("zqTwiceNode:  zqTwiceValue(zqTwiceNode,???) -> zqTwiceNode(zqTwiceValue,???) -> ")));

    QStringList report;
    lib.importstat.report(report);
    EXPECT_TRUE(report.contains(QStringLiteral("  - zqTwiceNode -> zqTwiceNode.1.1.2")));
}

// The group is found once per table, but each column of a table indexed by
// another table's column records the member type the search for the naming
// column passed over, and each column of a table augmenting a missing entry
// reports it.
TEST_F(ImportTest, EveryColumnOfATableReportsWhatItsGroupMissed)
{
    const QString path = writeOwnModule(QStringLiteral("ZQ-NAMING-MIB.mib"), QStringLiteral(
        "ZQ-NAMING-MIB DEFINITIONS ::= BEGIN\n"
        "IMPORTS OBJECT-TYPE, Integer32, zelquor FROM ZQ-SMI;\n"
        "zqNaming OBJECT IDENTIFIER ::= { zelquor 5 }\n"
        "zqOtherTable OBJECT-TYPE SYNTAX SEQUENCE OF ZqOtherEntry MAX-ACCESS not-accessible STATUS current\n"
        "    DESCRIPTION \"Named rows.\" ::= { zqNaming 1 }\n"
        "zqOtherEntry OBJECT-TYPE SYNTAX ZqOtherEntry MAX-ACCESS not-accessible STATUS current\n"
        "    DESCRIPTION \"A row.\" INDEX { zqOtherKey } ::= { zqOtherTable 1 }\n"
        "ZqOtherEntry ::= SEQUENCE { zqOtherKey Integer32, zqOtherLabel MissingTextType, zqOtherName OCTET STRING }\n"
        "zqOtherKey OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current\n"
        "    DESCRIPTION \"Key.\" ::= { zqOtherEntry 1 }\n"
        "zqOtherName OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only STATUS current\n"
        "    DESCRIPTION \"Name.\" ::= { zqOtherEntry 3 }\n"
        "zqRefTable OBJECT-TYPE SYNTAX SEQUENCE OF ZqRefEntry MAX-ACCESS not-accessible STATUS current\n"
        "    DESCRIPTION \"Refers to others.\" ::= { zqNaming 2 }\n"
        "zqRefEntry OBJECT-TYPE SYNTAX ZqRefEntry MAX-ACCESS not-accessible STATUS current\n"
        "    DESCRIPTION \"One reference.\" INDEX { zqOtherKey } ::= { zqRefTable 1 }\n"
        "ZqRefEntry ::= SEQUENCE { zqRefA Integer32, zqRefB Integer32, zqRefC Integer32 }\n"
        "zqRefA OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION \"A.\" ::= { zqRefEntry 1 }\n"
        "zqRefB OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION \"B.\" ::= { zqRefEntry 2 }\n"
        "zqRefC OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION \"C.\" ::= { zqRefEntry 3 }\n"
        "zqGhostTable OBJECT-TYPE SYNTAX SEQUENCE OF ZqGhostEntry MAX-ACCESS not-accessible STATUS current\n"
        "    DESCRIPTION \"Ghosts.\" ::= { zqNaming 3 }\n"
        "zqGhostEntry OBJECT-TYPE SYNTAX ZqGhostEntry MAX-ACCESS not-accessible STATUS current\n"
        "    DESCRIPTION \"One ghost.\" AUGMENTS { zqNoEntry } INDEX { zqGhostId } ::= { zqGhostTable 1 }\n"
        "ZqGhostEntry ::= SEQUENCE { zqGhostId Integer32, zqGhostValue Integer32 }\n"
        "zqGhostId OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION \"Id.\" ::= { zqGhostEntry 1 }\n"
        "zqGhostValue OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION \"V.\" ::= { zqGhostEntry 2 }\n"
        "END\n"));
    EXPECT_FALSE(importOwn(path));
    expectNamedOids({
        {"1.3.6.1.4.1.64999.5.1.1.1", "ZQ-NAMING-MIB|zq other: #[1.3.6.1.4.1.64999.5.1.1.1]|zq other key"},
        {"1.3.6.1.4.1.64999.5.1.1.3", "ZQ-NAMING-MIB|zq other: #[1.3.6.1.4.1.64999.5.1.1.1]|zq other name"},
        {"1.3.6.1.4.1.64999.5.2.1.1", "ZQ-NAMING-MIB|zq ref: #[1.3.6.1.4.1.64999.5.1.1.3]|zq refa"},
        {"1.3.6.1.4.1.64999.5.2.1.2", "ZQ-NAMING-MIB|zq ref: #[1.3.6.1.4.1.64999.5.1.1.3]|zq refb"},
        {"1.3.6.1.4.1.64999.5.2.1.3", "ZQ-NAMING-MIB|zq ref: #[1.3.6.1.4.1.64999.5.1.1.3]|zq refc"},
        {"1.3.6.1.4.1.64999.5.3.1.1", "ZQ-NAMING-MIB|zq ghost: #[1.3.6.1.4.1.64999.5.3.1.1]|zq ghost id"},
        {"1.3.6.1.4.1.64999.5.3.1.2", "ZQ-NAMING-MIB|zq ghost: #[1.3.6.1.4.1.64999.5.3.1.1]|zq ghost value"},
    });
    EXPECT_EQ(lib.importstat.notfoundoidlist, QStringList(3, QStringLiteral("MissingTextType=MissingTextType")));
    EXPECT_EQ(status.count(QStringLiteral("base table zqNoEntrynot found")), 2);
}

// Parents deeper than the walks kept per parent are walked in full; the
// OIDs and names are the same either way.
TEST_F(ImportTest, LongLinesOfParentsResolve)
{
    QString text = QStringLiteral("ZQ-DEEP-MIB DEFINITIONS ::= BEGIN\n"
                                  "IMPORTS OBJECT-TYPE, Integer32, zelquor FROM ZQ-SMI;\n"
                                  "zqDeep0 OBJECT IDENTIFIER ::= { zelquor 9 }\n");
    for (int i = 1; i <= 600; ++i) {
        text += QStringLiteral("zqDeep%1 OBJECT IDENTIFIER ::= { zqDeep%2 %3 }\n").arg(i).arg(i - 1).arg(i % 7 + 1);
        if (i % 150 == 0) {
            text += QStringLiteral("zqValue%1 OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current\n"
                                   "    DESCRIPTION \"At depth %1.\" ::= { zqDeep%1 1 }\n")
                        .arg(i);
        }
    }
    text += QStringLiteral("END\n");
    EXPECT_TRUE(importOwn(writeOwnModule(QStringLiteral("ZQ-DEEP-MIB.mib"), text)));
    EXPECT_EQ(lib.count(), 4);
    QString oid = QStringLiteral("1.3.6.1.4.1.64999.9");
    for (int i = 1; i <= 600; ++i) {
        oid += u'.' + QString::number(i % 7 + 1);
        if (i % 150 == 0) {
            SCOPED_TRACE(i);
            const TOidData *e = byOid(oid + QStringLiteral(".1.0"));
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->description, QStringLiteral("At depth %1.").arg(i));
        }
    }
    // The status line of each value names its whole chain, highest first,
    // the same whether the chain came from kept walks or was walked in full.
    QString above;
    for (int i = 150; i <= 600; i += 150) {
        SCOPED_TRACE(i);
        const QString head = QStringLiteral("zqValue%1:  ").arg(i);
        const auto line = std::find_if(status.cbegin(), status.cend(), [&](const QString &s) { return s.startsWith(head); });
        ASSERT_NE(line, status.cend());
        const QString own = QStringLiteral("zqValue%1(zqDeep%1,???) -> ").arg(i);
        ASSERT_TRUE(line->endsWith(own)) << qPrintable(line->right(200));
        const QString chain = line->mid(head.size(), line->size() - head.size() - own.size());
        EXPECT_TRUE(chain.startsWith(QStringLiteral("org(iso,???) -> dod(org,???) -> ")));
        EXPECT_EQ(chain.count(QStringLiteral(" -> ")), 7 + i);
        EXPECT_TRUE(chain.endsWith(QStringLiteral("zqDeep%1(zqDeep%2,???) -> ").arg(i).arg(i - 1)));
        if (!above.isEmpty()) {
            EXPECT_TRUE(chain.startsWith(above));
        }
        above = chain;
    }
}

// oidwright-cli import --keep-edits and oidwright-cli diff: output lines,
// exit statuses and the written library.

#include "cli/cli.h"
#include "clirun.h"
#include "oidlibrary/toidfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs import and diff on fixture MIBs and checks the printed lines, the exit statuses and the
// libraries written. SetUp imports two versions of one MIB into v1 and v2 in a new folder, and the
// tests compare, update or damage copies there, so the fixtures stay as they are. IMPORT_FIXTURES
// has to be defined by the build as a string literal, as it is pasted into QStringLiteral; fixture
// resolves paths below it.
QString fixture(const QString &relative) { return QDir(QStringLiteral(IMPORT_FIXTURES)).filePath(relative); }

using clitest::tresult;

tresult run(const QStringList &args) { return clitest::runcli(args, fixture(QStringLiteral("program"))); }

// Agent and group part of an entry name; the tests append the last part.
const QString scalars = QStringLiteral("ZQ-UPDATE-MIB|zq upd scalars|");

class LibraryCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        v1 = dir.filePath(QStringLiteral("v1.oidlib"));
        v2 = dir.filePath(QStringLiteral("v2.oidlib"));
        // If either import fails, the assertion ends SetUp and gtest skips the test body, so no
        // test works on a missing library.
        ASSERT_EQ(importversion("v1", v1).code, 0);
        ASSERT_EQ(importversion("v2", v2).code, 0);
    }

    tresult importversion(const char *version, const QString &output, const QStringList &more = {})
    {
        // Options in more go before the MIB, which stays the last argument.
        return run(QStringList{"import", "--std-folder", fixture(QStringLiteral("program/stdmib")), "--output", output} +
                   more + QStringList{mib(version)});
    }

    static QString mib(const char *version)
    {
        return fixture(QStringLiteral("update/%1/ZQ-UPDATE-MIB.mib").arg(QString::fromLatin1(version)));
    }

    QTemporaryDir dir;
    QString v1, v2;
};

TEST_F(LibraryCommandsTest, DiffPrintsOneLinePerDifferenceAndExitsOneWhenTheyDiffer)
{
    // diff has three exit statuses: 0 for equal libraries, 1 for a difference, 2 for an error.
    const tresult same = run({"diff", v1, v1});
    EXPECT_EQ(same.code, 0);
    EXPECT_EQ(same.out, QString());
    EXPECT_EQ(same.err, QString());

    const tresult r = run({"diff", v1, v2});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    const QString ports = QStringLiteral("ZQ-UPDATE-MIB|zq upd port: #[1.3.6.1.4.1.64999.40.2.1.1]|");
    // The whole output in order: changed and removed entries, then added ones, then lookup tables,
    // with indented lines giving old and new values. The empty last string comes from the newline
    // that ends the output.
    EXPECT_EQ(r.out.split(u'\n'), (QStringList{
                                      u"~ "_qs + scalars + u"zq upd in octets"_qs,
                                      u"  is64bit: no -> yes"_qs,
                                      u"  description: Octets received. -> Octets received, 64 bits."_qs,
                                      u"- "_qs + scalars + u"zq upd retired"_qs,
                                      u"~ "_qs + ports + u"zq upd port speed"_qs,
                                      u"  type: vmAbsolute -> vmDiff"_qs,
                                      u"  is64bit: no -> yes"_qs,
                                      u"+ "_qs + scalars + u"zq upd fan speed"_qs,
                                      u"+ "_qs + ports + u"zq upd port errors"_qs,
                                      u"~ lookup oid.zq-update-mib.zqupdscalars.zqupdstate"_qs,
                                      u"  3: (none) -> testing"_qs,
                                      QString(),
                                  }));
}

TEST_F(LibraryCommandsTest, DiffErrorsAndUsage)
{
    const QString missing = dir.filePath(QStringLiteral("missing.oidlib"));
    tresult r = run({"diff", v1, missing});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.startsWith(missing + QStringLiteral(":1: "))) << r.err.toStdString();
    EXPECT_EQ(r.out, QString());

    const QString broken = dir.filePath(QStringLiteral("broken.oidlib"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<?xml version=\"1.0\"?>\n<oidlist>\n<list>\n</oidlist>\n");
    f.close();
    r = run({"diff", broken, v1});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.startsWith(broken + QStringLiteral(":4: "))) << r.err.toStdString();

    r = run({"diff", v1});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("oidwright-cli: diff needs exactly two libraries\n")));
    r = run({"diff", "--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: oidwright-cli diff OLD NEW\n")));
    r = run({"--help"});
    EXPECT_TRUE(r.out.contains(QStringLiteral("oidwright-cli diff OLD NEW")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("--keep-edits")));
}

TEST_F(LibraryCommandsTest, KeepEditsUpdatesTheLibraryAndPrintsTheReport)
{
    // The user renames an entry and sets its units.
    TOidFile curated;
    ASSERT_EQ(curated.loadfromfile(v1), QString());
    for (int i = 0; i < curated.count(); ++i) {
        if (curated.GetOidData(i)->name == scalars + QStringLiteral("zq upd in octets")) {
            curated.rename(i, scalars + QStringLiteral("Traffic in"));
            // The test relies on the entry keeping its index through rename, so i still means the
            // same entry here.
            curated.GetOidData(i)->units = QStringLiteral("Mbit/s");
            curated.GetOidData(i)->unittype = sutCustom;
        }
    }
    // Overwrites v1 with the user's version, which the import below takes as its --into library.
    curated.savetofile(v1);
    const QString out = dir.filePath(QStringLiteral("out.oidlib"));
    const tresult r = importversion("v2", out, {"--into", v1, "--keep-edits"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n');
    ASSERT_GE(lines.size(), 3);
    // The counts match the diff of v1 and v2: fan speed and port errors are added; in octets, port
    // speed and one lookup table are changed; retired is gone from the MIB.
    EXPECT_EQ(lines.mid(0, 3), (QStringList{u"Added: 2"_qs, u"Changed: 3"_qs, u"No longer in the MIB: 1"_qs}));
    // The changed entry is reported under the user's name, not the generated one.
    EXPECT_TRUE(lines.contains(u"~ "_qs + scalars + u"Traffic in"_qs));
    EXPECT_TRUE(lines.contains(u"! "_qs + scalars + u"zq upd retired"_qs));

    TOidFile updated;
    ASSERT_EQ(updated.loadfromfile(out), QString());
    // Two more, not one: the entry no longer in the MIB is reported but stays in the library.
    EXPECT_EQ(updated.count(), curated.count() + 2);
    const TOidData *traffic = updated.findentry(scalars + QStringLiteral("Traffic in"));
    ASSERT_NE(traffic, nullptr);
    // The user's units survive while is64bit comes from the new MIB, both on the same entry.
    EXPECT_EQ(traffic->units, QStringLiteral("Mbit/s"));
    EXPECT_TRUE(traffic->is64bit);
    // The renamed entry was recognised; otherwise the import would have added it again under its
    // generated name.
    EXPECT_EQ(updated.findentry(scalars + QStringLiteral("zq upd in octets")), nullptr);

    // A plain import into the same library brings the generated name back.
    const tresult plain = importversion("v2", out, {"--into", v1});
    EXPECT_EQ(plain.code, 0);
    // The report belongs to --keep-edits; a plain import prints nothing.
    EXPECT_EQ(plain.out, QString());
    TOidFile replaced;
    ASSERT_EQ(replaced.loadfromfile(out), QString());
    EXPECT_NE(replaced.findentry(scalars + QStringLiteral("zq upd in octets")), nullptr);
}

TEST_F(LibraryCommandsTest, KeepEditsNeedsALibraryAndLeavesOutputAloneOnAnError)
{
    const QString out = dir.filePath(QStringLiteral("out.oidlib"));
    tresult r = importversion("v2", out, {"--keep-edits"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("oidwright-cli: --keep-edits needs --into\n")));
    // The usage error comes before any output is written.
    EXPECT_FALSE(QFile::exists(out));

    const QString missing = dir.filePath(QStringLiteral("missing.oidlib"));
    r = importversion("v2", out, {"--into", missing, "--keep-edits"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.startsWith(missing + QStringLiteral(":1: ")));
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace

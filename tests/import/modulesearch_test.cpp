#include "import/modulesearch.h"
#include "printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mibimport;

namespace {

void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

QByteArray header(const char *module) { return QByteArray(module) + " DEFINITIONS ::= BEGIN\r\nEND\r\n"; }

} // namespace

TEST(ModuleSearch, TriesTheTenNamesInOrder)
{
    const struct {
        const char *module;
        QStringList files; // created in the folder, each holding the header of the module
        const char *expected;
    } rows[] = {
        {"FOO-MIB", {"FOO-MIB.mib", "FOO-MIB.my"}, "FOO-MIB.mib"},
        {"FOO-MIB", {"FOO-MIB.my", "FOO-MIB.txt"}, "FOO-MIB.my"},
        {"FOO-MIB", {"FOO-MIB.txt", "FOO-MIBSMI.mib"}, "FOO-MIB.txt"},
        {"FOO", {"FOOSMI.mib", "FOOSMI.my"}, "FOOSMI.mib"},
        {"FOO", {"FOOSMI.my", "FOO-V1SMI.my"}, "FOOSMI.my"},
        {"FOO", {"FOO-V1SMI.my"}, "FOO-V1SMI.my"},
        {"FOO-MIB", {"FOO.mib", "aaa.mib"}, "FOO.mib"},           // name without "-MIB"
        {"Foo-mib-x", {"Foo-x.mib"}, "Foo-x.mib"},                // "-mib" when there is no "-MIB"
        {"FOO-MIB", {"foo-mib.txt"}, "foo-mib.txt"},              // case-blind match
        {"FOO-MIB", {"vendor.txt", "zzz.mib"}, "zzz.mib"},        // header scan: *.mib before *.txt
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.module);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString &f : row.files)
            writeFile(dir.filePath(f), header(row.module));
        tmodulefinder finder(dir.filePath(QStringLiteral("chosen.mib")), nullptr);
        EXPECT_EQ(finder.searchFolder(dir.path() + u'/', QString::fromUtf8(row.module)),
                  dir.filePath(QString::fromUtf8(row.expected)));
    }
}

TEST(ModuleSearch, HeaderScanReportsFilesAndSkipsTheChosenFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFile(dir.filePath("Chosen.MIB"), header("WANT-MIB"));   // the file being imported
    writeFile(dir.filePath("a.mib"), "-- WANT-MIB DEFINITIONS ::= BEGIN\r\nOTHER-MIB DEFINITIONS ::= BEGIN\r\nEND\r\n");
    writeFile(dir.filePath("b.mib"), "WANT-MIB DEFINITIONS::= BEGIN\r\nEND\r\n");
    writeFile(dir.filePath("c.mib"), "-- comment\r\nwant-mib DEFINITIONS ::= BEGIN\r\nEND\r\n");
    writeFile(dir.filePath("d.my"), header("WANT-MIB"));
    QDir(dir.path()).mkdir("e.mib");                               // folders are not listed

    QStringList seen;
    tmodulefinder finder(QStringLiteral("/elsewhere/chosen.mib"),
                         [&](const QString &module, const QString &file) { seen << module + u' ' + file; });
    EXPECT_EQ(finder.findModuleFile(QStringLiteral("Want-Mib"), dir.path() + QStringLiteral("/*.mib")),
              dir.filePath("c.mib"));
    EXPECT_EQ(seen, QStringList({"WANT-MIB a.mib", "WANT-MIB b.mib", "WANT-MIB c.mib"}));

    // A second search of the same folder reads the cached headers but still
    // reports each file examined.
    seen.clear();
    EXPECT_EQ(finder.findModuleFile(QStringLiteral("NONE-MIB"), dir.path() + QStringLiteral("/*.mib")), QString());
    EXPECT_EQ(seen.size(), 3);
}

TEST(ModuleSearch, MissingFolderFindsNothing)
{
    tmodulefinder finder(QStringLiteral("x.mib"), nullptr);
    EXPECT_EQ(finder.searchFolder(QStringLiteral("/no/such/folder/"), QStringLiteral("FOO-MIB")), QString());
}

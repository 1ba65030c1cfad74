#include "import/modulesearch.h"
#include "import/clauses.h"
#include "import/modulesearch.h"
#include "import/names.h"
#include "import/units.h"
#include "textfile/textfile.h"
#include "printers.h"

#include <QRandomGenerator>
#include <QDir>
#include <QDirIterator>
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

TEST(ModuleSearch, HeaderScanGoesInCaseBlindNameOrder)
{
    // Every file names the module, so the first one examined is found:
    // case-blind name order, and of names differing only in case the one
    // with capitals first.
    const struct {
        QStringList files;
        const char *expected;
    } rows[] = {
        {{"b.mib", "A.mib", "c.mib"}, "A.mib"},
        {{"b.mib", "_x.mib", "a.mib"}, "_x.mib"},
        {{"a.mib", "A.mib"}, "A.mib"},
        {{"ab.mib", "Aa.mib", "AB.mib"}, "Aa.mib"},
        {{"x10.mib", "x9.mib", "X1.mib"}, "X1.mib"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.expected);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString &f : row.files)
            writeFile(dir.filePath(f), header("WANT-MIB"));
        if (QDir(dir.path()).entryList(QDir::Files).size() < row.files.size())
            continue; // a file system blind to case keeps one of two such names
        tmodulefinder finder(QStringLiteral("/elsewhere/chosen.mib"), nullptr);
        EXPECT_EQ(finder.findModuleFile(QStringLiteral("WANT-MIB"), dir.path() + QStringLiteral("/*.mib")),
                  dir.filePath(QString::fromUtf8(row.expected)));
    }
}

TEST(ModuleSearch, MissingFolderFindsNothing)
{
    tmodulefinder finder(QStringLiteral("x.mib"), nullptr);
    EXPECT_EQ(finder.searchFolder(QStringLiteral("/no/such/folder/"), QStringLiteral("FOO-MIB")), QString());
}

namespace {

// What the header scan gives for a file read whole.
QString headerOfWholeFile(const QString &path) { return headerModuleName(stripComments(textfile::readText(path))); }

// The file's header name read from a start of every size up to the whole
// file must equal the name of the whole file.
void expectSameForEveryStart(const QString &path, qint64 size)
{
    const QString expected = headerOfWholeFile(path);
    for (qint64 first = 1; first <= size + 1; ++first)
        ASSERT_EQ(fileHeaderModuleName(path, first), expected) << "first " << first << " bytes";
    // A start far beyond the file reads the file, not a buffer of that size.
    ASSERT_EQ(fileHeaderModuleName(path, qint64(1) << 40), expected);
}

} // namespace

// Judging a file by its start must never change the answer: comments, the
// header word and the "::=" may all run across the point where the start
// ends, and what follows may hold a comment that reaches back.
TEST(ModuleSearch, HeaderFromTheStartOfAFileEqualsTheWholeFile)
{
    const QByteArray rows[] = {
        "FOO-MIB DEFINITIONS ::= BEGIN\r\nEND\r\n",
        "-- a comment\n-- FAKE-MIB DEFINITIONS ::= BEGIN\nFOO-MIB\n  DEFINITIONS\n\n  ::= BEGIN\nEND\n",
        "/* BLOCK-MIB DEFINITIONS ::= BEGIN\n\n\n */ FOO-MIB DEFINITIONS ::= BEGIN\n",
        "/* open block\nFOO-MIB DEFINITIONS ::= BEGIN\nx */\n",               // the comment swallows the header
        "/* not closed ^ \nFOO-MIB DEFINITIONS ::= BEGIN\n/* x */\n",         // the first match comes later
        "FOO-MIB DEFINITIONS ::= BEGIN /* later\n */\nEND\n",
        "FOO-MIB DEFINITIONS\rIMPLICIT TAGS ::= BEGIN\r",                      // lone CR line breaks
        "FOO-MIB DEFINITIONS::= BEGIN\n",                                        // no header
        "FOO-MIB DEFINITIONS\n\n\n\n",                                          // nothing after the word
        "FOO-MIB definitions\t::=\nBAR-MIB DEFINITIONS ::= BEGIN\n",
        "text without any header\n and a second line\n",
        "-\n-FOO-MIB DEFINITIONS ::= BEGIN\n",
        "no line feed at all FOO-MIB DEFINITIONS ::= BEGIN",
        "\xEF\xBB\xBF" "FOO-MIB DEFINITIONS ::= BEGIN\n\xED\xA0\x80 /* \xC3\xA9 */\n",   // UTF-8, a bad sequence after
        "\xFF\xFE" + QByteArray("F\0O\0O\0 \0D\0E\0F\0I\0N\0I\0T\0I\0O\0N\0S\0 \0:\0:\0=\0\n\0", 36),
        "\xE9t\xE9 -- x\n\x85" "FOO-MIB DEFINITIONS ::= BEGIN\n",              // Windows-1252, NEL
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("module.mib"));
    for (const QByteArray &text : rows) {
        SCOPED_TRACE(text.toStdString());
        writeFile(path, text);
        expectSameForEveryStart(path, text.size());
    }
    // Random texts over the characters that matter.
    const char *pieces[] = {"-", "--", "/", "*", "^", "/*", "*/", " ", "\r", "\n", "\r\n", ":", "::=", "=",
                            "DEFINITIONS", "definitions", "DEFINITION", "FOO-MIB", "x", "\t"};
    QRandomGenerator random(4711);
    for (int k = 0; k < 1500; ++k) {
        QByteArray text;
        const int count = random.bounded(24);
        for (int i = 0; i < count; ++i)
            text += pieces[random.bounded(int(std::size(pieces)))];
        SCOPED_TRACE(text.toStdString());
        writeFile(path, text);
        expectSameForEveryStart(path, text.size());
    }
}

// The same on real modules with the default start size.
TEST(ModuleSearch, HeaderFromTheStartAgreesOnRealModules)
{
    const QString root = QStringLiteral(SHARED_MIBS);
    if (!QDir(root).exists())
        GTEST_SKIP() << "no real MIB collection at " << root.toStdString();
    int files = 0;
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        ASSERT_EQ(fileHeaderModuleName(path), headerOfWholeFile(path));
        // A small start makes the fallback and the comment rules work too.
        ASSERT_EQ(fileHeaderModuleName(path, 200), headerOfWholeFile(path));
        ++files;
    }
    EXPECT_GT(files, 0);
}

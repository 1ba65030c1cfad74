// Runs the splitter over the real MIB modules of the shared folder (not part
// of the repository): skipped where that folder is absent.

#include "splitter/removecomments.h"
#include "splitter/tmodulesplitter.h"
#include "splittertesthelpers.h"
#include "common/asciicase.h"
#include "common/trim.h"
#include "textfile/textfile.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using modcleaver::TModuleSplitter;
using namespace splittertest;

namespace {

QStringList realmibs()
{
    QStringList files;
    QDirIterator it(QStringLiteral(OIDWRIGHT_SHARED_MIBS), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

struct tsingle {
    QString path;
    QString name;
    QString text;   // decoded, CR LF
    QByteArray out; // what its module must become when split
};

} // namespace

TEST(RealMibs, PairsOfModulesSplitBackIntoTheirParts)
{
    const QStringList files = realmibs();
    if (files.isEmpty())
        GTEST_SKIP() << "no MIB folder at " OIDWRIGHT_SHARED_MIBS;

    // Each file alone: analysed without an error; the ones that hold exactly
    // one module are put together in pairs below.
    QList<tsingle> singles;
    for (const QString &path : files) {
        SCOPED_TRACE(str(path));
        TModuleSplitter splitter;
        bool ok = true;
        try {
            ok = !splitter.AnalyseFile(path);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_TRUE(ok) << "a file holding one module at most";
        // Pairs of the smaller ones are enough to show the cut is right.
        if (QFileInfo(path).size() > 64 * 1024 || splitter.startposlist().size() != 1
            || splitter.endposlist().size() != 1
            || !modcleaver::unsafenamereason(splitter.startposlist()[0]).isEmpty())
            continue;
        const QString clean = textfile::joinLines(splitter.lines());
        const qsizetype end = splitter.endposlist()[0];
        singles.append({path, splitter.startposlist()[0], textfile::readText(path),
                        textfile::encodeAnsi(textfile::joinLines(
                            textfile::splitLines(trimControls(clean.left(end - 1)))))});
    }
    ASSERT_GT(singles.size(), 1);

    qsizetype pairs = 0;
    for (qsizetype i = 0; i + 1 < singles.size(); i += 2) {
        const tsingle &a = singles[i], &b = singles[i + 1];
        if (asciicase::equals(a.name, b.name))
            continue;
        SCOPED_TRACE(str(a.path + " + " + b.path));
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("pair.txt"));
        const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + (a.text + b.text).toUtf8();
        writefile(chosen, bytes);
        TModuleSplitter splitter;
        ASSERT_TRUE(splitter.AnalyseFile(chosen)) << str(splitter.messages());
        ASSERT_EQ(splitter.split(), modcleaver::tsplitoutcome::soSplit) << str(splitter.messages());
        EXPECT_EQ(readfile(dir.filePath(a.name + ".mib")), a.out);
        // Whatever stood after the first module's END opens the second.
        EXPECT_TRUE(readfile(dir.filePath(b.name + ".mib")).endsWith(b.out));
        EXPECT_EQ(readfile(dir.filePath("splitMIBs/pair.txt")), bytes);
        ++pairs;
    }
    EXPECT_GT(pairs, 0);
}

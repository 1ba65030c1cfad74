// Many files imported in one run give exactly what one run per file gives:
// the same library bytes, status lines, progress, results, errors and
// reports, for batches of our own modules and of real vendor folders.

#include "importtest.h"
#include "import/importcache.h"
#include "textfile/textfile.h"

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>

namespace {

// Everything a sequence of imports into one library shows: the saved
// library, and per file its status lines, progress, result or error and
// report.
struct tbatchoutcome {
    QByteArray library;
    QStringList log;
};

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Imports files one after the other into one library, going on after an
// error as the window does when the user chooses the next file. onerun: all
// files in one import run; otherwise each file in a run of its own.
tbatchoutcome importFiles(const QStringList &files, const QString &user, const QString &std, const QString &program,
                          bool onerun)
{
    std::optional<mibimport::timportcache> cache;
    if (onerun)
        cache.emplace();
    tbatchoutcome outcome;
    QStringList &log = outcome.log;
    TOidFile lib;
    lib.verbose = 2;
    lib.onstatus = [&log](const void *, const QString &text) { log << QStringLiteral("status ") + text; };
    lib.onprogress = [&log](const void *, const QString &msg, const QString &sub) {
        log << QStringLiteral("progress ") + msg + u'|' + sub;
    };
    if (cache) {
        QList<QStringList> searchfolders;
        for (const QString &file : files)
            searchfolders << importSearchFolders(file, user, std);
        cache->prefetch(files, searchfolders, lib.verbose, true);
    }
    for (const QString &file : files) {
        log << QStringLiteral("file ") + file;
        try {
            const bool ok = importfrommib(lib, file, user, std, program, {}, cache ? &*cache : nullptr);
            log << QStringLiteral("result %1").arg(ok);
        } catch (const eparseexception &e) {
            log << QStringLiteral("parse error %1 in %2 at %3").arg(e.message(), e.filename()).arg(e.position());
        } catch (const textfile::efileerror &e) {
            log << QStringLiteral("file error %1 in %2").arg(e.message(), e.filename());
        } catch (const eimporterror &e) {
            log << QStringLiteral("import error %1 in %2").arg(e.message(), e.filename());
        }
        QStringList report;
        lib.importstat.report(report);
        log << report;
    }
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.oidlib"));
    lib.savetofile(out);
    outcome.library = readBytes(out);
    return outcome;
}

// Empty when equal; else where the two first differ.
QString firstDifference(const QStringList &a, const QStringList &b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return QStringLiteral("line %1: \"%2\" against \"%3\"").arg(i).arg(a[i], b[i]);
    }
    if (a.size() != b.size())
        return QStringLiteral("%1 lines against %2").arg(a.size()).arg(b.size());
    return QString();
}

QString firstDifference(const QByteArray &a, const QByteArray &b)
{
    return firstDifference(QString::fromUtf8(a).split(u'\n'), QString::fromUtf8(b).split(u'\n'));
}

void expectSameOutcome(const QStringList &files, const QString &user, const QString &std,
                       const QString &program = fixture(QStringLiteral("program")))
{
    const tbatchoutcome each = importFiles(files, user, std, program, false);
    const tbatchoutcome one = importFiles(files, user, std, program, true);
    EXPECT_EQ(firstDifference(one.log, each.log), QString());
    EXPECT_EQ(firstDifference(one.library, each.library), QString());
    EXPECT_FALSE(each.library.isEmpty());
}

QString batchFixture(const QString &name) { return fixture(QStringLiteral("batch/") + name); }

QStringList fixtureBatch()
{
    return {batchFixture(QStringLiteral("ZQ-TC-MIB.mib")),    batchFixture(QStringLiteral("ZQ-ALPHA-MIB.mib")),
            batchFixture(QStringLiteral("ZQ-BETA-MIB.mib")),  batchFixture(QStringLiteral("ZQ-BROKEN-MIB.mib")),
            batchFixture(QStringLiteral("ZQ-TYPO-MIB.mib")),  batchFixture(QStringLiteral("ZQ-GONE-MIB.mib")),
            batchFixture(QStringLiteral("ZQ-DELTA-MIB.mib")), batchFixture(QStringLiteral("gamma-defs.txt")),
            batchFixture(QStringLiteral("ZQ-ALPHA-MIB.mib")), fixture(QStringLiteral("user/ZQ-BASIC-MIB.mib"))};
}

// The first count files of a vendor folder of the shared collection, in name order.
QStringList vendorFiles(const QString &vendor, int count)
{
    QDir dir(QStringLiteral(SHARED_MIBS "/") + vendor);
    QStringList files;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(QStringLiteral(".md")) || name.startsWith(QStringLiteral("README")))
            continue;
        files << dir.filePath(name);
        if (files.size() == count)
            break;
    }
    return files;
}

bool haveSharedMibs() { return QFileInfo(QStringLiteral(SHARED_MIBS "/rfc")).isDir(); }

QString sharedFolder(const QString &vendor) { return folder(QStringLiteral(SHARED_MIBS "/") + vendor); }

} // namespace

TEST(BatchTest, OwnModulesGiveTheSameResultInOneRun)
{
    const QStringList files = fixtureBatch();
    const QString user = folder(batchFixture(QString()));
    const QString std = folder(fixture(QStringLiteral("program/stdmib")));
    const tbatchoutcome each = importFiles(files, user, std, fixture(QStringLiteral("program")), false);
    // The batch shows what it is there for: a missing module, a syntax error
    // and a missing file each stop one file and the next goes on, a module
    // found by its header, a file that imports another file of the batch
    // (also one later in the batch, which the one run parses ahead), a file
    // named twice, an unresolved object.
    EXPECT_TRUE(each.log.contains(
        QStringLiteral("parse error Missing import module: ZQ-MISSING-MIB in %1 at 215")
            .arg(batchFixture(QStringLiteral("ZQ-BROKEN-MIB.mib")))))
        << each.log.join(u'\n').toStdString();
    const auto logged = [&each](const QString &start) {
        return std::any_of(each.log.begin(), each.log.end(), [&](const QString &line) { return line.startsWith(start); });
    };
    EXPECT_TRUE(logged(QStringLiteral("parse error Identifier or Number expected.")));
    EXPECT_TRUE(logged(QStringLiteral("file error ")));
    EXPECT_TRUE(each.log.contains(QStringLiteral("status Load: ") + batchFixture(QStringLiteral("gamma-defs.txt"))));
    EXPECT_TRUE(each.log.contains(QStringLiteral("status Load: ") + batchFixture(QStringLiteral("ZQ-ALPHA-MIB.mib"))));
    EXPECT_TRUE(each.log.contains(QStringLiteral("result 0")));
    EXPECT_TRUE(each.library.contains("multiple."));
    expectSameOutcome(files, user, std);
}

TEST(BatchTest, RealVendorFoldersGiveTheSameResultInOneRun)
{
    if (!haveSharedMibs())
        GTEST_SKIP() << "no shared MIB collection";
    const QString rfc = sharedFolder(QStringLiteral("rfc"));
    // The standard module beside the built program, as a real run has it.
    const QString program = QStringLiteral(OIDWRIGHT_PROGRAM_FOLDER);
    for (const QString &vendor : {QStringLiteral("juniper"), QStringLiteral("dell"), QStringLiteral("netgear")}) {
        SCOPED_TRACE(vendor.toStdString());
        expectSameOutcome(vendorFiles(vendor, 25), sharedFolder(vendor), rfc, program);
    }
    SCOPED_TRACE("rfc");
    expectSameOutcome(vendorFiles(QStringLiteral("rfc"), 40), rfc, rfc, program);
}

namespace {

struct tcliresult {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

tcliresult runCli(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OIDWRIGHT_HOME"), fixture(QStringLiteral("program")));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CLI_BINARY), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace

// The command line imports its files in one run. What it prints is what a
// chain of one run per file prints (each loading the last one's library),
// and the library it writes is that of one run per file in one process.
// (A chain's library differs: a loaded library no longer knows which
// objects took over a lookup table, which names the tables shared later.)
TEST(BatchTest, CommandLineRunEqualsOneRunPerFile)
{
    QTemporaryDir dir;
    const QString user = folder(batchFixture(QString()));
    const QString std = folder(fixture(QStringLiteral("program/stdmib")));
    QStringList files = fixtureBatch();
    // The command line stops at an error.
    for (const char16_t *failing : {u"ZQ-BROKEN-MIB.mib", u"ZQ-TYPO-MIB.mib", u"ZQ-GONE-MIB.mib"})
        files.removeAll(batchFixture(QString::fromUtf16(failing)));
    const QStringList common = {QStringLiteral("import"), QStringLiteral("--report"), QStringLiteral("--verbose"),
                                QStringLiteral("--user-folder"), user, QStringLiteral("--std-folder"), std};

    const QString batchout = dir.filePath(QStringLiteral("batch.oidlib"));
    const tcliresult batch = runCli(common + QStringList{QStringLiteral("--output"), batchout} + files);
    EXPECT_EQ(batch.code, 1) << batch.err.toStdString(); // ZQ-DELTA-MIB leaves an object unresolved

    tcliresult chain;
    QString previous;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString out = dir.filePath(QStringLiteral("chain%1.oidlib").arg(i));
        QStringList args = common;
        if (!previous.isEmpty())
            args << QStringLiteral("--into") << previous;
        const tcliresult one = runCli(args + QStringList{QStringLiteral("--output"), out, files[i]});
        chain.out += one.out;
        chain.err += one.err;
        chain.code = std::max(chain.code, one.code);
        previous = out;
    }
    EXPECT_EQ(batch.code, chain.code);
    EXPECT_EQ(firstDifference(QString::fromUtf8(batch.out).split(u'\n'), QString::fromUtf8(chain.out).split(u'\n')),
              QString());
    EXPECT_EQ(batch.err, chain.err);

    const tbatchoutcome each = importFiles(files, user, std, fixture(QStringLiteral("program")), false);
    EXPECT_EQ(firstDifference(readBytes(batchout), each.library), QString());
}

// A module file rewritten while a run goes on is read afresh: the run's
// cache checks the size and modification time of what it reuses, also of
// what it parsed ahead.
TEST(BatchTest, FileChangedDuringTheRunIsReadAfresh)
{
    for (const bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "files parsed ahead" : "files parsed in turn");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString first = dir.filePath(QStringLiteral("ZQ-BASIC-MIB.mib"));
        const QString second = dir.filePath(QStringLiteral("zq-basic-copy.mib"));
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("user/ZQ-BASIC-MIB.mib")), first));
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("user/ZQ-BASIC-MIB.mib")), second));
        // ZQ-SMI is found by the header scan in a file of another name.
        const auto writeSmi = [&](int enterprise) {
            writeText(dir.filePath(QStringLiteral("defs.txt")),
                      QStringLiteral("ZQ-SMI DEFINITIONS ::= BEGIN\r\n"
                                     "IMPORTS enterprises FROM ZELQUOR-STANDARD-MIB;\r\n"
                                     "zelquor OBJECT IDENTIFIER ::= { enterprises %1 }\r\n"
                                     "END\r\n")
                          .arg(enterprise));
        };
        const QString user = folder(dir.path());
        const QString std = folder(fixture(QStringLiteral("program/stdmib")));
        const QString program = fixture(QStringLiteral("program"));
        const auto uptimeOid = [](const TOidFile &lib) {
            for (int i = 0; i < lib.count(); ++i) {
                if (lib.GetOidData(i)->name == QStringLiteral("ZQ-BASIC-MIB|zq scalars|zq uptime"))
                    return lib.GetOidData(i)->oid;
            }
            return QString();
        };

        mibimport::timportcache cache;
        TOidFile lib;
        writeSmi(7);
        if (ahead) {
            // Both files, and the module they import, are most likely parsed
            // ahead before they are rewritten below.
            cache.prefetch({first, second}, {importSearchFolders(first, user, std), importSearchFolders(second, user, std)},
                           lib.verbose, false);
        }
        ASSERT_TRUE(importfrommib(lib, first, user, std, program, {}, &cache));
        EXPECT_EQ(uptimeOid(lib), QStringLiteral("1.3.6.1.4.1.7.1.1.1.0"));
        writeSmi(77777); // another size
        QString text = textfile::readText(second);
        text.replace(QStringLiteral("::= { zqScalars 1 }"), QStringLiteral("::= { zqScalars 11 }"));
        writeText(second, text);
        ASSERT_TRUE(importfrommib(lib, second, user, std, program, {}, &cache));
        EXPECT_EQ(uptimeOid(lib), QStringLiteral("1.3.6.1.4.1.77777.1.1.11.0"));
    }
}

// A run that ends while the thread still parses ahead (here a large file the
// run never gets to) ends at once: the parse under way stops at its next
// statement, and the thread with it.
TEST(BatchTest, RunEndingEarlyStopsTheParseAhead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString big = QStringLiteral("ZQ-BIG-MIB DEFINITIONS ::= BEGIN\r\n"
                                 "IMPORTS OBJECT-TYPE, Integer32, zelquor FROM ZQ-SMI;\r\n"
                                 "zqBig OBJECT IDENTIFIER ::= { zelquor 99 }\r\n");
    for (int i = 1; i <= 40000; ++i) {
        big += QStringLiteral("zqBig%1 OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current\r\n"
                              "    DESCRIPTION \"Number %1.\" ::= { zqBig %1 }\r\n")
                   .arg(i);
    }
    big += QStringLiteral("END\r\n");
    const QString bigfile = dir.filePath(QStringLiteral("ZQ-BIG-MIB.mib"));
    writeText(bigfile, big);
    const QString first = fixture(QStringLiteral("user/ZQ-BASIC-MIB.mib"));
    const QString user = folder(fixture(QStringLiteral("user")));
    const QString std = folder(fixture(QStringLiteral("program/stdmib")));

    TOidFile lib;
    {
        mibimport::timportcache cache;
        cache.prefetch({first, bigfile}, {importSearchFolders(first, user, std), importSearchFolders(bigfile, user, std)},
                       lib.verbose, false);
        ASSERT_TRUE(importfrommib(lib, first, user, std, fixture(QStringLiteral("program")), {}, &cache));
    }
    EXPECT_GT(lib.count(), 0);
}

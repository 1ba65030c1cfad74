// Saves stopped dead: a child process is killed with SIGKILL at a random
// moment while it saves a library or splits a file, many times over, and the
// files it was replacing must then hold either their old bytes or the
// complete new ones, never a part. FUZZ_KILLS sets the number of kills per
// test (default 40; the tests were run by hand with 1000 and more).

#include "oidlibrary/toidfile.h"
#include "splitter/tmodulesplitter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int killcount()
{
    const int n = qEnvironmentVariableIntValue("FUZZ_KILLS");
    return n > 0 ? n : 40;
}

QByteArray readall(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeall(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Runs work in a child process and kills it after delayus microseconds (or
// lets it end when it is quicker). Returns true when the kill hit it alive.
template <typename F>
bool runandkill(F work, qint64 delayus)
{
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    EXPECT_GT(pid, 0);
    usleep(useconds_t(delayus));
    const bool alive = ::kill(pid, SIGKILL) == 0;
    int status = 0;
    waitpid(pid, &status, 0);
    return alive && WIFSIGNALED(status);
}

void fill(TOidFile &lib, const QString &tag, int entries)
{
    for (int i = 0; i < entries; ++i) {
        auto e = std::make_unique<TOidData>();
        e->name = QStringLiteral("KILL-MIB|group %1|value %2 %3").arg(i / 50).arg(i).arg(tag);
        e->oid = QStringLiteral("1.3.6.1.4.1.64999.%1.0").arg(i);
        e->description = QStringLiteral("Description of value %1, written by save %2. ").arg(i).arg(tag).repeated(4);
        e->lookupname = QStringLiteral("oid.kill.%1").arg(i % 20);
        lib.add(std::move(e));
    }
    for (int t = 0; t < 20; ++t) {
        TZelProperty *table = lib.Lookups.getitem(QStringLiteral("oid.kill.%1").arg(t));
        for (int r = 0; r < 30; ++r) {
            if (r > 0)
                table->AddRow();
            table->SetStrings(r, QString::number(r));
        }
    }
}

TEST(KillSave, LibraryIsOldOrNewAfterAKillAtAnyMoment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TOidFile older, newer;
    fill(older, QStringLiteral("old"), 3000);
    fill(newer, QStringLiteral("new"), 2500);
    const QString path = dir.filePath(QStringLiteral("library.oidlib"));
    newer.savetofile(path);
    const QByteArray newbytes = readall(path);
    QElapsedTimer timer;
    timer.start();
    older.savetofile(path);
    const qint64 saveus = qMax<qint64>(timer.nsecsElapsed() / 1000, 200);
    const QByteArray oldbytes = readall(path);
    ASSERT_NE(oldbytes, newbytes);

    // The child saves the new library over the old one again and again,
    // alternating, so that a kill lands in a save at nearly any moment.
    QRandomGenerator random(21);
    int hits = 0;
    const int kills = killcount();
    for (int k = 0; k < kills; ++k) {
        const qint64 delay = random.bounded(qint64(saveus * 3));
        hits += runandkill(
            [&] {
                for (int n = 0;; ++n)
                    (n % 2 == 0 ? newer : older).savetofile(path);
            },
            delay);
        const QByteArray now = readall(path);
        ASSERT_TRUE(now == oldbytes || now == newbytes)
            << "after kill " << k << " at " << delay << " us the file has " << now.size() << " bytes (old "
            << oldbytes.size() << ", new " << newbytes.size() << ")";
        TOidFile check;
        ASSERT_EQ(check.loadfromfile(path), QString());
    }
    EXPECT_EQ(hits, kills);
}

// Two modules of some size, so that writing them takes a while.
QByteArray twomodules(const char *tag)
{
    QByteArray text;
    for (const char *name : {"KILLA-MIB", "KILLB-MIB"}) {
        text += QByteArray(name) + " DEFINITIONS ::= BEGIN\r\n";
        for (int i = 0; i < 4000; ++i)
            text += QByteArray("obj") + QByteArray::number(i) + " OBJECT IDENTIFIER ::= { " + tag + " "
                    + QByteArray::number(i) + " }\r\n";
        text += "END\r\n";
    }
    return text;
}

TEST(KillSave, SplitLeavesEveryFileWholeAfterAKillAtAnyMoment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray source = twomodules("newtext");
    const QStringList modules = {QStringLiteral("KILLA-MIB.mib"), QStringLiteral("KILLB-MIB.mib")};
    const QByteArray oldmodule = "OLD DEFINITIONS ::= BEGIN\r\nEND\r\n";

    // The split once without a kill gives the new module files.
    const QString reference = dir.filePath(QStringLiteral("reference"));
    QDir().mkpath(reference);
    writeall(reference + QStringLiteral("/ALL.mib"), source);
    QElapsedTimer timer;
    timer.start();
    {
        modcleaver::TModuleSplitter splitter;
        ASSERT_TRUE(splitter.AnalyseFile(reference + QStringLiteral("/ALL.mib")));
        ASSERT_EQ(splitter.split(), modcleaver::tsplitoutcome::soSplit);
    }
    const qint64 splitus = qMax<qint64>(timer.nsecsElapsed() / 1000, 200);
    QList<QByteArray> newmodule;
    for (const QString &m : modules)
        newmodule << readall(reference + u'/' + m);
    ASSERT_FALSE(newmodule[0].isEmpty());

    QRandomGenerator random(6);
    const QString folder = dir.filePath(QStringLiteral("split"));
    const int kills = killcount();
    for (int k = 0; k < kills; ++k) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        writeall(folder + QStringLiteral("/ALL.mib"), source);
        for (const QString &m : modules)
            writeall(folder + u'/' + m, oldmodule);
        const qint64 delay = random.bounded(qint64(splitus * 2));
        runandkill(
            [&] {
                modcleaver::TModuleSplitter splitter;
                if (splitter.AnalyseFile(folder + QStringLiteral("/ALL.mib")))
                    splitter.split();
            },
            delay);
        SCOPED_TRACE(testing::Message() << "kill " << k << " at " << delay << " us");
        for (int i = 0; i < modules.size(); ++i) {
            const QByteArray now = readall(folder + u'/' + modules[i]);
            ASSERT_TRUE(now == oldmodule || now == newmodule[i])
                << modules[i].toStdString() << " has " << now.size() << " bytes";
        }
        // The chosen file is in one of its two places, whole.
        const bool here = QFile::exists(folder + QStringLiteral("/ALL.mib"));
        const bool moved = QFile::exists(folder + QStringLiteral("/splitMIBs/ALL.mib"));
        ASSERT_NE(here, moved);
        EXPECT_EQ(readall(folder + (here ? QStringLiteral("/ALL.mib") : QStringLiteral("/splitMIBs/ALL.mib"))),
                  source);
    }
}

} // namespace

/*
 * Starts the built program as a child process and checks its exit status, standard output and
 * standard error. The tests here expect status 0 after a split, help or version, 1 when a file or
 * command line is refused, and 2 when the splitting itself fails. Most go through run(), which
 * clears the display settings and turns the output into lines. Results about a file's content are
 * expected on standard output, while command line and read errors go to standard error with the
 * program's name in front.
 */
#include "splittertesthelpers.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace splittertest;

namespace {

struct tresult {
    // Stays -1 when the program did not start, crashed or ran out of time, so that it matches none
    // of the statuses 0, 1 and 2.
    int status = -1;
    // Lines without their breaks. After a normal exit the list has at least one entry: no output
    // at all gives one empty string.
    QStringList out;
    QString err;
};

// Runs the program without any display: the command line must not need one.
// A command line that would open the window gets the offscreen platform.
tresult run(const QStringList &arguments, bool offscreen = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit the display of whoever runs the tests, and a need for one
    // would go unnoticed. The platform setting is removed as well, so the offscreen one is present
    // just when asked for.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    if (offscreen)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MODCLEAVER_EXE), arguments);
    tresult r;
    // Waits at most 60 seconds. On a timeout the return destroys the QProcess, which kills a child
    // that still runs.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.status = p.exitCode();
    QString out = QString::fromUtf8(p.readAllStandardOutput());
    // Drops one final line break, as split() would turn it into an extra empty line: "a\nb\n"
    // gives "a" and "b". Further empty lines at the end are kept and would show up in a
    // comparison.
    if (out.endsWith(u'\n'))
        out.chop(1);
    r.out = out.split(u'\n');
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace

TEST(Headless, StatusAndPrintedMessages)
{
    QTemporaryDir dir;
    const QString stars(47, u'*');
    struct row {
        const char *what;
        const char *file;
        const char *text; // nullptr: no such file
        bool blocktarget; // a file named splitMIBs stands in the way
        int status;
        QStringList out; // %1 stands for the file's path, %2 for the target folder
    };
    // The last row has the same text as the first, but a plain file takes the name of the target
    // folder. The analysis therefore succeeds and its names and the stars are printed before the
    // error, with status 2 instead of 1.
    const row rows[] = {
        {"split", "pair.mib", "A-MIB DEFINITIONS ::= BEGIN\nEND\nB-MIB DEFINITIONS ::= BEGIN\nEND\n", false, 0,
         {"Try to split %1 into:", "", "A-MIB", "B-MIB", "", stars, "", "%1",
          "has been successfully split and moved to:", "%2"}},
        {"missing file", "none.mib", nullptr, false, 1, {"File %1 does not exist"}},
        {"one module", "one.mib", "A-MIB DEFINITIONS ::= BEGIN\nEND\n", false, 1,
         {"Only one module definition in MIB file. No splitting necessary."}},
        {"counts differ", "odd.mib", "A-MIB DEFINITIONS ::= BEGIN\nEND\nEND\n", false, 1,
         {"Number of DEFINITIONS ::= BEGIN does not match number of END. Please use another MIB file."}},
        {"refused name", "bad.mib", "A/B DEFINITIONS ::= BEGIN\nEND\nB-MIB DEFINITIONS ::= BEGIN\nEND\n", false, 1,
         {"Try to split %1 into:", "", "A/B", "B-MIB", "",
          "Cannot use the name of module 1, \"A/B\", as a file name: it holds a path separator.",
          "Splitting refused: no file has been written or moved."}},
        {"error while splitting", "pair.mib", "A-MIB DEFINITIONS ::= BEGIN\nEND\nB-MIB DEFINITIONS ::= BEGIN\nEND\n",
         true, 2,
         {"Try to split %1 into:", "", "A-MIB", "B-MIB", "", stars, "", "Error: Cannot create folder \"%2\"."}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // A successful split moves the source file and writes new ones next to it, and two rows
        // use the name pair.mib. A folder for each row keeps these results apart.
        QTemporaryDir fresh;
        const QString path = fresh.filePath(QString::fromLatin1(r.file));
        // A null text leaves the file out, which is what the row for the absent file needs.
        if (r.text)
            writefile(path, crlfbytes(r.text));
        if (r.blocktarget)
            writefile(fresh.filePath("splitMIBs"), "in the way");
        const tresult got = run({QStringLiteral("--split"), path});
        EXPECT_EQ(got.status, r.status) << str(got.err);
        QStringList expected;
        // replace() is used and not arg(), because arg() fills the lowest marker present: in a
        // line with just %2 it would put the file's path where the folder belongs. The copy is
        // needed since replace() changes the string in place and the row is const.
        for (const QString &line : r.out)
            expected << QString(line)
                            .replace(QStringLiteral("%1"), QDir::toNativeSeparators(path))
                            .replace(QStringLiteral("%2"), QDir::toNativeSeparators(fresh.filePath("splitMIBs/")));
        EXPECT_EQ(got.out, expected) << str(got.out);
        // The new modules are written next to the source file, under their own names with ".mib"
        // added, and the source itself ends up in splitMIBs.
        if (r.status == 0) {
            EXPECT_TRUE(QFile::exists(fresh.filePath("A-MIB.mib")));
            EXPECT_TRUE(QFile::exists(fresh.filePath("splitMIBs/pair.mib")));
        }
    }
}

TEST(Headless, RelativePathIsShownInFull)
{
    QTemporaryDir dir;
    writefile(dir.filePath("one.mib"), "A DEFINITIONS ::= BEGIN\r\nEND\r\nB DEFINITIONS ::= BEGIN\r\nEND\r\n");
    QProcess p;
    // The child has to start in the file's folder for the bare name to be found. run() has no
    // parameter for that, so the process is set up here.
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(MODCLEAVER_EXE), {QStringLiteral("--split"), QStringLiteral("one.mib")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    // The argument was just "one.mib", but the message must show the absolute path.
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput())
                    .startsWith(QStringLiteral("Try to split %1 into:")
                                    .arg(QDir::toNativeSeparators(dir.filePath("one.mib")))));
    // The target folder has to be created beside the file, and the original moved into it, for a
    // relative path too.
    EXPECT_TRUE(QFile::exists(dir.filePath("splitMIBs/one.mib")));
}

TEST(Headless, HelpVersionAndBadArguments)
{
    const tresult version = run({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QStringList{"modcleaver 1.3"});

    const tresult help = run({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    // The blanks are part of the check: the option is indented by two and set off from its
    // description by at least two.
    EXPECT_TRUE(help.out.join(u'\n').contains(QStringLiteral("  --split FILE  "))) << str(help.out);

    // These two checks just ask for a failure; the exact status and message of such command lines
    // are checked in WrongCommandLineNamesTheProgramAndPointsToHelp.
    EXPECT_NE(run({QStringLiteral("--split")}).status, 0) << "--split needs a file";
    EXPECT_NE(run({QStringLiteral("--bogus"), QStringLiteral("--split"), QStringLiteral("x")}).status, 0);
}

TEST(Headless, UnreadableFileEndsWithTheReadersError)
{
    // Reading a process's own memory from its start fails: an unreadable file
    // even for a user who may read everything.
    if (!QFileInfo(QStringLiteral("/proc/self/mem")).isFile())
        GTEST_SKIP() << "no unreadable file to try";
    const tresult got = run({QStringLiteral("--split"), QStringLiteral("/proc/self/mem")});
    EXPECT_EQ(got.status, 1);
    // Just the beginning is compared, so text after the program's own sentence does not matter. An
    // absent file, in contrast, is reported on standard output.
    EXPECT_TRUE(got.err.startsWith(QStringLiteral("modcleaver: Cannot read file \"/proc/self/mem\"."))) << str(got.err);
}

// The help names the program as oidwright-cli's does, never the path it was
// started from, in the same layout; every help option gives the same text.
TEST(Headless, HelpNamesTheProgramInTheImportersLayout)
{
    const tresult help = run({QStringLiteral("--help")});
    ASSERT_EQ(help.status, 0);
    ASSERT_GE(help.out.size(), 3);
    EXPECT_EQ(help.out.mid(0, 3), (QStringList{"Usage: modcleaver [FILE]", "       modcleaver --split FILE",
                                               "       modcleaver --help | --version"}));
    const QString text = help.out.join(u'\n');
    // MODCLEAVER_EXE is the very path run() starts, so a usage text built from the program's start
    // path would contain it.
    EXPECT_FALSE(text.contains(QStringLiteral(MODCLEAVER_EXE))) << str(text);
    // contains() on a list compares whole entries, so these lines must match to the last blank,
    // unlike the search within the joined text.
    for (const char *line : {"Options:", "  -h, --help          show this help and exit (-? and --help-all do the same)",
                             "Exit status:"})
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(line))) << line;
    for (const char *option : {"-h", "-?", "--help-all"}) {
        SCOPED_TRACE(option);
        const tresult same = run({QString::fromLatin1(option)});
        EXPECT_EQ(same.status, 0);
        EXPECT_EQ(same.out, help.out);
    }
    EXPECT_EQ(run({QStringLiteral("-v")}).out, QStringList{"modcleaver 1.3"});
}

TEST(Headless, WrongCommandLineNamesTheProgramAndPointsToHelp)
{
    // Starts with a line break because it follows directly on the message, which has none of its
    // own.
    const QString tryhelp = QStringLiteral("\nTry 'modcleaver --help' for more information.\n");
    // Without --split, --help or --version the window's start is what reads
    // the command line, which is refused before any window shows.
    const struct {
        QStringList arguments;
        bool window;
        QString message;
    } rows[] = {
        {{"--bogus"}, true, "Unknown option 'bogus'."},
        {{"--split", "x.mib", "--bogus"}, false, "Unknown option 'bogus'."},
        {{"--split"}, false, "Missing value after '--split'."},
        {{"--split", "a.mib", "b.mib"}, false, "--split takes one file and no other argument"},
        {{"a.mib", "b.mib"}, true, "give at most one file"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(str(r.arguments));
        const tresult got = run(r.arguments, r.window);
        EXPECT_EQ(got.status, 1);
        // The window's platform may say something of its own first.
        const QString expected = QStringLiteral("modcleaver: ") + r.message + tryhelp;
        // In the second case the line break in front makes sure that the message starts on a line
        // of its own and is the last thing printed.
        if (r.window)
            EXPECT_TRUE(got.err == expected || got.err.endsWith(u'\n' + expected)) << str(got.err);
        else
            EXPECT_EQ(got.err, expected);
        // One empty string is how run() gives back empty output: a refused command line prints
        // nothing on standard output.
        EXPECT_EQ(got.out, QStringList{QString()});
    }
}

#ifndef Q_OS_WIN
// Where no window can be shown, the window's command lines end with one line
// that points to --split, instead of Qt's abort; wrong options are still
// named as such.
TEST(Headless, WithoutADisplayTheWindowIsRefusedInOneLine)
{
    // Covers both ways to ask for the window, without arguments and with a file to open. run()
    // gets no offscreen platform here, so there is nothing to show a window on.
    for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("some.mib")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const tresult r = run(args);
        EXPECT_EQ(r.status, 1);
        // One line break means that nothing but the program's own line was printed; additional
        // text from Qt would raise the count.
        EXPECT_EQ(r.err.count(u'\n'), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("modcleaver: no display"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("--split FILE"))) << r.err.toStdString();
    }
    // The same option is tried with the offscreen platform in the test before. Without it the
    // answer must still be about the option, so options have to be checked before the display.
    const tresult wrong = run({QStringLiteral("--bogus")});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(wrong.err.startsWith(QStringLiteral("modcleaver: Unknown option"))) << wrong.err.toStdString();
}
#endif

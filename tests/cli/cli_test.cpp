// oidwright-cli: exit statuses, error lines and written libraries.

#include "cli/cli.h"
#include "clirun.h"
#include "oidlibrary/toidfile.h"
#include "printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Joins the path without checking that the file exists, so a misspelt name shows up later as a
// failed copy or import, not here.
QString fixture(const QString &relative) { return QDir(QStringLiteral(IMPORT_FIXTURES)).filePath(relative); }

// Replaces the file at path. It returns void because ASSERT_TRUE needs that, and a failed open
// leaves only this helper: the calling test goes on and fails later at its own checks.
void writeText(const QString &path, const QByteArray &text)
{
    // Opened without QIODevice::Text, so "\r\n" and "\n" land on disk exactly as the test spells
    // them. The destructor closes the file, so the bytes are there before the caller starts an
    // import.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

using clitest::tresult;

// Runs one command line, args starting at the command word, with the fixture program folder unless
// the caller names another. The result holds the exit status and both output streams as text.
tresult run(const QStringList &args, const QString &program = fixture(QStringLiteral("program")))
{
    return clitest::runcli(args, program);
}

// Loads a written library from disk and returns its number of entries. EXPECT_EQ is used because
// ASSERT_EQ can't stand in a function that returns a value; after a failed load the test is marked
// as failed and still gets a count to compare.
int entryCount(const QString &oidlib)
{
    TOidFile lib;
    EXPECT_EQ(lib.loadfromfile(oidlib), QString());
    return lib.count();
}

// Gives each test its own temporary folder and an output path inside it, so no test sees a library
// written by another.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Only the path is set and no file is created, so a later QFileInfo::exists(output) tells
        // whether a run wrote the library.
        output = dir.filePath(QStringLiteral("out.oidlib"));
    }

    // The folder passed to --std-folder. It holds ZQ-SMI and ZELQUOR-STANDARD-MIB, while the
    // module from basic() sits in a different folder; tests that copy the module elsewhere use
    // this to control which ZQ-SMI is found.
    QString stdFolder() const { return fixture(QStringLiteral("program/stdmib")); }
    QString basic() const { return fixture(QStringLiteral("user/ZQ-BASIC-MIB.mib")); }

    // Deletes the folder and its contents when the fixture object is destroyed, after the test
    // body has ended.
    QTemporaryDir dir;
    QString output;
};

} // namespace

// Follows one library through three runs: a fresh import, a plain re-save, and an import on top of
// existing entries.
TEST_F(CliTest, FullImportWritesTheLibraryAndTheReport)
{
    // The report goes to stdout and stderr stays empty, so both streams are compared whole. The
    // text starts with a line break, which is part of the expected string.
    const tresult r = run({"import", "--report", "--std-folder", stdFolder(), "--output", output, basic()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    EXPECT_EQ(r.out, QStringLiteral("\nReport for ") + basic()
                         + QStringLiteral(":\nSucessfully included files: 2 of 2\n"
                                          "Sucessfully imported OIDs: 20 of 20\n"
                                          "OIDs that were useful for Orvane: 18\n"));
    ASSERT_TRUE(QFileInfo::exists(output));
    TOidFile lib;
    ASSERT_EQ(lib.loadfromfile(output), QString());
    // Matches the 18 useful OIDs of the report, not the 20 imported ones: two are read from the
    // modules but get no entry in the library.
    EXPECT_EQ(lib.count(), 18);
    EXPECT_TRUE(lib.Lookups.Exists(QStringLiteral("oid.zq-basic-mib.multiple.zqadminstate-zqoperstate")));

    // --into A --output B re-saves A; a second import replaces by name.
    const QString again = dir.filePath(QStringLiteral("again.oidlib"));
    // No MIB file is given here, so --into alone is enough input. The result goes to another path,
    // which leaves the first library unchanged for the next run.
    EXPECT_EQ(run({"import", "--into", output, "--output", again}).code, 0);
    EXPECT_EQ(entryCount(again), 18);
    // Imports the same module into a library that already has its entries. The count must stay at
    // 18; appending instead of replacing would give 36.
    EXPECT_EQ(run({"import", "--into", output, "--std-folder", stdFolder(), "--output", again, basic()}).code, 0);
    EXPECT_EQ(entryCount(again), 18);
}

// Also covers the --NAME=VALUE form for both folder and output. The "Load:" line must be the very
// start of stdout, and the report must be absent because --verbose does not imply --report.
TEST_F(CliTest, VerbosePrintsStatusLines)
{
    const tresult r = run({"import", "--verbose", "--std-folder=" + stdFolder(), "--output=" + output, basic()});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Load: ") + basic() + u'\n'));
    EXPECT_TRUE(r.out.contains(QStringLiteral("\nMIB: ZQ-BASIC-MIB\n")));
    EXPECT_FALSE(r.out.contains(QStringLiteral("Report for")));
}

// Puts a ZQ-SMI with enterprise number 4242 beside the imported file and gives no --user-folder.
// The standard folder has a ZQ-SMI too, so the OID prefix shows which copy was used.
// ZELQUOR-STANDARD-MIB is not copied and still has to come from the standard folder.
TEST_F(CliTest, UserFolderDefaultsToTheFolderOfTheFirstFile)
{
    const QString file = dir.filePath(QStringLiteral("ZQ-BASIC-MIB.mib"));
    ASSERT_TRUE(QFile::copy(basic(), file));
    writeText(dir.filePath(QStringLiteral("ZQ-SMI.mib")),
              "ZQ-SMI DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM ZELQUOR-STANDARD-MIB;\n"
              "zelquor OBJECT IDENTIFIER ::= { enterprises 4242 }\nEND\n");
    EXPECT_EQ(run({"import", "--std-folder", stdFolder(), "--output", output, file}).code, 0);
    TOidFile lib;
    lib.loadfromfile(output);
    // Guards the access to entry 0 below: if the load failed or the library is empty, the test
    // stops here.
    ASSERT_GT(lib.count(), 0);
    // The dot at the end of the prefix matters: without it a number such as 42420 would match as
    // well.
    EXPECT_TRUE(lib.GetOidData(0)->oid.startsWith(QStringLiteral("1.3.6.1.4.1.4242.")));
}

TEST_F(CliTest, MissingStandardFolderIsReportedAndTheImportGoesOn)
{
    // Everything the module needs is in its own folder.
    const QString file = dir.filePath(QStringLiteral("ZQ-BASIC-MIB.mib"));
    ASSERT_TRUE(QFile::copy(basic(), file));
    for (const char *f : {"ZQ-SMI.mib", "ZELQUOR-STANDARD-MIB.mib"})
        ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("program/stdmib/")) + f, dir.filePath(f)));
    const QString nowhere = dir.filePath(QStringLiteral("nowhere"));
    const tresult r = run({"import", "--std-folder", nowhere, "--output", output, file});
    EXPECT_EQ(r.code, 0);
    // The folder was given without a final slash, but the message prints it with one. This line is
    // the whole of stderr, and the status is still 0: a missing standard folder is a warning as
    // long as every import can be resolved.
    EXPECT_EQ(r.err, QStringLiteral("Missing directory with standard mib files: ") + nowhere + QStringLiteral("/\n"));
    EXPECT_EQ(entryCount(output), 18);
}

// Tells the outcomes apart: status 1 means some objects stayed unresolved but the library was
// written, status 2 means an error line on stderr and no library at all.
TEST_F(CliTest, ExitStatusesAndErrorLines)
{
    const QString bad = dir.filePath(QStringLiteral("bad.mib"));
    writeText(bad, "ZQ-BAD-MIB DEFINITIONS ::= BEGIN\n\nzqX OBJECT IDENTIFIER ::= ;\nEND\n");
    const QString needs = dir.filePath(QStringLiteral("needs.mib"));
    // Uses "\r\n" on purpose: FROM is on the third line, and the expected ":3:" holds only if each
    // pair counts as one line break.
    writeText(needs, "ZQ-NEEDS-MIB DEFINITIONS ::= BEGIN\r\nIMPORTS zqX\r\n  FROM ZQ-ABSENT-MIB;\r\nEND\r\n");
    const QString nofile = dir.filePath(QStringLiteral("no-such.mib"));
    const QString refused = dir.filePath(QStringLiteral("refused.oidlib"));
    // The line break before the XML declaration is what sets this file apart; the loader must
    // refuse it with the message in the table. Keep that first "\n" when editing the text.
    writeText(refused, "\n<?xml version=\"1.0\"?><oidlist/>");
    const QString newer = dir.filePath(QStringLiteral("newer.oidlib"));
    writeText(newer, "<?xml version=\"1.0\"?><oidlist><system><version>3</version></system>"
                     "<list><entry><name>a</name></entry></list></oidlist>");
    const QString odd = fixture(QStringLiteral("odd/ZQ-ODD-MIB.mib"));

    // One row per outcome. The last row gives a good file, a broken one and a third: the run ends
    // at the broken one, and not even the good file's entries are written.
    const struct {
        const char *what;
        QStringList args;
        int code;
        QString err; // the whole of stderr; a trailing "*" matches any rest
        bool written;
    } rows[] = {
        {"unresolved objects", {odd}, 1, QString(), true},
        {"syntax error", {bad}, 2, bad + QStringLiteral(":3: \"{\" or number expected.\n"), false},
        {"missing import", {needs}, 2, needs + QStringLiteral(":3: Missing import module: ZQ-ABSENT-MIB\n"), false},
        {"unreadable file", {nofile}, 2, nofile + QStringLiteral(":1: *"), false},
        {"refused library", {"--into", refused}, 2, refused + QStringLiteral(":1: Can not open encrypted oid file.\n"), false},
        {"library of an unknown version", {"--into", newer, basic()}, 2,
         newer + QStringLiteral(":1: Unsupported oid library version \"3\".\n"), false},
        {"stops at the first error", {basic(), bad, odd}, 2, bad + QStringLiteral(":3: *"), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // All rows share one output path. The first row does write a library, and if it stayed
        // there the later rows that expect no file would fail.
        QFile::remove(output);
        const tresult r = run(QStringList{"import", "--std-folder", stdFolder(), "--output", output} + row.args);
        EXPECT_EQ(r.code, row.code);
        // chopped(1) drops the star, and the rest must be the start of stderr. This suits rows
        // whose message goes on with text the test does not fix.
        if (row.err.endsWith(u'*'))
            EXPECT_TRUE(r.err.startsWith(row.err.chopped(1))) << r.err.toStdString();
        else
            EXPECT_EQ(r.err, row.err);
        EXPECT_EQ(QFileInfo::exists(output), row.written);
    }
}

// Checks only that a key phrase is on the right stream: stdout for status 0, stderr for status 2.
// Wrong usage thus shares its status with a failed import. The exact usage lines are compared in
// UsageLinesAreReadInArgumentOrder.
TEST_F(CliTest, CommandLineErrorsHelpAndVersion)
{
    const struct {
        QStringList args;
        int code;
        const char *needle; // in stdout for 0, in stderr otherwise
    } rows[] = {
        {{}, 2, "a command is required"},
        {{"export"}, 2, "unknown command"},
        {{"import", "x.mib"}, 2, "--output is required"},
        {{"import", "--output"}, 2, "option --output needs a value"},
        {{"import", "--bogus", "--output", "o"}, 2, "unknown option \"--bogus\""},
        {{"--help"}, 0, "Exit status:"},
        {{"import", "--help"}, 0, "PATH:LINE: MESSAGE"},
        {{"--version"}, 0, "oidwright-cli 3.5.6"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args.join(u' ').toStdString());
        const tresult r = run(row.args);
        EXPECT_EQ(r.code, row.code);
        EXPECT_TRUE((row.code == 0 ? r.out : r.err).contains(QString::fromUtf8(row.needle)))
            << r.out.toStdString() << r.err.toStdString();
    }
}

// Whole usage lines: the first fault in argument order is the one reported,
// option forms are taken exactly as written, and a good line reaches the
// import with its files and folders in order.
TEST_F(CliTest, UsageLinesAreReadInArgumentOrder)
{
    const QString tryhelp = QStringLiteral("\nTry 'oidwright-cli --help' for more information.\n");
    // Builds the complete stderr of a usage error: the program name, the message, then the hint
    // line. A second reported fault would therefore break the comparison.
    const auto usage = [&](const char *message) { return QStringLiteral("oidwright-cli: ") + QString::fromUtf8(message) + tryhelp; };
    const QString stdf = stdFolder();
    // Two extra folders that both hold ZQ-SMI, of different enterprise
    // numbers: the first one given wins.
    const QString file = dir.filePath(QStringLiteral("ZQ-BASIC-MIB.mib"));
    ASSERT_TRUE(QFile::copy(basic(), file));
    QTemporaryDir a, b;
    // Pointers are paired with the numbers because QTemporaryDir can't be copied. Folder a gets
    // 777 and folder b 888; the standard folder's own ZQ-SMI gives 64999, so the number in an OID
    // names the folder that was used.
    for (const auto &[folder, number] : {std::pair{&a, "777"}, std::pair{&b, "888"}})
        writeText(folder->filePath(QStringLiteral("ZQ-SMI.mib")),
                  QByteArray("ZQ-SMI DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM ZELQUOR-STANDARD-MIB;\n"
                             "zelquor OBJECT IDENTIFIER ::= { enterprises ")
                      + number + " }\nEND\n");
    // The part after the path in an error line; arg() fills in the same path again. For "-" the
    // whole line is -:1: Cannot open file "-". No such file or directory. These rows rely on the
    // current folder having no files called "-", "--", "-x" or "a=b".
    const QString cantopen = QStringLiteral(":1: Cannot open file \"%1\". No such file or directory\n");

    // The rows set two folder rules side by side. With --mib-folder a then b, both are kept and a
    // is searched first, giving 777. With --user-folder a then b, the second value replaces the
    // first, giving 888. A value is taken blindly: in "--user-folder -h" the "-h" is a folder
    // name, so no help appears and the import runs.
    const struct {
        QStringList args;
        int code;
        QString err;         // the whole of stderr
        const char *out;     // the start of stdout
        const char *oid = nullptr; // the start of the first entry's OID when OUT is written
    } rows[] = {
        // Several faults: the first one counts, whatever its kind.
        {{"import", "--bogus", "--report=1", "--output"}, 2, usage("unknown option \"--bogus\""), ""},
        {{"import", "--report=1", "--bogus", "--output"}, 2, usage("option --report takes no value"), ""},
        {{"import", "--bogus", "--output"}, 2, usage("unknown option \"--bogus\""), ""},
        {{"import", "--verbose=", "--into"}, 2, usage("option --verbose takes no value"), ""},
        {{"import", "--output", output, "--help", "-x", "--foo=bar"}, 2, usage("unknown option \"-x\""), ""},
        {{"import", "--foo=bar", "-x"}, 2, usage("unknown option \"--foo=bar\""), ""},
        {{"import", "x.mib", "--keep-going=yes", "--into"}, 2, usage("option --keep-going takes no value"), ""},
        {{"import", "x.mib", "--output", output, "--into"}, 2, usage("option --into needs a value"), ""},
        // Forms: only --NAME, --NAME=VALUE and -h.
        {{"import", "--help=x"}, 2, usage("option --help takes no value"), ""},
        {{"import", "--version=1"}, 2, usage("option --version takes no value"), ""},
        {{"import", "-h=x"}, 2, usage("unknown option \"-h=x\""), ""},
        {{"import", "--h"}, 2, usage("unknown option \"--h\""), ""},
        {{"import", "-hh"}, 2, usage("unknown option \"-hh\""), ""},
        {{"import", "-help"}, 2, usage("unknown option \"-help\""), ""},
        {{"import", "-output", output}, 2, usage("unknown option \"-output\""), ""},
        {{"import", "--=x"}, 2, usage("unknown option \"--=x\""), ""},
        {{"import", "---output", output}, 2, usage("unknown option \"---output\""), ""},
        {{"import", "--Output", output}, 2, usage("unknown option \"--Output\""), ""},
        {{"--help=x"}, 2, usage("unknown command \"--help=x\""), ""},
        {{"-x"}, 2, usage("unknown command \"-x\""), ""},
        {{"import"}, 2, usage("--output is required"), ""},
        {{"import", "--", "--output", output}, 2, usage("--output is required"), ""},
        // Help and version: a flag among others, the whole line still read.
        {{"-h", "--bogus"}, 0, QString(), "Usage: oidwright-cli import"},
        {{"--version", "--bogus"}, 0, QString(), "oidwright-cli 3.5.6\n"},
        {{"import", "--bogus", "--help"}, 2, usage("unknown option \"--bogus\""), ""},
        {{"import", "--help", "--bogus"}, 2, usage("unknown option \"--bogus\""), ""},
        {{"import", "-h", "--output"}, 2, usage("option --output needs a value"), ""},
        {{"import", "x.mib", "-h"}, 0, QString(), "Usage: oidwright-cli import"},
        {{"import", "--version", "--help"}, 0, QString(), "Usage: oidwright-cli import"},
        {{"import", "--verbose", "--version"}, 0, QString(), "oidwright-cli 3.5.6\n"},
        // Values: the next argument whatever it is, or after "=" (also empty).
        {{"import", "--std-folder", stdf, "--output=", file}, 2, QStringLiteral(":1: Cannot write file \"\". No such file or directory\n"), ""},
        {{"import", "--std-folder", stdf, "--output", output, "--user-folder", "-h", file}, 0, QString(), "", "1.3.6.1.4.1.64999."},
        {{"import", "--std-folder", stdf, "--output", output, "--into", "--", file}, 2, "--" + cantopen.arg("--"), ""},
        {{"import", "--output=" + output, "--std-folder=" + stdf, "--into=a=b"}, 2, "a=b" + cantopen.arg("a=b"), ""},
        // Files: "-" is one, "--" ends the options, options may follow files.
        {{"import", "--output", output, "-"}, 2, "-" + cantopen.arg("-"), ""},
        {{"import", "--output", output, "--", "-x", "--help"}, 2, "-x" + cantopen.arg("-x"), ""},
        {{"import", "--output", output, "--", "--", file}, 2, "--" + cantopen.arg("--"), ""},
        {{"import", file, "--std-folder", stdf, "--output", output}, 0, QString(), "", "1.3.6.1.4.1.64999."},
        // --mib-folder keeps its order; other values: the last one counts.
        {{"import", "--std-folder", stdf, "--mib-folder", a.path(), "--mib-folder=" + b.path(), "--output", output, file},
         0, QString(), "", "1.3.6.1.4.1.777."},
        {{"import", "--std-folder", stdf, "--mib-folder=" + b.path(), "--mib-folder", a.path(), "--output", output, file},
         0, QString(), "", "1.3.6.1.4.1.888."},
        {{"import", "--std-folder", stdf, "--user-folder", a.path(), "--user-folder=" + b.path(), "--output", output, file},
         0, QString(), "", "1.3.6.1.4.1.888."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args.join(u' ').toStdString());
        // Needed because the check further down reads the file's presence as the result of this
        // row alone.
        QFile::remove(output);
        const tresult r = run(row.args);
        EXPECT_EQ(r.code, row.code);
        EXPECT_EQ(r.err, row.err);
        const QString outstart = QString::fromUtf8(row.out);
        // An empty expected start matches whatever was printed, so it checks nothing by itself;
        // the test for status 2 below closes that gap by requiring an empty stdout.
        EXPECT_EQ(r.out.left(outstart.size()), outstart);
        if (row.code == 2) {
            EXPECT_EQ(r.out, QString());
        }
        // The oid field has two uses: null means that no library may exist after the run, anything
        // else is the prefix its first entry must have. A new row that writes a library has to set
        // it.
        EXPECT_EQ(QFileInfo::exists(output), row.oid != nullptr);
        if (row.oid) {
            TOidFile lib;
            ASSERT_EQ(lib.loadfromfile(output), QString());
            ASSERT_GT(lib.count(), 0);
            EXPECT_TRUE(lib.GetOidData(0)->oid.startsWith(QString::fromUtf8(row.oid))) << lib.GetOidData(0)->oid.toStdString();
        }
    }
}

// Starts the built program as a separate process, which brings in its real environment, argument
// decoding and exit code.
TEST_F(CliTest, ProgramHonoursOidwrightHome)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Changes a copy of the system environment that is handed to the child only, so the variable
    // does not leak into other tests.
    env.insert(QStringLiteral("OIDWRIGHT_HOME"), fixture(QStringLiteral("program")));
    p.setProcessEnvironment(env);
    // The standard folder defaults to $OIDWRIGHT_HOME/stdmib, where ZQ-SMI is.
    // Arguments outside ASCII reach the program whole.
    const QString named = dir.filePath(QString::fromUtf8("biblioth\xC3\xA8que \xE2\x82\xAC.oidlib"));
    p.start(QStringLiteral(CLI_BINARY), {"import", "--output", named, basic()});
    // Waits up to 60 seconds. It also returns false when the program could not be started, so the
    // exit code below is read only after a real run.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardError(), QByteArray()); // no progress when stderr is no terminal
    EXPECT_EQ(entryCount(named), 18);
}

// Covers the fallback for when neither --std-folder nor OIDWRIGHT_HOME is given: the stdmib folder
// next to the executable.
TEST_F(CliTest, ProgramFindsTheStandardFolderBesideItself)
{
    const QString stdmib = QFileInfo(QStringLiteral(CLI_BINARY)).absolutePath() + QStringLiteral("/stdmib");
    // A build folder without the standard modules can't show this, so the test is skipped there,
    // not failed.
    if (!QFileInfo::exists(stdmib + QStringLiteral("/ZELQUOR-STANDARD-MIB.mib")))
        GTEST_SKIP() << "no standard module beside the program";
    const QString file = dir.filePath(QStringLiteral("ZQ-PLAIN-MIB.mib"));
    writeText(file, "ZQ-PLAIN-MIB DEFINITIONS ::= BEGIN\n"
                    "IMPORTS OBJECT-TYPE, Integer32, enterprises FROM SNMPv2-SMI;\n"
                    "zqPlain OBJECT IDENTIFIER ::= { enterprises 64999 5 }\n"
                    "zqPlainValue OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current\n"
                    "    DESCRIPTION \"A value.\" ::= { zqPlain 1 }\n"
                    "END\n");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variable may be set on the machine that runs the tests; left in place, it could supply
    // the standard folder and hide a broken fallback.
    env.remove(QStringLiteral("OIDWRIGHT_HOME"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CLI_BINARY), {"import", "--output", output, file});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    TOidFile lib;
    ASSERT_EQ(lib.loadfromfile(output), QString());
    // Only the OBJECT-TYPE becomes an entry; the zqPlain node above it does not count.
    ASSERT_EQ(lib.count(), 1);
    // Built up from enterprises, 1.3.6.1.4.1, then 64999.5 for zqPlain, 1 for zqPlainValue, and a
    // final 0, the instance of a scalar object.
    EXPECT_EQ(lib.GetOidData(0)->oid, QStringLiteral("1.3.6.1.4.1.64999.5.1.0"));
}

// Runs two published modules through the importer with their own folder as the standard folder.
// The collection is optional, so the test is skipped without it.
TEST_F(CliTest, RealModulesImportWithoutErrors)
{
    const QString mibs = QStringLiteral(SHARED_MIBS);
    if (!QFileInfo::exists(mibs + QStringLiteral("/rfc")))
        GTEST_SKIP() << "no shared MIB collection";
    const QString rfc = mibs + QStringLiteral("/rfc");
    const tresult r = run({"import", "--std-folder", rfc, "--output", output, rfc + QStringLiteral("/IF-MIB.txt"),
                           rfc + QStringLiteral("/HOST-RESOURCES-MIB.txt")},
                          QFileInfo(QStringLiteral(CLI_BINARY)).absolutePath());
    // Unresolved objects, status 1, are accepted in real modules; an error, status 2, is not. For
    // the same reason the entry count below is a lower bound, not an exact number.
    EXPECT_LE(r.code, 1) << r.err.toStdString();
    EXPECT_GT(entryCount(output), 50);
}

// The parent folder does not exist and must not be created by the run. The import itself is good,
// so the failure can only come from writing the library.
TEST_F(CliTest, UnwritableOutputIsAnError)
{
    const QString out = dir.filePath(QStringLiteral("no-such-folder/out.oidlib"));
    const tresult r = run({"import", "--std-folder", stdFolder(), "--output", out, basic()});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral(":1: "))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("out.oidlib"))) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

// Puts the good file between failing ones, which shows that the run carries on after a failure and
// that later failures don't discard entries already imported. Status 3 stands for this mixed
// result.
TEST_F(CliTest, KeepGoingLeavesFailedFilesOutAndSummarisesThemByCause)
{
    const QString bad = dir.filePath(QStringLiteral("bad.mib"));
    writeText(bad, "ZQ-BAD-MIB DEFINITIONS ::= BEGIN\n\nzqX OBJECT IDENTIFIER ::= ;\nEND\n");
    QStringList needs;
    for (const char *name : {"needs1.mib", "needs2.mib"}) {
        needs << dir.filePath(QString::fromLatin1(name));
        writeText(needs.last(), "ZQ-NEEDS-MIB DEFINITIONS ::= BEGIN\r\nIMPORTS zqX\r\n  FROM ZQ-ABSENT-MIB;\r\nEND\r\n");
    }
    const tresult r = run({"import", "--keep-going", "--std-folder", stdFolder(), "--output", output, needs[0], basic(),
                           bad, needs[1]});
    EXPECT_EQ(r.code, 3);
    // Error lines come first, in argument order and with line numbers. The summary after the blank
    // line repeats each file without its line number, then groups by message text alone: the two
    // files lacking ZQ-ABSENT-MIB become one cause with "2 files", the other is "1 file" in the
    // singular.
    const QString expected = needs[0] + ":3: Missing import module: ZQ-ABSENT-MIB\n"
                             + bad + ":3: \"{\" or number expected.\n"
                             + needs[1] + ":3: Missing import module: ZQ-ABSENT-MIB\n"
                             "\nFailed: 3 of 4 files\n"
                             "  " + needs[0] + ": Missing import module: ZQ-ABSENT-MIB\n"
                             "  " + bad + ": \"{\" or number expected.\n"
                             "  " + needs[1] + ": Missing import module: ZQ-ABSENT-MIB\n"
                             "Failures by cause:\n"
                             "  Missing import module: ZQ-ABSENT-MIB \u2014 2 files\n"
                             "  \"{\" or number expected. \u2014 1 file\n";
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(entryCount(output), 18); // the basic module's entries

    // Without failures the status is what it is without the option.
    QFile::remove(output);
    EXPECT_EQ(run({"import", "--keep-going", "--std-folder", stdFolder(), "--output", output, basic()}).code, 0);
    EXPECT_EQ(entryCount(output), 18);
}

TEST_F(CliTest, KeepGoingNamesTheFileAnErrorInAnImportedModuleBelongsTo)
{
    // An error in an imported module is followed by the file given; every
    // path is written the way that file was given, never mixed.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("mibs")));
    writeText(dir.filePath(QStringLiteral("mibs/ZQ-BROKEN-MIB.mib")),
              "ZQ-BROKEN-MIB DEFINITIONS ::= BEGIN\nzqB OBJECT IDENTIFIER ::= { zelquor 7 }\nzqX OBJECT IDENTIFIER ::= ;\nEND\n");
    writeText(dir.filePath(QStringLiteral("mibs/user.mib")),
              "ZQ-USER-MIB DEFINITIONS ::= BEGIN\nIMPORTS zqX\n  FROM ZQ-BROKEN-MIB;\nEND\n");
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so it is restored at the end. Use only
    // EXPECT checks in between: a failing ASSERT would return early and leave later tests in a
    // folder that has been deleted.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString absolute = QDir(dir.path()).absoluteFilePath(QStringLiteral("mibs"));
    const QString message = QStringLiteral(":3: \"{\" or number expected.\n");
    // In the second row the imported module's path is printed in its shortened form,
    // mibs/ZQ-BROKEN-MIB.mib, while the file given keeps its "./mibs/../mibs" spelling. A relative
    // argument must never lead to an absolute path in the messages, nor the reverse.
    struct {
        QStringList options;
        QString file;
        QString errors; // up to the summary
    } const rows[] = {
        {{"--keep-going"}, "mibs/user.mib", "mibs/ZQ-BROKEN-MIB.mib" + message + "  while importing mibs/user.mib\n"},
        {{"--keep-going"}, "./mibs/../mibs/user.mib",
         "mibs/ZQ-BROKEN-MIB.mib" + message + "  while importing ./mibs/../mibs/user.mib\n"},
        {{"--keep-going"}, absolute + "/user.mib",
         absolute + "/ZQ-BROKEN-MIB.mib" + message + "  while importing " + absolute + "/user.mib\n"},
        // Without the option the run stops at the error line.
        {{}, "mibs/user.mib", "mibs/ZQ-BROKEN-MIB.mib" + message},
        {{}, absolute + "/user.mib", absolute + "/ZQ-BROKEN-MIB.mib" + message},
        // An error in the file itself names it as given.
        {{"--keep-going"}, "mibs/ZQ-BROKEN-MIB.mib", "mibs/ZQ-BROKEN-MIB.mib" + message},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file.toStdString() + " " + row.options.join(u' ').toStdString());
        const tresult r =
            run(QStringList{"import", "--std-folder", stdFolder(), "--output", output} + row.options + QStringList{row.file});
        EXPECT_EQ(r.code, row.options.isEmpty() ? 2 : 3);
        // The match begins at the blank line's own "\n", so the text to its left keeps the line
        // break that ends the last error. Without --keep-going there is no summary, indexOf gives
        // -1 and the whole of stderr is compared.
        const qsizetype summary = r.err.indexOf(QStringLiteral("\nFailed:"));
        EXPECT_EQ(summary < 0 ? r.err : r.err.left(summary), row.errors);
        if (!row.options.isEmpty()) {
            // The summary lists the file from the command line even when the fault lies in the
            // module it imports.
            EXPECT_TRUE(r.err.contains("\n  " + row.file + ": \"{\" or number expected.\n"));
        }
    }
    QDir::setCurrent(before);
}

// Compares in one direction: an option in the --help text must appear in the page's command line
// section, but extra options on the page go unnoticed.
TEST_F(CliTest, HelpPageListsEveryOptionOfTheHelp)
{
    QFile page(QStringLiteral(HELP_PAGE));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    const qsizetype from = html.indexOf(QStringLiteral("id=\"cli\""));
    ASSERT_GE(from, 0);
    // Cuts from the section's id to the next h2 heading, so a mention elsewhere on the page does
    // not count.
    const QString section = html.mid(from, html.indexOf(QStringLiteral("<h2"), from + 1) - from);
    const QString help = run({"--help"}).out;
    QStringList options;
    // Takes lower-case long options and must end on a letter, so a match stops before "=", a space
    // or a capital.
    for (const QRegularExpressionMatch &m :
         QRegularExpression(QStringLiteral("--[a-z][a-z-]*[a-z]")).globalMatch(help)) {
        // The help may name an option more than once; each is checked once.
        if (!options.contains(m.captured()))
            options << m.captured();
    }
    // Makes sure the pattern found options at all: with an empty list the loop below would pass
    // without checking anything.
    EXPECT_TRUE(options.contains(QStringLiteral("--keep-going")));
    for (const QString &option : options)
        EXPECT_TRUE(section.contains("<code>" + option)) << option.toStdString();
}

TEST_F(CliTest, MibFoldersAreSearchedBeforeTheStandardFolder)
{
    // The user folder (the file's own) lacks ZQ-SMI; the extra folder has one
    // of another enterprise number than the standard folder's.
    const QString file = dir.filePath(QStringLiteral("ZQ-BASIC-MIB.mib"));
    ASSERT_TRUE(QFile::copy(basic(), file));
    QTemporaryDir extra, empty;
    writeText(extra.filePath(QStringLiteral("ZQ-SMI.mib")),
              "ZQ-SMI DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM ZELQUOR-STANDARD-MIB;\n"
              "zelquor OBJECT IDENTIFIER ::= { enterprises 777 }\nEND\n");
    // The empty folder comes first: a folder without the module must not end the search. Both ways
    // of writing the option are mixed in one line and have to feed the same list.
    const tresult r = run({"import", "--std-folder", stdFolder(), "--mib-folder", empty.path(), "--mib-folder=" + extra.path(),
                           "--output", output, file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    TOidFile lib;
    lib.loadfromfile(output);
    ASSERT_GT(lib.count(), 0);
    EXPECT_TRUE(lib.GetOidData(0)->oid.startsWith(QStringLiteral("1.3.6.1.4.1.777."))) << lib.GetOidData(0)->oid.toStdString();
    // With nothing after it, --mib-folder is a usage error even though --output is given.
    EXPECT_EQ(run({"import", "--output", output, "--mib-folder"}).err,
              QStringLiteral("oidwright-cli: option --mib-folder needs a value\nTry 'oidwright-cli --help' for more information.\n"));
}

// oidwright-cli html: the page written, exit statuses and error lines.

#include "cli/cli.h"
#include "clirun.h"
#include "htmlexport/htmlpage.h"
#include "oidlibrary/toidfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using clitest::tresult;

// Drives the html command in this process and checks exit status, error text and page file. The
// fixture gives each test a new folder holding a library of one entry, and the path of a page that
// does not exist yet, so a page found there later was written by the command. run takes arguments
// without the program name, starting with the command word. Loops in which a round may write the
// page remove it before each run, or a page left by one round would pass for the next one's.
tresult run(const QStringList &args) { return clitest::runcli(args, QDir::tempPath()); }

class CliHtmlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        page = dir.filePath(QStringLiteral("page.html"));
        lib = dir.filePath(QStringLiteral("lib.oidlib"));
        TOidFile l;
        auto *e = new TOidData;
        e->name = QStringLiteral("AG|grp|value");
        // The markup characters are there on purpose: the page has to show them escaped.
        e->description = QStringLiteral("<i>x</i> & y");
        l.add(e);
        l.savetofile(lib);
    }

    QByteArray readPage() const
    {
        QFile f(page);
        // A page that cannot be opened reads as empty, so a missing page fails the comparison
        // instead of stopping the test.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString page;
    QString lib;
};

TEST_F(CliHtmlTest, WritesThePageOfTheLibrary)
{
    // Both spellings of the option, with its value as the next argument and after "=", and the
    // library on either side of it.
    for (const QStringList &args : {QStringList{QStringLiteral("html"), QStringLiteral("--output"), page, lib},
                                    QStringList{QStringLiteral("html"), lib, QStringLiteral("--output=") + page}}) {
        QFile::remove(page);
        const tresult r = run(args);
        EXPECT_EQ(r.code, oidcli::exitOk) << r.err.toStdString();
        EXPECT_EQ(r.err, QString());
        // The expected page is built from the library read back from disk, the same input the
        // command had.
        TOidFile l;
        ASSERT_EQ(l.loadfromfile(lib), QString());
        EXPECT_EQ(readPage(), htmlexport::htmlpagebytes(l));
        // The byte comparison alone would also pass if htmlpagebytes left out the escaping, so the
        // escaped text is looked for literally.
        EXPECT_TRUE(readPage().contains("&lt;i&gt;x&lt;/i&gt; &amp; y"));
    }
}

TEST_F(CliHtmlTest, ErrorsWriteNothing)
{
    const QString missing = dir.filePath(QStringLiteral("missing.oidlib"));
    const QString notalib = dir.filePath(QStringLiteral("notalib.oidlib"));
    {
        // The inner block closes the file, so its text is on disk before the command reads it.
        QFile f(notalib);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("plain text\n");
    }
    const QString badpage = lib + QStringLiteral("/page.html"); // below a file
    // Only the start of the error is compared; where errstart ends in ":1: ", the wording after it
    // is left open.
    struct tcase {
        QStringList args;
        QString errstart;
    };
    const tcase cases[] = {
        {{QStringLiteral("html"), QStringLiteral("--output"), page, missing}, missing + QStringLiteral(":1: ")},
        {{QStringLiteral("html"), QStringLiteral("--output"), page, notalib},
         notalib + QStringLiteral(":1: Can not open encrypted oid file.")},
        {{QStringLiteral("html"), QStringLiteral("--output"), badpage, lib}, badpage + QStringLiteral(":1: ")},
        {{QStringLiteral("html"), lib}, QStringLiteral("oidwright-cli: --output is required")},
        {{QStringLiteral("html"), QStringLiteral("--output"), page}, QStringLiteral("oidwright-cli: html needs exactly one library")},
        {{QStringLiteral("html"), QStringLiteral("--output"), page, lib, lib},
         QStringLiteral("oidwright-cli: html needs exactly one library")},
        {{QStringLiteral("html"), QStringLiteral("--output")}, QStringLiteral("oidwright-cli: option --output needs a value")},
        {{QStringLiteral("html"), QStringLiteral("--into"), lib}, QStringLiteral("oidwright-cli: unknown option \"--into\"")},
    };
    for (const tcase &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const tresult r = run(c.args);
        EXPECT_EQ(r.code, oidcli::exitError);
        EXPECT_TRUE(r.err.startsWith(c.errstart)) << r.err.toStdString();
        EXPECT_TRUE(r.err.endsWith(u'\n'));
        // No case may create the page, so the loop needs no removal between cases: a page from any
        // of them fails here.
        EXPECT_FALSE(QFile::exists(page));
        EXPECT_FALSE(QFile::exists(badpage));
    }
}

// Whole usage lines of html: the first fault in argument order counts,
// --help stops reading, and html knows only --output and help.
TEST_F(CliHtmlTest, UsageLinesAreReadInArgumentOrder)
{
    // The whole stderr of a usage error: the message and the hint, each on its own line.
    const auto usage = [](const char *message) {
        return QStringLiteral("oidwright-cli: ") + QString::fromUtf8(message)
               + QStringLiteral("\nTry 'oidwright-cli html --help' for more information.\n");
    };
    // Follows the file name as given: for "-" the full line is -:1: Cannot open file "-". No such
    // file or directory. Those rows use relative names, so the working directory must hold no file
    // called "-", "-x" or "--help".
    const QString cantopen = QStringLiteral(":1: Cannot open file \"%1\". No such file or directory\n");
    // An empty value counts as no --output at all, not as an option without a value. After "--"
    // everything is a library, so lib and "--output" make two. In the last row "-h" is the value
    // of the first --output and asks for no help; the later --output wins, which is why the page
    // is written.
    const struct {
        QStringList args;
        int code;
        QString err;      // the whole of stderr
        bool help;        // stdout is the help
        bool written;
    } rows[] = {
        {{"--bogus", "--output"}, 2, usage("unknown option \"--bogus\""), false, false},
        {{"--output=" + page, "--report=1", "--output"}, 2, usage("unknown option \"--report=1\""), false, false},
        {{"--output=" + page, "--output"}, 2, usage("option --output needs a value"), false, false},
        {{"--help=x"}, 2, usage("unknown option \"--help=x\""), false, false},
        {{"--version"}, 2, usage("unknown option \"--version\""), false, false},
        {{"-x", "--help"}, 2, usage("unknown option \"-x\""), false, false},
        {{"-help"}, 2, usage("unknown option \"-help\""), false, false},
        {{"--h"}, 2, usage("unknown option \"--h\""), false, false},
        {{"-output", page, lib}, 2, usage("unknown option \"-output\""), false, false},
        {{"--output=", lib}, 2, usage("--output is required"), false, false},
        {{"--output", "", lib}, 2, usage("--output is required"), false, false},
        {{"--help", "--bogus", "--output"}, 0, QString(), true, false},
        {{lib, "-h", "-x"}, 0, QString(), true, false},
        {{"--output", page, "-"}, 2, "-" + cantopen.arg("-"), false, false},
        {{"--output", page, "--", "-x"}, 2, "-x" + cantopen.arg("-x"), false, false},
        {{"--output", page, "--", "--help"}, 2, "--help" + cantopen.arg("--help"), false, false},
        {{"--output", page, "--", lib, "--output"}, 2, usage("html needs exactly one library"), false, false},
        {{lib, "--output", page}, 0, QString(), false, true},
        {{"--output", "-h", lib, "--output=" + page}, 0, QString(), false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args.join(u' ').toStdString());
        QFile::remove(page);
        const tresult r = run(QStringList{QStringLiteral("html")} + row.args);
        EXPECT_EQ(r.code, row.code);
        EXPECT_EQ(r.err, row.err);
        // Compared with row.help, so help that is printed when it should not be fails as well.
        EXPECT_EQ(r.out.startsWith(QStringLiteral("Usage: oidwright-cli html")), row.help) << r.out.toStdString();
        if (!row.help) {
            EXPECT_EQ(r.out, QString());
        }
        EXPECT_EQ(QFile::exists(page), row.written);
    }
}

TEST_F(CliHtmlTest, HelpNamesTheCommand)
{
    const tresult r = run({QStringLiteral("html"), QStringLiteral("--help")});
    EXPECT_EQ(r.code, oidcli::exitOk);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("Usage: oidwright-cli html --output PAGE LIB\n")));
    EXPECT_TRUE(run({QStringLiteral("--help")}).out.contains(QStringLiteral("oidwright-cli html --output PAGE LIB")));
}

} // namespace

// The web page of a library: its exact bytes, the name splitting and the
// group shortening it relies on, and a write that fails.

#include "htmlexport/htmlpage.h"
#include "oidlibrary/toidfile.h"
#include "textfile/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The object is allocated with new and nothing in this file deletes it: each test hands the result
// straight to lib.add. Without a third argument the kind is mkDirect, which puts no "(Table)"
// after the name on the page.
TOidData *entry(const QString &name, const QString &description, TMIBDataKind kind = mkDirect)
{
    auto *e = new TOidData;
    e->name = name;
    e->description = description;
    e->kind = kind;
    return e;
}

// The introduction of one Agent block, written out as the page must hold it.
QByteArray agentblock(const QByteArray &agent, int total)
{
    // The agent goes in as it stands, so a caller passes it already escaped, as in "R&amp;D". The
    // text ends with an open <ul>, ready for the group items the expected page adds behind it.
    return "<h1>" + agent + "</h1>\r\n\r\n<p><a href=\"/ferrocount\">" + agent
           + "</a> supports monitoring of the following " + QByteArray::number(total)
           + " performance counters. Please note that the actual number of available sensors depends on the "
             "system you install Ferrocount on and is usually much higher. Entries marked with \"(Table)\" will "
             "provide the measured value for several items (e.g. for each CPU, disk or network card).</p>"
             "<p>Simply install "
           + agent
           + " on the server or pc that you want to monitor and <A href=\"/orvane\">Orvane Network Monitor</A> "
             "will immediately be able to access the counters.</p><ul>";
}

TEST(HtmlPage, EmptyLibraryGivesOnlyTheFrame)
{
    TOidFile lib;
    // The closing </ul> belongs to the fixed frame, so it is there even though no agent block has
    // opened a list.
    EXPECT_EQ(htmlexport::htmlpagebytes(lib),
              QByteArray("<html><body>\r\n</ul>\r\n<TABLE class=orderForm>\r\n</table>\r\n\r\n</body></html>\r\n"));
}

TEST(HtmlPage, SmallLibraryByteForByte)
{
    TOidFile lib;
    // This group and the next entry's, ifEntry#1 and ifEntry:x, both shorten to ifEntry, so the
    // two entries share one list item and one heading.
    lib.add(entry(QStringLiteral("AG|ifEntry#1|ifInOctets"),
                  QStringLiteral("In <b>octets</b> & \"more\"<script>alert(1)</script>"), mkTable));
    lib.add(entry(QStringLiteral("AG|ifEntry:x|ifOutOctets"), QStringLiteral("Out\r\nsecond line")));
    // Markup characters stand in the agent, group and leaf here, because each is written at a
    // different place in the page. The description tries the encoding: é becomes the byte E9, the
    // euro sign 80, and the Chinese character, which Windows-1252 lacks, a question mark.
    lib.add(entry(QStringLiteral("R&D|<sys>|up\"time\""), QStringLiteral("caf\u00e9 \u20ac \u4e2d")));

    // Both blocks state 3, the count of the whole library, although AG has two entries and R&D
    // one.
    const QByteArray expected =
        "<html><body>\r\n" + agentblock("AG", 3) + "<li>Group: <a href=\"#ifEntry\">\"ifEntry\"</a></li>"
        + agentblock("R&amp;D", 3) + "<li>Group: <a href=\"#&lt;sys&gt;\">\"&lt;sys&gt;\"</a></li>"
        + "</ul>\r\n<TABLE class=orderForm>\r\n"
          "<tr><td colspan=1><a name=\"ifEntry\"></a><h2>Group: \"ifEntry\"</h2></td></tr>"
          "<TR class=bg0><td style=\"font-weight:bold\">ifInOctets (Table)</td></tr><TR class=bg1><td>"
          "In &lt;b&gt;octets&lt;/b&gt; &amp; &quot;more&quot;&lt;script&gt;alert(1)&lt;/script&gt;</td></tr>\r\n"
          "<TR class=bg0><td style=\"font-weight:bold\">ifOutOctets</td></tr><TR class=bg1><td>"
          "Out\r\nsecond line</td></tr>\r\n"
          "<tr><td colspan=1><a name=\"&lt;sys&gt;\"></a><h2>Group: \"&lt;sys&gt;\"</h2></td></tr>"
          "<TR class=bg0><td style=\"font-weight:bold\">up&quot;time&quot;</td></tr><TR class=bg1><td>"
          "caf\xe9 \x80 ?</td></tr>\r\n"
          "</table>\r\n\r\n</body></html>\r\n";
    EXPECT_EQ(htmlexport::htmlpagebytes(lib), expected);
}

TEST(HtmlPage, EachAgentBlockOpensAListAndAgentsRepeatWhenApart)
{
    TOidFile lib;
    lib.add(entry(QStringLiteral("A|G|x"), QString()));
    lib.add(entry(QStringLiteral("B|G|y"), QString()));
    // A returns after B, so it gets a second block: a change of agent from one entry to the next
    // opens one, whether or not that agent came before.
    lib.add(entry(QStringLiteral("A|H|z"), QString()));
    const QString page = htmlexport::htmlpage(lib);
    EXPECT_EQ(page.count(QStringLiteral("<h1>A</h1>")), 2);
    EXPECT_EQ(page.count(QStringLiteral("<ul>")), 3);
    // The three lists share the single closing tag of the frame; no block closes its own.
    EXPECT_EQ(page.count(QStringLiteral("</ul>")), 1);
    // B follows A with the same group: its block lists no group of its own.
    EXPECT_EQ(page.count(QStringLiteral("<li>Group: <a href=\"#G\">")), 1);
    // The table goes by group and not by agent: x of A and y of B are neighbours in G, so one
    // heading covers both.
    EXPECT_EQ(page.count(QStringLiteral("<h2>Group: \"G\"</h2>")), 1);
}

TEST(HtmlPage, SplitsNamesAsTheTreeDoes)
{
    struct tcase {
        QString name, agent, group, leaf;
    };
    // This must be longer than the 1022 characters the last case expects, or that case would not
    // show the cut.
    const QString longrest = QString(1100, u'n');
    // Only the first two bars split, so a third stays in the leaf. A part without a bar before it
    // repeats the last one found: "A|G" has the leaf G, and "plain" fills all three. In "||" the
    // bars are there, so the parts are empty and nothing is repeated.
    const tcase cases[] = {
        {QStringLiteral("A|G|x"), QStringLiteral("A"), QStringLiteral("G"), QStringLiteral("x")},
        {QStringLiteral("A|G|x|y"), QStringLiteral("A"), QStringLiteral("G"), QStringLiteral("x|y")},
        {QStringLiteral("plain"), QStringLiteral("plain"), QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("A|G"), QStringLiteral("A"), QStringLiteral("G"), QStringLiteral("G")},
        {QStringLiteral("||"), QString(), QString(), QString()},
        {QStringLiteral("A|G|") + longrest, QStringLiteral("A"), QStringLiteral("G"), longrest.left(1022)},
    };
    for (const tcase &c : cases) {
        SCOPED_TRACE(c.name.left(40).toStdString());
        const htmlexport::tnameparts p = htmlexport::splitname(c.name);
        EXPECT_EQ(p.agent, c.agent);
        EXPECT_EQ(p.group, c.group);
        EXPECT_EQ(p.name, c.leaf);
    }
}

TEST(HtmlPage, ShortensGroupsAtHashThenColon)
{
    // What stands before the first hash or colon is kept: a:b#c gives a, and #x gives an empty
    // group.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("ifEntry#1"), QStringLiteral("ifEntry")},
        {QStringLiteral("ifEntry:x"), QStringLiteral("ifEntry")},
        {QStringLiteral("a:b#c"), QStringLiteral("a")},
        {QStringLiteral("#x"), QString()},
        {QStringLiteral("plain"), QStringLiteral("plain")},
    };
    for (const auto &[group, shortened] : cases)
        EXPECT_EQ(htmlexport::pagegroup(group), shortened) << group.toStdString();
}

TEST(HtmlPage, FailedWriteThrows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TOidFile lib;
    lib.add(entry(QStringLiteral("A|G|x"), QStringLiteral("d")));

    // A good page is written first, both to compare its bytes and to serve below as the file that
    // stands where a folder would be needed.
    const QString page = dir.filePath(QStringLiteral("mibinfo.html"));
    htmlexport::writehtmlpage(lib, page);
    EXPECT_EQ(textfile::readBytes(page), htmlexport::htmlpagebytes(lib));

    // A path below a file cannot be created.
    EXPECT_THROW(htmlexport::writehtmlpage(lib, page + QStringLiteral("/x.html")), textfile::efileerror);
    EXPECT_EQ(textfile::readBytes(page), htmlexport::htmlpagebytes(lib));
}

TEST(HtmlPage, UnwritableFolderKeepsTheOldPage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TOidFile lib;
    lib.add(entry(QStringLiteral("A|G|x"), QStringLiteral("d")));
    const QString page = dir.filePath(QStringLiteral("mibinfo.html"));
    htmlexport::writehtmlpage(lib, page);

    // Only the folder loses its write permission; the page keeps its own, so overwriting it in
    // place would still work. The exception expected below therefore depends on the write needing
    // to create a file in the folder. ExeOwner stays so that the page can still be reached.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // The word "more" occurs nowhere in the old page, so finding it at the end would mean that the
    // new page got through.
    lib.add(entry(QStringLiteral("A|G|y"), QStringLiteral("more")));
    // For root the folder stays writable whatever its permissions say, and the write would then
    // succeed.
    if (QFileInfo(dir.path()).isWritable()) {
        // GTEST_SKIP leaves the test at once, so the permissions are restored before it;
        // QTemporaryDir needs them to delete the page when it goes out of scope.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "running as a user whom permissions do not stop";
    }
    // EXPECT and not ASSERT, so that the permissions are restored on the next line even when this
    // check fails.
    EXPECT_THROW(htmlexport::writehtmlpage(lib, page), textfile::efileerror);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(textfile::readBytes(page).contains("more"));
}

} // namespace

// "Help..." and "Write to HTML": where the pages lie and a page that cannot be written.

#include "editor/helpandpage.h"
#include "htmlexport/htmlpage.h"
#include "searchtestfakes.h"
#include "textfile/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace oidwright;
using namespace searchtest;

namespace {

TEST(HelpAndPage, HelpOpensThePageBesideTheProgram)
{
    trecordingdialogs dialogs;
    openhelppage(QStringLiteral("/opt/oidwright"), dialogs);
    EXPECT_EQ(dialogs.documents, QStringList{QStringLiteral("/opt/oidwright/doc/ZelquorOidwright.htm")});
    EXPECT_TRUE(dialogs.errors.isEmpty() && dialogs.informations.isEmpty());
}

TEST(HelpAndPage, HelpWithoutAHandlerSaysWhereThePageIs)
{
    trecordingdialogs dialogs;
    // Stands for a platform that finds no program for the page. The fallback is an information box
    // whose last line is the bare path, so the user can open the page by hand.
    dialogs.opens = false;
    openhelppage(QStringLiteral("/opt/oidwright"), dialogs);
    ASSERT_EQ(dialogs.informations.size(), 1);
    EXPECT_TRUE(dialogs.informations[0].endsWith(QStringLiteral("\n/opt/oidwright/doc/ZelquorOidwright.htm")))
        << dialogs.informations[0].toStdString();
}

TEST(HelpAndPage, PageBesideTheProgramOrInTheDataFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("data/Oidwright"));
    EXPECT_EQ(htmlpagepath(dir.path(), data), dir.filePath(QStringLiteral("mibinfo.html")));
    // Asking for the path must not create the data folder as long as the program folder can take
    // the page.
    EXPECT_FALSE(QFileInfo::exists(data));

    // A program folder that is no writable folder.
    const QString missing = dir.filePath(QStringLiteral("gone"));
    // Here the data folder is chosen, and the call also creates it with its missing parent "data",
    // so a write that follows finds it there.
    EXPECT_EQ(htmlpagepath(missing, data), data + QStringLiteral("/mibinfo.html"));
    EXPECT_TRUE(QFileInfo(data).isDir());
}

TEST(HelpAndPage, WritesThePageOrShowsThePlatformsError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TOidFile lib;
    auto *e = new TOidData;
    e->name = QStringLiteral("A|G|x");
    e->description = QStringLiteral("<b>");
    lib.add(e);
    trecordingdialogs dialogs;

    const QString page = dir.filePath(QStringLiteral("mibinfo.html"));
    EXPECT_TRUE(writehtmlpage(lib, page, dialogs));
    // Compared with the exporter's own bytes: this checks that the page reaches the disk
    // unchanged, not how the description "<b>" is turned into HTML.
    EXPECT_EQ(textfile::readBytes(page), htmlexport::htmlpagebytes(lib));
    EXPECT_TRUE(dialogs.errors.isEmpty());

    // mibinfo.html is a file, so no path can lie below it. The write fails whatever rights the
    // user running the tests has.
    const QString bad = page + QStringLiteral("/mibinfo.html");
    EXPECT_FALSE(writehtmlpage(lib, bad, dialogs));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.first().contains(bad)) << dialogs.errors.first().toStdString();
    EXPECT_EQ(lib.count(), 1);
    // The failed attempt leaves the page written earlier as it was.
    EXPECT_EQ(textfile::readBytes(page), htmlexport::htmlpagebytes(lib));
}

} // namespace

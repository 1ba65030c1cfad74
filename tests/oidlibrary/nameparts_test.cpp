// An entry's name split into Agent, Group and Name, as the tree, the editor
// panel and the web page take it.
#include "oidlibrary/nameparts.h"

#include <gtest/gtest.h>

TEST(SplitName, TakesAgentGroupAndTheRest)
{
    struct tcase {
        QString name, agent, group, rest;
    };
    const QString longtext(1500, u'a');
    const QString longrest(1100, u'n');
    const tcase cases[] = {
        {QStringLiteral("A|G|x"), QStringLiteral("A"), QStringLiteral("G"), QStringLiteral("x")},
        {QStringLiteral("A|G|x|y"), QStringLiteral("A"), QStringLiteral("G"), QStringLiteral("x|y")},
        {QStringLiteral("plain"), QStringLiteral("plain"), QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("A|G"), QStringLiteral("A"), QStringLiteral("G"), QStringLiteral("G")},
        {QStringLiteral("||"), QString(), QString(), QString()},
        {QString(), QString(), QString(), QString()},
        // What follows the first "|" is taken at most 1024 characters long;
        // the Agent is not cut.
        {QStringLiteral("A|G|") + longrest, QStringLiteral("A"), QStringLiteral("G"), longrest.left(1022)},
        {longtext + u'|' + longtext + u'|' + longtext, longtext, longtext.left(1024), longtext.left(1024)},
        {longtext, longtext, longtext, longtext},
    };
    for (const tcase &c : cases) {
        SCOPED_TRACE(c.name.left(40).toStdString());
        const TNameParts p = splitname(c.name);
        EXPECT_EQ(p.agent, c.agent);
        EXPECT_EQ(p.group, c.group);
        EXPECT_EQ(p.name, c.rest);
        const TNameViews v = splitnameviews(c.name);
        EXPECT_EQ(v.agent, c.agent);
        EXPECT_EQ(v.group, c.group);
        EXPECT_EQ(v.name, c.rest);
    }
}

#include "oidlibrary/tnameindex.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

struct tplace {
    quint32 count = 0;
    quint32 first = 0;
};

// Every name of `want` is found with its count and slot, and nothing else is in the index.
void expectsame(tnameindex &index, const std::map<QString, tplace> &want, const std::function<quint32(const QString &)> &hash)
{
    ASSERT_EQ(index.size(), qsizetype(want.size()));
    for (const auto &[name, place] : want) {
        SCOPED_TRACE(name.toStdString());
        const tnameindex::tentry *e = index.find(name, hash(name));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->count, place.count);
        EXPECT_EQ(e->first, place.first);
        EXPECT_TRUE(index.haskey(*e, name));
    }
    qsizetype visited = 0;
    index.foreachentry([&](tnameindex::tentry &e) {
        ++visited;
        EXPECT_NE(e.count, 0u);
    });
    EXPECT_EQ(visited, qsizetype(want.size()));
}

} // namespace

// Random insertions, count changes and erasures against a map, with real
// hashes and with hashes that collide on purpose: all equal, or a few at
// the end of the table so that runs wrap around to its start. Erasing from
// the middle of such runs must leave every later name findable.
TEST(tnameindex, MatchesAMapUnderRandomOperations)
{
    struct row {
        const char *title;
        std::function<quint32(const QString &)> hash;
    };
    const QList<row> rows = {
        {"real hashes", [](const QString &name) { return tnameindex::hashof(name); }},
        {"one hash for all", [](const QString &) { return quint32(7); }},
        {"three hashes at the end", [](const QString &name) { return quint32(0xFFFFFFFFu - quint32(name.size() % 3)); }},
        {"hashes differing in high bits only", [](const QString &name) { return quint32(name.size()) << 24; }},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.title);
        tnameindex index;
        std::map<QString, tplace> want;
        QRandomGenerator random(2024);
        const auto next = [&random](quint32 bound) { return random.bounded(bound); };
        for (int step = 0; step < 3000; ++step) {
            SCOPED_TRACE(step);
            const QString name = QStringLiteral("name %1").arg(next(step < 1500 ? 400 : 60));
            const quint32 h = r.hash(name);
            tnameindex::tentry *e = index.find(name, h);
            ASSERT_EQ(e != nullptr, want.count(name) == 1);
            if (next(3) == 0 && e) {
                if (e->count > 1) {
                    --e->count;
                    --want[name].count;
                } else {
                    index.erase(e);
                    want.erase(name);
                }
            } else {
                tnameindex::tentry &g = index.get(name, h);
                EXPECT_EQ(g.count, want[name].count);
                ++g.count;
                g.first = quint32(step);
                want[name] = {g.count, quint32(step)};
            }
            if (step % 50 == 0)
                expectsame(index, want, r.hash);
        }
        expectsame(index, want, r.hash);
        index.clear();
        EXPECT_EQ(index.size(), 0);
        EXPECT_EQ(index.find(QStringLiteral("name 1"), r.hash(QStringLiteral("name 1"))), nullptr);
    }
}

// Names equal in hash but not in text stay apart, the empty name and a
// null string are the same name, and a name differing only in case is another.
TEST(tnameindex, NamesAreComparedExactly)
{
    tnameindex index;
    const QStringList names = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a "), QString()};
    for (int i = 0; i < names.size(); ++i) {
        tnameindex::tentry &e = index.get(names.at(i), 1);
        ++e.count;
        e.first = quint32(i);
    }
    EXPECT_EQ(index.size(), 4);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(index.find(names.at(i), 1)->first, quint32(i));
    EXPECT_EQ(index.find(QStringLiteral(""), 1)->first, 3u);
    EXPECT_EQ(index.find(QStringLiteral("b"), 1), nullptr);
    EXPECT_EQ(index.find(QStringLiteral("a"), 2), nullptr);
}

// After rekey the index holds the new string and no longer shares the old one.
TEST(tnameindex, RekeyHoldsTheNewString)
{
    tnameindex index;
    QString old = QStringLiteral("IF-MIB|if|") + QStringLiteral("in octets");
    const QString fresh = QStringLiteral("IF-MIB|if|") + QStringLiteral("in octets");
    tnameindex::tentry &e = index.get(old, tnameindex::hashof(old));
    e.count = 1;
    EXPECT_FALSE(old.isDetached()); // shared with the index
    index.rekey(&e, fresh);
    EXPECT_TRUE(old.isDetached());
    EXPECT_EQ(index.find(fresh, tnameindex::hashof(fresh)), &e);
}

// Every input a fuzz target once failed on, kept under regressions/<target>/,
// fed again to the same harness entry. Under OIDWRIGHT_SANITIZE the
// sanitizers judge them as in the fuzz build; without, a crash, a hang or an
// unexpected exception still fails the test.

#include "harness.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using tentry = void (*)(const std::uint8_t *, std::size_t);

struct ttarget {
    const char *name;
    tentry entry;
};

const ttarget targets[] = {
    {"mibreader", fuzzharness::mibreader},   {"import", fuzzharness::import},
    {"oidlib", fuzzharness::oidlib},         {"textdecoding", fuzzharness::textdecoding},
    {"splitter", fuzzharness::splitter},     {"replacelist", fuzzharness::replacelist},
};

void PrintTo(const ttarget &target, std::ostream *os) { *os << target.name; }

class Replay : public ::testing::TestWithParam<ttarget> {};

TEST_P(Replay, EveryKeptInputIsReadWithoutFault)
{
    const QDir dir(QStringLiteral(FUZZ_REGRESSIONS) + u'/' + QLatin1String(GetParam().name));
    const QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : files) {
        if (name.startsWith(u'.'))
            continue;
        SCOPED_TRACE(qPrintable(dir.filePath(name)));
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_NO_THROW(GetParam().entry(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                         std::size_t(bytes.size())));
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Replay, ::testing::ValuesIn(targets),
                         [](const ::testing::TestParamInfo<ttarget> &info) { return std::string(info.param.name); });

} // namespace

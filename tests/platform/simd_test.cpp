#include "platform/simd.h"

#include <QHash>
#include <QString>
#include <gtest/gtest.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define OIDWRIGHT_X86 1
#endif

// What the processor feature policy promises: hashing a string leaves the
// upper halves of the vector registers unused, so that the SSE code that
// follows pays no state change, and hash tables keep working. Observed
// through the processor's own record of the register state in use (XGETBV
// with ECX=1), where the processor keeps one.

namespace {

#ifdef OIDWRIGHT_X86
bool processorreportsstateinuse()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX))
        return false;
    if (!__get_cpuid_count(0xd, 1, &a, &b, &c, &d))
        return false;
    return (a & (1u << 2)) != 0;
}

__attribute__((target("avx"))) void clearupperhalves()
{
    _mm256_zeroupper();
}

// Bit 2 of the state in use: the upper halves of the YMM registers.
bool upperhalvesinuse()
{
    unsigned lo = 0, hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & (1u << 2)) != 0;
}
#endif

} // namespace

TEST(Simd, StringHashesLeaveTheUpperVectorHalvesUnused)
{
    platform::tunesimd();
    platform::tunesimd(); // a second call changes nothing
#ifdef OIDWRIGHT_X86
    if (!processorreportsstateinuse())
        GTEST_SKIP() << "the processor keeps no record of the register state in use";
    QList<QString> keys;
    for (int length = 1; length <= 100; ++length)
        keys << QString(length, u'k');
    for (const QString &key : keys) {
        clearupperhalves();
        const size_t h = qHash(key, 42);
        const bool inuse = upperhalvesinuse();
        EXPECT_FALSE(inuse) << "after hashing " << key.size() << " characters (hash " << h << ")";
    }
#endif
    QHash<QString, int> table;
    for (int i = 0; i < 2000; ++i)
        table.insert(QStringLiteral("ifDescrEntry.%1.name").arg(i), i);
    for (int i = 0; i < 2000; ++i)
        EXPECT_EQ(table.value(QStringLiteral("ifDescrEntry.%1.name").arg(i), -1), i);
}

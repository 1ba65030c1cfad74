#include "platform/heap.h"

#include <QString>
#include <gtest/gtest.h>
#include <mimalloc.h>

#include <optional>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// What the heap policy promises the programs: the tuned allocator serves
// the whole process, the libraries' allocations included; tuning sets no
// large area aside; and memory freed is reused for the next allocations
// rather than piling up (the window imports again and again for hours).
// Observed from outside, through the allocator's process figures. Not under
// a sanitizer, which brings its own allocator.
#if defined(__SANITIZE_ADDRESS__)
#define OIDWRIGHT_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OIDWRIGHT_OWN_ALLOCATOR 1
#endif
#endif

namespace {

std::size_t committedbytes(bool peak)
{
    std::size_t current = 0, peakcommit = 0;
    mi_process_info(nullptr, nullptr, nullptr, nullptr, nullptr, &current, &peakcommit, nullptr);
    return peak ? peakcommit : current;
}

// Whether the kernel may back the mapping that holds p with 2 MB pages, as
// /proc/self/smaps says; nullopt where it does not say.
std::optional<bool> hugepageeligible(const void *p)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<unsigned long>(p);
    bool inside = false;
    std::string line;
    while (std::getline(smaps, line)) {
        unsigned long start = 0;
        unsigned long end = 0;
        char dash = 0;
        if (std::sscanf(line.c_str(), "%lx%c%lx", &start, &dash, &end) == 3 && dash == '-') {
            inside = start <= at && at < end;
            continue;
        }
        if (inside && line.rfind("THPeligible:", 0) == 0)
            return line.find('1') != std::string::npos;
    }
    return std::nullopt;
}

// Whether 2 MB pages are given on request here.
bool hugepagesonrequest()
{
    std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string text;
    std::getline(mode, text);
    return text.find("[always]") != std::string::npos || text.find("[madvise]") != std::string::npos;
}

} // namespace

TEST(Heap, OneRunPolicyAsksForLargePagesInEveryLaterSegment)
{
#if !defined(OIDWRIGHT_OWN_ALLOCATOR)
    if (!hugepagesonrequest())
        GTEST_SKIP() << "no 2 MB pages on request here";
    platform::tuneheapforonerun();
    // A thread opens a segment of its own, as the parse-ahead thread does;
    // without the policy the first one is left to 4 KB pages.
    void *fromthread = nullptr;
    std::thread([&fromthread] { fromthread = std::malloc(std::size_t(1) << 20); }).join();
    ASSERT_NE(fromthread, nullptr);
    const std::optional<bool> eligible = hugepageeligible(fromthread);
    if (!eligible)
        GTEST_SKIP() << "the kernel does not tell";
    EXPECT_TRUE(*eligible);
    std::free(fromthread);
#else
    GTEST_SKIP() << "a sanitizer brings its own allocator";
#endif
}

TEST(Heap, TunedAllocatorServesTheProcessAndSetsNothingAside)
{
#if !defined(OIDWRIGHT_OWN_ALLOCATOR)
    const std::size_t before = committedbytes(false);
    platform::tuneheap();
    platform::tuneheap(); // a second call changes nothing
    EXPECT_LT(committedbytes(false), before + (std::size_t(16) << 20));

    void *plain = std::malloc(100);
    EXPECT_TRUE(mi_is_in_heap_region(plain));
    std::free(plain);
    const QString text(1000, u'x'); // allocated inside Qt
    EXPECT_TRUE(mi_is_in_heap_region(text.constData()));
#else
    GTEST_SKIP() << "a sanitizer brings its own allocator";
#endif
}

TEST(Heap, FreedMemoryIsReused)
{
#if !defined(OIDWRIGHT_OWN_ALLOCATOR)
    platform::tuneheap();
    // Rounds of large and small blocks, each written in full and freed, as
    // imports one after another do: the memory committed at the peak stays
    // near one round's worth instead of growing with every round.
    constexpr std::size_t large = std::size_t(48) << 20;
    constexpr int smallcount = 20000;
    const std::size_t start = committedbytes(true);
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        char *block = static_cast<char *>(std::malloc(large));
        ASSERT_NE(block, nullptr);
        std::memset(block, round, large);
        std::vector<void *> small(smallcount);
        for (void *&p : small) {
            p = std::malloc(200);
            ASSERT_NE(p, nullptr);
            std::memset(p, round, 200);
        }
        for (void *p : small)
            std::free(p);
        std::free(block);
    }
    EXPECT_LT(committedbytes(true), start + 2 * large + (std::size_t(32) << 20));
#else
    GTEST_SKIP() << "a sanitizer brings its own allocator";
#endif
}

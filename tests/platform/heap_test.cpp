#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

// What the heap policy promises the import: a block larger than any mapping
// threshold, freed and asked for again, is served from the same memory, not
// from fresh pages the kernel has to clear (which would read as zeros), and
// small blocks keep working around it. Only on the GNU C library, where the
// policy applies, and not under a sanitizer, which brings its own allocator.
#if defined(__SANITIZE_ADDRESS__)
#define OIDWRIGHT_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OIDWRIGHT_OWN_ALLOCATOR 1
#endif
#endif

TEST(Heap, LargeBlocksAreReusedAfterTuning)
{
#if defined(__linux__) && defined(__GLIBC__) && !defined(OIDWRIGHT_OWN_ALLOCATOR)
    platform::tuneheap();
    platform::tuneheap(); // a second call changes nothing

    constexpr std::size_t large = std::size_t(48) << 20;
    char *first = static_cast<char *>(std::malloc(large));
    ASSERT_NE(first, nullptr);
    std::memset(first, 1, large);
    // Keeps the compiler from dropping the writes as dead before the free.
    asm volatile("" : : "r"(first) : "memory");
    std::free(first);
    char *second = static_cast<char *>(std::malloc(large));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, first);
    // Still what the first use wrote, past the allocator's own bookkeeping.
    EXPECT_EQ(second[large / 2], 1);
    EXPECT_EQ(second[large - 1], 1);
    std::memset(second, 2, large);

    void *small[1000];
    for (void *&p : small) {
        p = std::malloc(40);
        ASSERT_NE(p, nullptr);
        std::memset(p, 3, 40);
    }
    for (void *p : small)
        std::free(p);
    std::free(second);
#else
    GTEST_SKIP() << "the heap policy applies to the GNU C library's own allocator only";
#endif
}

#include "platform/heap.h"

#include <QString>
#include <gtest/gtest.h>
#include <mimalloc.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

// What the heap policy promises the import: the tuned allocator serves the
// whole process, the libraries' allocations included, and a block larger
// than the allocator's own segments, freed and asked for again, is served
// from the same memory rather than from fresh pages the kernel has to clear
// (which would read as zeros); small blocks keep working around it. Not
// under a sanitizer, which brings its own allocator.
#if defined(__SANITIZE_ADDRESS__)
#define OIDWRIGHT_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OIDWRIGHT_OWN_ALLOCATOR 1
#endif
#endif

TEST(Heap, TunedAllocatorServesTheProcessAndKeepsLargeBlocks)
{
#if !defined(OIDWRIGHT_OWN_ALLOCATOR)
    platform::tuneheap();
    platform::tuneheap(); // a second call changes nothing

    void *plain = std::malloc(100);
    EXPECT_TRUE(mi_is_in_heap_region(plain));
    std::free(plain);
    const QString text(1000, u'x'); // allocated inside Qt
    EXPECT_TRUE(mi_is_in_heap_region(text.constData()));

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
    // Still what the first use wrote.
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
    GTEST_SKIP() << "a sanitizer brings its own allocator";
#endif
}

// Blocks freed stay with the process, also in the allocator's first segment,
// which the libraries' allocations opened before the tuning: a block freed
// and taken again, well after the allocator's usual delay for giving pages
// back, still holds what was written (given back, it would read as zeros).
TEST(Heap, FreedBlocksKeepTheirPages)
{
#if !defined(OIDWRIGHT_OWN_ALLOCATOR)
    platform::tuneheap();
    constexpr std::size_t size = std::size_t(4) << 20;
    char *first = static_cast<char *>(std::malloc(size));
    ASSERT_NE(first, nullptr);
    std::memset(first, 7, size);
    const auto middle = reinterpret_cast<std::uintptr_t>(first) + size / 2;
    asm volatile("" : : "r"(first) : "memory");
    std::free(first);
    // Past the delays, with some freeing to give the allocator the chance.
    for (int round = 0; round < 3; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        for (int i = 0; i < 100; ++i)
            std::free(std::malloc(std::size_t(64) << 10));
        mi_collect(false);
    }
    char *second = static_cast<char *>(std::malloc(size));
    ASSERT_NE(second, nullptr);
    const auto start = reinterpret_cast<std::uintptr_t>(second);
    ASSERT_TRUE(middle >= start && middle < start + size) << "the block was not reused";
    EXPECT_EQ(second[middle - start], 7);
    std::free(second);
#else
    GTEST_SKIP() << "a sanitizer brings its own allocator";
#endif
}

#include "platform/heap.h"

#include <cstddef> // defines __GLIBC__ on the GNU C library

#if defined(__linux__) && defined(__GLIBC__)
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

void tuneheap()
{
#if defined(__linux__) && defined(__GLIBC__)
    static bool done = false;
    if (done)
        return;
    done = true;

    constexpr std::size_t mib = std::size_t(1) << 20;
    // 32 MB is the largest threshold the C library accepts on 64-bit.
    mallopt(M_MMAP_THRESHOLD, int(32 * mib));
    mallopt(M_TRIM_THRESHOLD, int(256 * mib));
    mallopt(M_TOP_PAD, int(16 * mib));

    // Grow the heap once by a large step; the block goes straight back to the
    // heap's free top, so this costs address space only, no memory.
    constexpr std::size_t reserve = 30 * mib;
    void *block = std::malloc(reserve);
    if (!block)
        return;
    // A real use, so that the compiler keeps the allocation.
    *static_cast<volatile char *>(block) = 0;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::free(block);
    // Only when the block came from the heap proper (sbrk), not a mapping.
    if (end <= start || end - start < reserve)
        return;
    constexpr std::uintptr_t huge = 2 * mib;
    const std::uintptr_t first = (start + huge - 1) & ~(huge - 1);
    const std::uintptr_t last = end & ~(huge - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#endif
}

} // namespace platform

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
    // Address space set aside for the heap at once. It costs no memory until
    // it is used; a library of 100,000 entries with its file text fits.
    constexpr std::size_t reserve = 1024 * mib;
    // Small blocks are merged with their free neighbours when they are
    // freed, while they are still in the cache. Left in the fast lists, they
    // are merged all at once later, each of them a cache miss once a run has
    // freed a few hundred thousand of them.
    mallopt(M_MXFAST, 0);
    // Every block comes from the heap, also those over the largest mapping
    // threshold the C library accepts (32 MB): the text of a very large
    // module would otherwise get fresh, cleared pages on every read.
    mallopt(M_MMAP_MAX, 0);
    // Never give the reserve back during the run.
    mallopt(M_TRIM_THRESHOLD, int(reserve + 256 * mib));
    // The next growth of the heap takes the whole reserve in one step.
    mallopt(M_TOP_PAD, int(reserve));
    void *block = std::malloc(mib);
    if (!block)
        return;
    // A real use, so that the compiler keeps the allocation.
    *static_cast<volatile char *>(block) = 0;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::free(block);
    mallopt(M_TOP_PAD, int(64 * mib));
    // Only when the block came from the heap proper, grown by the reserve
    // (the system may have refused that much and given a mapping instead).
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

#include "platform/heap.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mimalloc.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace platform {

namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
// Asks for 2 MB pages on the mapping that holds p, as /proc/self/maps lists it.
void hugepagesForMappingOf(const void *p)
{
    std::FILE *maps = std::fopen("/proc/self/maps", "re");
    if (!maps)
        return;
    const auto at = reinterpret_cast<unsigned long>(p);
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long start = 0;
        unsigned long end = 0;
        if (std::sscanf(line, "%lx-%lx", &start, &end) == 2 && start <= at && at < end) {
            madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
            break;
        }
    }
    std::fclose(maps);
}
#endif

} // namespace

void tuneheap()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Freed memory stays with the process until it ends: segments made from
    // now on never give pages back, and the ones the libraries' first
    // allocations made before this call (which read the defaults) put off
    // doing so past any run.
    mi_option_set(mi_option_allow_decommit, 0);
    // An hour, in milliseconds. The allocator adds the extension to a
    // segment's deadline at every free before it, so a far larger value
    // would overflow the deadline in a long run; an hour, added at every
    // free, keeps the deadline ahead of the clock.
    constexpr long anhour = 60L * 60 * 1000;
    mi_option_set(mi_option_decommit_delay, anhour);
    mi_option_set(mi_option_decommit_extend_delay, anhour);
    // The allocator takes new segments, and blocks too large for them, from
    // this area first, and they return to it when freed, keeping their pages
    // (otherwise large blocks go back to the system). Committed, so that the
    // area itself is never decommitted; on Linux that still takes no memory
    // until a page is used.
    constexpr std::size_t reserve = std::size_t(1) << 30;
    mi_arena_id_t arena = 0;
    const bool reserved = mi_reserve_os_memory_ex(reserve, true, true, false, &arena) == 0;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // 2 MB pages where transparent huge pages are available on request, on
    // the area and on the segment the libraries' first allocations opened
    // (the allocator fills it before it takes another). The allocator's own
    // switch for this is read only when the process starts.
    std::size_t size = 0;
    if (void *start = reserved ? mi_arena_area(arena, &size) : nullptr)
        madvise(start, size, MADV_HUGEPAGE);
    void *current = std::malloc(1);
    hugepagesForMappingOf(current);
    std::free(current);
#else
    (void)reserved;
#endif
}

} // namespace platform

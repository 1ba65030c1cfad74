#include "platform/heap.h"

#include <cstdio>
#include <cstdlib>
#include <mimalloc.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <vector>
#endif

namespace platform {

namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25 // Linux 6.1; older kernels refuse it, which changes nothing
#endif

// Asking for 2 MB pages only affects the parts of a mapping not touched yet:
// the first 2 MB of the allocator's first segment, which the libraries'
// start-up touched, stayed in 4 KB pages, and an import then took about 300
// page faults there (4 ms of a 70 ms import of the largest module). So the
// 2 MB stretches of [start, end) that already hold pages are turned into 2 MB
// pages at once; the untouched ones are left to be faulted in as 2 MB pages.
// The part of the first stretch an import never touches then counts in the
// resident set as well: 0.4 to 0.6 MB of a single module's peak. Leaving the
// stretch in 4 KB pages gives that back but costs more than it did when this
// was written: the largest module took 0.103 s instead of 0.077 s (paired
// runs on a busy machine), the smaller large ones a fifth longer.
void collapseTouched(unsigned long start, unsigned long end)
{
    constexpr unsigned long huge = 2UL << 20;
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return;
    std::vector<unsigned char> resident(huge / static_cast<unsigned long>(page));
    for (unsigned long a = (start + huge - 1) & ~(huge - 1); a + huge <= end; a += huge) {
        void *stretch = reinterpret_cast<void *>(a);
        if (mincore(stretch, huge, resident.data()) == 0 &&
            std::any_of(resident.begin(), resident.end(), [](unsigned char r) { return (r & 1) != 0; }))
            madvise(stretch, huge, MADV_COLLAPSE);
    }
}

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
            if (madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE) == 0)
                collapseTouched(start, end);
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
    // Freed pages are given back to the system a second after they were
    // freed rather than after the default 25 ms, so that the files of one
    // import reuse them instead of faulting fresh zeroed pages in again (the
    // window imports about 10 % faster; its memory is still given back soon
    // after a run).
    mi_option_set(mi_option_decommit_delay, 1000);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // The allocator's first segment, which the libraries' first allocations
    // opened, holds nearly all of an import's small blocks: backing it with
    // 2 MB pages saves a page fault per 4 KB touched.
    void *current = std::malloc(1);
    hugepagesForMappingOf(current);
    std::free(current);
#endif
}

void tuneheapforonerun()
{
    tuneheap();
    // Each 4 KB page touched for the first time costs a fault, and on the
    // virtual machines the benchmarks run on a fault costs about 14 us
    // against 0.2 us per 4 KB for a 2 MB page. The faults that were left
    // after tuneheap come from the segments the parse-ahead thread opens
    // (each thread's first segment is committed late, without large pages)
    // and from large texts: a batch of 300 files took 6,300 faults and a
    // third of its time in the system. With large pages asked for every
    // segment and every segment committed at once, it takes about 600, and
    // the batch runs about 25 % faster; the price is the unused rest of the
    // 2 MB pages touched (a peak about 3.5 MB higher in such a batch), and
    // memory that is no longer given back before the process ends. Nearly
    // all of that rise is in the parse-ahead thread's segment; leaving that
    // one in 4 KB pages gives the 3 MB back but makes such batches 15 to
    // 28 % slower again (15 paired runs).
    mi_option_set(mi_option_large_os_pages, 1);
    mi_option_set(mi_option_eager_commit_delay, 0);
}

} // namespace platform

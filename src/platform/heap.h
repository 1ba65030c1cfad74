#pragma once
// Heap policy for the programs: call once at the start of main, before the
// first large allocation. Programs that call it link the oidwright::heap
// target, which makes mimalloc the allocator of the whole process (Qt's
// allocations included).

namespace platform {

// A run reads module texts of several megabytes and builds hundreds of
// thousands of small strings, then frees them. The C library's allocator
// spends a fifth of a large import merging freed blocks with their
// neighbours, each a cache miss; mimalloc frees into per-page lists instead.
// On Linux every 4 KB page costs a fault when first touched, and on a
// virtual machine a costly one, so the heap is backed with 2 MB pages where
// transparent huge pages are available, is never given back during the run,
// and large blocks come from an area set aside at once (1 GB of address
// space, which costs no memory until used), so that a large text freed and
// read again lands in pages already in place.
void tuneheap();

} // namespace platform

#pragma once
// Heap policy for the programs: call once at the start of main, before the
// first large allocation. Programs that call it link the oidwright::heap
// target, which makes mimalloc the allocator of the whole process (Qt's
// allocations included).

namespace platform {

// A run builds hundreds of thousands of small strings and then frees them.
// mimalloc frees into per-page lists instead of merging freed blocks with
// their neighbours as the C library's allocator does, and keeps its
// defaults otherwise: freed memory is reused and, a second after it was
// freed, given back to the system, and nothing is set aside up front. Where transparent
// huge pages are available on request (Linux), the segment that serves an
// import's small blocks is backed with 2 MB pages.
void tuneheap();

// For a program that does one run and ends (the command line): after
// tuneheap, every later segment of the heap is backed with 2 MB pages as
// well, the parse-ahead thread's and those of the largest texts included.
// The heap then keeps what it took until the process ends, which a
// long-running window must not do, so only such a program calls it.
void tuneheapforonerun();

} // namespace platform

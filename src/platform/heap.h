#pragma once
// Heap policy for the programs: call once at the start of main, before the
// first large allocation.

namespace platform {

// A run reads module texts of several megabytes and builds tens of thousands
// of small strings. With the C library's default policy every large text
// goes to a fresh mapping and back, the heap grows and shrinks in small
// steps, each 4 KB page costs a fault when first touched (on Linux a third
// of a large import), and freed small blocks wait in lists that are merged
// later, long after they left the cache. This keeps large blocks on the heap,
// merges small ones when they are freed, sets a large part of the address
// space aside for the heap at once without giving it back during the run,
// and asks the kernel to back it with huge pages where transparent huge
// pages are available on request. No-op elsewhere.
void tuneheap();

} // namespace platform

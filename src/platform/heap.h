#pragma once
// Heap policy for the programs: call once at the start of main, before the
// first large allocation.

namespace platform {

// A run reads module texts of several megabytes and builds tens of thousands
// of small strings. With the C library's default policy every large text
// goes to a fresh mapping and back, the heap grows and shrinks in small
// steps, and each 4 KB page costs a fault when first touched; on Linux that
// fault cost is a third of a large import. This keeps large blocks on the
// heap, grows the heap in large steps without giving it back during the run,
// and asks the kernel to back the first part of it with huge pages where
// transparent huge pages are available on request. No-op elsewhere.
void tuneheap();

} // namespace platform

// How much memory the machine has, for the log lines of memory-hungry board
// and pattern operations.
#pragma once

// Physical memory in bytes (0 when unknown); no available figure is read, so
// `available` always receives 0. Either output may be null.
void memStatus(unsigned long long* total, unsigned long long* available);

// Logs "memory (<label>): <n> MB total, available unknown".
void logMemory(const char* label);

// Lets the allocator keep memory freed by one render or compile for the
// next, as it would once it had seen a large block freed: blocks up to
// 32 MiB come from its heaps, and it gives a heap's free top back to the
// system only beyond 64 MiB. A compile builds and frees tens of megabytes of
// points in many blocks; handing those pages back and faulting them in again
// costs it more than building them. Blocks above 32 MiB (the face maps) are
// mapped and unmapped on their own as before. Set once per process; later
// calls do nothing.
void keepFreedMemoryForReuse();

// Gives the pages of the allocator's free blocks back to the system, in every
// heap (glibc's malloc_trim): for the end of a step that freed much that the
// steps after it, on other threads, cannot use.
void returnFreedMemory();

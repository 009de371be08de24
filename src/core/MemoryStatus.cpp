/*
 * Reads the machine's memory size through sysconf and tunes glibc's allocator; without glibc the
 * two allocator functions do nothing.
 */
#include "core/MemoryStatus.h"

#include "core/LogCategories.h"

#include <QtGlobal>

#include <mutex>

#include <malloc.h>
#include <unistd.h>

void memStatus(unsigned long long* total, unsigned long long* available)
{
    if (total) {
        // sysconf gives -1 for a value it cannot supply; the check below keeps that out of the
        // unsigned product.
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        *total = pages > 0 && pageSize > 0 ? (unsigned long long)pages * (unsigned long long)pageSize : 0;
    }
    if (available)
        *available = 0;
}

void logMemory(const char* label)
{
    unsigned long long total = 0;
    memStatus(&total, nullptr);
    qCDebug(lcMemory, "memory (%s): %llu MB total, available unknown", label, total / (1024ull * 1024ull));
}

void keepFreedMemoryForReuse()
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        // glibc's own ceiling for its sliding thresholds, fixed from the start.
        constexpr int mapAbove = 32 << 20;
        // Setting either threshold also switches off glibc's own adjusting of both, so the two are
        // fixed together.
        mallopt(M_MMAP_THRESHOLD, mapAbove);
        mallopt(M_TRIM_THRESHOLD, 2 * mapAbove);
    });
#endif
}

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

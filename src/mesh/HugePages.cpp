// Huge-page advice for large buffers written once.
#include "mesh/HugePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

void HugePages::advise(const void* data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t Block = std::uintptr_t(2) << 20;
    if (!data || bytes < 4 * Block)
        return;
    const std::uintptr_t start = (std::uintptr_t(data) + Block - 1) & ~(Block - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + bytes) & ~(Block - 1);
    // Advice only: a system that refuses it still gives ordinary pages.
    if (end > start)
        (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

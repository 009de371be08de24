// A zeroed working grid of a fill: fresh pages from the system (never cleared
// by hand, so the first writer, on whichever thread, faults them in), on
// huge pages where the system grants them on request. The fills walk their
// grids across rows; on small pages nearly every step of such a walk missed
// the address cache.
#pragma once

#include "core/RowThreads.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <memory>

#include <sys/mman.h>
#include <unistd.h>

template <class T>
class ZeroedGrid {
public:
    ZeroedGrid() = default;
    // Null data when the memory is not to be had.
    explicit ZeroedGrid(size_t count) : cells(static_cast<T*>(std::calloc(count, sizeof(T)))), size(count)
    {
        if (!cells) {
            size = 0;
            return;
        }
#if defined(MADV_HUGEPAGE)
        const size_t bytes = count * sizeof(T);
        if (bytes >= (size_t(8) << 20)) {
            const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
            const uintptr_t begin = (reinterpret_cast<uintptr_t>(cells.get()) + page - 1) & ~(page - 1);
            const uintptr_t end = (reinterpret_cast<uintptr_t>(cells.get()) + bytes) & ~(page - 1);
            if (end > begin)
                madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
        }
#endif
    }
    // Faults the grid's pages in on a few threads (each writes a zero into
    // every page of its band), for a grid whose first writer walks it on one
    // thread only (an outline's raster touches a page of every row).
    void faultIn() const
    {
        if (!cells)
            return;
        const size_t bytes = size * sizeof(T);
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t pages = (bytes + page - 1) / page;
        auto* base = reinterpret_cast<volatile unsigned char*>(cells.get());
        RowThreads::run(int(std::min<size_t>(pages, 1u << 30)), static_cast<long long>(bytes / 4),
                        [&](int first, int last) {
                            for (size_t p = size_t(first); p < size_t(last); ++p)
                                base[std::min(p * page, bytes - 1)] = 0;
                        });
    }
    T* data() const { return cells.get(); }
    T& operator[](size_t i) const { return cells.get()[i]; }
    size_t count() const { return size; }
    bool empty() const { return !cells; }
    void release()
    {
        cells.reset();
        size = 0;
    }

private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T, Free> cells;
    size_t size = 0;
};

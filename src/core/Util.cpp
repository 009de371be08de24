// The process-wide log stream, the wall-clock timer and the memory figure.
#include "core/Util.h"

#include <sys/time.h>
#include <unistd.h>

FILE* dfp = nullptr;

long long hrTimer()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    // Widened before multiplying, so the product is 64-bit even where tv_sec is 32-bit: 2 s and 5
    // µs give 2000005.
    return static_cast<long long>(tv.tv_sec) * 1000000LL + tv.tv_usec;
}

void memStatus(unsigned long long* total, unsigned long long* available)
{
    if (total) {
        // sysconf returns -1 for a figure it cannot give, which the unsigned casts below would
        // turn into a huge size.
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGE_SIZE);
        *total = pages > 0 && pageSize > 0
                     ? static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize)
                     : 0;
    }
    if (available)
        *available = 0;
}

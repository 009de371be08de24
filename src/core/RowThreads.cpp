// Bands of rows on threads for the relief operations that touch every cell.
#include "core/RowThreads.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

unsigned RowThreads::hardwareThreads()
{
    static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    return count;
}

void RowThreads::run(int rows, long long cells, const std::function<void(int, int)>& job, unsigned most)
{
    if (rows <= 0)
        return;
    // A thread pays for itself from about a million cells on.
    const unsigned hardware = hardwareThreads();
    const int threads = static_cast<int>(std::clamp<long long>(
        cells / (1 << 20), 1, std::min<long long>({std::max(1u, most), hardware, rows})));
    if (threads == 1) {
        job(0, rows);
        return;
    }
    auto bandStart = [&](int t) { return static_cast<int>(static_cast<long long>(rows) * t / threads); };
    std::vector<std::thread> pool;
    int started = 1;
    try {
        for (; started < threads; ++started)
            pool.emplace_back(job, bandStart(started), bandStart(started + 1));
    } catch (const std::exception&) {
        // No more threads to be had: this thread does the bands left over.
    }
    job(bandStart(0), bandStart(1));
    for (int t = started; t < threads; ++t)
        job(bandStart(t), bandStart(t + 1));
    for (std::thread& t : pool)
        t.join();
}

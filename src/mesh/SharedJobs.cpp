// Numbered jobs on the calling thread and a few helper threads.
#include "mesh/SharedJobs.h"

#include "core/JobShare.h"
#include "core/RowThreads.h"

#include <algorithm>

void SharedJobs::run(int n, long long work, const std::function<void(int)>& job)
{
    if (n <= 0)
        return;
    // A helper pays for itself from about a million cells' work on; beyond
    // eight the memory bus, not the cores, sets the pace.
    const int threads = int(std::clamp<long long>(
        work / (1 << 20), 1, std::min<long long>({8, (long long)RowThreads::hardwareThreads(), (long long)n})));
    if (threads == 1) {
        for (int i = 0; i < n; ++i)
            job(i);
        return;
    }
    // Helpers of their own, let go when done: a resident pool's idle threads
    // make every later unmapping of memory a round of cross-core flushes.
    JobShare::run(n, threads, JobShare::Helpers::OwnThreads, job);
}

// Numbered jobs on the calling thread and a few helper threads.
#include "mesh/SharedJobs.h"

#include "patterns/RowThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// One call, shared with its helpers: a helper keeps it alive, and touches the
// job only after taking a number below n, which the caller waits for.
struct Run {
    std::atomic<int> next{0};
    int n = 0;
    const std::function<void(int)>* job = nullptr;
    std::mutex mutex;
    std::condition_variable finished;
    int done = 0; // under the mutex
};

void work(const std::shared_ptr<Run>& run)
{
    int doneHere = 0;
    for (int i = run->next.fetch_add(1); i < run->n; i = run->next.fetch_add(1)) {
        (*run->job)(i);
        ++doneHere;
    }
    if (doneHere == 0)
        return;
    const std::lock_guard<std::mutex> lock(run->mutex);
    run->done += doneHere;
    if (run->done == run->n)
        run->finished.notify_all();
}

} // namespace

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
    auto shared = std::make_shared<Run>();
    shared->n = n;
    shared->job = &job;
    // Helpers are let go, not joined: one that starts late finds no job left
    // and ends alone, and none lingers in the process once done (a resident
    // pool's idle threads make every later unmapping of memory a round of
    // cross-core flushes).
    try {
        for (int t = 1; t < threads; ++t)
            std::thread([shared] { ::work(shared); }).detach();
    } catch (...) {
        // Fewer helpers: the calling thread takes what is left.
    }
    ::work(shared);
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->done == n; });
}

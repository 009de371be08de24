// Numbered jobs on the calling thread and helper threads.
#include "core/JobShare.h"

#include "core/QueuedCall.h"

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
    int done = 0;        // under the mutex
    bool failed = false; // under the mutex
};

void work(const std::shared_ptr<Run>& run)
{
    int doneHere = 0;
    bool failedHere = false;
    for (int i = run->next.fetch_add(1); i < run->n; i = run->next.fetch_add(1)) {
        try {
            (*run->job)(i);
        } catch (...) {
            failedHere = true;
        }
        ++doneHere;
    }
    if (doneHere == 0)
        return;
    const std::lock_guard<std::mutex> lock(run->mutex);
    run->done += doneHere;
    run->failed = run->failed || failedHere;
    if (run->done == run->n)
        run->finished.notify_all();
}

} // namespace

bool JobShare::run(int n, int threads, Helpers helpers, const std::function<void(int)>& job)
{
    if (n <= 0)
        return true;
    auto shared = std::make_shared<Run>();
    shared->n = n;
    shared->job = &job;
    try {
        for (int t = 1; t < threads && t < n; ++t) {
            // The pool's hand-over goes through the queued call's lock, which
            // orders the set-up above before a helper's first read of it.
            if (helpers == Helpers::Pool) {
                if (!QueuedCall::startInPool([shared] { work(shared); }))
                    break;
            } else {
                std::thread([shared] { work(shared); }).detach();
            }
        }
    } catch (...) {
        // Fewer helpers: the calling thread takes what is left.
    }
    work(shared);
    std::unique_lock<std::mutex> lock(shared->mutex);
    shared->finished.wait(lock, [&] { return shared->done == n; });
    return !shared->failed;
}

#include "core/StandingThreads.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Kept for the life of the process: its threads never end, so it is never
// destroyed under them.
struct Standing {
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<std::function<void()>> jobs;
    // Threads waiting for a job, and all of them (under the mutex).
    int waiting = 0;
    int threads = 0;

    [[noreturn]] void serve()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            ++waiting;
            queued.wait(lock, [this] { return !jobs.empty(); });
            --waiting;
            std::function<void()> job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            try {
                job();
            } catch (...) {
            }
            // The job's own state goes before the thread waits again.
            job = nullptr;
            lock.lock();
        }
    }
};

Standing& standing()
{
    static Standing* const s = new Standing;
    return *s;
}

} // namespace

bool StandingThreads::start(std::function<void()> job)
{
    Standing& s = standing();
    std::unique_lock lock(s.mutex);
    s.jobs.push_back(std::move(job));
    // Each waiting thread takes one queued job.
    if (s.waiting >= int(s.jobs.size())) {
        lock.unlock();
        s.queued.notify_one();
        return true;
    }
    try {
        std::thread([&s] { s.serve(); }).detach();
        ++s.threads;
    } catch (const std::system_error&) {
        // Left for a busy thread, it could wait on its caller.
        s.jobs.pop_back();
        return false;
    }
    return true;
}

int StandingThreads::count()
{
    Standing& s = standing();
    const std::lock_guard lock(s.mutex);
    return s.threads;
}

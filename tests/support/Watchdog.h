// Keeps a test whose wait would never return from hanging the run: the wait
// runs on the caller's thread, and a watchdog ends it after a time limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Runs `wait`; should it still be waiting after `ms`, the watchdog calls
// `rescue` (which must make the wait return). True when no rescue was needed.
inline bool returnsInTime(const std::function<void()>& wait, const std::function<void()>& rescue, int ms = 3000)
{
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false, rescued = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!returned.wait_for(lock, std::chrono::milliseconds(ms), [&] { return done; })) {
            rescued = true;
            lock.unlock();
            rescue();
        }
    });
    wait();
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    returned.notify_all();
    watchdog.join();
    return !rescued;
}

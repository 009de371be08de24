// The worker thread of the background task pool: runs queued tasks one at a
// time and ends when it finds none; the next submit starts a new one.
#pragma once

#include <thread>

class OfflineThread {
public:
    OfflineThread() = default;
    OfflineThread(const OfflineThread&) = delete;
    OfflineThread& operator=(const OfflineThread&) = delete;
    // Only a stopped worker is deleted; it is joined here.
    ~OfflineThread();

    // Starts the worker at a lowered priority.
    void start();
    // Waits until the worker ended, at most `ms` milliseconds (-1: no limit);
    // false when it is still running. Call without the pool lock.
    bool wait(int ms);

    // Set under the pool lock when the worker found nothing to run and ends.
    bool finished = false;

private:
    void run();

    // A joinable standard thread, so that the end of the worker is a real
    // synchronisation point for whoever reaps it.
    std::thread m_thread;
};

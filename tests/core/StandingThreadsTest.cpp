#include "core/StandingThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace standingthreadstest {
namespace {

// Counts jobs ended; waits for a number of them.
struct Ended {
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    void one()
    {
        const std::lock_guard lock(mutex);
        ++count;
        changed.notify_all();
    }
    bool waitFor(int n)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return count >= n; });
    }
};

} // namespace

// Jobs held running at once each get a thread of their own; once they have
// ended, as many again run on the same threads, none started anew.
TEST(StandingThreads, BusyThreadsAreAddedToIdleOnesAreWoken)
{
    constexpr int n = 6;
    Ended ended;
    std::mutex gate;
    std::unique_lock closed(gate);
    std::mutex idsMutex;
    std::set<std::thread::id> ids;
    auto job = [&] {
        {
            const std::lock_guard lock(idsMutex);
            ids.insert(std::this_thread::get_id());
        }
        // Held until all have begun, so that none takes a second job. The
        // job lets go of the gate before it counts as ended: the test may
        // return once all have, and its gate with it.
        {
            const std::lock_guard open(gate);
        }
        ended.one();
    };
    for (int k = 0; k < n; ++k)
        ASSERT_TRUE(StandingThreads::start(job));
    // Every job is on a thread of its own before the gate opens.
    for (int tries = 0; tries < 2000; ++tries) {
        {
            const std::lock_guard lock(idsMutex);
            if (int(ids.size()) == n)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    {
        const std::lock_guard lock(idsMutex);
        EXPECT_EQ(int(ids.size()), n);
    }
    closed.unlock();
    ASSERT_TRUE(ended.waitFor(n));
    // They go back to waiting once their jobs have ended.
    const int standing = StandingThreads::count();
    EXPECT_GE(standing, n);
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(StandingThreads::start([&] { ended.one(); }));
        ASSERT_TRUE(ended.waitFor(n + round + 1));
        // The thread that ran it may not be waiting again yet: the next job
        // then goes to another idle one.
    }
    EXPECT_EQ(StandingThreads::count(), standing);
}

TEST(StandingThreads, AJobThatThrowsLeavesItsThreadServing)
{
    Ended ended;
    for (int k = 0; k < 10; ++k) {
        ASSERT_TRUE(StandingThreads::start([] { throw std::runtime_error("job failed"); }));
        ASSERT_TRUE(StandingThreads::start([&] { ended.one(); }));
    }
    EXPECT_TRUE(ended.waitFor(10));
}

} // namespace standingthreadstest

// Numbered jobs shared between the calling thread and helpers.
#include "mesh/SharedJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(SharedJobs, EveryJobRunsOnceWhateverTheWork)
{
    const struct {
        int jobs;
        long long work;
    } cases[] = {{0, 1LL << 30}, {1, 1LL << 30}, {7, 0}, {7, 1LL << 30}, {5000, 1LL << 30}};
    for (const auto& c : cases) {
        std::vector<std::atomic<int>> runs(size_t(c.jobs) + 1);
        SharedJobs::run(c.jobs, c.work, [&](int i) {
            ASSERT_GE(i, 0);
            ASSERT_LT(i, c.jobs);
            runs[size_t(i)].fetch_add(1);
        });
        for (int i = 0; i < c.jobs; ++i)
            EXPECT_EQ(runs[size_t(i)].load(), 1) << "job " << i << " of " << c.jobs;
        EXPECT_EQ(runs[size_t(c.jobs)].load(), 0);
    }
}

TEST(SharedJobs, SmallWorkStaysOnTheCallingThread)
{
    const std::thread::id caller = std::this_thread::get_id();
    int elsewhere = 0;
    SharedJobs::run(100, 1000, [&](int) { elsewhere += std::this_thread::get_id() != caller; });
    EXPECT_EQ(elsewhere, 0);
}

TEST(SharedJobs, ReturnsOnlyOnceEveryJobHasEnded)
{
    // Jobs that take a while on whatever thread runs them: all their writes
    // are seen when the call returns.
    std::vector<int> out(64, 0);
    SharedJobs::run(64, 1LL << 30, [&](int i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        out[size_t(i)] = i + 1;
    });
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(out[size_t(i)], i + 1);
}

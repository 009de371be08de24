// Numbered jobs shared between the calling thread and helpers.
#include "core/JobShare.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

// Both kinds of helper: every job once, and a job that throws fails the call
// without keeping the others from running.
TEST(JobShare, EveryJobRunsOnceAndAThrowFailsTheCall)
{
    for (JobShare::Helpers helpers : {JobShare::Helpers::Pool, JobShare::Helpers::OwnThreads}) {
        for (int threads : {1, 4, 64}) {
            SCOPED_TRACE(threads);
            std::vector<std::atomic<int>> runs(1000);
            EXPECT_TRUE(JobShare::run(1000, threads, helpers, [&](int i) { runs[size_t(i)].fetch_add(1); }));
            for (const std::atomic<int>& r : runs)
                EXPECT_EQ(r.load(), 1);
            std::atomic<int> ran{0};
            EXPECT_FALSE(JobShare::run(100, threads, helpers, [&](int i) {
                ran.fetch_add(1);
                if (i == 17)
                    throw std::bad_alloc();
            }));
            EXPECT_EQ(ran.load(), 100);
        }
    }
    EXPECT_TRUE(JobShare::run(0, 4, JobShare::Helpers::Pool, [](int) { FAIL(); }));
}

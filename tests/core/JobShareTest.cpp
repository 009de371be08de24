// Numbered jobs shared between the calling thread and helpers.
#include "core/JobShare.h"

#include "core/QueuedCall.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <stdexcept>
#include <thread>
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

// Jobs nested as a render nests them (a job on a pool thread shares out
// jobs of its own, as a carving's outline does under the carving update),
// on a pool that other work keeps busy and a machine that other threads
// load, so that helpers start late or find nothing left. Each inner run
// reads what its caller set up on its own stack and in buffers it made
// just before, and writes into a buffer kept from the round before, which
// other helpers wrote then: every job must see its caller's set-up and the
// caller every job's result. Under the thread checker a gap in the
// hand-over to the helpers or in the join after them is reported here.
TEST(JobShare, NestedRunsOnABusyPoolSeeTheirCallersDataAndHandBackTheirOwn)
{
    using namespace std::chrono_literals;
    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    for (int i = 0; i < 4; ++i)
        load.emplace_back([&stop] {
            while (!stop.load(std::memory_order_relaxed))
                std::this_thread::yield();
        });
    QThreadPool& pool = *QThreadPool::globalInstance();
    std::atomic<int> busyStarted{0};
    for (int i = 0; i < std::max(1, pool.maxThreadCount() / 2); ++i)
        QueuedCall::startInPool(pool, [&stop, &busyStarted] {
            busyStarted.fetch_add(1);
            while (!stop.load())
                std::this_thread::sleep_for(1ms);
        });

    constexpr int Outer = 8, Points = 1500, Chunk = 64;
    const int threads = int(std::max(2u, std::thread::hardware_concurrency()));
    std::vector<double> kept(size_t(Outer) * Points, 0.0);
    for (int round = 0; round < 60; ++round) {
        std::vector<double> sums(Outer, 0.0);
        const bool ok = JobShare::run(Outer, threads, JobShare::Helpers::Pool, [&](int o) {
            std::vector<double> at(Points);
            for (int i = 0; i < Points; ++i)
                at[size_t(i)] = o * 1000.0 + i;
            std::vector<double> points(Points);
            const double scale = 1.0 + round;
            const int chunks = (Points + Chunk - 1) / Chunk;
            const bool inner = JobShare::run(chunks, threads, JobShare::Helpers::Pool, [&](int c) {
                for (int i = c * Chunk; i < std::min(Points, (c + 1) * Chunk); ++i) {
                    double& k = kept[size_t(o) * Points + size_t(i)];
                    points[size_t(i)] = at[size_t(i)] * scale + k;
                    k = round + i;
                }
            });
            EXPECT_TRUE(inner);
            for (int i = 0; i < Points; ++i) {
                const double before = round == 0 ? 0.0 : round - 1 + i;
                if (points[size_t(i)] != at[size_t(i)] * scale + before) {
                    ADD_FAILURE() << "round " << round << " outer " << o << " point " << i;
                    break;
                }
            }
            sums[size_t(o)] = std::accumulate(points.begin(), points.end(), 0.0);
        });
        ASSERT_TRUE(ok);
        for (int o = 0; o < Outer; ++o) {
            ASSERT_GT(sums[size_t(o)], 0.0) << o;
            ASSERT_EQ(kept[size_t(o) * Points + Points - 1], double(round + Points - 1)) << o;
        }
    }
    stop = true;
    for (std::thread& t : load)
        t.join();
    QueuedCall::waitForDone(pool);
    EXPECT_GT(busyStarted.load(), 0);
}

// In a long session the pool's threads end when idle and new ones start for
// the next render, on stacks the ended ones left; jobs keep rows of scratch
// on their own stack. Run after run with the pool's threads ending between
// them, every job's scratch is its own and every result reaches the caller.
TEST(JobShare, RunsOnPoolThreadsThatEndBetweenThemKeepTheirScratchToThemselves)
{
    using namespace std::chrono_literals;
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int expiry = pool.expiryTimeout();
    pool.setExpiryTimeout(5);
    const int threads = int(std::max(2u, std::thread::hardware_concurrency()));
    constexpr int Jobs = 32, Row = 256;
    for (int round = 0; round < 25; ++round) {
        std::vector<float> out(size_t(Jobs) * Row);
        const bool ok = JobShare::run(Jobs, threads, JobShare::Helpers::Pool, [&](int j) {
            float scratch[16][Row];
            for (int r = 0; r < 16; ++r)
                for (int x = 0; x < Row; ++x)
                    scratch[r][x] = float(j + r + x + round);
            for (int x = 0; x < Row; ++x) {
                float least = scratch[0][x];
                for (int r = 1; r < 16; ++r)
                    least = std::min(least, scratch[r][x]);
                out[size_t(j) * Row + size_t(x)] = least;
            }
        });
        ASSERT_TRUE(ok);
        for (int j = 0; j < Jobs; ++j)
            ASSERT_EQ(out[size_t(j) * Row + 7], float(j + 7 + round)) << round << " " << j;
        // Long enough for idle pool threads to end.
        std::this_thread::sleep_for(20ms);
    }
    pool.setExpiryTimeout(expiry);
}

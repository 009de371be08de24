// Cost of relief editing: smoothing the edges of a 4000 x 4000 relief at two
// radii (the box blur's cost must not grow with the radius), the median
// filter family at radius 1 to 10 on a 4000 x 3000 relief, and an undo record
// of a 64 MB block; each against a plain copy of the same bytes in the same
// run, as a ratio.
#include "patterns/DataCopy.h"
#include "patterns/Filter.h"
#include "patterns/Pattern.h"
#include "patterns/PatternCleanup.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// The references copy into fresh memory: every round's large blocks are mapped afresh.
const bool freshBlocks = BenchStats::freshLargeBlocks();

// A relief with a ragged outline: a disc of noisy heights on empty ground.
std::vector<float> ragged(int w, int h)
{
    std::vector<float> v(size_t(w) * h, 0.0f);
    std::mt19937 rng(11);
    const double cx = w / 2.0, cy = h / 2.0, r = 0.4 * std::min(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x - cx, y - cy) + double(rng() % 16);
            if (d < r)
                v[size_t(y) * w + x] = float(1 + rng() % 1048576);
        }
    }
    return v;
}

// The reference: the same bytes copied into fresh memory, as the operation
// writes into fresh grids.
void copyFresh(const float* source, size_t cells, BenchStats::Stopwatch& w)
{
    w.start();
    std::unique_ptr<float[]> target(new float[cells]);
    std::memcpy(target.get(), source, cells * sizeof(float));
    benchmark::DoNotOptimize(target.get());
    benchmark::ClobberMemory();
    w.stop();
}

// The same copy into memory the process already holds: no page is faulted in,
// but 48 MB still pass through the memory bus. On machines where fresh pages
// are costly it keeps the filters' ratio from hiding behind the copy's faults.
void copyWarm(const float* source, float* target, size_t cells)
{
    std::memcpy(target, source, cells * sizeof(float));
    benchmark::DoNotOptimize(target);
    benchmark::ClobberMemory();
}

void SmoothEdgesVsCopy(benchmark::State& state)
{
    constexpr int side = 4000;
    const int radius = int(state.range(0));
    const std::vector<float> heights = ragged(side, side);
    const Pattern p("bench", side, side, heights.data(), 1048576, 0, 0, 0, 0);
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "smooth_edges_r" + std::to_string(radius), "copy of the bytes into fresh memory",
            BenchReport::GoalEnum::None, 0, 3,
            [&](BenchStats::Stopwatch& w) {
                bool ok = false;
                w.start();
                Pattern r = PatternCleanup::smoothEdges(p, radius, &ok);
                w.stop();
                if (!ok || r.body == p.body)
                    state.SkipWithError("smoothing failed");
            },
            [&](BenchStats::Stopwatch& w) { copyFresh(heights.data(), heights.size(), w); });
        state.SetIterationTime(c.work.wall);
    }
}

// The same relief with heights up to 4096, whose window sums stay exact in
// single precision: the case where Average keeps a running sum.
std::vector<float> raggedLow(int w, int h)
{
    std::vector<float> v = ragged(w, h);
    for (float& x : v)
        x = std::fmod(x, 4096.0f);
    return v;
}

// The relief the clean-up dialog filters while the user waits: 4000 x 3000
// cells, against a plain copy of that grid into fresh memory, in interleaved
// rounds; the warm ratio is the same against a copy into pages already in use.
void MedianFamilyVsCopy(benchmark::State& state)
{
    constexpr int w = 4000, h = 3000;
    const int effect = int(state.range(0));
    const int radius = int(state.range(1));
    const bool low = state.range(2) != 0;
    const std::vector<float> heights = low ? raggedLow(w, h) : ragged(w, h);
    std::vector<float> out(heights.size()), copied(heights.size());
    state.SetLabel(Filter::effectName(effect).toStdString() + (low ? " (heights to 4096)" : ""));
    // Target: at most 20 at radius 10 for every filter of the family; the
    // smaller radii are shown.
    const std::string figure =
        Filter::effectName(effect).toStdString() + (low ? " to 4096" : "") + " r" + std::to_string(radius);
    const auto filter = [&] {
        if (!Filter::apply(effect, radius, heights.data(), out.data(), w, h, Mask()))
            state.SkipWithError("filter failed");
        benchmark::DoNotOptimize(out.data());
    };
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchStats::interleave(
            5, filter, [&](BenchStats::Stopwatch& sw) { copyFresh(heights.data(), heights.size(), sw); });
        if (radius == 10)
            BenchReport::ratio(state, figure, c, "copy of the bytes into fresh memory",
                               BenchReport::GoalEnum::AtMost, 20);
        else
            state.counters["ratio"] = c.wall;
        const BenchStats::Comparison warm =
            BenchStats::interleave(3, filter, [&] { copyWarm(heights.data(), copied.data(), heights.size()); });
        state.SetIterationTime(c.work.wall);
        state.counters["op_ms"] = c.work.wall * 1e3;
        state.counters["copy_ms"] = c.reference.wall * 1e3;
        state.counters["warm_copy_ms"] = warm.reference.wall * 1e3;
        state.counters["warm_ratio"] = warm.wall;
    }
}

void UndoCopyOf64MBVsCopy(benchmark::State& state)
{
    // 4096 x 4096 floats; the change is a 512 x 512 patch of new heights.
    constexpr int side = 4096;
    std::vector<float> block = ragged(side, side);
    std::mt19937 rng(5);
    std::vector<BenchStats::Span> applies;
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "undo_copy_64MB", "copy of the bytes into fresh memory", BenchReport::GoalEnum::None, 0, 3,
            [&](BenchStats::Stopwatch& w) {
                DataCopy copy;
                w.start();
                copy.begin(block.data(), sizeof(float), side, side);
                for (int y = 1000; y < 1512; ++y)
                    for (int x = 2000; x < 2512; ++x)
                        block[size_t(y) * side + x] = float(1 + rng() % 1048576);
                copy.end();
                w.stop();
                bool undone = false;
                applies.push_back(BenchStats::timeRun([&] { undone = copy.apply(block.data()); }));
                if (!undone || copy.changedRect() != QRect(2000, 1000, 512, 512))
                    state.SkipWithError("undo record wrong");
                state.counters["diff_KB"] = double(copy.difference().size()) / 1024.0;
            },
            [&](BenchStats::Stopwatch& w) { copyFresh(block.data(), block.size(), w); });
        state.SetIterationTime(c.work.wall);
        state.counters["undo_ratio"] = BenchStats::summarize(applies, c.referenceRuns).wall;
    }
}

// Radius 10 is where the family's target is set; the smaller radii show the growth
// and run with BENCH_FULL=1.
void MedianArguments(benchmark::internal::Benchmark* b)
{
    const int from = BenchReport::full() ? 1 : 10;
    for (int effect : {Filter::Median, Filter::MinMedian, Filter::MaxMedian, Filter::Average})
        for (int radius = from; radius <= 10; ++radius)
            b->Args({effect, radius, 0});
    for (int radius = from; radius <= 10; ++radius)
        b->Args({Filter::Average, radius, 1});
}

} // namespace

BENCHMARK(SmoothEdgesVsCopy)->Arg(2)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(MedianFamilyVsCopy)
    ->Apply(MedianArguments)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(UndoCopyOf64MBVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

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
double copySeconds(const float* source, size_t cells)
{
    const auto t0 = Clock::now();
    std::unique_ptr<float[]> target(new float[cells]);
    std::memcpy(target.get(), source, cells * sizeof(float));
    benchmark::DoNotOptimize(target.get());
    benchmark::ClobberMemory();
    return seconds(Clock::now() - t0);
}

// The same copy into memory the process already holds: no page is faulted in,
// but 48 MB still pass through the memory bus. On machines where fresh pages
// are costly it keeps the filters' ratio from hiding behind the copy's faults.
double warmCopySeconds(const float* source, float* target, size_t cells)
{
    const auto t0 = Clock::now();
    std::memcpy(target, source, cells * sizeof(float));
    benchmark::DoNotOptimize(target);
    benchmark::ClobberMemory();
    return seconds(Clock::now() - t0);
}

double median(std::vector<double> runs)
{
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

// A single copy swings with the machine's load and with where its fresh memory
// comes from; the median of several is a reference a ratio can stand on.
double steadyCopySeconds(const float* source, size_t cells)
{
    std::vector<double> runs(5);
    for (double& run : runs)
        run = copySeconds(source, cells);
    return median(runs);
}

void SmoothEdgesVsCopy(benchmark::State& state)
{
    constexpr int side = 4000;
    const int radius = int(state.range(0));
    const std::vector<float> heights = ragged(side, side);
    const Pattern p("bench", side, side, heights.data(), 1048576, 0, 0, 0, 0);
    double opTime = 0, copyTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bool ok = false;
        Pattern r = PatternCleanup::smoothEdges(p, radius, &ok);
        const auto t1 = Clock::now();
        if (!ok || r.body == p.body)
            state.SkipWithError("smoothing failed");
        copyTime += copySeconds(heights.data(), heights.size());
        state.SetIterationTime(seconds(t1 - t0));
        opTime += seconds(t1 - t0);
    }
    BenchReport::shown(state, "smooth_edges_r" + std::to_string(radius), opTime / copyTime,
                       "copy of the bytes into fresh memory");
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
// cells, against a plain copy of that grid into fresh memory. Each iteration
// times the filter once and the copy five times; the ratio is the median
// filter time over the median copy time of the same run; the warm ratio is
// the same against a copy into pages already in use.
void MedianFamilyVsCopy(benchmark::State& state)
{
    constexpr int w = 4000, h = 3000;
    const int effect = int(state.range(0));
    const int radius = int(state.range(1));
    const bool low = state.range(2) != 0;
    const std::vector<float> heights = low ? raggedLow(w, h) : ragged(w, h);
    std::vector<float> out(heights.size()), copied(heights.size());
    std::vector<double> opRuns, copyRuns, warmRuns;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!Filter::apply(effect, radius, heights.data(), out.data(), w, h, Mask()))
            state.SkipWithError("filter failed");
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(out.data());
        copyRuns.push_back(steadyCopySeconds(heights.data(), heights.size()));
        for (int i = 0; i < 5; ++i)
            warmRuns.push_back(warmCopySeconds(heights.data(), copied.data(), heights.size()));
        state.SetIterationTime(seconds(t1 - t0));
        opRuns.push_back(seconds(t1 - t0));
    }
    state.SetLabel(Filter::effectName(effect).toStdString() + (low ? " (heights to 4096)" : ""));
    const double op = median(opRuns), copy = median(copyRuns), warm = median(warmRuns);
    state.counters["op_ms"] = op * 1e3;
    state.counters["copy_ms"] = copy * 1e3;
    // Target: at most 20 at radius 10 for every filter of the family; the
    // smaller radii are shown.
    const std::string figure =
        Filter::effectName(effect).toStdString() + (low ? " to 4096" : "") + " r" + std::to_string(radius);
    if (radius == 10)
        BenchReport::atMost(state, figure, op / copy, "copy of the bytes into fresh memory", 20);
    else
        state.counters["ratio"] = op / copy;
    state.counters["warm_copy_ms"] = warm * 1e3;
    state.counters["warm_ratio"] = op / warm;
}

void UndoCopyOf64MBVsCopy(benchmark::State& state)
{
    // 4096 x 4096 floats; the change is a 512 x 512 patch of new heights.
    constexpr int side = 4096;
    std::vector<float> block = ragged(side, side);
    std::mt19937 rng(5);
    double beginEndTime = 0, applyTime = 0, copyTime = 0;
    for (auto _ : state) {
        DataCopy copy;
        const auto t0 = Clock::now();
        copy.begin(block.data(), sizeof(float), side, side);
        for (int y = 1000; y < 1512; ++y)
            for (int x = 2000; x < 2512; ++x)
                block[size_t(y) * side + x] = float(1 + rng() % 1048576);
        copy.end();
        const auto t1 = Clock::now();
        const bool undone = copy.apply(block.data());
        const auto t2 = Clock::now();
        if (!undone || copy.changedRect() != QRect(2000, 1000, 512, 512))
            state.SkipWithError("undo record wrong");
        copyTime += copySeconds(block.data(), block.size());
        state.SetIterationTime(seconds(t1 - t0));
        beginEndTime += seconds(t1 - t0);
        applyTime += seconds(t2 - t1);
        state.counters["diff_KB"] = double(copy.difference().size()) / 1024.0;
    }
    BenchReport::shown(state, "undo_copy_64MB", beginEndTime / copyTime,
                       "copy of the bytes into fresh memory");
    state.counters["undo_ratio"] = applyTime / copyTime;
}

void MedianArguments(benchmark::internal::Benchmark* b)
{
    for (int effect : {Filter::Median, Filter::MinMedian, Filter::MaxMedian, Filter::Average})
        for (int radius = 1; radius <= 10; ++radius)
            b->Args({effect, radius, 0});
    for (int radius = 1; radius <= 10; ++radius)
        b->Args({Filter::Average, radius, 1});
}

} // namespace

BENCHMARK(SmoothEdgesVsCopy)->Arg(2)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MedianFamilyVsCopy)
    ->Apply(MedianArguments)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(UndoCopyOf64MBVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

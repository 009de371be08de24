// Cost of derived patterns: turning a 4000 x 3000 relief by 37 degrees, and
// answering the same turn from the render cache, each against a plain copy of
// the relief's bytes measured in the same run.
#include "core/Cache.h"
#include "patterns/Pattern.h"

#include <QtGlobal>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int benchWidth = 4000;
constexpr int benchHeight = 3000;
constexpr long long benchCells = static_cast<long long>(benchWidth) * benchHeight;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

Pattern relief()
{
    std::vector<float> v(static_cast<size_t>(benchCells));
    std::mt19937 rng(11);
    for (float& f : v)
        f = float(1 + rng() % 1048576);
    return Pattern("bench", benchWidth, benchHeight, v.data(), 1048576, 0, 0, 0, 0);
}

// The reference: the relief's bytes copied into a fresh array, as the
// rotation writes into fresh grids.
double timedCopy(const float* source)
{
    const auto t0 = Clock::now();
    std::unique_ptr<float[]> target(new float[size_t(benchCells)]);
    std::memcpy(target.get(), source, size_t(benchCells) * sizeof(float));
    benchmark::DoNotOptimize(target.get());
    benchmark::ClobberMemory();
    return seconds(Clock::now() - t0);
}

void Rotate37VsCopy(benchmark::State& state)
{
    Cache* previous = renderCache;
    renderCache = nullptr; // every turn is computed
    Pattern p = relief();
    double rotateTime = 0, copyTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Pattern r = p.rotate(37);
        const double t = seconds(Clock::now() - t0);
        if (!r.body || !r.body->grid)
            state.SkipWithError("rotation failed");
        state.SetIterationTime(t);
        rotateTime += t;
        copyTime += timedCopy(p.body->grid);
    }
    renderCache = previous;
    const double n = double(state.iterations());
    state.counters["rotate_Mcells_per_s"] = double(benchCells) * n / rotateTime / 1e6;
    state.counters["copy_Mcells_per_s"] = double(benchCells) * n / copyTime / 1e6;
    BenchReport::atMost(state, "rotate_37_degrees", rotateTime / copyTime,
                        "copy of the bytes into fresh memory", 3);
}

void Rotate37CacheHitVsCopy(benchmark::State& state)
{
    // Every result is offered, however fast it was made, so the first turn
    // is kept and the loop measures hits only.
    qputenv("HB_CACHE_MS_PER_MB", "0");
    Cache* previous = renderCache;
    renderCache = new Cache(0x8000000u);
    Pattern p = relief();
    const Pattern first = p.rotate(37);
    double hitTime = 0, copyTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Pattern r = p.rotate(37);
        const double t = seconds(Clock::now() - t0);
        if (r.body != first.body)
            state.SkipWithError("the turn was not answered from the cache");
        state.SetIterationTime(t);
        hitTime += t;
        copyTime += timedCopy(p.body->grid);
    }
    delete renderCache;
    renderCache = previous;
    const double n = double(state.iterations());
    state.counters["hit_Mcells_per_s"] = double(benchCells) * n / hitTime / 1e6;
    state.counters["copy_Mcells_per_s"] = double(benchCells) * n / copyTime / 1e6;
    BenchReport::shown(state, "rotate_37_cache_hit", hitTime / copyTime,
                       "copy of the bytes into fresh memory");
}

} // namespace

BENCHMARK(Rotate37VsCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Rotate37CacheHitVsCopy)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

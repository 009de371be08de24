// Cost of derived patterns: turning a 4000 x 3000 relief by 37 degrees, and
// answering the same turn from the render cache, each against a plain copy of
// the relief's bytes measured in the same run.
#include "core/Cache.h"
#include "patterns/Pattern.h"

#include <QtGlobal>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// The references copy into fresh memory: every round's large blocks are mapped afresh.
const bool freshBlocks = BenchStats::freshLargeBlocks();

constexpr int benchWidth = 4000;
constexpr int benchHeight = 3000;
constexpr long long benchCells = static_cast<long long>(benchWidth) * benchHeight;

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
void timedCopy(const float* source, BenchStats::Stopwatch& w)
{
    w.start();
    std::unique_ptr<float[]> target(new float[size_t(benchCells)]);
    std::memcpy(target.get(), source, size_t(benchCells) * sizeof(float));
    benchmark::DoNotOptimize(target.get());
    benchmark::ClobberMemory();
    w.stop();
}

void Rotate37VsCopy(benchmark::State& state)
{
    Cache* previous = renderCache;
    renderCache = nullptr; // every turn is computed
    Pattern p = relief();
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "rotate_37_degrees", "copy of the bytes into fresh memory", BenchReport::GoalEnum::AtMost, 3, 3,
            [&](BenchStats::Stopwatch& w) {
                w.start();
                Pattern r = p.rotate(37);
                w.stop();
                if (!r.body || !r.body->grid)
                    state.SkipWithError("rotation failed");
            },
            [&](BenchStats::Stopwatch& w) { timedCopy(p.body->grid, w); });
        state.SetIterationTime(c.work.wall);
        state.counters["rotate_Mcells_per_s"] = double(benchCells) / c.work.wall / 1e6;
        state.counters["copy_Mcells_per_s"] = double(benchCells) / c.reference.wall / 1e6;
    }
    renderCache = previous;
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
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "rotate_37_cache_hit", "copy of the bytes into fresh memory", BenchReport::GoalEnum::None, 0, 20,
            [&](BenchStats::Stopwatch& w) {
                w.start();
                Pattern r = p.rotate(37);
                w.stop();
                if (r.body != first.body)
                    state.SkipWithError("the turn was not answered from the cache");
            },
            [&](BenchStats::Stopwatch& w) { timedCopy(p.body->grid, w); });
        state.SetIterationTime(c.work.wall);
        state.counters["hit_Mcells_per_s"] = double(benchCells) / c.work.wall / 1e6;
        state.counters["copy_Mcells_per_s"] = double(benchCells) / c.reference.wall / 1e6;
    }
    delete renderCache;
    renderCache = previous;
}

} // namespace

BENCHMARK(Rotate37VsCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Rotate37CacheHitVsCopy)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

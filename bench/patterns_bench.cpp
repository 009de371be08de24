// Cost of relief patterns: an 8192 x 8192 relief kept at quarter size brought
// back to full resolution, and a 4096 x 4096 relief saved to and loaded from a
// .ptn file, each against a plain copy of the same bytes, in interleaved rounds.
#include "patterns/Pattern.h"

#include <QFile>
#include <QTemporaryDir>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// The references copy into fresh memory: every round's large blocks are mapped afresh.
const bool freshBlocks = BenchStats::freshLargeBlocks();

std::vector<float> relief(int w, int h)
{
    std::vector<float> v(size_t(w) * h);
    std::mt19937 rng(7);
    for (float& f : v)
        f = float(1 + rng() % 1048576);
    return v;
}

void ExpandToFullResVsCopy(benchmark::State& state)
{
    constexpr int side = 8192;
    constexpr int shift = 2;
    const std::vector<float> reduced = relief(side >> shift, side >> shift);
    const long long cells = static_cast<long long>(side) * side;
    // The reference copies the bytes the expansion writes into a fresh array,
    // as the expansion writes into a fresh grid: both pay for first touches.
    std::vector<float> source(size_t(cells), 1.0f);
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "expand_8192_to_full_res", "copy of the bytes into fresh memory", BenchReport::GoalEnum::AtMost,
            2, 3,
            [&](BenchStats::Stopwatch& w) {
                Pattern p = Pattern::makeReduced("bench", side, side, reduced.data(), shift, 1048576);
                w.start();
                p.body->ensureFullRes();
                w.stop();
                if (!p.body->grid || p.body->reduceShift != 0)
                    state.SkipWithError("expansion failed");
            },
            [&](BenchStats::Stopwatch& w) {
                w.start();
                std::unique_ptr<float[]> target(new float[size_t(cells)]);
                std::memcpy(target.get(), source.data(), size_t(cells) * sizeof(float));
                benchmark::DoNotOptimize(target.get());
                benchmark::ClobberMemory();
                w.stop();
            });
        state.SetIterationTime(c.work.wall);
        state.counters["expand_Mcells_per_s"] = double(cells) / c.work.wall / 1e6;
        state.counters["copy_Mcells_per_s"] = double(cells) / c.reference.wall / 1e6;
    }
}

void PtnSaveLoadVsFileCopy(benchmark::State& state)
{
    constexpr int side = 4096;
    const std::vector<float> heights = relief(side, side);
    const Pattern p("bench", side, side, heights.data(), 1048576, 0, 0, 0, 0);
    const qint64 bytes = qint64(side) * side * 4;
    QTemporaryDir dir;
    const QString ptn = dir.filePath("bench.ptn");
    const QString raw = dir.filePath("bench.raw");
    QByteArray plain(reinterpret_cast<const char*>(heights.data()), bytes);
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "ptn_save_load_4096", "file write and read of the bytes", BenchReport::GoalEnum::AtMost, 2, 5,
            [&](BenchStats::Stopwatch& w) {
                Pattern loaded;
                w.start();
                if (!p.save(ptn) || !loaded.load(ptn, true))
                    state.SkipWithError("save or load failed");
                w.stop();
                if (!loaded.body || !loaded.body->grid ||
                    std::memcmp(loaded.body->grid, heights.data(), size_t(bytes)))
                    state.SkipWithError("heights differ");
            },
            // The reference: the same bytes written to a file and read back.
            [&] {
                {
                    QFile out(raw);
                    if (!out.open(QIODevice::WriteOnly) || out.write(plain) != bytes)
                        state.SkipWithError("reference write failed");
                }
                QByteArray back;
                {
                    QFile in(raw);
                    if (!in.open(QIODevice::ReadOnly))
                        state.SkipWithError("reference read failed");
                    back = in.readAll();
                }
                benchmark::DoNotOptimize(back);
            });
        state.SetIterationTime(c.work.wall);
        // Megabytes of heights saved and loaded again per second.
        state.counters["ptn_MB_per_s"] = 2.0 * double(bytes) / c.work.wall / 1e6;
        state.counters["copy_MB_per_s"] = 2.0 * double(bytes) / c.reference.wall / 1e6;
    }
}

} // namespace

BENCHMARK(ExpandToFullResVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PtnSaveLoadVsFileCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Cost of relief patterns: an 8192 x 8192 relief kept at quarter size brought
// back to full resolution, and a 4096 x 4096 relief saved to and loaded from a
// .ptn file, each against a plain copy of the same bytes in the same run.
#include "patterns/Pattern.h"

#include <QFile>
#include <QTemporaryDir>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
    double expandTime = 0, copyTime = 0;
    for (auto _ : state) {
        Pattern p = Pattern::makeReduced("bench", side, side, reduced.data(), shift, 1048576);
        const auto t0 = Clock::now();
        p.body->ensureFullRes();
        const auto t1 = Clock::now();
        std::unique_ptr<float[]> target(new float[size_t(cells)]);
        std::memcpy(target.get(), source.data(), size_t(cells) * sizeof(float));
        benchmark::DoNotOptimize(target.get());
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        target.reset();
        if (!p.body->grid || p.body->reduceShift != 0)
            state.SkipWithError("expansion failed");
        state.SetIterationTime(seconds(t1 - t0));
        expandTime += seconds(t1 - t0);
        copyTime += seconds(t2 - t1);
    }
    const double n = double(state.iterations());
    state.counters["expand_Mcells_per_s"] = double(cells) * n / expandTime / 1e6;
    state.counters["copy_Mcells_per_s"] = double(cells) * n / copyTime / 1e6;
    BenchReport::atMost(state, "expand_8192_to_full_res", expandTime / copyTime,
                        "copy of the bytes into fresh memory", 2);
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
    double ptnTime = 0, copyTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Pattern loaded;
        if (!p.save(ptn) || !loaded.load(ptn, true))
            state.SkipWithError("save or load failed");
        const auto t1 = Clock::now();
        // The reference: the same bytes written to a file and read back.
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
        const auto t2 = Clock::now();
        if (!loaded.body || !loaded.body->grid ||
            std::memcmp(loaded.body->grid, heights.data(), size_t(bytes)))
            state.SkipWithError("heights differ");
        benchmark::DoNotOptimize(back);
        state.SetIterationTime(seconds(t1 - t0));
        ptnTime += seconds(t1 - t0);
        copyTime += seconds(t2 - t1);
    }
    const double n = double(state.iterations());
    // Megabytes of heights saved and loaded again per second.
    state.counters["ptn_MB_per_s"] = 2.0 * double(bytes) * n / ptnTime / 1e6;
    state.counters["copy_MB_per_s"] = 2.0 * double(bytes) * n / copyTime / 1e6;
    BenchReport::atMost(state, "ptn_save_load_4096", ptnTime / copyTime, "file write and read of the bytes",
                        2);
}

} // namespace

BENCHMARK(ExpandToFullResVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PtnSaveLoadVsFileCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// How fast a block of a million tool-path points is reduced by a tolerance
// (Piece::_reducePoints, as a compile calls it): relief-like rows and long
// straight runs, with one thread, two and one per core, beside a plain
// single-thread pass that measures each point's distance to its neighbours'
// chord once (the cost of touching every point). Each iteration times the
// four side by side; the counters are the medians of the iterations' ratios.
// In the speed-ups each timed run follows an untimed one of its own kind.
// Run with HB_PERP_AMORTISE=0 for the unamortised figures (the switch is read
// once per process).
#include "board/Board.h"
#include "compiler/Piece.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int Points = 1000000;

// Rows of a relief: x steps along a row, z follows a wavy surface, the
// velocity changes now and then; or long straight runs with a slight bend.
std::vector<float> block(bool relief)
{
    std::vector<float> out;
    out.reserve(size_t(Points) * 4);
    for (int i = 0; i < Points; ++i) {
        if (relief) {
            const int row = i / 2000, col = i % 2000;
            const double x = (row % 2 ? 2000 - col : col) * 0.005;
            const double y = row * 0.01;
            const double z = 0.1 + 0.05 * std::sin(x * 3) * std::cos(y * 2);
            out.insert(out.end(), {float(x), float(y), float(z), float(1 + (col / 500) % 2)});
        } else {
            const int run = i / 50000;
            const double t = (i % 50000) * 0.001;
            out.insert(out.end(), {float(t), float(run + t * 1e-5), 0.1f, 2.0f});
        }
    }
    return out;
}

// One pass measuring each point against its neighbours' chord.
void plainPass(const std::vector<float>& f)
{
    double sum = 0;
    const size_t n = f.size() / 4;
    for (size_t i = 1; i + 1 < n; ++i) {
        const float* a = &f[(i - 1) * 4];
        const float* p = &f[i * 4];
        const float* b = &f[(i + 1) * 4];
        double u[3], d[3], uu = 0, dd = 0, du = 0;
        for (int k = 0; k < 3; ++k) {
            u[k] = double(b[k]) - a[k];
            d[k] = double(p[k]) - a[k];
            uu += u[k] * u[k];
            dd += d[k] * d[k];
            du += d[k] * u[k];
        }
        sum += uu > 1e-18 ? dd - du * du / uu : dd;
    }
    benchmark::DoNotOptimize(sum);
}

void reduce(benchmark::State& state, bool relief)
{
    const std::vector<float> f = block(relief);
    const QByteArray bytes(reinterpret_cast<const char*>(f.data()), qsizetype(f.size() * sizeof(float)));
    Board board(32, 384, 256, 24, Board::Inches, QStringLiteral("Bench"), false, false, false, false);
    Piece piece(nullptr, nullptr, &board, BOARD_FLAT);
    const auto on = [&](int threads) {
        return [&piece, &bytes, threads] {
            const QByteArray kept = piece._reducePoints(bytes, threads, 4, 3, 0.0005);
            benchmark::DoNotOptimize(kept.size());
        };
    };
    // For the speed-ups: each timed run follows an untimed one on as many
    // threads, so that each starts from the heap and the pool its own kind of
    // run leaves, whichever ran before it.
    const auto settled = [&](int threads) {
        return [run = on(threads)](BenchStats::Stopwatch& w) {
            run();
            w.start();
            run();
            w.stop();
        };
    };
    const int cores = std::max(1, QThread::idealThreadCount());
    // The pool's threads are started before the first timing, as in a
    // compile that has reduced a block before.
    on(cores)();
    const std::string rows = relief ? "relief " : "straight ";
    for (auto _ : state) {
        // Each against its reference in interleaved rounds; the speed-ups are the
        // one-thread time over the many-thread time.
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, rows + "one_vs_plain", "a plain pass over the rows", BenchReport::GoalEnum::AtMost, 4, 15, on(1),
            [&] { plainPass(f); });
        state.SetIterationTime(c.work.wall);
        BenchReport::ratio(state, rows + "two_speedup",
                           BenchStats::interleave(15, settled(2), settled(1)).rescaled(1, true), "one thread",
                           BenchReport::GoalEnum::AtLeast, 1.6);
        const BenchStats::Comparison all =
            BenchStats::interleave(15, settled(cores), settled(1)).rescaled(1, true);
        // Held to its target from four cores up; shown, not judged, on fewer.
        BenchReport::ratio(state, rows + "all_speedup", all, "one thread",
                           cores >= 4 ? BenchReport::GoalEnum::AtLeast : BenchReport::GoalEnum::None,
                           cores >= 4 ? 2.5 : 0);
    }
    state.counters["cores"] = cores;
    state.counters["amortised"] = qgetenv("HB_PERP_AMORTISE") != "0";
}
void ReliefRows(benchmark::State& state)
{
    reduce(state, true);
}
void StraightRuns(benchmark::State& state)
{
    reduce(state, false);
}

} // namespace

BENCHMARK(ReliefRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(StraightRuns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

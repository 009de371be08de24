// How fast a block of a million tool-path points is reduced by a tolerance
// (Piece::_reducePoints, as a compile calls it): relief-like rows and long
// straight runs, with one thread, two and one per core, beside a plain
// single-thread pass that measures each point's distance to its neighbours'
// chord once (the cost of touching every point). Each iteration times the
// four side by side; the counters are the medians of the iterations' ratios.
// Run with HB_PERP_AMORTISE=0 for the unamortised figures (the switch is read
// once per process).
#include "board/Board.h"
#include "compiler/Piece.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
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

// Seconds of processor time of the calling thread: beside the wall clock,
// since the machine may be shared.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Seconds of one pass measuring each point against its neighbours' chord.
double plainPass(const std::vector<float>& f)
{
    const auto start = Clock::now();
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
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void reduce(benchmark::State& state, bool relief)
{
    const std::vector<float> f = block(relief);
    const QByteArray bytes(reinterpret_cast<const char*>(f.data()), qsizetype(f.size() * sizeof(float)));
    Board board(32, 384, 256, 24, Board::Inches, QStringLiteral("Bench"), false, false, false, false);
    Piece piece(nullptr, nullptr, &board, BOARD_FLAT);
    auto seconds = [&](int threads) {
        const auto start = Clock::now();
        const QByteArray kept = piece._reducePoints(bytes, threads, 4, 3, 0.0005);
        benchmark::DoNotOptimize(kept.size());
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    const int cores = std::max(1, QThread::idealThreadCount());
    std::vector<double> oneVsPlain, oneVsPlainCpu, two, all;
    // The pool's threads are started before the first timing, as in a
    // compile that has reduced a block before.
    seconds(cores);
    for (auto _ : state) {
        const double cpu0 = threadSeconds();
        const double plain = plainPass(f);
        const double cpu1 = threadSeconds();
        const double one = seconds(1);
        const double cpu2 = threadSeconds();
        oneVsPlain.push_back(one / plain);
        // One thread runs on the calling thread alone.
        oneVsPlainCpu.push_back((cpu2 - cpu1) / (cpu1 - cpu0));
        two.push_back(one / seconds(2));
        all.push_back(one / seconds(cores));
        state.SetIterationTime(one);
    }
    const std::string rows = relief ? "relief " : "straight ";
    BenchReport::atMost(state, rows + "one_vs_plain", median(oneVsPlain), "a plain pass over the rows", 4);
    state.counters["one_vs_plain_cpu"] = median(oneVsPlainCpu);
    BenchReport::atLeast(state, rows + "two_speedup", median(two), "one thread", 1.6);
    if (cores >= 4)
        BenchReport::atLeast(state, rows + "all_speedup", median(all), "one thread", 2.5);
    else
        state.counters["all_speedup"] = median(all);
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

BENCHMARK(ReliefRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(StraightRuns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

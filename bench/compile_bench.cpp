// How fast a block of a million tool-path points is reduced by a tolerance:
// relief-like rows and long straight runs, with one chunk, two and one per
// core, beside a plain single-thread pass that measures each point's distance
// to its neighbours' chord once (the cost of touching every point). The
// counters give the ratios; run with HB_PERP_AMORTISE=0 for the unamortised
// figures (the switch is read once per process).
#include "compiler/PointReduce.h"

#include <benchmark/benchmark.h>

#include <QThread>

#include <chrono>
#include <cmath>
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

std::vector<GDataType> chunks(const std::vector<float>& floats, int threads)
{
    std::vector<GDataType> out;
    const int n = int(floats.size() / 4);
    const int per = (n + threads - 1) / threads;
    for (int first = 0; first < n; first += per) {
        GDataType g;
        g.view = floats.data() + size_t(first) * 4;
        g.count = std::min(per, n - first) * 4;
        g.tolerance = 0.0005;
        out.push_back(g);
    }
    return out;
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

double reduceSeconds(const std::vector<float>& f, int threads)
{
    const std::vector<GDataType> c = chunks(f, threads);
    const auto start = Clock::now();
    GDataType r = reduceChunks(c);
    benchmark::DoNotOptimize(r.count);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void reduce(benchmark::State& state, bool relief)
{
    const std::vector<float> f = block(relief);
    const int cores = std::max(1, QThread::idealThreadCount());
    double plain = 0, one = 0, two = 0, all = 0;
    for (auto _ : state) {
        plain = plainPass(f);
        one = reduceSeconds(f, 1);
        two = reduceSeconds(f, 2);
        all = reduceSeconds(f, cores);
        state.SetIterationTime(one);
    }
    state.counters["one_vs_plain"] = one / plain;      // target: at most 4
    state.counters["two_speedup"] = one / two;         // target: at least 1.6
    state.counters["all_speedup"] = one / all;         // target: at least 2.5 with 4 or more cores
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

BENCHMARK(ReliefRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StraightRuns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

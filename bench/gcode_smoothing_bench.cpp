// The smoothing of the G-code import on its hostile case: one cutting path
// that is a spiral of n straight segments, where every split of the
// Douglas-Peucker smoothing is lopsided (a scan of every stretch is then
// quadratic). The time at 100,000 segments against
// the same smoothing at 10,000, measured in the same run.
#include "importers/GCodeImportOpts.h"
#include "importers/GCodeParser.h"
#include "importers/GCodePath.h"
#include "importers/GCodeVectorSink.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr int rounds = 15;

// A pocket's spiral as a CAM program writes it: a step-over of 0.05 in a
// turn, each arc cut into segments that stray 0.0004 in from it (under the
// smoothing's 0.001 in, so that about every third end is kept).
GCodePath spiral(int n)
{
    GCodePath path;
    path.startX = 20.1;
    path.startY = 20;
    constexpr double stepOver = 0.01, stray = 0.0004;
    double a = 0;
    for (int i = 1; i <= n; ++i) {
        const double r = 0.1 + stepOver * a / (2 * M_PI);
        a += 2 * std::acos(1 - stray / r);
        const double next = 0.1 + stepOver * a / (2 * M_PI);
        GCodeSegment s;
        s.x = 20 + next * std::cos(a);
        s.y = 20 + next * std::sin(a);
        path.segments.push_back(s);
    }
    return path;
}

// The best of the rounds' times, in seconds, and the segments kept.
double smoothingSeconds(const GCodeVectorSink& sink, int n, size_t* kept)
{
    double best = 1e30;
    for (int round = 0; round < rounds; ++round) {
        GCodePath path = spiral(n);
        const auto start = std::chrono::steady_clock::now();
        sink.simplify(path);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        *kept = path.segments.size();
    }
    return best;
}

void spiralSmoothing(benchmark::State& state)
{
    GCodeParser parser;
    GCodeImportOpts opts;
    const GCodeVectorSink sink(parser, opts);
    double small = 0, large = 0;
    size_t keptSmall = 0, keptLarge = 0;
    for (auto _ : state) {
        small = smoothingSeconds(sink, 10000, &keptSmall);
        large = smoothingSeconds(sink, 100000, &keptLarge);
    }
    state.counters["smooth_10k_ms"] = small * 1e3;
    state.counters["smooth_100k_ms"] = large * 1e3;
    state.counters["kept_10k"] = double(keptSmall);
    state.counters["kept_100k"] = double(keptLarge);
    BenchReport::atMost(state, "spiral smoothing at 100k segments over 10k", large / small,
                        "the smoothing of a spiral of 10,000 segments", 12);
}

} // namespace

BENCHMARK(spiralSmoothing)->Iterations(1)->Unit(benchmark::kMillisecond);

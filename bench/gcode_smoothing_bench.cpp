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

#include <cmath>
#include <cstddef>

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

// The smoothing of a spiral of n segments, timed by the stopwatch; the
// segments kept.
size_t smooth(const GCodeVectorSink& sink, int n, BenchStats::Stopwatch& w)
{
    GCodePath path = spiral(n);
    w.start();
    sink.simplify(path);
    w.stop();
    return path.segments.size();
}

void spiralSmoothing(benchmark::State& state)
{
    GCodeParser parser;
    const GCodeVectorSink sink(parser, GCodeImportOpts());
    size_t keptSmall = 0, keptLarge = 0;
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "spiral smoothing at 100k segments over 10k", "the smoothing of a spiral of 10,000 segments",
            BenchReport::GoalEnum::AtMost, 12, rounds,
            [&](BenchStats::Stopwatch& w) { keptLarge = smooth(sink, 100000, w); },
            [&](BenchStats::Stopwatch& w) { keptSmall = smooth(sink, 10000, w); });
        state.counters["smooth_10k_ms"] = c.reference.wall * 1e3;
        state.counters["smooth_100k_ms"] = c.work.wall * 1e3;
    }
    state.counters["kept_10k"] = double(keptSmall);
    state.counters["kept_100k"] = double(keptLarge);
}

} // namespace

BENCHMARK(spiralSmoothing)->Iterations(1)->Unit(benchmark::kMillisecond);

// Speed of the Voronoi centre-line generator on random sites and on a text
// outline, next to a sort of the same points measured in the same run.
#include "geometry/VoronoiGenerator.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

QList<TykMath::Point2d> randomSites(int n)
{
    QRandomGenerator rng(20261216);
    QList<TykMath::Point2d> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i)
        pts.append({rng.bounded(1536.0), rng.bounded(1024.0)});
    return pts;
}

// A 2-inch line of text at 128 units per inch, its outline sampled every 0.25 units.
QList<TykMath::Point2d> textOutline()
{
    QFont font;
    font.setPixelSize(256);
    QPainterPath path;
    path.addText(0, 256, font, QStringLiteral("Hobbelstane"));
    QList<TykMath::Point2d> pts;
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        for (int i = 0; i + 1 < poly.size(); ++i) {
            const QPointF a = poly[i], b = poly[i + 1];
            const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            const int steps = std::max(1, static_cast<int>(len / 0.25));
            for (int k = 0; k < steps; ++k)
                pts.append({a.x() + (b.x() - a.x()) * k / steps, a.y() + (b.y() - a.y()) * k / steps});
        }
    }
    return pts;
}

// Seconds to sort the points by (y, x), as the sweep's own first step does.
double sortSeconds(const QList<TykMath::Point2d>& pts)
{
    double best = 1e9;
    for (int r = 0; r < 5; ++r) {
        QList<TykMath::Point2d> copy = pts;
        const auto t0 = std::chrono::steady_clock::now();
        std::sort(copy.begin(), copy.end(), [](const TykMath::Point2d& a, const TykMath::Point2d& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        benchmark::DoNotOptimize(copy.data());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void runVoronoi(benchmark::State& state, const QList<TykMath::Point2d>& pts)
{
    const double reference = sortSeconds(pts);
    double total = 0;
    qint64 runs = 0;
    double chainCount = 0;
    bool failed = false;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Voronoi::VoronoiGenerator g(pts);
        QList<Voronoi::SegmentChain*> chains = g.generate(0.8, false);
        benchmark::DoNotOptimize(chains.size());
        chainCount = static_cast<double>(chains.size());
        failed = failed || g.failed();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
        state.PauseTiming();
        qDeleteAll(chains);
        state.ResumeTiming();
    }
    const double n = pts.size();
    state.SetItemsProcessed(runs * static_cast<qint64>(pts.size()));
    state.SetComplexityN(static_cast<int64_t>(pts.size()));
    state.counters["sites"] = n;
    state.counters["chains"] = chainCount;
    if (failed)
        state.SkipWithError("the generator failed on this input");
    // The run against a sort of the same points: a ratio that stays flat as n
    // grows means the generator grows like n log n too.
    state.counters["ratio_to_sort"] = (total / std::max<qint64>(runs, 1)) / reference;
    state.counters["ns_per_nlogn"] = (total / std::max<qint64>(runs, 1)) * 1e9 / (n * std::log2(n));
}

void BM_VoronoiRandom(benchmark::State& state)
{
    runVoronoi(state, randomSites(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_VoronoiRandom)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->MinTime(4.0) // several runs at every size, so the largest is not only a cold one
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

void BM_VoronoiTextOutline(benchmark::State& state)
{
    static const QList<TykMath::Point2d> pts = textOutline();
    if (pts.isEmpty()) {
        state.SkipWithError("no font to draw the text outline with");
        return;
    }
    runVoronoi(state, pts);
}
BENCHMARK(BM_VoronoiTextOutline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The text outline needs the font machinery, which needs a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

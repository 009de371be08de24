// Speed of the Voronoi centre-line generator on random sites and on a text
// outline, against a sort of the same points timed in interleaved rounds.
#include "geometry/VoronoiGenerator.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRandomGenerator>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>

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

// The sort of the points by (y, x), as the sweep's own first step does.
void sortPoints(const QList<TykMath::Point2d>& pts, BenchStats::Stopwatch& w)
{
    QList<TykMath::Point2d> copy = pts;
    copy.detach();
    w.start();
    std::sort(copy.begin(), copy.end(), [](const TykMath::Point2d& a, const TykMath::Point2d& b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    benchmark::DoNotOptimize(copy.data());
    w.stop();
}

// The diagram and its centre lines against a sort of the same points, in interleaved
// rounds; a ratio that stays flat as n grows means the generator grows like n log n too.
// A figure with a target is judged, the others only shown.
void runVoronoi(benchmark::State& state, const QList<TykMath::Point2d>& pts, const std::string& name,
                BenchReport::GoalEnum goal, double target, int rounds)
{
    double chainCount = 0;
    bool failed = false;
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, name, "sort of the same sites by (y, x)", goal, target, rounds,
            [&](BenchStats::Stopwatch& w) {
                w.start();
                Voronoi::VoronoiGenerator g(pts);
                QList<Voronoi::SegmentChain*> chains = g.generate(0.8, false);
                benchmark::DoNotOptimize(chains.size());
                w.stop();
                chainCount = static_cast<double>(chains.size());
                failed = failed || g.failed();
                qDeleteAll(chains);
            },
            [&](BenchStats::Stopwatch& w) { sortPoints(pts, w); });
        state.SetIterationTime(c.work.wall);
        const double n = pts.size();
        state.counters["sites"] = n;
        state.counters["chains"] = chainCount;
        state.counters["ns_per_nlogn"] = c.work.wall * 1e9 / (n * std::log2(n));
    }
    if (failed)
        state.SkipWithError("the generator failed on this input");
}

// 100,000 random sites is the size the target is set at; the smaller ones show the
// growth and run with BENCH_FULL=1.
void BM_VoronoiRandom(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const bool judged = n == 100000;
    runVoronoi(state, randomSites(n), "voronoi_random_" + std::to_string(n),
               judged ? BenchReport::GoalEnum::AtMost : BenchReport::GoalEnum::None, judged ? 20 : 0, 9);
}

void BM_VoronoiTextOutline(benchmark::State& state)
{
    static const QList<TykMath::Point2d> pts = textOutline();
    if (pts.isEmpty()) {
        state.SkipWithError("no font to draw the text outline with");
        return;
    }
    runVoronoi(state, pts, "voronoi_text_outline", BenchReport::GoalEnum::None, 0, 5);
}

} // namespace

int main(int argc, char** argv)
{
    // The text outline needs the font machinery, which needs a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    auto* random = benchmark::RegisterBenchmark("BM_VoronoiRandom", BM_VoronoiRandom);
    if (BenchReport::full())
        random->Arg(10000)->Arg(30000);
    random->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_VoronoiTextOutline", BM_VoronoiTextOutline)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

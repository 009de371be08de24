// Timing of the curve kernel layer's heavy operations: the offset of a text-sized outline, a
// closest-point sweep over a window and the intersection of two long curves. Each figure also
// comes as a ratio to the evaluation of one curve point, measured in the same run. The offset
// has a Clipper side too: the same outline flattened to a polygon and offset by the polygon
// toolkit in the same run. Target: the curve offset at most 10 times the polygon's (it keeps
// exact curves where the polygon keeps chords).
#include "curves/SmCompositeCurve.h"
#include "curves/SmCurve.h"
#include "paths/Polygon.h"
#include "platform/nurbs/CurveQueries.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

using nurbs::Spline;
using nurbs::Vec3;

namespace {

// Nanoseconds for one point evaluation of a cubic spline, the yardstick of the ratios.
double referenceNanos()
{
    static double nanos = [] {
        std::vector<Vec3> pts;
        for (int i = 0; i <= 100; ++i)
            pts.emplace_back(i * 3.0, 20 * std::sin(i * 0.4), 0);
        Spline s = nurbs::CurveQueries::interpolate(pts, nullptr, nullptr);
        const int n = 200000;
        double a = s.startParam(), b = s.endParam(), sum = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i)
            sum += s.point(a + (b - a) * (i % 1000) / 1000.0).x;
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sum);
        return std::chrono::duration<double, std::nano>(t1 - t0).count() / n;
    }();
    return nanos;
}

void reportRatio(benchmark::State& state, double seconds)
{
    double perOp = seconds * 1e9 / double(state.iterations());
    state.counters["x_point_eval"] = perOp / referenceNanos();
}

// A closed outline of 500 pieces, lines and Beziers in turn, like a glyph of a script font;
// with a polygon given, the same outline flattened (each Bezier in 16 chords).
SmCompositeCurve textOutline(Polygon::Ring* polygon = nullptr)
{
    SmCompositeCurve c;
    const int n = 500;
    auto at = [](int i) {
        double a = 2 * M_PI * i / n;
        double r = 300 + 40 * std::sin(7 * a) + 15 * std::cos(23 * a);
        return Vec3(400 + r * std::cos(a), 400 + r * std::sin(a), 0);
    };
    for (int i = 0; i < n; ++i) {
        Vec3 p = at(i), q = at((i + 1) % n);
        SmCurve piece;
        if (polygon)
            polygon->push_back({p.x, p.y});
        if (i % 2 == 0) {
            piece.makeLine(p.x, p.y, 0, q.x, q.y, 0);
        } else {
            Vec3 d = q - p;
            Vec3 nrm(-d.y * 0.1, d.x * 0.1, 0);
            Vec3 c1 = p + d * (1.0 / 3) + nrm, c2 = p + d * (2.0 / 3) + nrm;
            piece.makeBezier(p.x, p.y, 0, c1.x, c1.y, 0, c2.x, c2.y, 0, q.x, q.y, 0);
            for (int k = 1; polygon && k < 16; ++k) {
                const double t = k / 16.0, u = 1 - t;
                const Vec3 b =
                    p * (u * u * u) + c1 * (3 * u * u * t) + c2 * (3 * u * t * t) + q * (t * t * t);
                polygon->push_back({b.x, b.y});
            }
        }
        c.addCurve(piece.getCurve());
    }
    return c;
}

Spline longCurve(double phase)
{
    std::vector<Vec3> pts;
    for (int i = 0; i <= 100; ++i)
        pts.emplace_back(i * 10.0, 50 * std::sin(i * 0.3 + phase), 0);
    return nurbs::CurveQueries::interpolate(pts, nullptr, nullptr);
}

void BM_OffsetTextOutline(benchmark::State& state)
{
    const SmCompositeCurve outline = textOutline();
    // The Clipper side: the flattened outline offset by the same distance with round joins.
    Polygon::Ring ring;
    textOutline(&ring);
    long long pieces = 0;
    size_t rings = 0;
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "text outline offset", "Clipper offset of the flattened outline", BenchReport::GoalEnum::AtMost,
            10, 15,
            [&](BenchStats::Stopwatch& w) {
                SmCompositeCurve work = outline;
                SmCompositeCurve result;
                w.start();
                pieces = work.offset(4.0, false, false, &result);
                w.stop();
                benchmark::DoNotOptimize(pieces);
            },
            [&] {
                rings += Polygon::offset({ring}, 4.0, Polygon::JoinType::Round, Polygon::EndType::Polygon).size();
                benchmark::DoNotOptimize(rings);
            });
        state.SetIterationTime(c.work.wall);
        state.counters["pieces"] = double(pieces);
        state.counters["x_point_eval"] = c.work.wall * 1e9 / referenceNanos();
    }
}
BENCHMARK(BM_OffsetTextOutline)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ClosestPointSweep(benchmark::State& state)
{
    // One query per cell of a 1000 x 1000 window, in row order, around a closed curve.
    SmCurve c;
    c.makeCircle(500, 500, 0, 350, 200, 0.3);
    long cell = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int x = int(cell % 1000), y = int(cell / 1000 % 1000);
        double param, dist;
        c.closestPoint(x, y, param, dist);
        benchmark::DoNotOptimize(dist);
        ++cell;
    }
    auto t1 = std::chrono::steady_clock::now();
    reportRatio(state, std::chrono::duration<double>(t1 - t0).count());
}
BENCHMARK(BM_ClosestPointSweep)->Unit(benchmark::kMicrosecond);

void BM_IntersectTwoLongCurves(benchmark::State& state)
{
    Spline a = longCurve(0.0), b = longCurve(1.3);
    size_t found = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        found = nurbs::CurveQueries::intersect(a, b, 1e-5).size();
        benchmark::DoNotOptimize(found);
    }
    auto t1 = std::chrono::steady_clock::now();
    state.counters["spans"] = double(a.distinctKnots().size() - 1);
    state.counters["crossings"] = double(found);
    reportRatio(state, std::chrono::duration<double>(t1 - t0).count());
}
BENCHMARK(BM_IntersectTwoLongCurves)->Unit(benchmark::kMillisecond);

} // namespace

// The shape builder's arrangement of overlapping circles against one union of the same circles
// through the polygon toolkit in the same run: 2, 5, 10 and 20 circles of radius 50 (arc
// outlines) with centres spread over 100 units.
//
// Time is the arrangement's alone. Counters: "ratio" is the arrangement's time over the union's; "growth" (on
// the last entry) is the arrangement's time for 20 circles over its time for 10 (target at most 10, i.e. no
// faster than the cube of the count).
#include "carving/TestBoard.h"

#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "paths/CarvingPolygon.h"
#include "paths/Polygon.h"
#include "paths/ops/ShapeBuilder.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

struct Circles {
    explicit Circles(int count)
    {
        // Centres on a sunflower spiral inside a 100-unit disc: every count overlaps densely.
        for (int i = 0; i < count; ++i) {
            const double r = 50 * std::sqrt((i + 0.5) / count);
            const double a = i * 2.399963229728653;
            carvings.append(circle(400 + r * std::cos(a), 400 + r * std::sin(a), 50));
        }
        for (Carving* c : carvings) {
            PointKeySet arcs;
            QList<CarvingBezier> beziers;
            BezierPointMap samples;
            rings.push_back(carvingToPolygon(c, arcs, beziers, samples));
        }
    }
    Carving* circle(double cx, double cy, double radius)
    {
        auto* c = new Carving(&board, 0, Carving::VectorOutline);
        owned.emplace_back(c);
        for (int i = 0; i < 4; ++i) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, cx + radius * std::cos(i * M_PI / 2),
                                 cy + radius * std::sin(i * M_PI / 2));
            c->vertices().append(v);
            v->inList = true;
        }
        c->autoClose = true;
        c->updateVertices(false);
        for (Vertex* v : c->vertices())
            if (v->vertexType == Vertex::OutlinePoint) {
                v->form = Vertex::ArcForm;
                v->setCenter(cx, cy, false, nullptr, true);
            }
        c->updateVertices(false);
        return c;
    }

    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
    QList<Carving*> carvings;
    Polygon::RingSet rings;
};

double arrangementSeconds(const Circles& circles, int* regions)
{
    const auto t0 = Clock::now();
    std::unique_ptr<ShapeBuilderSession> s(ShapeBuilderSession::create(circles.carvings));
    const double t = seconds(Clock::now() - t0);
    *regions = s ? s->regionCount() : 0;
    return t;
}

double unionSeconds(const Circles& circles)
{
    const auto t0 = Clock::now();
    const Polygon::RingSet u = Polygon::unite(circles.rings, Polygon::FillRule::NonZero);
    benchmark::DoNotOptimize(u.size());
    return seconds(Clock::now() - t0);
}

void BM_ShapeBuilderCircles(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Circles circles(count);
    double arrangement = 0, united = 0;
    int regions = 0;
    for (auto _ : state) {
        const double t = arrangementSeconds(circles, &regions);
        state.SetIterationTime(t);
        arrangement += t;
        // The union is quick: the best of five damps the noise of a shared machine.
        double best = 0;
        for (int i = 0; i < 5; ++i) {
            const double u = unionSeconds(circles);
            best = i == 0 ? u : std::min(best, u);
        }
        united += best;
    }
    state.counters["regions"] = regions;
    state.counters["ratio"] = united > 0 ? arrangement / united : 0;
    if (count == 20) {
        Circles ten(10);
        double t10 = 0, t20 = 0;
        int r = 0;
        for (int i = 0; i < 3; ++i) {
            t10 += arrangementSeconds(ten, &r);
            t20 += arrangementSeconds(circles, &r);
        }
        BenchReport::atMost(state, "growth_20_over_10", t10 > 0 ? t20 / t10 : 0, "the same for 10 circles",
                            10);
    }
}

} // namespace

BENCHMARK(BM_ShapeBuilderCircles)
    ->Arg(2)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

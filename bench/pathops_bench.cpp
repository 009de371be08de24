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
#include <cmath>
#include <memory>
#include <vector>

namespace {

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

void arrangement(const Circles& circles, int* regions, BenchStats::Stopwatch& w)
{
    w.start();
    std::unique_ptr<ShapeBuilderSession> s(ShapeBuilderSession::create(circles.carvings));
    w.stop();
    *regions = s ? s->regionCount() : 0;
}

void unite(const Circles& circles)
{
    const Polygon::RingSet u = Polygon::unite(circles.rings, Polygon::FillRule::NonZero);
    benchmark::DoNotOptimize(u.size());
}

void BM_ShapeBuilderCircles(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Circles circles(count);
    int regions = 0;
    for (auto _ : state) {
        // Against one union of the same circles, in interleaved rounds.
        const BenchStats::Comparison c = BenchStats::interleave(
            5, [&](BenchStats::Stopwatch& w) { arrangement(circles, &regions, w); }, [&] { unite(circles); });
        state.SetIterationTime(c.work.wall);
        state.counters["regions"] = regions;
        state.counters["ratio"] = c.wall;
        if (count == 20) {
            Circles ten(10);
            int r = 0;
            BenchReport::interleaved(
                state, "growth_20_over_10", "the same for 10 circles", BenchReport::GoalEnum::AtMost, 10, 5,
                [&](BenchStats::Stopwatch& w) { arrangement(circles, &r, w); },
                [&](BenchStats::Stopwatch& w) { arrangement(ten, &r, w); });
        }
    }
}

// 20 circles are the size the growth target is set at; the smaller counts show the
// growth on the way and run with BENCH_FULL=1.
int registerAll()
{
    auto* b = benchmark::RegisterBenchmark("BM_ShapeBuilderCircles", BM_ShapeBuilderCircles);
    if (BenchReport::full())
        b->Arg(2)->Arg(5)->Arg(10);
    b->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
    return 0;
}

const int registered = registerAll();

} // namespace

// Adding and deleting vertices in the middle of one long outline (a spiral of
// n segments on the carving tests' board, with the board's undo history):
// 50 vertices added and 50 deleted, at 100,000 segments against the same
// edits at 10,000, measured in the same run.
#include "carving/TestBoard.h"

#include "carving/Carving.h"
#include "constraints/Vertex.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int edits = 50;
constexpr int rounds = 5;

// The edits on a spiral of n segments, timed by the stopwatch.
void edit(int n, BenchStats::Stopwatch& w)
{
    TestBoard board(1e6, 1e6);
    auto* c = new Carving(&board, 0, Carving::VectorOutline);
    for (int i = 0; i <= n; ++i) {
        const double a = i * 0.01, r = 10 + i * 0.05;
        auto* v = new Vertex(c, Vertex::OutlinePoint, 5e5 + r * std::cos(a), 5e5 + r * std::sin(a));
        c->vertices().append(v);
        v->inList = true;
    }
    c->updateVertices(false);
    w.start();
    for (int k = 0; k < edits; ++k) {
        Vertex* before = c->vertices()[c->vertices().size() / 2];
        c->addVertex(before->x() + 0.3, before->y() + 0.3, Vertex::OutlinePoint, Vertex::LineForm,
                     Vertex::PlainJoin, before);
    }
    for (int k = 0; k < edits; ++k) {
        qsizetype at = c->vertices().size() / 2;
        while (c->vertices()[at]->vertexType != Vertex::OutlinePoint)
            ++at;
        c->delVertex(c->vertices()[at]);
    }
    w.stop();
    board.history->clear();
}

void vertexEdits(benchmark::State& state)
{
    for (auto _ : state) {
        const BenchStats::Comparison c = BenchReport::interleaved(
            state, "vertex edits at 100k segments over 10k", "50 adds and 50 deletes at 10,000 segments",
            BenchReport::GoalEnum::AtMost, 12, rounds, [](BenchStats::Stopwatch& w) { edit(100000, w); },
            [](BenchStats::Stopwatch& w) { edit(10000, w); });
        state.counters["edits_10k_ms"] = c.reference.wall * 1e3;
        state.counters["edits_100k_ms"] = c.work.wall * 1e3;
    }
}

} // namespace

BENCHMARK(vertexEdits)->Iterations(1)->Unit(benchmark::kMillisecond);

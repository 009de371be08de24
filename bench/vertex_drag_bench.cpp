// Per-step times of dragging a vertex of a drawn figure (Vertex::move with the
// board's undo history, handle upkeep and recentring), over a 200-step drag,
// next to one thorough solve of the same figure measured in the same run.
//
// Figures of n vertices:
// - ladder: chained rectangles, n/2 columns of a top and a bottom point; rungs
//   vertical, rails horizontal, every other rectangle of fixed width, the
//   first bottom point fixed. The last top point is dragged.
// - mirror: a ladder of n/2 points and its mirror image across the face's
//   vertical centre line in a mirrored copy (n/2 more vertices, each tied to
//   its source through the face's fixed points). A master point is dragged.
// - truss: every point held at fixed distances from the two before it, the
//   first two fixed: rigid, so every drag is refused after the rule search
//   and the least-squares fallback have both tried.
#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/SnapShot.h"
#include "constraints/Solver.h"
#include "constraints/Vertex.h"
#include "constraints/VertexBoard.h"
#include "constraints/VertexCarving.h"

#include "core/Undo.h"

#include "BenchStats.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int dragSteps = 200;
constexpr int referenceRuns = 20;
// A figure whose steps are slow stops sampling once it has spent this long;
// the counters say how many steps were measured.
constexpr double budgetMs = 20000;
constexpr double side = 100;

class BenchBoard : public VertexBoard {
public:
    BenchBoard()
    {
        const double at[5][2] = {{0, 0}, {w / 2, 0}, {w / 2, h}, {0, h / 2}, {w, h / 2}};
        for (int i = 0; i < 5; ++i)
            points[i] = std::make_unique<ConsPoint>(at[i][0], at[i][1], true);
    }
    Undo* undoHistory() const override { return history.get(); }
    float unitsPerInch() const override { return 128.0f; }
    void setModified() override {}
    bool refreshSuppressed() const override { return false; }
    double faceWidth(int) const override { return w; }
    double faceHeight(int) const override { return h; }
    ConsPoint* fixedPoint(int, FixedPoint which) const override { return points[which].get(); }

    double w = 100000;
    double h = 4000;
    std::array<std::unique_ptr<ConsPoint>, 5> points;
    std::unique_ptr<Undo> history = std::make_unique<Undo>(100);
};

// A drawn figure: a vertex list linked in order, optionally the mirror copy
// of a master. Outline rebuilding is not part of this measurement.
class BenchCarving : public VertexCarving {
public:
    explicit BenchCarving(BenchBoard* b) : boardPtr(b) {}
    ~BenchCarving() override
    {
        for (Vertex* v : list)
            delete v;
    }
    Vertex* add(double x, double y) { return append(new Vertex(this, Vertex::OutlinePoint, x, y)); }
    Vertex* append(Vertex* v)
    {
        list.append(v);
        v->inList = true;
        updateVertices(false);
        return v;
    }

    VertexBoard* board() const override { return boardPtr; }
    int face() const override { return 0; }
    int carvingType() const override { return DrawnFigure; }
    QList<Vertex*>& vertices() override { return list; }
    bool hFlip() const override { return false; }
    bool vFlip() const override { return false; }
    int tabProfile() const override { return 0; }
    int mirrorType() const override { return masterPtr ? 1 : 0; }
    VertexCarving* masterCarving() const override { return masterPtr; }
    bool isDirty() const override { return dirty; }
    bool isUpdating() const override { return false; }
    bool aspectDrag() const override { return aspect; }
    void setAspectDrag(bool on) override { aspect = on; }
    Sibling master() const override
    {
        return masterPtr ? Sibling{masterPtr, 1} : Sibling{const_cast<BenchCarving*>(this), 0};
    }
    QList<Sibling> siblings() const override
    {
        if (masterPtr)
            return {Sibling{masterPtr, 1}};
        if (copy)
            return {Sibling{copy, 1}};
        return {};
    }
    // No reference points: mirrored vertices reflect within the face.
    D<double> mapToSibling(const Sibling&, double, double) const override { return D<double>(0, 0, false); }
    bool isMirrorOf(const VertexCarving* other) const override { return other == masterPtr || other == copy; }
    bool isSiblingOf(const VertexCarving* other) const override { return isMirrorOf(other); }
    Vertex* first(Vertex::Type) const override { return list.isEmpty() ? nullptr : list.first(); }
    Vertex* last(Vertex::Type) const override { return list.isEmpty() ? nullptr : list.last(); }
    Vertex* addVertex(double, double, Vertex::Type, Vertex::Form, Vertex::Intersect, Vertex*) override
    {
        return nullptr;
    }
    void addMidpoint(Vertex*, Vertex*) override {}
    bool rmVertex(Vertex*) override { return false; }
    bool delVertex(Vertex*) override { return false; }
    bool mvVertex(Vertex*, VertexCarving*, Vertex*) override { return false; }
    void updateVertices(bool) override
    {
        for (qsizetype i = 0; i < list.size(); ++i) {
            list[i]->prevLink = i > 0 ? list[i - 1] : nullptr;
            list[i]->nextLink = i + 1 < list.size() ? list[i + 1] : nullptr;
        }
    }
    void updateCarving(int) override { dirty = false; }
    void setDirty() override { dirty = true; }
    bool setAutoClose(bool) override { return false; }
    bool remove(bool) override { return false; }
    void dimensions(double* x, double* y, double* w, double* h) override
    {
        Vertex::dimensions(list, x, y, w, h);
    }
    double aspectRatio() override { return 1.0; }
    bool setAspectRatio(double) override { return true; }
    bool setDimension(bool, double, Vertex*, Vertex::MoveWhich) override { return false; }
    D<double> offset(double, double, bool) override { return D<double>(); }
    bool setAngle(int) override { return false; }
    bool recenter() override { return true; }
    void calcBezier() override {}
    bool distanceAtPoint(double, double, int*) override { return false; }
    bool pointAtDistance(int, double*, double*, Vertex**, Vertex**, Vertex::Type) override { return false; }
    bool closest(double, double, int*) override { return false; }
    PathList paths() override { return PathList(); }
    void genPath(Path*, int, double, Vertex*) override {}
    Cut* makeCut() override { return nullptr; }
    bool saveCut(const Cut*, Fio*) const override { return false; }
    Cut* loadCut(Fio*) override { return nullptr; }

    BenchBoard* boardPtr;
    QList<Vertex*> list;
    BenchCarving* masterPtr = nullptr;
    BenchCarving* copy = nullptr;
    bool dirty = false;
    bool aspect = false;
};

void hold(ConsPoint* a, ConsPoint* b, ConsValue* v, int axis)
{
    (new DistanceCons(a, b, v, axis, nullptr))->activate(SolveThorough, nullptr);
}

enum Kind { Ladder = 0, Mirror = 1, Truss = 2 };
const char* const kindNames[] = {"chained rectangles", "mirror family", "over-constrained truss"};

struct Figure {
    BenchBoard board;
    std::vector<std::unique_ptr<BenchCarving>> carvings;
    Vertex* dragged = nullptr;

    ~Figure()
    {
        // Vertices first, then whatever free-standing values remain.
        carvings.clear();
        board.history->clear();
        Constraint::clearAll();
    }

    // A ladder of `points` vertices whose first bottom point sits at x0.
    BenchCarving* ladder(int points, double x0)
    {
        carvings.push_back(std::make_unique<BenchCarving>(&board));
        BenchCarving* c = carvings.back().get();
        const int columns = std::max(2, points / 2);
        std::vector<Vertex*> top, bottom;
        for (int i = 0; i < columns; ++i) {
            bottom.push_back(c->add(x0 + i * side, 1000));
            top.push_back(c->add(x0 + i * side, 1000 - side));
        }
        bottom[0]->setReadOnly(true, nullptr);
        for (int i = 0; i < columns; ++i) {
            hold(bottom[size_t(i)], top[size_t(i)], ConsValue::zero(), 1);
            if (i == 0)
                continue;
            hold(bottom[size_t(i - 1)], bottom[size_t(i)], ConsValue::zero(), 2);
            hold(top[size_t(i - 1)], top[size_t(i)], ConsValue::zero(), 2);
            if (i % 2 == 1)
                hold(bottom[size_t(i - 1)], bottom[size_t(i)], ConsValue::global(side, true), 1);
        }
        dragged = top.back();
        return c;
    }

    Figure(Kind kind, int n)
    {
        initConstraintGlobals();
        if (kind == Ladder) {
            ladder(n, 1000);
        } else if (kind == Mirror) {
            BenchCarving* master = ladder(n / 2, 1000);
            carvings.push_back(std::make_unique<BenchCarving>(&board));
            BenchCarving* copy = carvings.back().get();
            copy->masterPtr = master;
            master->copy = copy;
            for (Vertex* v : master->list)
                copy->append(new Vertex(copy, v, 1, nullptr, nullptr));
        } else {
            carvings.push_back(std::make_unique<BenchCarving>(&board));
            BenchCarving* c = carvings.back().get();
            for (int i = 0; i < n; ++i)
                c->add(1000 + (i / 2) * side, 1000 - (i % 2) * side);
            c->list[0]->setReadOnly(true, nullptr);
            c->list[1]->setReadOnly(true, nullptr);
            for (int i = 2; i < n; ++i) {
                Vertex* v = c->list[i];
                for (int back : {1, 2}) {
                    Vertex* w = c->list[i - back];
                    const double d = std::hypot(v->x() - w->x(), v->y() - w->y());
                    hold(w, v, ConsValue::global(d, true), 0);
                }
            }
            dragged = c->list.back();
        }
    }
};

template <class F> double timeMs(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_VertexDrag(benchmark::State& state)
{
    const auto kind = Kind(state.range(0));
    const int n = int(state.range(1));
    for (auto _ : state) {
        // Reference: one thorough solve of the figure at rest, over the
        // dragged vertex's component.
        std::vector<double> refMs;
        {
            Figure fig(kind, n);
            for (int i = 0; i < referenceRuns; ++i) {
                refMs.push_back(timeMs([&] {
                    Solver solver(fig.dragged);
                    solver.reset();
                    solver.solve(SolveThorough);
                    solver.finish(true, nullptr);
                }));
            }
        }

        std::vector<double> stepMs;
        int carried = 0;
        {
            Figure fig(kind, n);
            Vertex* v = fig.dragged;
            const double x0 = v->x();
            const double y0 = v->y();
            SnapShot snap;
            double spent = 0;
            for (int step = 1; step <= dragSteps && spent < budgetMs; ++step) {
                // Round a circle of radius 20 units from the start position.
                const double t = 2 * 3.14159265358979 * step / dragSteps;
                const double x = x0 + 20 * std::sin(t);
                const double y = y0 - 20 * (1 - std::cos(t));
                bool ok = false;
                stepMs.push_back(timeMs([&] { ok = v->move(x, y, &snap); }));
                carried += ok;
                spent += stepMs.back();
            }
        }
        const double ref = BenchStats::percentile(refMs, 0.5);
        const double p50 = BenchStats::percentile(stepMs, 0.5);
        const double p95 = BenchStats::percentile(stepMs, 0.95);
        state.counters["step_p50_ms"] = p50;
        // Target: p95 at most 16 ms up to 100 vertices (an absolute figure: a
        // frame at 60 Hz); the larger figures are shown.
        const std::string figure = std::string(kindNames[kind]) + " " + std::to_string(n) + " p95 ms";
        if (n <= 100)
            BenchReport::atMost(state, figure, p95, "one frame at 60 Hz", 16);
        else
            BenchReport::shown(state, figure, p95, "one frame at 60 Hz");
        state.counters["step_worst_ms"] = BenchStats::percentile(stepMs, 1.0);
        state.counters["ref_solve_ms"] = ref;
        state.counters["p50_over_ref"] = ref > 0 ? p50 / ref : 0;
        state.counters["p95_over_ref"] = ref > 0 ? p95 / ref : 0;
        state.counters["steps"] = double(stepMs.size());
        state.counters["carried"] = carried;
        state.SetLabel(kindNames[kind]);
    }
}

} // namespace

BENCHMARK(BM_VertexDrag)
    ->ArgsProduct({{Ladder, Mirror, Truss}, {10, 50, 200, 300}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

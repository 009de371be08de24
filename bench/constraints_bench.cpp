// Solve and drag times of the constraint solver on chained rectangles, side by
// side with SolveSpace's solver library on the same sketch in the same run.
//
// Rectangle i of k: corners P0 (bottom left), P1, P2, P3, the midpoint M of the
// top edge P3-P2 and the mirror image Q of P2 across the line P0-P1. Both
// horizontal edges are horizontal, the right edge vertical, and the corner at
// P0 a right angle. Even rectangles are squares of side 100 (a fixed width and
// an equal height); odd ones have a free width and height. Rectangle i's P0
// coincides with rectangle i - 1's P1; rectangle 0's P0 is fixed.
//
// Target: a step of our 200-step drag of 500 rectangles within 8 ms at p95.
#include "constraints/AngleCons.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/EqualCons.h"
#include "constraints/LineMirrorCons.h"
#include "constraints/MidpointCons.h"
#include "constraints/SnapShot.h"
#include "constraints/Solver.h"

#include "BenchReport.h"

#include <benchmark/benchmark.h>
#include <slvs.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int dragSteps = 200;
constexpr int perturbRuns = 20;
constexpr double side = 100;
// The reference solver slows down sharply with the sketch's size; each side
// stops sampling once it has spent this long, and the counters say how many
// samples were taken.
constexpr double budgetMs = 20000;
// Our thorough solve of a fully perturbed sketch runs under the solver's own
// time bound, so that a sketch the search cannot repair ends the sample.
constexpr int oursSolveMs = 5000;

struct Layout {
    // Corner positions of rectangle i, then M and Q.
    static double x(int i, int corner)
    {
        const double left = i * side; // chained: each starts where the last ended
        return corner == 0 || corner == 3 ? left : left + side;
    }
    static double y(int, int corner) { return corner >= 2 ? side : 0; }
};

// ---- our solver ----------------------------------------------------------

struct OurSketch {
    std::vector<ConsPoint*> points; // 6 per rectangle: P0..P3, M, Q
    ConsPoint* at(int i, int p) const { return points[size_t(i) * 6 + size_t(p)]; }
    int failures = 0;

    explicit OurSketch(int k)
    {
        Constraint::clearAll();
        ConsValue* zero = ConsValue::zero();
        for (int i = 0; i < k; ++i) {
            for (int c = 0; c < 4; ++c)
                points.push_back(ConsPoint::global(Layout::x(i, c), Layout::y(i, c), i == 0 && c == 0));
            points.push_back(ConsPoint::global(Layout::x(i, 0) + side / 2, side, false));
            points.push_back(ConsPoint::global(Layout::x(i, 1), -side, false));
        }
        std::vector<Constraint*> all;
        for (int i = 0; i < k; ++i) {
            ConsPoint* p0 = at(i, 0);
            ConsPoint* p1 = at(i, 1);
            ConsPoint* p2 = at(i, 2);
            ConsPoint* p3 = at(i, 3);
            all.push_back(new DistanceCons(p0, p1, zero, 2, nullptr));
            all.push_back(new DistanceCons(p3, p2, zero, 2, nullptr));
            all.push_back(new DistanceCons(p1, p2, zero, 1, nullptr));
            all.push_back(new AngleCons(p3, p0, p1, ConsValue::square(), nullptr));
            ConsValue* width = ConsValue::global(side, i % 2 == 0);
            ConsValue* height = ConsValue::global(side, false);
            all.push_back(new DistanceCons(p0, p1, width, 0, nullptr));
            all.push_back(new DistanceCons(p0, p3, height, 0, nullptr));
            if (i % 2 == 0)
                all.push_back(new EqualCons(height, width, nullptr));
            all.push_back(new MidpointCons(at(i, 4), p3, p2, nullptr));
            all.push_back(new LineMirrorCons(at(i, 5), p2, p0, p1, nullptr));
            if (i > 0)
                all.push_back(new DistanceCons(at(i - 1, 1), p0, zero, 0, nullptr));
        }
        for (Constraint* c : all)
            if (!c->activate(SolveThorough, nullptr))
                ++failures;
    }
    ~OurSketch() { Constraint::clearAll(); }

    std::vector<double> snapshot() const
    {
        std::vector<double> v;
        for (ConsPoint* p : points) {
            v.push_back(p->x);
            v.push_back(p->y);
        }
        return v;
    }
    void restore(const std::vector<double>& v)
    {
        for (size_t i = 0; i < points.size(); ++i) {
            points[i]->x = v[2 * i];
            points[i]->y = v[2 * i + 1];
        }
    }
};

// ---- SolveSpace ------------------------------------------------------------

struct SsSketch {
    std::vector<Slvs_Param> params;
    std::vector<Slvs_Entity> entities;
    std::vector<Slvs_Constraint> constraints;
    std::vector<Slvs_hConstraint> failed;
    std::vector<Slvs_hEntity> pointEntity; // 6 per rectangle
    std::vector<Slvs_hParam> pointParam;   // u param of each point (v = u + 1)
    Slvs_hEntity workplane = 0;

    Slvs_hParam addParam(Slvs_hGroup g, double v)
    {
        const Slvs_hParam h = Slvs_hParam(params.size() + 1);
        params.push_back(Slvs_MakeParam(h, g, v));
        return h;
    }
    Slvs_hEntity addEntity(Slvs_Entity e)
    {
        e.h = Slvs_hEntity(entities.size() + 1);
        entities.push_back(e);
        return e.h;
    }
    void addConstraint(int type, double v, Slvs_hEntity a, Slvs_hEntity b, Slvs_hEntity ea, Slvs_hEntity eb)
    {
        const Slvs_hConstraint h = Slvs_hConstraint(constraints.size() + 1);
        constraints.push_back(Slvs_MakeConstraint(h, 2, type, workplane, v, a, b, ea, eb));
    }
    Slvs_hEntity pt(int i, int p) const { return pointEntity[size_t(i) * 6 + size_t(p)]; }

    explicit SsSketch(int k)
    {
        // The workplane: the xy plane, in group 1 (never solved).
        const Slvs_hParam ox = addParam(1, 0), oy = addParam(1, 0), oz = addParam(1, 0);
        const Slvs_hEntity origin = addEntity(Slvs_MakePoint3d(0, 1, ox, oy, oz));
        double qw, qx, qy, qz;
        Slvs_MakeQuaternion(1, 0, 0, 0, 1, 0, &qw, &qx, &qy, &qz);
        const Slvs_hParam w = addParam(1, qw), x = addParam(1, qx), y = addParam(1, qy), z = addParam(1, qz);
        const Slvs_hEntity normal = addEntity(Slvs_MakeNormal3d(0, 1, w, x, y, z));
        workplane = addEntity(Slvs_MakeWorkplane(0, 1, origin, normal));
        for (int i = 0; i < k; ++i) {
            const double px[6] = {Layout::x(i, 0),
                                  Layout::x(i, 1),
                                  Layout::x(i, 2),
                                  Layout::x(i, 3),
                                  Layout::x(i, 0) + side / 2,
                                  Layout::x(i, 1)};
            const double py[6] = {
                Layout::y(i, 0), Layout::y(i, 1), Layout::y(i, 2), Layout::y(i, 3), side, -side};
            for (int p = 0; p < 6; ++p) {
                const Slvs_hGroup g = i == 0 && p == 0 ? 1 : 2;
                const Slvs_hParam u = addParam(g, px[p]);
                addParam(g, py[p]);
                pointParam.push_back(u);
                pointEntity.push_back(addEntity(Slvs_MakePoint2d(0, g, workplane, u, u + 1)));
            }
        }
        for (int i = 0; i < k; ++i) {
            const Slvs_hEntity bottom = addEntity(Slvs_MakeLineSegment(0, 2, workplane, pt(i, 0), pt(i, 1)));
            const Slvs_hEntity top = addEntity(Slvs_MakeLineSegment(0, 2, workplane, pt(i, 3), pt(i, 2)));
            const Slvs_hEntity right = addEntity(Slvs_MakeLineSegment(0, 2, workplane, pt(i, 1), pt(i, 2)));
            const Slvs_hEntity left = addEntity(Slvs_MakeLineSegment(0, 2, workplane, pt(i, 0), pt(i, 3)));
            addConstraint(SLVS_C_HORIZONTAL, 0, 0, 0, bottom, 0);
            addConstraint(SLVS_C_HORIZONTAL, 0, 0, 0, top, 0);
            addConstraint(SLVS_C_VERTICAL, 0, 0, 0, right, 0);
            addConstraint(SLVS_C_ANGLE, 90, 0, 0, bottom, left);
            if (i % 2 == 0) {
                addConstraint(SLVS_C_PT_PT_DISTANCE, side, pt(i, 0), pt(i, 1), 0, 0);
                addConstraint(SLVS_C_EQUAL_LENGTH_LINES, 0, 0, 0, bottom, left);
            }
            addConstraint(SLVS_C_AT_MIDPOINT, 0, pt(i, 4), 0, top, 0);
            addConstraint(SLVS_C_SYMMETRIC_LINE, 0, pt(i, 2), pt(i, 5), bottom, 0);
            if (i > 0)
                addConstraint(SLVS_C_POINTS_COINCIDENT, 0, pt(i - 1, 1), pt(i, 0), 0, 0);
        }
        failed.resize(constraints.size());
    }

    bool solve(Slvs_hParam dragU)
    {
        Slvs_System sys = {};
        sys.param = params.data();
        sys.params = int(params.size());
        sys.entity = entities.data();
        sys.entities = int(entities.size());
        sys.constraint = constraints.data();
        sys.constraints = int(constraints.size());
        sys.failed = failed.data();
        sys.faileds = int(failed.size());
        sys.calculateFaileds = 0;
        if (dragU) {
            sys.dragged[0] = dragU;
            sys.dragged[1] = dragU + 1;
        }
        Slvs_Solve(&sys, 2);
        return sys.result == SLVS_RESULT_OKAY;
    }
    double& val(Slvs_hParam h) { return params[h - 1].val; }
};

// ---- timing -----------------------------------------------------------------

struct Stats {
    double p50 = 0, p95 = 0, worst = 0;
};

Stats stats(std::vector<double> ms)
{
    Stats s;
    if (ms.empty())
        return s;
    std::sort(ms.begin(), ms.end());
    s.p50 = ms[ms.size() / 2];
    s.p95 = ms[std::min(ms.size() - 1, size_t(std::ceil(0.95 * double(ms.size()))) - 1)];
    s.worst = ms.back();
    return s;
}

template <class F> double timeMs(F f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void report(benchmark::State& state, const char* what, const std::vector<double>& oursMs,
            const std::vector<double>& peerMs, int oursOk, int peerOk)
{
    const Stats ours = stats(oursMs);
    const Stats peer = stats(peerMs);
    state.counters["ours_p50_ms"] = ours.p50;
    state.counters["ours_p95_ms"] = ours.p95;
    state.counters["ours_worst_ms"] = ours.worst;
    state.counters["slvs_p50_ms"] = peer.p50;
    state.counters["slvs_p95_ms"] = peer.p95;
    state.counters["slvs_worst_ms"] = peer.worst;
    state.counters["p95_ratio"] = peer.p95 > 0 ? ours.p95 / peer.p95 : 0;
    state.counters["ours_ok"] = oursOk;
    state.counters["slvs_ok"] = peerOk;
    state.counters["ours_samples"] = double(oursMs.size());
    state.counters["slvs_samples"] = double(peerMs.size());
    state.SetLabel(what);
}

void BM_Perturbed(benchmark::State& state)
{
    const int k = int(state.range(0));
    for (auto _ : state) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> jitter(-0.01 * side, 0.01 * side);
        std::vector<double> oursMs, peerMs;
        int oursOk = 0, peerOk = 0;
        {
            OurSketch ours(k);
            const std::vector<double> base = ours.snapshot();
            double spent = 0;
            for (int run = 0; run < perturbRuns && spent < budgetMs; ++run) {
                ours.restore(base);
                for (ConsPoint* p : ours.points)
                    if (!p->readOnly) {
                        p->x += jitter(rng);
                        p->y += jitter(rng);
                    }
                bool ok = false;
                oursMs.push_back(timeMs([&] {
                    Solver solver(ours.points.back());
                    solver.reset();
                    ok = solver.solve(SolveThorough, oursSolveMs);
                    solver.finish(ok, nullptr);
                }));
                oursOk += ok;
                spent += oursMs.back();
            }
        }
        {
            SsSketch peer(k);
            const std::vector<Slvs_Param> base = peer.params;
            rng.seed(7);
            double spent = 0;
            for (int run = 0; run < perturbRuns && spent < budgetMs; ++run) {
                peer.params = base;
                for (Slvs_Param& p : peer.params)
                    if (p.group == 2)
                        p.val += jitter(rng);
                bool ok = false;
                peerMs.push_back(timeMs([&] { ok = peer.solve(0); }));
                peerOk += ok;
                spent += peerMs.back();
            }
        }
        report(state, "solve from a 1% perturbation", oursMs, peerMs, oursOk, peerOk);
    }
}

void BM_Drag(benchmark::State& state)
{
    const int k = int(state.range(0));
    for (auto _ : state) {
        std::vector<double> oursMs, peerMs;
        int oursOk = 0, peerOk = 0;
        // The last rectangle's top right corner goes round a circle of radius 20.
        const auto offset = [](int step) {
            const double t = 2 * 3.14159265358979 * step / dragSteps;
            return std::pair<double, double>(20 * std::sin(t), 20 * (1 - std::cos(t)));
        };
        {
            OurSketch ours(k);
            SnapShot snap;
            ConsPoint* corner = ours.at(k - 1, 2);
            const double x0 = corner->x, y0 = corner->y;
            double spent = 0;
            for (int step = 1; step <= dragSteps && spent < budgetMs; ++step) {
                const auto [dx, dy] = offset(step);
                const D<double> want(x0 + dx - corner->x, y0 + dy - corner->y);
                D<double> got;
                oursMs.push_back(
                    timeMs([&] { got = corner->move(want, SolveInteractive, nullptr, 0, &snap); }));
                oursOk += std::fabs(got.dx - want.dx) < 0.02 && std::fabs(got.dy - want.dy) < 0.02;
                spent += oursMs.back();
            }
        }
        {
            SsSketch peer(k);
            const Slvs_hParam u = peer.pointParam[size_t(k - 1) * 6 + 2];
            const double x0 = peer.val(u), y0 = peer.val(u + 1);
            double spent = 0;
            for (int step = 1; step <= dragSteps && spent < budgetMs; ++step) {
                const auto [dx, dy] = offset(step);
                peer.val(u) = x0 + dx;
                peer.val(u + 1) = y0 + dy;
                bool ok = false;
                peerMs.push_back(timeMs([&] { ok = peer.solve(u); }));
                peerOk += ok && std::fabs(peer.val(u) - (x0 + dx)) < 0.02 &&
                          std::fabs(peer.val(u + 1) - (y0 + dy)) < 0.02;
                spent += peerMs.back();
            }
        }
        report(state, "200-step drag of one corner", oursMs, peerMs, oursOk, peerOk);
        // Target: at 500 rectangles a step of our drag within 8 ms at p95 (wall
        // time), so that the figure follows the pointer fluidly.
        if (k == 500)
            BenchReport::atMost(state, "drag 500 rectangles p95 ms", stats(oursMs).p95, "a fluid drag's step",
                                8);
    }
}

} // namespace

BENCHMARK(BM_Perturbed)->Arg(10)->Arg(100)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Drag)->Arg(10)->Arg(100)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

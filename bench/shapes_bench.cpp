// Cost of the profile surface fills: the extrude (at 37 degrees), the revolve,
// both sweeps and the two-rail sweep of one region covering 4096 x 4096 cells
// at 128 units per inch and render step 1, and the edge profile of a rounded
// rectangle of that size with the distance transform of its grid alone, and
// the puff of a disc of that size (Curve, Curve from the cache, Bubble), each
// beside a plain fill of the same cells timed in the same run; and the
// bending of a 4096 x 4096 relief through an envelope with two bent sides
// beside a plain copy of the same floats; and the placement of three
// bundles of 50 copies along a 20,000-unit path beside plain copies of their
// outlines.
#include "BenchReport.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"
#include "curves/SplineData.h"
#include "patterns/Pattern.h"
#include "shapes/DistanceTransform.h"
#include "shapes/EdgeProfileSurface.h"
#include "shapes/Envelope.h"
#include "shapes/PatternBundle.h"
#include "shapes/PatternTrajectory.h"
#include "shapes/ExtrudeSurface.h"
#include "shapes/PuffSurface.h"
#include "shapes/RevolveSurface.h"
#include "shapes/ShapeCarvingOps.h"
#include "shapes/ShapeSurfaces.h"
#include "shapes/SweepRailSurface.h"
#include "shapes/SweepSurface.h"

#include <benchmark/benchmark.h>

#include <QPointF>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int side = 4096;
constexpr int at = 50;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// A moment on the wall clock and on the process's processor clock; each round of a
// benchmark below times its work and then its reference between three of them, and
// the figure is the median of the rounds' ratios.
struct Stamp {
    Clock::time_point wall;
    double cpu;
};

Stamp stamp()
{
    return {Clock::now(), BenchStats::clockSeconds(CLOCK_PROCESS_CPUTIME_ID)};
}

BenchStats::Span between(const Stamp& a, const Stamp& b)
{
    return {seconds(b.wall - a.wall), b.cpu - a.cpu};
}

Carving* figure(CarvingBoard* board, std::initializer_list<QPointF> points, bool closed)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    for (QPointF p : points)
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    if (closed)
        c->setAutoClose(true);
    return c;
}

Carving* disc(CarvingBoard* board, double cx, double cy, double r)
{
    auto* c = new Carving(board, 0, Carving::OvalOutline);
    for (QPointF p : {QPointF(cx + r, cy), QPointF(cx, cy + r), QPointF(cx - r, cy), QPointF(cx, cy - r)})
        c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->addVertex(cx, cy, Vertex::ConstructionPoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->closed = true;
    c->convertToArcCLines();
    return c;
}

struct Scene {
    std::unique_ptr<Board> board;
    Carving* square = nullptr;
    Carving* round = nullptr;
    Carving* firstRail = nullptr;
    Carving* secondRail = nullptr;
    Carving* bead = nullptr;
    Carving* ramp = nullptr;
    Carving* rounded = nullptr;
    Carving* ellipse = nullptr;
};

Scene& scene()
{
    static Scene s = [] {
        ShapeSurfaces::install();
        Scene made;
        made.board = std::make_unique<Board>(128, side + 2 * at, side + 2 * at, 96, Board::Inches,
                                             QStringLiteral("Bench"), false, false, false, false);
        made.square = figure(made.board.get(), {{at, at}, {at + side, at}, {at + side, at + side}, {at, at + side}},
                             true);
        made.round = disc(made.board.get(), at + side / 2.0, at + side / 2.0, side / 2.0);
        made.firstRail = figure(made.board.get(), {{at, at}, {at + side, at}}, false);
        made.secondRail = figure(made.board.get(), {{at, at + side}, {at + side, at + side}}, false);
        // A bead 64 units wide for the sweeps; a ramp across the region for the others.
        made.bead = figure(nullptr, {{0, 96}, {32, 0}, {64, 96}}, false);
        made.ramp = figure(nullptr, {{0, 96}, {side / 2.0, 0}, {side, 60}}, false);
        // The rounded rectangle: corners of radius 2 inches, 32 points each.
        made.rounded = new Carving(made.board.get(), 0, Carving::VectorOutline);
        const double r = 256, lo = at + r, hi = at + side - r;
        const QPointF centres[] = {{hi, lo}, {hi, hi}, {lo, hi}, {lo, lo}};
        for (int corner = 0; corner < 4; ++corner)
            for (int i = 0; i <= 32; ++i) {
                const double a = (corner - 1 + i / 32.0) * std::numbers::pi / 2;
                made.rounded->addVertex(centres[corner].x() + r * std::cos(a),
                                        centres[corner].y() + r * std::sin(a), Vertex::OutlinePoint,
                                        Vertex::LineForm, Vertex::PlainJoin, nullptr);
            }
        made.rounded->setAutoClose(true);
        // The puff's ellipse as a polygon of 720 straight lines (the arcs of
        // an oval figure cost the carving's own outline evaluation, not the puff).
        made.ellipse = new Carving(made.board.get(), 0, Carving::VectorOutline);
        for (int i = 0; i < 720; ++i) {
            const double a = i * std::numbers::pi / 360;
            made.ellipse->addVertex(at + side / 2.0 * (1 + std::cos(a)), at + side / 2.0 * (1 + std::sin(a)),
                                    Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        }
        made.ellipse->setAutoClose(true);
        return made;
    }();
    return s;
}

enum Kind { Extrude, Revolve, SweepCorner, SweepRound, SweepRail };

std::unique_ptr<ProfileSurface> surfaceFor(Kind kind, Carving** region)
{
    Scene& s = scene();
    std::unique_ptr<ProfileSurface> made;
    switch (kind) {
    case Extrude: {
        auto e = std::make_unique<ExtrudeSurface>();
        e->_angle = 37;
        e->_profiles = {s.ramp};
        *region = s.square;
        made = std::move(e);
        break;
    }
    case Revolve: {
        auto r = std::make_unique<RevolveSurface>();
        r->_profiles = {s.ramp};
        *region = s.round;
        made = std::move(r);
        break;
    }
    case SweepCorner:
    case SweepRound: {
        auto w = std::make_unique<SweepSurface>();
        w->type = kind == SweepCorner ? Surface::TypeSweepCorner : Surface::TypeSweepRound;
        w->_reference = 32;
        w->_profiles = {s.bead};
        *region = s.square;
        made = std::move(w);
        break;
    }
    case SweepRail: {
        auto r = std::make_unique<SweepRailSurface>();
        r->type = Surface::TypeSweepRail;
        r->_profiles = {s.bead};
        r->_rail = s.secondRail;
        *region = s.firstRail;
        made = std::move(r);
        break;
    }
    }
    made->_depth = 96;
    return made;
}

void FillVsPlainFill(benchmark::State& state)
{
    static const char* names[] = {"extrude", "revolve", "sweep_corner", "sweep_round", "sweep_rail"};
    static const double targets[] = {10, 20, 40, 40, 60};
    const Kind kind = Kind(state.range(0));
    Carving* region = nullptr;
    std::unique_ptr<ProfileSurface> surface = surfaceFor(kind, &region);
    const long long cells = static_cast<long long>(side) * side;
    std::vector<float> plain(size_t(cells), 0.0f);
    std::vector<BenchStats::Span> fills, plains;
    for (auto _ : state) {
        surface->setRegion(region->surfaceCarving(), true);
        int x = 0, y = 0, w = 0, h = 0;
        region->dimensionsRounded(&x, &y, &w, &h);
        const Stamp t0 = stamp();
        Pattern* made = surface->fill(128.0f, w, h, &x, &y);
        benchmark::DoNotOptimize(made);
        const Stamp t1 = stamp();
        std::fill(plain.begin(), plain.end(), 1.0f);
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
        const Stamp t2 = stamp();
        if (!made || !made->body)
            state.SkipWithError("the fill built no relief");
        state.SetIterationTime(between(t0, t1).wall);
        fills.push_back(between(t0, t1));
        plains.push_back(between(t1, t2));
    }
    const BenchStats::Comparison c = BenchStats::summarize(fills, plains);
    state.counters["fill_Mcells_per_s"] = double(cells) / c.work.wall / 1e6;
    state.counters["plain_Mcells_per_s"] = double(cells) / c.reference.wall / 1e6;
    BenchReport::ratio(state, std::string(names[kind]) + "_vs_plain_fill", c, "plain fill of 4096 x 4096 cells",
                       BenchReport::GoalEnum::AtMost, targets[kind]);
    state.SetLabel(names[kind]);
}

// The edge profile (Cove, clear 0.125 in) of the rounded rectangle, and the
// distance transform of a mask of the same cells on its own.
void EdgeProfileVsPlainFill(benchmark::State& state)
{
    const bool transformOnly = state.range(0) == 1;
    Scene& sc = scene();
    EdgeProfileSurface surface;
    surface.clear = 0.125;
    const long long cells = static_cast<long long>(side) * side;
    std::vector<float> plain(size_t(cells), 0.0f);
    std::vector<unsigned char> mask(size_t(cells), 0);
    // A rounded rectangle's inside, radius 256 cells.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = std::max({256.0 - x, x - (side - 256.0), 0.0});
            const double dy = std::max({256.0 - y, y - (side - 256.0), 0.0});
            mask[size_t(y) * side + size_t(x)] = dx * dx + dy * dy <= 256.0 * 256.0 ? 1 : 0;
        }
    std::vector<double> distances;
    std::vector<BenchStats::Span> works, plains;
    for (auto _ : state) {
        int x = 0, y = 0, w = 0, h = 0;
        sc.rounded->dimensionsRounded(&x, &y, &w, &h);
        surface.setRegion(sc.rounded->surfaceCarving(), true);
        const Stamp t0 = stamp();
        bool built = true;
        if (transformOnly) {
            distanceTransform(mask.data(), side, side, distances);
            benchmark::DoNotOptimize(distances.data());
        } else {
            Pattern* made = surface.fill(128.0f, w, h, &x, &y);
            benchmark::DoNotOptimize(made);
            built = made && made->body;
        }
        const Stamp t1 = stamp();
        std::fill(plain.begin(), plain.end(), 1.0f);
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
        const Stamp t2 = stamp();
        if (!built)
            state.SkipWithError("the fill built no relief");
        state.SetIterationTime(between(t0, t1).wall);
        works.push_back(between(t0, t1));
        plains.push_back(between(t1, t2));
    }
    BenchReport::ratio(state, transformOnly ? "distance_transform_vs_plain_fill" : "edge_profile_vs_plain_fill",
                       BenchStats::summarize(works, plains), "plain fill of 4096 x 4096 cells",
                       BenchReport::GoalEnum::AtMost, transformOnly ? 30 : 60);
    state.SetLabel(transformOnly ? "distance transform" : "edge profile");
}

// The puff of the disc covering 4096 x 4096 cells: Curve with its distance
// map computed, Curve again after a height change (the map from the cache),
// and Bubble with its relaxation, each beside a plain fill of the same cells.
void PuffVsPlainFill(benchmark::State& state)
{
    enum { CurveMap, CurveCached, BubbleMap };
    const int which = int(state.range(0));
    Scene& sc = scene();
    const long long cells = static_cast<long long>(side) * side;
    std::vector<float> plain(size_t(cells), 0.0f);
    std::vector<BenchStats::Span> works, plains;
    int sweeps = 0;
    for (auto _ : state) {
        PuffSurface surface;
        surface.mode = which == BubbleMap ? PuffSurface::Bubble : PuffSurface::Curve;
        int x = 0, y = 0, w = 0, h = 0;
        sc.ellipse->dimensionsRounded(&x, &y, &w, &h);
        if (which == CurveCached) {
            surface.setRegion(sc.ellipse->surfaceCarving(), true);
            int x0 = x, y0 = y;
            surface.fill(128.0f, w, h, &x0, &y0);
            surface.height = 0.75f;
        }
        surface.setRegion(sc.ellipse->surfaceCarving(), true);
        const Stamp t0 = stamp();
        Pattern* made = surface.fill(128.0f, w, h, &x, &y);
        benchmark::DoNotOptimize(made);
        const Stamp t1 = stamp();
        std::fill(plain.begin(), plain.end(), 1.0f);
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
        const Stamp t2 = stamp();
        if (!made || !made->body)
            state.SkipWithError("the fill built no relief");
        if (which == CurveCached && surface.mapsComputed != 1)
            state.SkipWithError("the second fill missed the cache");
        sweeps = surface.lastSweeps;
        state.SetIterationTime(between(t0, t1).wall);
        works.push_back(between(t0, t1));
        plains.push_back(between(t1, t2));
    }
    const BenchStats::Comparison c = BenchStats::summarize(works, plains);
    static const char* names[] = {"puff_curve", "puff_curve_cached", "puff_bubble"};
    static const double targets[] = {100, 5, 0};
    if (which == BubbleMap) {
        state.counters["sweeps"] = sweeps;
        // Per sweep: the plain fill stands for each of the sweeps.
        BenchReport::ratio(state, "puff_bubble_per_sweep_vs_plain_fill", c.rescaled(std::max(sweeps, 1), false),
                           "plain fill of 4096 x 4096 cells", BenchReport::GoalEnum::AtMost, 10);
    } else {
        BenchReport::ratio(state, std::string(names[which]) + "_vs_plain_fill", c, "plain fill of 4096 x 4096 cells",
                           BenchReport::GoalEnum::AtMost, targets[which]);
    }
    state.SetLabel(names[which]);
}

} // namespace

// The raster bending step of an envelope whose right side is pushed out and
// whose bottom is pushed up, beside a copy of the relief's floats.
void EnvelopeVsCopy(benchmark::State& state)
{
    ShapeCarvingOps::install();
    Board board(128, side + 200, side + 200, 96, Board::Inches, QStringLiteral("Envelope"), false, false,
                false, false);
    std::vector<float> cells(size_t(side) * side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            cells[size_t(y) * side + x] = float(1 + ((x / 64 + y / 64) % 7) * 1000);
    auto* owner =
        new Carving(&board, 0, Pattern(QStringLiteral("Relief"), side, side, cells.data(), 0, 0, 0, 0, 0),
                    100, 100, side, side, 0);
    Envelope envelope(owner);
    const int q = side / 2, t = 3 * side / 2;
    envelope.c[1]->ConsPoint::set(t + 300, q, nullptr);
    envelope.c[2]->ConsPoint::set(t + 300, t - 200, nullptr);
    envelope.c[3]->ConsPoint::set(q, t - 200, nullptr);
    envelope.envelopeCarving->updateVertices(false);
    std::vector<float> copy(cells.size());
    std::vector<BenchStats::Span> works, copies;
    for (auto _ : state) {
        envelope.setDirty();
        const Stamp t0 = stamp();
        envelope.updatePattern();
        const Stamp t1 = stamp();
        std::copy(cells.begin(), cells.end(), copy.begin());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const Stamp t2 = stamp();
        if (!envelope.deformed.body)
            state.SkipWithError("the envelope bent no relief");
        state.SetIterationTime(between(t0, t1).wall);
        works.push_back(between(t0, t1));
        copies.push_back(between(t1, t2));
    }
    // What the step holds while it runs: the source heights, two rows of
    // mapped corners, the column and row tables, and two output grids.
    const double outCells = double(envelope.deformed.width()) * envelope.deformed.height();
    const double held = double(cells.size()) * 4 + 2.0 * side * 16 + 7.0 * side * 8 + 2 * outCells * 4;
    state.counters["held_MiB"] = held / (1024.0 * 1024.0);
    BenchReport::ratio(state, "envelope_vs_copy", BenchStats::summarize(works, copies), "copy of 4096 x 4096 floats",
                       BenchReport::GoalEnum::AtMost, 40);
    state.SetLabel("envelope raster bending");
}

// The placement of three bundles of 50 copies along a zigzag path of 20,000
// units (every render of a dirty trajectory places them), one of them on an
// offset curve, beside 150 plain copies of the same outlines.
void TrajectoryVsCopies(benchmark::State& state)
{
    ShapeCarvingOps::install();
    Board board(128, 1400, 1400, 96, Board::Inches, QStringLiteral("Trajectory"), false, false, false, false);
    auto* path = new Carving(&board, 0, Carving::VectorOutline);
    // 20 legs across the board, each a little higher than the last.
    double length = 0, px = 100, py = 200;
    path->addVertex(px, py, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    for (int i = 0; i < 20; ++i) {
        const double nx = (i % 2 == 0) ? 1100 : 100, ny = py + 40;
        length += std::hypot(nx - px, ny - py);
        px = nx;
        py = ny;
        path->addVertex(px, py, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    }
    PatternTrajectory t(path);
    for (int i = 0; i < 3; ++i) {
        const int w = 30 + 10 * i, h = 24;
        std::vector<float> cells(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                cells[size_t(y) * w + x] = std::hypot(x - w / 2.0, y - h / 2.0) < h / 2.0 ? 100.0f : 0.0f;
        auto* c = new Carving(t.board, 0, Pattern(QStringLiteral("Bead"), w, h, cells.data(), 0, 0, 0, 0, 0), 10,
                              10, w, h, 0);
        c->hide(true, false);
        PatternBundle* b = t.addBundle(c);
        b->count = 50;
        b->angle = 20 * i;
        if (i == 1)
            b->normalOffset = 30.0 / t.board->upm;
    }
    const double firstLayout = BenchStats::timeRun([&] { t.update(false); }).wall;
    std::vector<BenchStats::Span> works, copies;
    for (auto _ : state) {
        t.dirty = true;
        const Stamp t0 = stamp();
        t.update(false);
        const Stamp t1 = stamp();
        for (const PatternBundle* b : std::as_const(t.bundles)) {
            for (int k = 0; k < 50; ++k) {
                SplineData* copy = b->outline->deepCopy();
                benchmark::DoNotOptimize(copy);
                SplineData::release(copy);
            }
        }
        const Stamp t2 = stamp();
        for (const PatternBundle* b : std::as_const(t.bundles))
            if (b->placements.size() != 50)
                state.SkipWithError("a bundle did not get its 50 copies");
        state.SetIterationTime(between(t0, t1).wall);
        works.push_back(between(t0, t1));
        copies.push_back(between(t1, t2));
    }
    state.counters["path_units"] = length;
    BenchReport::ratio(state, "trajectory_update_vs_copies", BenchStats::summarize(works, copies),
                       "150 plain copies of the outlines", BenchReport::GoalEnum::AtMost, 20);
    BenchReport::shown(state, "trajectory_first_layout_ms", firstLayout * 1000, "first placement after an edit");
    state.SetLabel("trajectory placement");
}

BENCHMARK(TrajectoryVsCopies)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(EnvelopeVsCopy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PuffVsPlainFill)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(EdgeProfileVsPlainFill)
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(FillVsPlainFill)->DenseRange(0, 4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Cost of the polygon toolkit over the integer clipper, against the clipper called directly on
// the same inputs in the same run, the direct side scaling, rounding and setting options by
// hand: booleans of random simple polygons, an offset ladder of glyph outlines and the union of
// a grid of overlapping squares. Both sides must give the same ring count and total area; the
// ratio is toolkit time over direct time (target at most 1.1). Raster path union and offset at
// scale 32 are timed against the same at scale 1 (target at most 64).
#include "curves/FontGenerator.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VQuadraticSpline.h"
#include "curves/VSplineBase.h"
#include "geometry/Path.h"
#include "paths/ClipperUtils.h"
#include "paths/Polygon.h"

#include <polyclipping/clipper.hpp>

#include <QFontDatabase>
#include <QGuiApplication>

#include "BenchReport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>

namespace {

namespace CL = ClipperLib;
using Polygon::Ring;
using Polygon::RingSet;

// ---- The direct side: the clipper with the same scaling, rounding and options by hand ----

CL::Paths toGrid(const RingSet& rings, double scale)
{
    // One path is made per ring up front and filled by index, so the order of rings is kept and an
    // empty ring stays as an empty path. Coordinates are rounded to the nearest grid step, halves
    // away from zero: at a scale of 1000, 1.2346 becomes 1235 and -1.2346 becomes -1235.
    // Truncating instead would pull every point toward the origin.
    CL::Paths out(rings.size());
    for (size_t i = 0; i < rings.size(); ++i) {
        out[i].reserve(rings[i].size());
        for (const Polygon::Point& p : rings[i])
            out[i].push_back({std::llround(p.x * scale), std::llround(p.y * scale)});
    }
    return out;
}

// Undoes toGrid, except that the rounding stays in the result. The scale must be the one the paths
// were made with, or every length comes out wrong by the ratio of the two.
RingSet fromGrid(const CL::Paths& paths, double scale)
{
    RingSet out;
    for (const CL::Path& path : paths) {
        // Fewer than three points enclose no area; keeping such a path would alter the ring count
        // that compare checks.
        if (path.size() < 3)
            continue;
        Ring ring;
        ring.reserve(path.size());
        for (const CL::IntPoint& q : path)
            ring.push_back({double(q.X) / scale, double(q.Y) / scale});
        out.push_back(std::move(ring));
    }
    return out;
}

RingSet directBoolean(CL::ClipType type, const RingSet& subjects, const RingSet& clips)
{
    CL::Clipper clipper;
    // Clipper otherwise drops vertices lying on a straight run between their neighbours.
    clipper.PreserveCollinear(true);
    clipper.AddPaths(toGrid(subjects, Polygon::BooleanScale), CL::ptSubject, true);
    // The clip set may be empty, as in the grid union below, where the subjects alone are merged.
    clipper.AddPaths(toGrid(clips, Polygon::BooleanScale), CL::ptClip, true);
    CL::Paths out;
    // Non-zero filling applies to both sets, so a place covered twice by rings of the same
    // direction counts as inside. Even-odd filling would turn it into a hole.
    clipper.Execute(type, out, CL::pftNonZero, CL::pftNonZero);
    return fromGrid(out, Polygon::BooleanScale);
}

RingSet directOffset(const RingSet& rings, double delta, CL::JoinType join)
{
    CL::ClipperOffset offsetter(Polygon::DefaultMiterLimit);
    // The rings are treated as closed polygons, so a positive delta grows the filled area and a
    // negative one shrinks it.
    offsetter.AddPaths(toGrid(rings, Polygon::OffsetScale), join, CL::etClosedPolygon);
    CL::Paths out;
    // The distance must be scaled like the points, because the offset works in grid units.
    offsetter.Execute(out, delta * Polygon::OffsetScale);
    return fromGrid(out, Polygon::OffsetScale);
}

// Sums the sizes of rings regardless of direction, so holes add to the figure. A 10 by 10 ring
// with a 4 by 4 hole gives 116, not the filled 84. That suits a comparison of two results but is
// not the covered area.
double totalArea(const RingSet& rings)
{
    double a = 0;
    for (const Ring& r : rings)
        a += std::fabs(Polygon::area(r));
    return a;
}

// Runs both sides alternately and reports their times, the ratio and whether they agree.
void compare(benchmark::State& state, const std::string& figure, const std::function<RingSet()>& ours,
             const std::function<RingSet()>& direct)
{
    // Each round overwrites these, so the check after the loop looks at the results of the last
    // round of each side.
    RingSet a, b;
    for (auto _ : state) {
        // Target: at most 1.1 times the clipper called directly.
        // Fifteen rounds, or as many as two seconds hold (three at least).
        const BenchStats::Comparison c =
            BenchReport::interleaved(state, figure, "Clipper called directly", BenchReport::GoalEnum::AtMost, 1.1, 15,
                                     [&] { a = ours(); }, [&] { b = direct(); }, BenchStats::OrderEnum::Alternate, 2);
        state.SetIterationTime(c.work.wall);
        state.counters["direct_ms"] = c.reference.wall * 1e3;
    }
    const double areaA = totalArea(a), areaB = totalArea(b);
    // The divisor is at least 1, which avoids dividing by zero for empty results and makes the
    // tolerance absolute for tiny ones. For an area of 1,000,000 the two sides may differ by just
    // under 0.001.
    const double rel = std::fabs(areaA - areaB) / std::max(1.0, std::fabs(areaB));
    // Ring counts must match exactly. A NaN area fails the second test too, since comparisons with
    // NaN are false.
    const bool equal = a.size() == b.size() && rel < 1e-9;
    state.counters["rings"] = double(a.size());
    state.counters["equal"] = equal ? 1 : 0;
    if (!equal)
        state.SkipWithError("the toolkit and the direct clipper disagree");
}

// ---- Inputs ----

// A simple star-shaped polygon: random radii at sorted random angles about a centre.
Ring randomSimplePolygon(int edges, double cx, double cy, unsigned seed)
{
    // The seed fixes the polygon: all angles are drawn first, then one radius per angle from the
    // same generator. Changing the order or number of draws changes the inputs of every benchmark
    // built on it.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), radius(200, 1000);
    std::vector<double> angles(edges);
    for (double& a : angles)
        a = angle(rng);
    // Walking the angles in order takes the outline once round the centre; unsorted, the edges
    // would cross each other.
    std::sort(angles.begin(), angles.end());
    Ring ring;
    ring.reserve(edges);
    for (double a : angles) {
        const double r = radius(rng);
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return ring;
}

// The glyph outlines of a word, each item flattened (curves in eight pieces).
RingSet glyphRings()
{
    FontGenerator* gen = FontGenerator::getAndLockInstance();
    SplineData* data = gen->genFontGlyphs(QStringLiteral("Hobbelstane"), {}, QStringLiteral("DejaVu Sans"), 72,
                                          400, QString(), false, false, 48, 0);
    // The lock covers the generation alone; the returned data is read after it is given back and
    // is released separately at the end.
    FontGenerator::unlockInstance();
    RingSet rings;
    if (!data)
        return rings;
    // This refers into the generated data, as do the items walked below, so the data may be
    // released only after the last use of add. The finished rings hold their own coordinates.
    const TykMath::Transform3d& t = data->transform;
    Ring ring;
    TykMath::Point3d last;
    // Closes the current contour: it is stored if it has at least three points and dropped
    // otherwise. The buffer is emptied either way, so the next contour starts clean.
    auto flush = [&] {
        if (ring.size() >= 3)
            rings.push_back(ring);
        ring.clear();
    };
    auto add = [&](const TykMath::Point3d& p) {
        const TykMath::Point3d q = t.mapped(p);
        ring.push_back({q.x, q.y});
    };
    for (const VSplineBase* item : data->splines->items) {
        const int kind = item->type();
        if (kind != VSplineBase::Linear && kind != VSplineBase::Quadratic && kind != VSplineBase::Cubic)
            continue;
        // A contour continues as long as an item starts exactly where the previous one ended. Both
        // points are compared before the transform, so its rounding plays no part. Any gap ends
        // the ring and begins another at the new start.
        if (ring.empty() || !(item->start == last)) {
            flush();
            add(item->start);
        }
        if (kind == VSplineBase::Quadratic) {
            const TykMath::Point3d& c = static_cast<const VQuadraticSpline*>(item)->control;
            // Steps 1 to 7 give the inner points only: the start is already in the ring and the
            // end is added after the branches. For start (0, 0), control (4, 8) and end (8, 0),
            // step 4 has s = 0.5 and gives (4, 4).
            for (int i = 1; i < 8; ++i) {
                const double s = i / 8.0, u = 1 - s;
                add(TykMath::Point3d(u * u * item->start.x + 2 * u * s * c.x + s * s * item->end.x,
                                     u * u * item->start.y + 2 * u * s * c.y + s * s * item->end.y, 0));
            }
        } else if (kind == VSplineBase::Cubic) {
            const auto* cubic = static_cast<const VCubicSpline*>(item);
            const TykMath::Point3d& c1 = cubic->control1;
            const TykMath::Point3d& c2 = cubic->control2;
            for (int i = 1; i < 8; ++i) {
                const double s = i / 8.0, u = 1 - s;
                // The four Bernstein weights add up to 1; at s = 0.5 they are 0.125, 0.375, 0.375
                // and 0.125.
                const double b0 = u * u * u, b1 = 3 * u * u * s, b2 = 3 * u * s * s, b3 = s * s * s;
                add(TykMath::Point3d(b0 * item->start.x + b1 * c1.x + b2 * c2.x + b3 * item->end.x,
                                     b0 * item->start.y + b1 * c1.y + b2 * c2.y + b3 * item->end.y, 0));
            }
        }
        // Shared by all three kinds, and the only point a straight item adds.
        add(item->end);
        last = item->end;
    }
    // No later item follows to end the last contour, so it has to be stored here.
    flush();
    SplineData::release(data);
    return rings;
}

RingSet squareGrid()
{
    RingSet rings;
    rings.reserve(10000);
    for (int j = 0; j < 100; ++j) {
        for (int i = 0; i < 100; ++i) {
            const double x = i * 10.0, y = j * 10.0;
            // Squares of side 14 at a pitch of 10 overlap their neighbours by 4, and up to four of
            // them share a corner patch. All run in the same direction, so their windings add up
            // and the union covers one solid square of 1004 by 1004.
            rings.push_back({{x, y}, {x + 14, y}, {x + 14, y + 14}, {x, y + 14}});
        }
    }
    return rings;
}

std::unique_ptr<Path> rasterStar(int scale, double cx, unsigned seed)
{
    // The same seed gives the same outline at every scale, so only the resolution differs between
    // the paths being compared. After the factor of 0.25, a centre of 1000 lies at 250 and the
    // radii run from 50 to 250.
    const Ring ring = randomSimplePolygon(200, cx, 1000, seed);
    auto path = std::make_unique<Path>(scale);
    for (const Polygon::Point& p : ring)
        path->put(p.x * 0.25, p.y * 0.25, 0);
    // The ring does not repeat its first point, so the path is closed by hand.
    path->put(ring.front().x * 0.25, ring.front().y * 0.25, 0);
    return path;
}

// ---- Registration ----

void registerAll()
{
    struct Op {
        const char* name;
        Polygon::ClipType ours;
        CL::ClipType direct;
    };
    // Each row pairs the toolkit's operation with the clipper's own; a mismatched pair would make
    // compare report a disagreement.
    const Op ops[] = {{"union", Polygon::ClipType::Union, CL::ctUnion},
                      {"intersection", Polygon::ClipType::Intersection, CL::ctIntersection},
                      {"difference", Polygon::ClipType::Difference, CL::ctDifference},
                      {"xor", Polygon::ClipType::Xor, CL::ctXor}};
    for (int edges : {1000, 3000, 7000}) {
        // The second polygon has another seed and a centre shifted by (300, 100), so the two
        // overlap heavily without being copies of each other.
        const RingSet a{randomSimplePolygon(edges, 1000, 1000, unsigned(edges))};
        const RingSet b{randomSimplePolygon(edges, 1300, 1100, unsigned(edges) + 1)};
        for (const Op& op : ops) {
            const std::string name = "Boolean/" + std::string(op.name) + "/" + std::to_string(edges);
            benchmark::RegisterBenchmark(
                name.c_str(),
                [=](benchmark::State& s) {
                    compare(
                        s, name, [&] { return Polygon::boolean(op.ours, a, b, Polygon::FillRule::NonZero); },
                        [&] { return directBoolean(op.direct, a, b); });
                })
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }

    // The outlines are generated once, here at registration, and so stay out of the measured
    // times.
    const RingSet glyphs = glyphRings();
    struct Join {
        const char* name;
        Polygon::JoinType ours;
        CL::JoinType direct;
    };
    // The clipper has no bevel join: the bevel rows are timed against its mitre offset of the
    // same input as a cost reference and are not compared for equality.
    const Join joins[] = {{"miter", Polygon::JoinType::Miter, CL::jtMiter},
                          {"round", Polygon::JoinType::Round, CL::jtRound},
                          {"bevel", Polygon::JoinType::Bevel, CL::jtMiter}};
    for (const Join& join : joins) {
        for (double d : {-4.0, -2.0, -1.0, 1.0, 2.0, 4.0, 8.0}) {
            // The name doubles as the figure's key in the report, as in GlyphOffset/miter/-4. The
            // conversion to int keeps names distinct only while the distances are whole numbers.
            const std::string name = "GlyphOffset/" + std::string(join.name) + "/" + std::to_string(int(d));
            const bool bevel = join.ours == Polygon::JoinType::Bevel;
            // The benchmark runs after registerAll has returned, so the outlines, distance and
            // join are captured by copy. References to these locals would dangle by then.
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
                if (bevel) {
                    size_t rings = 0;
                    for (auto _ : s) {
                        // This call takes no goal, so the bevel ratio is recorded only as a
                        // counter.
                        const BenchStats::Comparison c = BenchStats::interleave(
                            15, [&] { rings = Polygon::offset(glyphs, d, join.ours, Polygon::EndType::Polygon).size(); },
                            [&] { benchmark::DoNotOptimize(directOffset(glyphs, d, join.direct)); },
                            BenchStats::OrderEnum::Alternate, 2);
                        s.SetIterationTime(c.work.wall);
                        s.counters["ratio_to_miter"] = c.wall;
                    }
                    s.counters["rings"] = double(rings);
                    return;
                }
                compare(
                    s, name, [&] { return Polygon::offset(glyphs, d, join.ours, Polygon::EndType::Polygon); },
                    [&] { return directOffset(glyphs, d, join.direct); });
            })->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    }

    const RingSet grid = squareGrid();
    benchmark::RegisterBenchmark("GridUnion/10000",
                                 [=](benchmark::State& s) {
                                     compare(
                                         s, "GridUnion/10000",
                                         [&] { return Polygon::unite(grid, Polygon::FillRule::NonZero); },
                                         [&] { return directBoolean(CL::ctUnion, grid, {}); });
                                 })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);

    // Raster path union and offset at scale 32 over the same at scale 1, in interleaved
    // rounds. Target: at most 64 (twice the perimeter's growth).
    benchmark::RegisterBenchmark("RasterUnion/scale32_over_1", [](benchmark::State& s) {
        auto a32 = rasterStar(32, 1000, 7), b32 = rasterStar(32, 1200, 8);
        auto a1 = rasterStar(1, 1000, 7), b1 = rasterStar(1, 1200, 8);
        // The returned closure refers to the caller's pointers instead of owning the paths, so it
        // must be given named variables that outlive the rounds, not temporaries.
        const auto unite = [&s](const auto& a, const auto& b) {
            return [&s, &a, &b](BenchStats::Stopwatch& w) {
                w.start();
                QList<Path*> out = ClipperUtils::pathUnion(*a, *b);
                // The clock stops before the results are counted and deleted, which leaves the
                // cleanup out of the ratio.
                w.stop();
                s.counters["rings"] = double(out.size());
                qDeleteAll(out);
            };
        };
        for (auto _ : s) {
            const BenchStats::Comparison c =
                BenchReport::interleaved(s, "raster union scale 32 over 1", "the same at scale 1",
                                         BenchReport::GoalEnum::AtMost, 64, 5, unite(a32, b32), unite(a1, b1));
            s.SetIterationTime(c.work.wall);
        }
    })->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RasterOffset/scale32_over_1", [](benchmark::State& s) {
        auto a32 = rasterStar(32, 1000, 7), a1 = rasterStar(1, 1000, 7);
        // The scale handed over must go with the path: 32 for the one built at 32 and 1 for the
        // one built at 1.
        const auto offset = [](const auto& a, int scale) {
            return [&a, scale] {
                std::unique_ptr<Path> out(ClipperUtils::pathOffset(*a, 3.0, true, scale));
                benchmark::DoNotOptimize(out.get());
            };
        };
        for (auto _ : s) {
            const BenchStats::Comparison c =
                BenchReport::interleaved(s, "raster offset scale 32 over 1", "the same at scale 1",
                                         BenchReport::GoalEnum::AtMost, 64, 5, offset(a32, 32), offset(a1, 1));
            s.SetIterationTime(c.work.wall);
        }
    })->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first. Offscreen lets the run work without a display, and a value already set by the
    // user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The font must be registered after the application exists and before registerAll, which
    // already generates the glyph outlines from it.
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

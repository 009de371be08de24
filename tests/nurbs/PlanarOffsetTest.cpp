// Our round-cornered planar offset against the kernel's on the same loops: glyph-like outlines
// and holes, sharp corners, features and necks that vanish at the distance, loops that shrink
// away, circles and arcs. Both answers are sampled and must lie within 1e-3 of each other, with
// as many loops running each way.
#include "platform/nurbs/PlanarOffset.h"
#include "platform/nurbs/CurveQueries.h"
#include "platform/nurbs/OffsetBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>

namespace planaroffsettest {

using nurbs::CurveQueries;
using nurbs::OffsetBuilder;
using nurbs::PlanarOffset;
using nurbs::Spline;
using nurbs::Vec3;

namespace {

using Loop = std::vector<Spline>;

Loop polygon(const std::vector<Vec3>& pts)
{
    Loop c;
    for (size_t i = 0; i < pts.size(); ++i)
        c.push_back(Spline::line(pts[i], pts[(i + 1) % pts.size()]));
    return c;
}

// n pieces about (cx, cy), lines and Beziers bulging inward in turn, the radius wobbling like a
// glyph of a script font; clockwise when asked (a hole).
Loop wobbly(double cx, double cy, double r0, int n, bool clockwise, double wobble7 = 0.13,
            double wobble23 = 0.05)
{
    auto at = [&](int i) {
        double a = 2 * M_PI * (clockwise ? n - i : i) / n;
        double r = r0 * (1 + wobble7 * std::sin(7 * a) + wobble23 * std::cos(23 * a));
        return Vec3(cx + r * std::cos(a), cy + r * std::sin(a), 0);
    };
    Loop c;
    for (int i = 0; i < n; ++i) {
        Vec3 p = at(i), q = at((i + 1) % n);
        if (i % 2 == 0) {
            c.push_back(Spline::line(p, q));
        } else {
            Vec3 d = q - p, nrm(-d.y * 0.1, d.x * 0.1, 0);
            c.push_back(Spline::cubicBezier(p, p + d * (1.0 / 3) + nrm, p + d * (2.0 / 3) + nrm, q));
        }
    }
    return c;
}

// The benchmark's outline: 500 pieces about (400, 400), radius 300.
Loop script()
{
    return wobbly(400, 400, 300, 500, false, 40.0 / 300, 15.0 / 300);
}

Loop star()
{
    std::vector<Vec3> pts;
    for (int k = 0; k < 10; ++k) {
        double a = M_PI / 2 + 2 * M_PI * k / 10, r = k % 2 ? 18.0 : 50.0;
        pts.emplace_back(60 + r * std::cos(a), 60 + r * std::sin(a), 0);
    }
    return polygon(pts);
}

// A square with a narrow notch in its bottom and a thin spike on its top.
Loop notched()
{
    return polygon({{0, 0},
                    {20, 0},
                    {20, 3},
                    {20.6, 3},
                    {20.6, 0},
                    {40, 0},
                    {40, 40},
                    {20.4, 40},
                    {20.2, 43},
                    {20, 40},
                    {0, 40}});
}

// Two squares joined by a bar 2 wide: shrinking by more than 1 splits it in two.
Loop dumbbell()
{
    return polygon({{0, 0},
                    {20, 0},
                    {20, 9},
                    {40, 9},
                    {40, 0},
                    {60, 0},
                    {60, 20},
                    {40, 20},
                    {40, 11},
                    {20, 11},
                    {20, 20},
                    {0, 20}});
}

// A C whose mouth (2 wide) closes when it grows by more than 1, leaving its inside a hole.
Loop letterC()
{
    return polygon({{0, 0},
                    {30, 0},
                    {30, 14},
                    {26, 14},
                    {26, 10},
                    {8, 10},
                    {8, 20},
                    {26, 20},
                    {26, 16},
                    {30, 16},
                    {30, 30},
                    {0, 30}});
}

Loop slot()
{
    return {Spline::line({10, 0}, {50, 0}), Spline::arc({50, 10}, 10, -90, 90),
            Spline::line({50, 20}, {10, 20}), Spline::arc({10, 10}, 10, 90, 270)};
}

Loop circle(double r)
{
    return {Spline::arc({0, 0}, r, 0, 0)};
}

// A rounded square: lines with quarter arcs at the corners (smooth joins).
Loop roundedSquare()
{
    return {Spline::line({5, 0}, {25, 0}),   Spline::arc({25, 5}, 5, -90, 0),
            Spline::line({30, 5}, {30, 25}), Spline::arc({25, 25}, 5, 0, 90),
            Spline::line({25, 30}, {5, 30}), Spline::arc({5, 25}, 5, 90, 180),
            Spline::line({0, 25}, {0, 5}),   Spline::arc({5, 5}, 5, 180, 270)};
}

// One closed cubic B-spline of several spans.
Loop blob()
{
    std::vector<Vec3> pts;
    for (int i = 0; i < 12; ++i) {
        double a = 2 * M_PI * i / 12, r = 40 + 8 * std::sin(3 * a);
        pts.emplace_back(50 + r * std::cos(a), 50 + r * std::sin(a), 0);
    }
    pts.push_back(pts.front());
    Vec3 t = (pts[1] - pts[11]) * 0.5;
    return {CurveQueries::interpolate(pts, &t, &t)};
}

bool ccwOf(const Loop& loop)
{
    std::vector<const Spline*> p;
    for (const Spline& s : loop)
        p.push_back(&s);
    return CurveQueries::loopNormal(p).z > 0;
}

// Points along every piece, dense enough that chords between them stay within 1e-4.
std::vector<Vec3> samples(const std::vector<Loop>& loops, int perPiece)
{
    std::vector<Vec3> out;
    for (const Loop& l : loops)
        for (const Spline& s : l) {
            double a = s.toInner(s.startParam()), b = s.toInner(s.endParam());
            int n = perPiece * std::max<int>(1, int(s.distinctKnots().size()) - 1);
            for (int k = 0; k <= n; ++k)
                out.push_back(s.innerPoint(a + (b - a) * k / n));
        }
    return out;
}

// Chords through dense points of loops in a grid of cells, for distances up to reach.
class Chords {
public:
    Chords(const std::vector<Loop>& loops, double reach) : m_cell(reach)
    {
        for (const Loop& l : loops)
            for (const Spline& s : l) {
                const std::vector<Vec3> pts = samples({{s}}, 256);
                for (size_t i = 0; i + 1 < pts.size(); ++i) {
                    auto [i0, j0] = key(std::min(pts[i].x, pts[i + 1].x), std::min(pts[i].y, pts[i + 1].y));
                    auto [i1, j1] = key(std::max(pts[i].x, pts[i + 1].x), std::max(pts[i].y, pts[i + 1].y));
                    for (long x = i0; x <= i1; ++x)
                        for (long y = j0; y <= j1; ++y)
                            m_grid[{x, y}].push_back({pts[i], pts[i + 1]});
                }
            }
    }
    // The distance from q, or reach when nothing is nearer.
    double distance(const Vec3& q) const
    {
        double best = m_cell;
        auto [ci, cj] = key(q.x, q.y);
        for (long x = ci - 1; x <= ci + 1; ++x)
            for (long y = cj - 1; y <= cj + 1; ++y) {
                auto it = m_grid.find({x, y});
                if (it == m_grid.end())
                    continue;
                for (const auto& [p0, p1] : it->second) {
                    Vec3 d = p1 - p0;
                    double dd = d.dot(d), u = dd > 0 ? std::clamp((q - p0).dot(d) / dd, 0.0, 1.0) : 0.0;
                    best = std::min(best, (p0 + d * u - q).length());
                }
            }
        return best;
    }

private:
    std::pair<long, long> key(double x, double y) const
    {
        return {long(std::floor(x / m_cell)), long(std::floor(y / m_cell))};
    }
    double m_cell;
    std::map<std::pair<long, long>, std::vector<std::pair<Vec3, Vec3>>> m_grid;
};

// The farthest any point of a lies from b (up to 0.01).
double oneWay(const std::vector<Loop>& a, const std::vector<Loop>& b)
{
    const Chords near(b, 0.01);
    double worst = 0;
    for (const Vec3& q : samples(a, 7))
        worst = std::max(worst, near.distance(q));
    return worst;
}

// The farthest any point of the loops lies from the distance |value| to the source loop.
double offBy(const std::vector<Loop>& loops, const Loop& source, double value)
{
    const Chords near({source}, std::fabs(value) + 0.01);
    double worst = 0;
    for (const Vec3& q : samples(loops, 7)) {
        double d = near.distance(q);
        // The chords stand off the curve a little where its parameter runs fast: measure on
        // the curve itself there.
        if (std::fabs(d - std::fabs(value)) > 2e-5) {
            d = 1e300;
            for (const Spline& s : source) {
                double t, e;
                if (CurveQueries::closestPoint(s, q, &t, &e))
                    d = std::min(d, e);
            }
        }
        worst = std::max(worst, std::fabs(d - std::fabs(value)));
    }
    return worst;
}

struct Case {
    const char* label;
    std::function<Loop()> loop;
    double value; // positive grows
    int loops;    // expected loop count
    // The kernel answers no loop where one is left (a circle of one piece, shrunk).
    bool kernelFails = false;
    bool sharp = false; // sharp corners (for loops where none opens)
};

} // namespace

TEST(PlanarOffset, AgreesWithTheKernel)
{
    const Case cases[] = {
        {"script grows", script, 4.0, 1},
        {"script shrinks", script, -4.0, 1},
        {"o outer grows", [] { return wobbly(100, 100, 60, 40, false); }, 3.0, 1},
        {"o outer shrinks", [] { return wobbly(100, 100, 60, 40, false); }, -3.0, 1},
        {"o outer grows far", [] { return wobbly(100, 100, 60, 40, false); }, 35.0, 1},
        {"o hole shrinks", [] { return wobbly(100, 100, 30, 24, true); }, -3.0, 1},
        {"o hole grows", [] { return wobbly(100, 100, 30, 24, true); }, 3.0, 1},
        {"o hole closes", [] { return wobbly(100, 100, 30, 24, true); }, -35.0, 0},
        {"star grows", star, 5.0, 1},
        {"star shrinks", star, -5.0, 1},
        {"star vanishes", star, -30.0, 0},
        {"notch fills", notched, 2.0, 1},
        {"spike vanishes", notched, -2.0, 1},
        {"neck splits", dumbbell, -1.5, 2},
        {"neck stays", dumbbell, -0.5, 1},
        {"mouth closes", letterC, 1.5, 2},
        {"slot grows", slot, 2.5, 1},
        {"slot shrinks", slot, -2.5, 1},
        {"slot vanishes", slot, -10.5, 0},
        {"circle grows", [] { return circle(10); }, 3.0, 1},
        {"circle shrinks", [] { return circle(10); }, -9.5, 1, true},
        {"circle vanishes", [] { return circle(10); }, -12.0, 0},
        {"rounded square shrinks past its arcs", roundedSquare, -7.0, 1},
        {"rounded square grows", roundedSquare, 7.0, 1},
        {"blob grows", blob, 5.0, 1},
        {"blob shrinks", blob, -5.0, 1},
        {"slot shrinks sharp", slot, -2.5, 1, false, true},
        {"blob grows sharp", blob, 5.0, 1, false, true},
        {"square shrinks sharp",
         [] {
             return polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
         },
         -2.0, 1, false, true},
        {"circle shrinks sharp", [] { return circle(10); }, -5.0, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Loop loop = c.loop();
        const bool ccw = ccwOf(loop);
        std::vector<Loop> ours, kernel;
        EXPECT_TRUE(PlanarOffset::offsetLoop(loop, ccw, c.value, !c.sharp, ours));
        EXPECT_TRUE(OffsetBuilder::kernelOffset(loop, c.sharp ? OffsetBuilder::Sharp : OffsetBuilder::Round,
                                                c.value, kernel));
        EXPECT_EQ(int(ours.size()), c.loops);
        if (!c.kernelFails) {
            EXPECT_EQ(ours.size(), kernel.size());
        }
        int oursCcw = 0, kernelCcw = 0;
        for (const Loop& l : ours) {
            oursCcw += ccwOf(l);
            // Closed, head to tail.
            for (size_t i = 0; i < l.size(); ++i)
                EXPECT_LT(l[i].endPoint().distanceTo(l[(i + 1) % l.size()].startPoint()), 1e-9);
        }
        for (const Loop& l : kernel)
            kernelCcw += ccwOf(l);
        if (c.kernelFails) {
            if (!ours.empty()) {
                EXPECT_LT(offBy(ours, loop, c.value), 1e-4);
            }
            continue;
        }
        EXPECT_EQ(oursCcw, kernelCcw);
        if (ours.empty() || kernel.empty())
            continue;
        // Ours is held to the true offset; the kernel's offset of curves strays further (up to a
        // few hundredths), so the two agree within 1e-3 beyond the kernel's own error.
        const double ourError = offBy(ours, loop, c.value), kernelError = offBy(kernel, loop, c.value);
        EXPECT_LT(ourError, 1e-4);
        EXPECT_LT(oneWay(ours, kernel), 1e-3 + kernelError);
        EXPECT_LT(oneWay(kernel, ours), 1e-3 + kernelError);
    }
}

// Straight sides and circular arcs are offset exactly: a grown square keeps its sides on lines one
// unit out and rounds its corners with quarter circles about them; a shrunk slot keeps its ends
// concentric.
TEST(PlanarOffset, LinesAndArcsAreOffsetExactly)
{
    std::vector<Loop> loops;
    ASSERT_TRUE(
        PlanarOffset::offsetLoop(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), true, 1.0, true, loops));
    ASSERT_EQ(loops.size(), 1u);
    int sides = 0, corners = 0;
    for (const Spline& s : loops[0]) {
        Vec3 c;
        double r;
        if (s.isLinear(1e-12)) {
            ++sides;
            const Vec3 a = s.startPoint(), b = s.endPoint();
            // On x = -1, x = 11, y = -1 or y = 11, from 0 to 10 along it.
            const bool vertical = std::fabs(a.x - b.x) < 1e-12;
            EXPECT_NEAR(std::fabs((vertical ? a.x : a.y) - 5), 6, 1e-12);
            EXPECT_NEAR(std::fabs((vertical ? a.y : a.x) - (vertical ? b.y : b.x)), 10, 1e-12);
        } else {
            ASSERT_TRUE(s.isCircularArc(1e-12, &c, &r));
            ++corners;
            EXPECT_NEAR(r, 1, 1e-12);
            EXPECT_NEAR(std::fabs(c.x - 5), 5, 1e-12);
            EXPECT_NEAR(std::fabs(c.y - 5), 5, 1e-12);
        }
    }
    EXPECT_EQ(sides, 4);
    EXPECT_EQ(corners, 4);

    ASSERT_TRUE(PlanarOffset::offsetLoop(slot(), true, -2.5, true, loops));
    ASSERT_EQ(loops.size(), 1u);
    int ends = 0;
    for (const Spline& s : loops[0]) {
        Vec3 c;
        double r;
        if (!s.isLinear(1e-12) && s.isCircularArc(1e-12, &c, &r)) {
            ++ends;
            EXPECT_NEAR(r, 7.5, 1e-12);
            EXPECT_NEAR(c.y, 10, 1e-12);
            EXPECT_NEAR(std::fabs(c.x - 30), 20, 1e-12);
        }
    }
    EXPECT_EQ(ends, 2);
}

// What it does not take it declines, for the kernel to offset: a loop off its plane, one that
// turns straight back at a corner, an empty one, sharp corners that open.
TEST(PlanarOffset, DeclinesWhatItDoesNotTake)
{
    std::vector<Loop> loops;
    EXPECT_FALSE(PlanarOffset::offsetLoop(polygon({{0, 0, 0}, {10, 0, 1}, {10, 10, 0}, {0, 10, 0}}), true,
                                          1.0, true, loops));
    EXPECT_FALSE(
        PlanarOffset::offsetLoop(polygon({{0, 0}, {10, 0}, {5, 0}, {5, 5}}), true, 1.0, true, loops));
    EXPECT_FALSE(PlanarOffset::offsetLoop({}, true, 1.0, true, loops));
    EXPECT_TRUE(loops.empty());
    // A sharp corner of half a degree: its mitre would reach 200 units out for one unit of
    // offset, so the kernel extends it.
    EXPECT_FALSE(PlanarOffset::offsetLoop(polygon({{0, 0}, {100, 0.5}, {0, 1}}), true, 1.0, false, loops));
    EXPECT_TRUE(loops.empty());
}

// Sharp corners that open are mitred: the offsets run on along their end tangents to where they
// meet. A square grown by one with sharp corners is the square one unit out, corner points
// included; a star grown and shrunk is the kernel's offset; and a leaf of two curves grown with
// sharp corners has its tips where the tangent lines of the offsets meet.
TEST(PlanarOffset, SharpCornersThatOpenAreMitred)
{
    std::vector<Loop> loops;
    ASSERT_TRUE(
        PlanarOffset::offsetLoop(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), true, 1.0, false, loops));
    ASSERT_EQ(loops.size(), 1u);
    std::vector<Vec3> corners;
    for (const Spline& s : loops[0]) {
        ASSERT_TRUE(s.isLinear(1e-12));
        for (const Vec3& p : {s.startPoint(), s.endPoint()}) {
            // On the square from -1 to 11.
            EXPECT_NEAR(std::max(std::fabs(p.x - 5), std::fabs(p.y - 5)), 6, 1e-12);
            if (std::fabs(std::fabs(p.x - 5) - 6) < 1e-12 && std::fabs(std::fabs(p.y - 5) - 6) < 1e-12)
                corners.push_back(p);
        }
    }
    for (const Vec3& want : {Vec3(-1, -1, 0), Vec3(11, -1, 0), Vec3(11, 11, 0), Vec3(-1, 11, 0)})
        EXPECT_TRUE(std::any_of(corners.begin(), corners.end(), [&](const Vec3& p) { return p.distanceTo(want) < 1e-12; }))
            << want.x << ", " << want.y;

    // Straight sides are mitred exactly as the kernel extends them.
    for (const double value : {5.0, -5.0}) {
        SCOPED_TRACE(value);
        const Loop loop = star();
        std::vector<Loop> ours, kernel;
        ASSERT_TRUE(PlanarOffset::offsetLoop(loop, ccwOf(loop), value, false, ours));
        ASSERT_TRUE(OffsetBuilder::kernelOffset(loop, OffsetBuilder::Sharp, value, kernel));
        ASSERT_EQ(ours.size(), 1u);
        ASSERT_EQ(kernel.size(), 1u);
        EXPECT_EQ(ccwOf(ours[0]), ccwOf(loop));
        EXPECT_LT(oneWay(ours, kernel), 1e-9);
        EXPECT_LT(oneWay(kernel, ours), 1e-9);
    }

    // The script's 500 lines and curves, grown by 4 with sharp corners (the kernel gives no
    // answer for it): its curves' offsets lie 4 from it, and nothing of the answer comes nearer.
    {
        const Loop loop = script();
        ASSERT_TRUE(PlanarOffset::offsetLoop(loop, true, 4.0, false, loops));
        ASSERT_EQ(loops.size(), 1u);
        Loop curved;
        for (const Spline& s : loops[0])
            if (!s.isLinear(1e-9))
                curved.push_back(s);
        EXPECT_FALSE(curved.empty());
        EXPECT_LT(offBy({curved}, loop, 4.0), 1e-4);
        const Chords near({loop}, 4.0);
        for (const Vec3& q : samples(loops, 7))
            ASSERT_GT(near.distance(q), 4.0 - 1e-4) << q.x << ", " << q.y;
    }

    // The leaf: two cubics from (0, 0) to (40, 0), bulging above and below, whose tangents at
    // the tips run at slopes of 4 / 3: the curves meet at 2 atan(4 / 3), 106.26 degrees. Grown by
    // 2, the curves' offsets lie 2 from them and the tangent lines of the offsets meet on the
    // axis 2 / sin(53.13 degrees) = 2.5 beyond each tip, at (-2.5, 0) and (42.5, 0). (The
    // kernel gives no answer for it.)
    const Loop leaf{Spline::cubicBezier({0, 0, 0}, {10, -40.0 / 3, 0}, {30, -40.0 / 3, 0}, {40, 0, 0}),
                    Spline::cubicBezier({40, 0, 0}, {30, 40.0 / 3, 0}, {10, 40.0 / 3, 0}, {0, 0, 0})};
    ASSERT_TRUE(PlanarOffset::offsetLoop(leaf, ccwOf(leaf), 2.0, false, loops));
    ASSERT_EQ(loops.size(), 1u);
    Loop curves;
    double left = 1e9, right = -1e9;
    for (size_t i = 0; i < loops[0].size(); ++i) {
        const Spline& s = loops[0][i];
        EXPECT_LT(s.endPoint().distanceTo(loops[0][(i + 1) % loops[0].size()].startPoint()), 1e-9);
        if (!s.isLinear(1e-9))
            curves.push_back(s);
        for (const Vec3& p : {s.startPoint(), s.endPoint()}) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
    }
    EXPECT_FALSE(curves.empty());
    EXPECT_LT(offBy({curves}, leaf, 2.0), 1e-4);
    EXPECT_NEAR(left, -2.5, 1e-9);
    EXPECT_NEAR(right, 42.5, 1e-9);
    for (const Vec3& tip : {Vec3(-2.5, 0, 0), Vec3(42.5, 0, 0)})
        EXPECT_TRUE(std::any_of(loops[0].begin(), loops[0].end(),
                                [&](const Spline& s) { return s.endPoint().distanceTo(tip) < 1e-9; }))
            << tip.x;
}

// Random glyph-like loops at random distances: whatever our offset answers lies at the distance
// from the loop and has as many loops as the kernel's; what it is unsure of it declines.
TEST(PlanarOffset, RandomLoopsAreRightOrDeclined)
{
    std::mt19937 random(137);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int answered = 0;
    for (int round = 0; round < 40; ++round) {
        const int n = 6 + int(unit(random) * 30);
        std::vector<Vec3> pts;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * M_PI * (i + 0.3 * unit(random)) / n, r = 20 + 25 * unit(random);
            pts.emplace_back(r * std::cos(a), r * std::sin(a), 0);
        }
        Loop loop;
        for (int i = 0; i < n; ++i) {
            const Vec3 p = pts[size_t(i)], q = pts[size_t((i + 1) % n)];
            if (unit(random) < 0.5) {
                loop.push_back(Spline::line(p, q));
            } else {
                const Vec3 d = q - p, nrm(-d.y, d.x, 0);
                loop.push_back(Spline::cubicBezier(p, p + d * (1.0 / 3) + nrm * (0.3 * unit(random) - 0.15),
                                                   p + d * (2.0 / 3) + nrm * (0.3 * unit(random) - 0.15), q));
            }
        }
        const double value = (unit(random) < 0.5 ? -1 : 1) * (0.5 + 12 * unit(random));
        SCOPED_TRACE(round);
        std::vector<Loop> ours, kernel;
        if (!PlanarOffset::offsetLoop(loop, true, value, true, ours))
            continue;
        ++answered;
        if (!ours.empty()) {
            EXPECT_LT(offBy(ours, loop, value), 1e-4);
        }
        if (OffsetBuilder::kernelOffset(loop, OffsetBuilder::Round, value, kernel)) {
            EXPECT_EQ(ours.size(), kernel.size()) << "value " << value;
        }
    }
    // It declines only now and then.
    EXPECT_GT(answered, 30);
}

} // namespace planaroffsettest

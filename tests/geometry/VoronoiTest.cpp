/*
 * Runs the Voronoi sweep on small or seeded inputs and holds its sites, edges and chains to
 * results that follow from geometry. Some tests call sweep() and read edges() and sites()
 * directly; others call generate() with a spacing and a clipped flag and keep the returned chains
 * in Chains, which frees them. Stored coordinates are integers, sites in hundredths and edge
 * vertices in thousandths, so the tolerances allow for rounding. Bad input is reported through
 * failed(), with an empty list of chains. SegmentChain is also tested alone, without a sweep.
 */
#include "geometry/VoronoiGenerator.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace voronoitest {

using namespace Voronoi;
using TP = TykMath::Point2d;

namespace {

// Owns the chains that generate() returns, so they are freed even when an ASSERT leaves the test
// early. It must not be copied: both copies would delete the same pointers.
struct Chains {
    QList<SegmentChain*> list;
    ~Chains() { qDeleteAll(list); }
};

double dist(double ax, double ay, double bx, double by)
{
    return std::hypot(ax - bx, ay - by);
}

// Points every step along the outline of a w x h rectangle.
QList<TP> rectangleOutline(double w, double h, double step)
{
    // Opposite sides are filled one step out of phase, so that each corner is entered once: the
    // bottom runs from 0 to w - step and the top from step to w. A 40 x 10 outline at 0.25 gives 2
    // * 160 + 2 * 40 = 400 points. The sides must be whole multiples of step, or the last points
    // overshoot the corner.
    QList<TP> pts;
    for (double x = 0; x < w; x += step) {
        pts.append({x, 0});
        pts.append({x + step, h});
    }
    for (double y = 0; y < h; y += step) {
        pts.append({0, y + step});
        pts.append({w, y});
    }
    return pts;
}

} // namespace

TEST(VoronoiCoord, RoundsHalfAwayFromZero)
{
    // 0.125 is exact in binary, so 12.5 hundredths is a true tie. Rounding by floor(v + 0.5) would
    // pass here but give -12 for the negative value below.
    EXPECT_EQ(VertexCoord(0.125).value, 13);
    EXPECT_EQ(VertexCoord(-0.125).value, -13);
    EXPECT_EQ(GeneralCoord(-0.0005).value, -1);
    // Going from hundredths to thousandths multiplies the integer by ten: 123 becomes 1230.
    EXPECT_EQ(GeneralCoord(VertexCoord(1.23)).value, 1230);
    // The two values stand on either side of the signed 64-bit limit, about 9.22e18: in
    // thousandths they are 9.2e18 and 9.3e18.
    EXPECT_TRUE(GeneralCoord::rangeCheck(9.2e15));
    EXPECT_FALSE(GeneralCoord::rangeCheck(9.3e15));
}

TEST(Voronoi, TwoPointsInEitherOrder)
{
    for (const QList<TP>& pts : {QList<TP>{{10, 0}, {0, 0}}, QList<TP>{{0, 0}, {10, 0}}}) {
        VoronoiGenerator g(pts);
        ASSERT_TRUE(g.sweep());
        // The sites come out sorted, so the order of the input must not show: x = 0 is first in
        // both runs.
        EXPECT_EQ(g.sites()[0].x.value, 0);
        EXPECT_EQ(g.sites()[1].x.value, 1000);
        ASSERT_EQ(g.edges().size(), 1u);
        const Edge* e = g.edges()[0];
        // The edge starts midway between the sites, at (5, 0), which is 5000 in thousandths, while
        // the site at 10 is 1000 in hundredths.
        EXPECT_EQ(e->start->x.value, 5000);
        EXPECT_EQ(e->start->y.value, 0);
        EXPECT_EQ(e->left->x.value, 0);
        EXPECT_EQ(e->right->x.value, 1000);
        // With no third site nothing stops the bisector, so it has no end and only its direction,
        // straight up, tells where it goes.
        EXPECT_EQ(e->end, nullptr);
        EXPECT_DOUBLE_EQ(e->dirX, 0);
        EXPECT_DOUBLE_EQ(e->dirY, 1);
    }
}

TEST(Voronoi, TwoPointsUnclippedIsEmptyClippedIsOneDot)
{
    const QList<TP> pts{{0, 0}, {10, 0}};
    {
        VoronoiGenerator g(pts);
        // The only edge has no end, so without clipping there is no finite segment to put in a
        // chain.
        Chains c{g.generate(0.8, false)};
        EXPECT_TRUE(c.list.isEmpty());
        EXPECT_FALSE(g.failed());
    }
    {
        VoronoiGenerator g(pts);
        // Both sites have y = 0, so clipping leaves the bisector x = 5 a single point, (5, 0),
        // kept as a segment of length 0.
        Chains c{g.generate(0.8, true)};
        ASSERT_EQ(c.list.size(), 1);
        ASSERT_EQ(c.list[0]->segments.size(), 1);
        const Segment& s = c.list[0]->segments[0];
        EXPECT_EQ(s.startX, 5);
        EXPECT_EQ(s.startY, 0);
        EXPECT_EQ(s.endX, 5);
        EXPECT_EQ(s.endY, 0);
        EXPECT_EQ(c.list[0]->length, 0);
    }
}

TEST(Voronoi, TriangleGivesOneCircleEventAtCircumcentre)
{
    // (0,0), (10,0), (4,8): the circumcentre is (5, y) with 25 + y² = 1 + (y - 8)².
    const QList<TP> pts{{0, 0}, {10, 0}, {4, 8}};
    VoronoiGenerator g(pts);
    ASSERT_TRUE(g.sweep());
    EXPECT_EQ(g.circleEventCount(), 1);
    // The circumcentre: x = 5 by symmetry of the first two; |O - A| = |O - C|.
    const double oy = 2.5;
    int ending = 0;
    for (const Edge* e : g.edges()) {
        if (!e->end)
            continue;
        ++ending;
        EXPECT_NEAR(e->end->x.real(), 5, 1e-3);
        EXPECT_NEAR(e->end->y.real(), oy, 1e-3);
    }
    // Three bisectors meet at the circumcentre: two edges end there and the third starts there and
    // runs off without an end.
    EXPECT_EQ(ending, 2);
}

TEST(Voronoi, DuplicatesAndRoundingTwinsCountOnce)
{
    VoronoiGenerator a({{0, 0}, {10, 0}, {10, 0}});
    ASSERT_TRUE(a.sweep());
    EXPECT_EQ(a.edges().size(), 1u);
    // 10.001 and 10.002 are 1000.1 and 1000.2 hundredths, both 1000 once rounded, so twins have to
    // be found by their stored coordinates and not by the input doubles.
    VoronoiGenerator b({{0, 0}, {10.001, 0}, {10.002, 0}});
    ASSERT_TRUE(b.sweep());
    EXPECT_EQ(b.edges().size(), 1u);
}

TEST(Voronoi, EdgesAreEquidistantFromTheirSites)
{
    QRandomGenerator rng(42);
    QList<TP> pts;
    for (int i = 0; i < 2000; ++i)
        pts.append({rng.bounded(1000.0), rng.bounded(1000.0)});
    VoronoiGenerator g(pts);
    ASSERT_TRUE(g.sweep());
    int checked = 0;
    for (const Edge* e : g.edges()) {
        const double lx = e->left->x.real(), ly = e->left->y.real();
        const double rx = e->right->x.real(), ry = e->right->y.real();
        for (const Voronoi::Point2d* p : {e->start, e->end}) {
            if (!p)
                continue;
            const double dl = dist(p->x.real(), p->y.real(), lx, ly);
            const double dr = dist(p->x.real(), p->y.real(), rx, ry);
            // The fixed part covers the rounding of sites and vertices; the relative part covers
            // vertices far outside the square, where the distances are large.
            EXPECT_NEAR(dl, dr, 0.01 + 1e-6 * dl);
            ++checked;
        }
    }
    // 2000 sites give just under 6000 edges at most, with up to two ends each, so this shows that
    // the loop did compare a good number of vertices.
    EXPECT_GT(checked, 5000);
    // Every vertex lies no closer to any other site than to its own (checked on a sample).
    for (size_t i = 0; i < g.edges().size(); i += 97) {
        const Edge* e = g.edges()[i];
        if (!e->end)
            continue;
        // The left site can stand for both, since the loop above found the two distances equal.
        // Each sampled vertex is measured against all 2000 sites, hence the stride of 97.
        const double own = dist(e->end->x.real(), e->end->y.real(), e->left->x.real(), e->left->y.real());
        for (const TP& p : pts)
            EXPECT_GE(dist(e->end->x.real(), e->end->y.real(), p.x, p.y), own - 0.01);
    }
}

TEST(Voronoi, CentreLineOfRectangleOutline)
{
    // A 40 x 10 rectangle sampled every 0.25: the centre line runs along y = 5
    // at depth 5, and every chain end carries its clearance as z.
    VoronoiGenerator g(rectangleOutline(40, 10, 0.25));
    Chains c{g.generate(0.8, false)};
    ASSERT_FALSE(g.failed()) << qPrintable(g.errorText());
    ASSERT_FALSE(c.list.isEmpty());
    double longest = 0;
    const SegmentChain* spine = nullptr;
    for (const SegmentChain* chain : c.list) {
        for (const Segment& s : chain->segments) {
            // The start is measured to the right site and the end to the left one, so both site
            // fields are checked on each segment.
            EXPECT_NEAR(s.startZ, dist(s.startX, s.startY, s.rightX, s.rightY), 0.02);
            EXPECT_NEAR(s.endZ, dist(s.endX, s.endY, s.leftX, s.leftY), 0.002);
            EXPECT_GE(s.startX, 0);
            EXPECT_LE(s.startX, 40);
        }
        if (chain->length > longest) {
            longest = chain->length;
            spine = chain;
        }
    }
    ASSERT_NE(spine, nullptr);
    EXPECT_GT(longest, 25);
    for (const Segment& s : spine->segments) {
        // Stays one unit clear of the points near x = 5 and x = 35 where the corner branches join
        // and the depth begins to fall.
        if (s.startX > 6 && s.startX < 34) {
            EXPECT_NEAR(s.startY, 5, 0.05);
            EXPECT_NEAR(s.startZ, 5, 0.05);
        }
    }
}

TEST(Voronoi, SpacingFilter)
{
    // Sites 0.5 apart give no edge at spacing 0.8; sites 0.8 apart pass.
    for (const auto& [gap, passes] : {std::pair{0.5, false}, std::pair{0.8, true}}) {
        VoronoiGenerator g({{0, 0}, {gap, 0}});
        Chains c{g.generate(0.8, true)};
        // Clipped mode returns its one chain even when the filter drops the only edge, so the
        // result is read from the number of segments.
        ASSERT_EQ(c.list.size(), 1);
        EXPECT_EQ(c.list[0]->segments.size(), passes ? 1 : 0) << gap;
    }
}

TEST(Voronoi, ClippedModeKeepsEdgesInBounds)
{
    QRandomGenerator rng(7);
    QList<TP> pts;
    for (int i = 0; i < 300; ++i)
        pts.append({rng.bounded(100.0), rng.bounded(50.0)});
    VoronoiGenerator g(pts);
    // Spacing 0 keeps close pairs of sites from being filtered out, so their edges are checked
    // against the bounds too.
    Chains c{g.generate(0.0, true)};
    ASSERT_FALSE(g.failed()) << qPrintable(g.errorText());
    ASSERT_EQ(c.list.size(), 1);
    const TykMath::Rect2d b = g.bounds();
    for (const Segment& s : c.list[0]->segments) {
        for (const auto& [x, y] : {std::pair{s.startX, s.startY}, std::pair{s.endX, s.endY}}) {
            EXPECT_GE(x, b.x1 - 1e-6);
            EXPECT_LE(x, b.x2 + 1e-6);
            EXPECT_GE(y, b.y1 - 1e-6);
            EXPECT_LE(y, b.y2 + 1e-6);
        }
    }
}

TEST(Voronoi, OutOfRangeInputFailsWithoutStoppingTheProgram)
{
    // 1e17 is 1e19 in hundredths, beyond 64 bits. One such point fails the whole run: the other
    // two sites yield no chains.
    VoronoiGenerator g({{0, 0}, {1e17, 5}, {3, 3}});
    Chains c{g.generate(0.8, false)};
    EXPECT_TRUE(c.list.isEmpty());
    EXPECT_TRUE(g.failed());
    // NaN compares false with every limit, so a range test that only looks for values too small or
    // too large would let it through.
    VoronoiGenerator n({{0, 0}, {std::nan(""), 5}});
    Chains d{n.generate(0.8, true)};
    EXPECT_TRUE(d.list.isEmpty());
    EXPECT_TRUE(n.failed());
}

TEST(Voronoi, EmptyInput)
{
    VoronoiGenerator a({});
    Chains c{a.generate(0.8, false)};
    EXPECT_TRUE(c.list.isEmpty());
    VoronoiGenerator b({});
    Chains d{b.generate(0.8, true)};
    // Clipped mode still returns one chain, with no segments, for no input; a failed run returns
    // an empty list instead.
    ASSERT_EQ(d.list.size(), 1);
    EXPECT_TRUE(d.list[0]->isEmpty());
}

TEST(Voronoi, AwkwardOutlinesNeverStopTheProgram)
{
    // Collinear runs, repeated points, points a rounding step apart and
    // cocircular sets: each run ends with chains or with a logged failure.
    QList<QList<TP>> inputs;
    // On one line no three sites have a circle through them, so the bisectors are parallel and
    // never meet.
    QList<TP> line;
    for (int i = 0; i < 50; ++i)
        line.append({i * 0.25, 0});
    inputs.append(line);
    QList<TP> circle;
    for (int i = 0; i < 64; ++i)
        circle.append({10 * std::cos(i * std::numbers::pi / 32), 10 * std::sin(i * std::numbers::pi / 32)});
    inputs.append(circle);
    // The tilt reaches 0.0004 * 11 = 0.0044, less than the half hundredth that would move a site,
    // so the rows are level once rounded and the corners of each cell lie on one circle.
    QList<TP> grid;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            grid.append({x * 0.5, y * 0.5 + 0.0004 * x});
    inputs.append(grid);
    QRandomGenerator rng(3);
    // Up to 0.004 added to a quarter step is lost in rounding, so 500 points fall on at most 81 *
    // 21 = 1701 places and many of them can coincide.
    QList<TP> jitter;
    for (int i = 0; i < 500; ++i)
        jitter.append(
            {std::round(rng.bounded(20.0) * 4) / 4 + rng.bounded(0.004), std::round(rng.bounded(20.0))});
    inputs.append(jitter);
    for (const QList<TP>& pts : inputs) {
        for (bool clipped : {false, true}) {
            VoronoiGenerator g(pts);
            Chains c{g.generate(0.8, clipped)};
            // Either outcome is accepted; what is required is that the run returns and that a
            // failure hands out no partial chains.
            if (g.failed()) {
                EXPECT_TRUE(c.list.isEmpty());
            }
        }
    }
}

TEST(SegmentChain, JoinAndReverse)
{
    // Every segment climbs from z = 1 to z = 2, so a length that left out z would show; leftX = 7
    // is a mark to follow through the reversal.
    auto seg = [](double ax, double ay, double bx, double by) {
        Segment s;
        s.startX = ax;
        s.startY = ay;
        s.endX = bx;
        s.endY = by;
        s.startZ = 1;
        s.endZ = 2;
        s.leftX = 7;
        return s;
    };
    SegmentChain a;
    a.addSegment(seg(0, 0, 3, 0));
    a.addSegment(seg(3, 0, 3, 4));
    EXPECT_NEAR(a.length, std::hypot(3, 1) + std::hypot(4, 1), 1e-9); // z runs 1 -> 2 on each
    SegmentChain r = a;
    r.reverse();
    // Reversing turns round both the order of the segments and each segment's ends, z included, so
    // the old end (3, 4, 2) comes first.
    EXPECT_EQ(r.startPoint().x, 3);
    EXPECT_EQ(r.startPoint().y, 4);
    EXPECT_EQ(r.startPoint().z, 2);
    EXPECT_EQ(r.segments[1].endX, 0);
    EXPECT_EQ(r.segments[1].leftX, 7); // sites stay

    SegmentChain b;
    b.addSegment(seg(3, 6, 3, 9)); // starts 2 away from a's end (z differs by 1)
    SegmentChain joined = a;
    joined.append(&b);
    // The jump between the chains counts towards the length, here about 2.24, and is measured in
    // three dimensions like the segments.
    EXPECT_NEAR(joined.length, a.length + b.length + std::hypot(2, 1), 1e-9); // from (3,4,2) to (3,6,1)
    EXPECT_EQ(joined.endPoint().y, 9);

    SegmentChain front = a;
    front.prependReversed(&b);
    EXPECT_EQ(front.startPoint().y, 9);
    // Two segments and one: the gap is not filled with a segment of its own.
    EXPECT_EQ(front.segments.size(), 3);
    SegmentChain back = a;
    back.appendReversed(&b);
    EXPECT_EQ(back.endPoint().y, 6);
    SegmentChain pre = b;
    pre.prepend(&a);
    EXPECT_EQ(pre.startPoint().x, 0);
}

TEST(SegmentChainDeathTest, EmptyChainHasNoEnds)
{
    SegmentChain empty;
    // EXPECT_DEATH runs the call in a child process, so the abort does not end the test and the
    // second check still runs.
    EXPECT_DEATH(empty.startPoint(), "startPoint of empty SegmentChain");
    EXPECT_DEATH(empty.endPoint(), "endPoint of empty SegmentChain");
}

} // namespace voronoitest

namespace voronoitest {

// A large set is sorted by integer keys, or by comparisons where its spread is too
// wide for them: either way the sites come in (y, x) order, each as given.
TEST(Voronoi, LargeSetsAreSortedByRowThenColumn)
{
    struct Case {
        const char* label;
        double x0, y0, spanX, spanY;
    };
    // The last box ends at 9e15, just inside the range the coordinates accept, so it must be
    // sorted and not refused.
    const Case cases[] = {
        {"positive", 0, 0, 1536, 1024},
        {"about the origin", -500, -300, 1000, 600},
        {"far from the origin", -8e12, 5e12, 3e3, 2e3},
        {"too wide for keys", -9e15, -9e15, 1.8e16, 1.8e16},
    };
    for (const Case& c : cases) {
        QRandomGenerator rng(7);
        QList<TP> pts;
        // Every 35th point takes both fixed values, so 1143 sites are identical; expected keeps
        // them all, and sites() must hold them too.
        for (int i = 0; i < 40000; ++i) {
            // Some on shared rows and columns, so that ties on y are broken by x.
            const double x = c.x0 + (i % 7 == 0 ? 0.5 : rng.generateDouble()) * c.spanX;
            const double y = c.y0 + (i % 5 == 0 ? 0.25 : rng.generateDouble()) * c.spanY;
            pts.append({x, y});
        }
        std::vector<std::pair<qint64, qint64>> expected; // (y, x) in hundredths
        for (const TP& p : pts)
            expected.push_back({VertexCoord(p.y).value, VertexCoord(p.x).value});
        std::sort(expected.begin(), expected.end());
        VoronoiGenerator g(pts);
        ASSERT_FALSE(g.failed()) << c.label;
        ASSERT_EQ(g.sites().size(), expected.size()) << c.label;
        // Mismatches are counted and checked once, so that a bad order gives one message and not
        // thousands.
        size_t wrong = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            wrong += g.sites()[i].y.value != expected[i].first || g.sites()[i].x.value != expected[i].second;
        EXPECT_EQ(wrong, 0u) << c.label;
    }
}

} // namespace voronoitest

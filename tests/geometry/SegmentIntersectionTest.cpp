#include "geometry/SegmentIntersection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace segmentintersectiontest {

using namespace TykMath;

namespace {

void expectNear(const Point2d& a, const Point2d& b, double tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

} // namespace

TEST(Segment, Tangents)
{
    const Line l({0, 0}, {4, 0});
    EXPECT_EQ(l.getStartTangent().direction, Vector2d(-4, 0));
    EXPECT_EQ(l.getEndTangent().direction, Vector2d(4, 0));

    // A counter-clockwise quarter from (1,0) to (0,1) about the origin.
    const Arc ccw({1, 0}, {0, 1}, {0, 0}, false);
    EXPECT_EQ(ccw.getStartTangent().direction, Vector2d(0, -1)); // backward along the arc
    EXPECT_EQ(ccw.getEndTangent().direction, Vector2d(-1, 0));   // forward past the end
    const Arc cw({0, 1}, {1, 0}, {0, 0}, true);
    EXPECT_EQ(cw.getStartTangent().direction, Vector2d(-1, 0));
    EXPECT_EQ(cw.getEndTangent().direction, Vector2d(0, -1));

    const Bezier b({0, 0}, {1, 2}, {3, 2}, {4, 0});
    EXPECT_EQ(b.getStartTangent().direction, Vector2d(-1, -2));
    EXPECT_EQ(b.getEndTangent().direction, Vector2d(1, -2));

    PolyBezier empty;
    empty.start = {1, 1};
    empty.end = {2, 1};
    EXPECT_EQ(empty.startPt(), Point2d(0, 0));
    EXPECT_EQ(empty.getStartTangent().direction, Vector2d(-1, 0));
    empty.setStartPt({5, 5}); // nothing to change
}

TEST(Segment, Connected)
{
    const Line a({0, 0}, {1, 0}), b({1, 0}, {2, 0}), c({1.1, 0}, {2, 0});
    EXPECT_TRUE(connected(&a, &b, 0));
    EXPECT_FALSE(connected(&a, &c, 0));
    EXPECT_TRUE(connected(&a, &c, 0.2));
}

TEST(SegmentIntersection, LineLine)
{
    Point2d at;
    const Line a({0, 0}, {10, 10}), b({0, 10}, {10, 0});
    EXPECT_TRUE(findIntersection(&a, &b, &at));
    EXPECT_EQ(at, Point2d(5, 5));
    const Line touching({10, 10}, {20, 0});
    EXPECT_TRUE(findIntersection(&a, &touching, &at));
    EXPECT_EQ(at, Point2d(10, 10));
    const Line overlapping({5, 5}, {15, 15});
    EXPECT_FALSE(findIntersection(&a, &overlapping, &at));
    const Line apart({20, 0}, {30, -10});
    EXPECT_FALSE(findIntersection(&a, &apart, nullptr));
}

TEST(SegmentIntersection, LineArc)
{
    Point2d at;
    // The upper half circle of radius 5 (counter-clockwise from (5,0) to (-5,0)).
    const Arc upper({5, 0}, {-5, 0}, {0, 0}, false);
    // Tangent at the top.
    const Line tangent({-10, 5}, {10, 5});
    EXPECT_TRUE(findIntersection(&tangent, &upper, &at));
    expectNear(at, {0, 5}, 1e-12);
    // A vertical line crossing the circle at y = ±4: only y = 4 lies on the arc.
    const Line vertical({3, -10}, {3, 10});
    EXPECT_TRUE(findIntersection(&vertical, &upper, &at));
    expectNear(at, {3, 4}, 1e-12);
    EXPECT_TRUE(findIntersection(&upper, &vertical, &at)); // swapped arguments
    expectNear(at, {3, 4}, 1e-12);
    // Both crossings on the arc: the one at the larger line parameter wins.
    const Line across({-10, 3}, {10, 3});
    EXPECT_TRUE(findIntersection(&across, &upper, &at));
    expectNear(at, {4, 3}, 1e-12);
    const Line below({-10, -3}, {10, -3});
    EXPECT_FALSE(findIntersection(&below, &upper, &at));
}

TEST(SegmentIntersection, ArcArc)
{
    Point2d at;
    const Arc a({5, 0}, {-5, 0}, {0, 0}, false); // upper half about (0,0)
    const Arc b({11, 0}, {1, 0}, {6, 0}, false); // upper half about (6,0)
    EXPECT_TRUE(findIntersection(&a, &b, &at));
    expectNear(at, {3, 4}, 1e-12);
    const Arc same({-5, 0}, {5, 0}, {0, 0}, false); // lower half of the same circle
    EXPECT_FALSE(findIntersection(&a, &same, &at));
    const Arc far({30, 0}, {20, 0}, {25, 0}, false);
    EXPECT_FALSE(findIntersection(&a, &far, &at));
}

TEST(SegmentIntersection, ArcPieceCounts)
{
    struct Case {
        double degrees;
        int pieces;
    };
    for (const Case& c : {Case{180, 16}, Case{90, 8}, Case{91, 9}, Case{0, 0}}) {
        const double a = c.degrees * std::numbers::pi / 180;
        const Arc arc({10, 0}, {10 * std::cos(a), 10 * std::sin(a)}, {0, 0}, false);
        const QList<Bezier> pieces = arcToBeziers(&arc);
        EXPECT_EQ(pieces.size(), c.pieces) << c.degrees;
        if (pieces.isEmpty())
            continue;
        expectNear(pieces.first().start, arc.start, 1e-9);
        expectNear(pieces.last().end, arc.end, 1e-9);
        for (const Bezier& p : pieces)
            EXPECT_NEAR(p.pointAt(0.5).distanceTo(arc.center), 10, 1e-5);
    }
    // A clockwise arc's pieces run the arc's way.
    const Arc cw({0, 10}, {10, 0}, {0, 0}, true);
    const QList<Bezier> pieces = arcToBeziers(&cw);
    ASSERT_EQ(pieces.size(), 8);
    expectNear(pieces.first().start, {0, 10}, 1e-9);
    expectNear(pieces.last().end, {10, 0}, 1e-9);
    // A zero-sweep arc never crosses a Bezier.
    const Arc dot({10, 0}, {10, 0}, {0, 0}, false);
    const Bezier through({10, -5}, {10, -2}, {10, 2}, {10, 5});
    EXPECT_FALSE(findIntersection(&dot, &through, nullptr));
}

TEST(SegmentIntersection, BezierCrossings)
{
    Point2d at;
    const Bezier a({0, 0}, {0, 0}, {100, 100}, {100, 100});
    const Bezier b({0, 100}, {0, 100}, {100, 0}, {100, 0});
    EXPECT_TRUE(findIntersection(&a, &b, &at));
    expectNear(at, {50, 50}, 1e-9);

    const Bezier p({0, 0}, {0, 0}, {100, 0}, {100, 0});
    const Bezier q({0, 10}, {0, 10}, {100, 10}, {100, 10});
    EXPECT_FALSE(findIntersection(&p, &q, &at));

    // Chords under 0.5 are not clipped: they cross when their midpoints are within 1.
    const Bezier s({0, 0}, {0.1, 0}, {0.2, 0}, {0.3, 0});
    const Bezier t({0.9, 0.2}, {0.9, 0.3}, {0.9, 0.4}, {0.9, 0.5});
    EXPECT_TRUE(findIntersection(&s, &t, &at));
    const Bezier u({2, 0}, {2, 0.1}, {2, 0.2}, {2, 0.3});
    EXPECT_FALSE(findIntersection(&s, &u, &at));

    // The search only keeps the middle third of a curve whose hull misses the
    // other's band, so it finds crossings near the middles of both curves.
    const Line line({50, 0}, {50, 100});
    const Bezier curve({0, 0}, {40, 0}, {60, 100}, {100, 100});
    EXPECT_TRUE(findIntersection(&line, &curve, &at));
    expectNear(at, {50, 50}, 1.0);
    EXPECT_TRUE(findIntersection(&curve, &line, &at));

    // An arc of 90 degrees is cut into 8 pieces; the Bezier crosses the middle of the fourth.
    const double mid = (3 + 0.5) * std::numbers::pi / 16;
    const Arc arc({150, 50}, {50, 150}, {50, 50}, false);
    const Point2d from(50 + 50 * std::cos(mid), 50 + 50 * std::sin(mid)),
        to(50 + 150 * std::cos(mid), 50 + 150 * std::sin(mid));
    const Bezier ray(from, from, to, to);
    EXPECT_TRUE(findIntersection(&arc, &ray, &at));
    expectNear(at, {50 + 100 * std::cos(mid), 50 + 100 * std::sin(mid)}, 1.0);
    EXPECT_TRUE(findIntersection(&ray, &arc, nullptr));
    const Bezier shortRay(from, from, from, from);
    EXPECT_FALSE(findIntersection(&arc, &shortRay, nullptr));
}

TEST(SegmentIntersection, PolyBezierSetsHitPiece)
{
    PolyBezier poly;
    poly.pieces.append(new Bezier({0, 0}, {10, 0}, {20, 0}, {30, 0}));
    poly.pieces.append(new Bezier({30, 0}, {30, 10}, {30, 20}, {30, 30}));
    const Bezier crossing({20, 10}, {25, 10}, {35, 10}, {40, 10});
    Point2d at;
    EXPECT_TRUE(findIntersection(&crossing, &poly, &at));
    EXPECT_EQ(poly.hitPiece, 1);
    EXPECT_NEAR(at.x, 30, 1.0);
    const Bezier away({100, 100}, {110, 100}, {120, 100}, {130, 100});
    EXPECT_FALSE(findIntersection(&poly, &away, &at));
    EXPECT_EQ(poly.hitPiece, 1); // unchanged when nothing crosses

    PolyBezier other;
    other.pieces.append(new Bezier({-10, 20}, {0, 20}, {0, 20}, {10, 20}));
    other.pieces.append(new Bezier({10, 20}, {20, 20}, {30, 20}, {40, 20}));
    EXPECT_TRUE(findIntersection(&poly, &other, &at));
    EXPECT_EQ(poly.hitPiece, 1);
    EXPECT_EQ(other.hitPiece, 1);

    const Line l({5, -5}, {5, 5});
    EXPECT_TRUE(findIntersection(&l, &poly, &at));
    EXPECT_EQ(poly.hitPiece, 0);
}

} // namespace segmentintersectiontest

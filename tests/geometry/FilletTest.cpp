/*
 * Checks makeFillet, which joins the end of one line to the start of the next with a sharp corner,
 * a straight line or an arc. One corner is worked by hand for all three styles, then come layouts
 * where no join exists. Last, random symmetric corners are tested for tangency rather than for
 * fixed points. The returned segments belong to the caller, so lists expected to hold some are put
 * in Owned.
 */
#include "geometry/Fillet.h"
#include "geometry/Arc.h"
#include "geometry/Line.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>

namespace fillettest {

using namespace TykMath;

namespace {

// Deletes the segments at the end of the scope, also when a failing ASSERT leaves the test early.
// It must not be copied, as two copies would delete the same pointers.
struct Owned {
    QList<Segment*> list;
    ~Owned() { qDeleteAll(list); }
};

} // namespace

TEST(Fillet, HandWorkedCorner)
{
    // Extended, the lines meet at (12,0), which is 2 past the end of the first and 2 before the
    // start of the second. The equal distances are what let one arc touch both ends.
    const Line first({0, 0}, {10, 0}), second({12, 2}, {12, 10});
    Owned corner{makeFillet(&first, &second, FilletCorner)};
    ASSERT_EQ(corner.list.size(), 2);
    EXPECT_EQ(corner.list[0]->start, Point2d(10, 0));
    EXPECT_EQ(corner.list[0]->end, Point2d(12, 0));
    EXPECT_EQ(corner.list[1]->start, Point2d(12, 0));
    EXPECT_EQ(corner.list[1]->end, Point2d(12, 2));

    Owned straight{makeFillet(&first, &second, FilletStraight)};
    ASSERT_EQ(straight.list.size(), 1);
    EXPECT_EQ(straight.list[0]->kind, Segment::LineKind);
    EXPECT_EQ(straight.list[0]->end, Point2d(12, 2));

    Owned round{makeFillet(&first, &second, FilletRound)};
    ASSERT_EQ(round.list.size(), 1);
    // The kind has to be settled before the static_cast below, which checks nothing at run time.
    ASSERT_EQ(round.list[0]->kind, Segment::ArcKind);
    const auto* arc = static_cast<const Arc*>(round.list[0]);
    // The centre lies square to the first line at (10,0) and square to the second at (12,2), which
    // gives (10,2) and a radius of 2.
    EXPECT_EQ(arc->center, Point2d(10, 2));
    EXPECT_FALSE(arc->clockwise);
    EXPECT_EQ(arc->start, Point2d(10, 0));
    EXPECT_EQ(arc->end, Point2d(12, 2));
}

TEST(Fillet, DegenerateCases)
{
    const Line first({0, 0}, {10, 0});
    const Line back({10, 5}, {0, 5}); // a U-turn
    // Parallel tangents never meet, so there is neither a corner point nor a tangent arc found
    // from one. The straight join needs just the two end points and still works.
    EXPECT_TRUE(makeFillet(&first, &back, FilletCorner).isEmpty());
    EXPECT_TRUE(makeFillet(&first, &back, FilletRound).isEmpty());
    Owned straight{makeFillet(&first, &back, FilletStraight)};
    EXPECT_EQ(straight.list.size(), 1);

    // The line x = 5 crosses y = 0 at (5,0), 5 short of the first line's end at x = 10, so
    // extending forward cannot reach it.
    const Line behind({5, 5}, {5, 10}); // tangents meet behind first's end
    EXPECT_TRUE(makeFillet(&first, &behind, FilletCorner).isEmpty());
    EXPECT_TRUE(makeFillet(&first, &first, 3).isEmpty());
}

TEST(Fillet, RoundIsTangentToBothEnds)
{
    // Symmetric corners: the arc meets both segments at their ends, tangent to them.
    QRandomGenerator rng(11);
    for (int i = 0; i < 50; ++i) {
        const double turn = 0.2 + rng.bounded(2.5) * (rng.bounded(2) ? 1 : -1);
        const double gap = 1 + rng.bounded(5.0);
        // The first line stops gap before the origin and the second starts gap after it, so the
        // tangents meet at the origin at equal distances. A quarter turn with gap 2 gives the ends
        // (-2,0) and (0,2) and the centre (-2,2). The gap stays below 6, so both lines keep a
        // length above 4.
        const Line first({-10, 0}, {-gap, 0});
        const Point2d s(gap * std::cos(turn), gap * std::sin(turn));
        const Line second(s, Point2d(10 * std::cos(turn), 10 * std::sin(turn)));
        Owned r{makeFillet(&first, &second, FilletRound)};
        ASSERT_EQ(r.list.size(), 1);
        const auto* arc = static_cast<const Arc*>(r.list[0]);
        EXPECT_EQ(arc->start, first.end);
        EXPECT_EQ(arc->end, second.start);
        // Tangency: the radius at each end is perpendicular to the segment there.
        const Vector2d r1 = arc->start - arc->center, r2 = arc->end - arc->center;
        const Vector2d d1 = first.end - first.start, d2 = second.end - second.start;
        EXPECT_NEAR(r1.x * d1.x + r1.y * d1.y, 0, 1e-9);
        EXPECT_NEAR(r2.x * d2.x + r2.y * d2.y, 0, 1e-9);
        // Equal radii put both ends on one circle.
        EXPECT_NEAR(r1.magnitude(), r2.magnitude(), 1e-9);
        // The arc's own end tangents line up with the segments.
        const Vector2d a1 = arc->getStartTangent().direction, a2 = arc->getEndTangent().direction;
        // A zero cross product only says the directions are parallel; the sign of the dot product
        // that follows tells which way the tangent points.
        EXPECT_NEAR(a1.x * d1.y - a1.y * d1.x, 0, 1e-9);
        EXPECT_LT(a1.x * d1.x + a1.y * d1.y, 0); // the arc leaves backward from its start
        EXPECT_NEAR(a2.x * d2.y - a2.y * d2.x, 0, 1e-9);
        EXPECT_GT(a2.x * d2.x + a2.y * d2.y, 0);
    }
}

} // namespace fillettest

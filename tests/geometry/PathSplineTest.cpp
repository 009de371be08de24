/*
 * Checks the fitting of a Path to compact curve records and the drawing of such records back into
 * a Path. A record is a type byte followed by fixed-point coordinates, in 9 bytes when flat and 13
 * with z. The constructor reads the path through a PathIterator, which may mirror it, while
 * _genPath scales the shape and places its box at a given point. Some tests fill a spline directly
 * through assign or put to control the exact bytes.
 */
#include "geometry/PathSpline.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds the expected bytes of a flat record: the type, then x and y with the high byte first. 96
// becomes 00 00 00 60 and -1 becomes FF FF FF FF.
QByteArray rec(int type, qint32 x, qint32 y)
{
    QByteArray b;
    b.append(char(type));
    for (qint32 v : {x, y})
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char((v >> shift) & 0xFF));
    return b;
}

} // namespace

TEST(PathSpline, SingleStepGivesTwoOnCurveRecords)
{
    Path p(1);
    p.put(3, 4, 0);
    p.put(4, 4, 0);
    const PathSpline s(PathIterator(p, 0), 1.5, 32);
    // The records hold positions in 1/32 of a unit that are not relative to the origin: x = 3 is
    // stored as 96. _genPath takes the origin off again, which is why the path drawn below starts
    // exactly at (10, 20).
    EXPECT_EQ(s.points(), rec(0, 3 * 32, 4 * 32) + rec(0, 4 * 32, 4 * 32));
    EXPECT_FALSE(s.hasZ());
    EXPECT_EQ(s.originX(), 3);
    EXPECT_EQ(s.width(), 1);
    EXPECT_FALSE(s.isClosed());

    Path back(1);
    s._genPath(&back, 1, 1, 1, 10, 20, 0);
    EXPECT_EQ(back.startX(), 10);
    EXPECT_EQ(back.startY(), 20);
    ASSERT_EQ(back.stepCount(), 1);
    EXPECT_EQ(Path::stepCode(back.step(0)), 4);
}

TEST(PathSpline, FixedPointRoundsHalfAwayFromZero)
{
    PathSpline s;
    s.assign(32, 0, 0, 0, 0, 0, 0, QByteArray(), false, false);
    // At scale 32 these come to exactly -0.5 and 0.5. Truncation would give 0 for both, and adding
    // a half before flooring would give 0 for the first.
    s.put(PathSpline::OnCurve, -0.5 / 32, 0.5 / 32, 0);
    EXPECT_EQ(s.points(), rec(0, -1, 1));
}

TEST(PathSpline, ZMakesEveryRecordThirteenBytes)
{
    // A flat record is 1 + 2 * 4 = 9 bytes. One raised point is enough to add four bytes of z to
    // each record of the spline, giving 13.
    Path flat(1);
    flat.put(0, 0, 0);
    flat.put(10, 0, 0);
    const PathSpline a(PathIterator(flat, 0), 1.5, 1);
    EXPECT_EQ(a.points().size() % 9, 0);
    EXPECT_EQ(a.recordSize(), 9);

    Path raised(1);
    raised.put(0, 0, 0);
    raised.put(5, 0, 0);
    raised.put(10, 0, 2);
    const PathSpline b(PathIterator(raised, 0), 1.5, 1);
    EXPECT_TRUE(b.hasZ());
    EXPECT_EQ(b.points().size() % 13, 0);
    EXPECT_EQ(b.depth(), 2);
}

TEST(PathSpline, CircleFitsAndRegeneratesClosed)
{
    Path p(1);
    // Centre 100 and radius 40 put the box at 60 to 140, hence the origin near 60 and the size
    // near 80.
    p.putOval(100, 100, 40, 40, 0, 0);
    const PathSpline s(PathIterator(p, 0), 1.5, 32);
    EXPECT_TRUE(s.isClosed());
    EXPECT_NEAR(s.originX(), 60, 1.5);
    EXPECT_NEAR(s.originY(), 60, 1.5);
    EXPECT_NEAR(s.width(), 80, 3);
    EXPECT_NEAR(s.height(), 80, 3);
    // Far fewer records than raster steps.
    EXPECT_LT(s.points().size() / 9, p.stepCount() / 4);

    // Regenerated at twice the size, moved to (5, 5).
    Path big(1);
    s._genPath(&big, 2, 2, 1, 5, 5, 0);
    EXPECT_NEAR(big.minX(), 5, 1e-9);
    EXPECT_NEAR(big.maxX(), 5 + 2 * s.width(), 1.0);
    EXPECT_TRUE(big.isClosed());
}

TEST(PathSpline, MirroredIteratorMirrorsAboutStart)
{
    Path p(1);
    p.put(10, 10, 0);
    p.put(20, 15, 0);
    // The end is 10 to the right of the start, so mirrored it lies 10 to the left, at x = 0, and
    // the box runs from 0 to 10.
    const PathSpline s(PathIterator(p, PathIterator::MirrorX), 1.5, 1);
    EXPECT_EQ(s.originX(), 0);
    EXPECT_EQ(s.width(), 10);
}

TEST(PathSpline, MirrorAboutOwnCentreKeepsBox)
{
    Path p(1);
    p.put(0, 0, 0);
    p.put(30, 10, 0);
    p.put(40, 40, 0);
    const PathSpline s(PathIterator(p, 0), 1.5, 32);
    const double cx = s.originX() + s.width() / 2, cy = s.originY() + s.height() / 2;
    // Mirroring about c sends the box's far edge to 2c minus that edge. With c at the centre that
    // is the old near edge, so the box stays in place.
    const PathSpline m(&s, PathSpline::MirrorXY, cx, cy);
    EXPECT_DOUBLE_EQ(m.originX(), s.originX());
    EXPECT_DOUBLE_EQ(m.originY(), s.originY());
    EXPECT_EQ(m.width(), s.width());
    EXPECT_EQ(m.points().size(), s.points().size());

    const PathSpline mx(&s, PathSpline::MirrorX, 0, 0);
    // About 0, the far edge originX + width becomes the new near edge with its sign changed.
    EXPECT_DOUBLE_EQ(mx.originX(), -s.originX() - s.width());
    EXPECT_EQ(mx.originY(), s.originY());
    Path a(1), b(1);
    s._genPath(&a, 1, 1, 1, 0, 0, 0);
    mx._genPath(&b, 1, 1, 1, 0, 0, 0);
    EXPECT_EQ(a.startX(), 0);
    EXPECT_EQ(b.startX(), s.width()); // the start went to the far side
}

TEST(PathSpline, TypeAboveOneStopsTheDrawing)
{
    PathSpline s;
    // The type 2 record ends the drawing, so the valid record after it is never reached and the
    // path stays at (5, 0).
    s.assign(1, 0, 0, 0, 0, 0, 0, rec(0, 0, 0) + rec(0, 5, 0) + rec(2, 9, 9) + rec(0, 5, 5), false, false);
    Path p(1);
    s._genPath(&p, 1, 1, 1, 0, 0, 0);
    EXPECT_EQ(p.currentX(), 5);
    EXPECT_EQ(p.currentY(), 0);

    // A record cut short is not read.
    s.assign(1, 0, 0, 0, 0, 0, 0, rec(0, 1, 1) + rec(0, 3, 1).left(5), false, false);
    Path q(1);
    s._genPath(&q, 1, 1, 1, 0, 0, 0);
    EXPECT_EQ(q.stepCount(), 0);
}

TEST(PathSpline, EmptyPathGivesEmptySpline)
{
    const Path p(4);
    // A scale of 0 makes the spline take the path's own, here 4.
    const PathSpline s(PathIterator(p, 0), 1.5, 0);
    EXPECT_EQ(s.scale(), 4);
    EXPECT_TRUE(s.points().isEmpty());
    EXPECT_FALSE(s.isClosed());
    EXPECT_EQ(s.width(), 0);
}

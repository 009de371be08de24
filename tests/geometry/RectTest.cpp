/*
 * Tests the floating-point rectangle Rect2d beside its integer counterpart Rect2di, above all
 * where the two differ or where converting to and from QRect changes a value. Both keep two
 * corners, and touching edges count as overlap. Rounding differs by operation: conversion to QRect
 * rounds to nearest, the integer hull rounds outwards, and integer division and translation
 * truncate.
 */
#include "geometry/Rect2d.h"
#include "geometry/Rect2di.h"

#include <QRect>

#include <gtest/gtest.h>

namespace recttest {

using namespace TykMath;

TEST(Rect2d, ConstructsFromOriginAndSize)
{
    // The four numbers are x, y, width and height, whereas the two-point constructor takes
    // corners; (2, 3, 4, 5) ends at (6, 8).
    const Rect2d r(2, 3, 4, 5);
    EXPECT_EQ(r.topLeft(), Point2d(2, 3));
    EXPECT_EQ(r.bottomRight(), Point2d(6, 8));
    EXPECT_EQ(r.topRight(), Point2d(6, 3));
    EXPECT_EQ(r.bottomLeft(), Point2d(2, 8));
    EXPECT_DOUBLE_EQ(r.area(), 20.0);
    EXPECT_EQ(r.center(), Point2d(4, 5.5));
    EXPECT_EQ(Rect2di(2, 3, 4, 5).qRect(), QRect(2, 3, 4, 5));
}

TEST(Rect2d, QRectRoundsHalfAwayFromZero)
{
    struct Case {
        Rect2d rect;
        QRect expected;
    };
    // Halves go outwards on both sides of zero: -0.5 gives -1, 0.5 gives 1 and -2.5 gives -3.
    const Case cases[] = {
        {Rect2d(-0.5, 0.5, 2.5, 1.49), QRect(-1, 1, 3, 1)},
        {Rect2d(0.49, -0.49, 0.5, 0.5), QRect(0, 0, 1, 1)},
        {Rect2d(-1.5, -2.5, 1.0, 1.0), QRect(-2, -3, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rect.qRect(), c.expected) << c.rect.x1 << "," << c.rect.y1;
}

TEST(Rect2d, IntegerHullFloorsAndCeils)
{
    // The top left is floored and the bottom right is ceiled, so the hull never cuts into the
    // source; 4.0 is whole and stays 4.
    const Rect2di r(Rect2d(Point2d(0.2, -0.2), Point2d(3.1, 4.0)));
    EXPECT_EQ(r, Rect2di(QPoint(0, -1), QPoint(4, 4)));
    // The margin of 2 is added on each side after the hull is taken.
    const Rect2di padded(Rect2d(Point2d(0.2, -0.2), Point2d(3.1, 4.0)), 2);
    EXPECT_EQ(padded, Rect2di(QPoint(-2, -3), QPoint(6, 6)));
}

TEST(Rect2d, QRectRoundTripLosesOneUnit)
{
    const QRect q(10, 20, 30, 40);
    // QRect's right edge is x + width - 1 = 39. Rect2di takes 39 as its corner, so the width read
    // back is 39 - 10 = 29.
    const QRect back = Rect2di(q).qRect();
    EXPECT_EQ(back.width(), 29);
    EXPECT_EQ(back.height(), 39);
    EXPECT_EQ(back.topLeft(), q.topLeft());
    // Rect2d keeps the inclusive edges as they are.
    const Rect2d d(q);
    EXPECT_EQ(d.bottomRight(), Point2d(39, 59));
}

TEST(Rect2d, TouchingRectanglesIntersect)
{
    const Rect2d a(0, 0, 1, 1);
    EXPECT_TRUE(a.intersects(Rect2d(1, 0, 1, 1)));
    // Sharing an edge yields a rectangle of zero width, not the default one returned for
    // rectangles that lie apart.
    EXPECT_EQ(a & Rect2d(1, 0, 1, 1), Rect2d(Point2d(1, 0), Point2d(1, 1)));
    EXPECT_FALSE(a.intersects(Rect2d(2, 0, 1, 1)));
    EXPECT_EQ(a & Rect2d(2, 0, 1, 1), Rect2d());

    const Rect2di ai(0, 0, 1, 1);
    EXPECT_TRUE(ai.intersects(Rect2di(1, 0, 1, 1)));
    EXPECT_EQ(ai & Rect2di(1, 0, 1, 1), Rect2di(QPoint(1, 0), QPoint(1, 1)));
    EXPECT_EQ(ai & Rect2di(2, 0, 1, 1), Rect2di());
}

TEST(Rect2d, UnionOfEmptyRectangleDiffersBetweenTypes)
{
    // Rect2di treats an empty left side as "nothing yet"; Rect2d takes it literally.
    const Rect2di emptyI(QPoint(3, 3), QPoint(3, 5));
    const Rect2di other(10, 10, 2, 2);
    EXPECT_EQ(emptyI | other, other);
    const Rect2d emptyD(Point2d(3, 3), Point2d(3, 5));
    // The corner (3, 3) of the zero-width rectangle is kept, which stretches the union.
    EXPECT_EQ(emptyD | Rect2d(10, 10, 2, 2), Rect2d(Point2d(3, 3), Point2d(12, 12)));
    // A non-empty Rect2di unites normally, and the right side is not tested.
    EXPECT_EQ(Rect2di(0, 0, 1, 1) | Rect2di(QPoint(5, 5), QPoint(5, 5)), Rect2di(QPoint(0, 0), QPoint(5, 5)));
}

TEST(Rect2d, UnionWithPointGrowsBothTypes)
{
    EXPECT_EQ(Rect2d(0, 0, 1, 1) | Point2d(5, -2), Rect2d(Point2d(0, -2), Point2d(5, 1)));
    EXPECT_EQ(Rect2di(0, 0, 1, 1) | QPoint(5, -2), Rect2di(QPoint(0, -2), QPoint(5, 1)));
    Rect2d grown(0, 0, 1, 1);
    grown |= Point2d(0.5, 0.5);
    EXPECT_EQ(grown, Rect2d(0, 0, 1, 1));
}

TEST(Rect2d, ContainsIsClosedFuzzyContainsIsStrict)
{
    const Rect2d r(0, 0, 2, 2);
    EXPECT_TRUE(r.contains(Point2d(2, 1)));
    // With no tolerance a point on the edge is outside; a positive tolerance widens the rectangle
    // enough to take it in.
    EXPECT_FALSE(r.fuzzyContains(Point2d(2, 1), 0.0));
    EXPECT_TRUE(r.fuzzyContains(Point2d(2, 1), 0.001));
    EXPECT_TRUE(r.contains(Rect2d(0, 0, 2, 2)));
    EXPECT_FALSE(r.fuzzyContains(Rect2d(0, 0, 2, 2), 0.0));
    EXPECT_TRUE(Rect2di(0, 0, 2, 2).contains(QPoint(2, 2)));
}

TEST(Rect2d, MarginsMovesAndScales)
{
    Rect2d r(1, 1, 2, 2);
    EXPECT_EQ(r.padded(1), Rect2d(0, 0, 4, 4));
    EXPECT_EQ(r.translated(Vector2d(1, -1)), Rect2d(2, 0, 2, 2));
    EXPECT_EQ(r.centered(Point2d(0, 0)), Rect2d(-1, -1, 2, 2));
    // Scaling acts on both corners, so the position moves too: (1, 1)-(3, 3) becomes (2, 2)-(6,
    // 6).
    r *= 2;
    EXPECT_EQ(r, Rect2d(2, 2, 4, 4));
    r /= 4;
    EXPECT_EQ(r, Rect2d(0.5, 0.5, 1, 1));
    EXPECT_EQ(Rect2d(Size2d(3, 4)), Rect2d(0, 0, 3, 4));
}

TEST(Rect2di, CentresRoundOddExtentsUp)
{
    const Rect2di r(0, 0, 5, 4);
    // Half of 5 is 2.5, which becomes 3. Centring below uses the same half, so x1 = 10 - 3 = 7.
    EXPECT_EQ(r.relCenter(), Point2d(3, 2));
    EXPECT_EQ(r.translated(10, 20).absCenter(), Point2d(13, 22));
    const Rect2di c = r.centered(Point2d(10, 10));
    EXPECT_EQ(c.x1, 7);
    EXPECT_EQ(c.y1, 8);
    EXPECT_EQ(c.size(), QSize(5, 4));
}

TEST(Rect2di, DivisionTruncatesTowardZero)
{
    Rect2di r(QPoint(-7, -3), QPoint(7, 3));
    // -7 / 2 gives -3, not -4, so the rectangle shrinks evenly around zero.
    r /= 2;
    EXPECT_EQ(r, Rect2di(QPoint(-3, -1), QPoint(3, 1)));
}

TEST(Rect2di, TranslateByPointTruncates)
{
    Rect2di r(0, 0, 2, 2);
    // The sum is truncated, not the offset: y1 = -0.6 becomes 0 and y2 = 1.4 becomes 1, so the
    // height drops from 2 to 1.
    r.translate(Point2d(1.7, -0.6));
    EXPECT_EQ(r, Rect2di(QPoint(1, 0), QPoint(3, 1)));
}

TEST(RectDeathTest, DivisionByZeroIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Rect2d d(0, 0, 1, 1);
    // The expected text is a regular expression, so the parentheses are escaped to match
    // literally.
    EXPECT_DEATH(d /= 0.0, "Rect2d::operator /=\\(\\): division by zero!");
    Rect2di i(0, 0, 1, 1);
    EXPECT_DEATH(i /= 0, "Rect2di::operator /=\\(\\): division by zero!");
}

} // namespace recttest

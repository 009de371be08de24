// Cubic Bezier fitting: two-point runs, exact fits, the square-of-tolerance rule for Newton
// rounds, the split at the later of equal worst points and the depth limit.
#include "paths/BezierFit.h"
#include "paths/TypedSegment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bezierfittest {

namespace {

void expectNear(const QPointF& a, const QPointF& b, double tol)
{
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
}

} // namespace

TEST(BezierFit, TwoPointsGiveHandlesAThirdOfTheChord)
{
    const QList<QPointF> p = {{0, 0}, {30, 0}};
    QList<QPointF> out;
    fitCubicBeziers(p, 0, 1, out, 0, {0, 1}, {0, 1}, 1.0);
    ASSERT_EQ(out.size(), 4);
    expectNear(out[1], {0, 10}, 1e-12);
    expectNear(out[2], {30, 10}, 1e-12);

    out.clear();
    fitCubicBeziers(p, 0, 1, out, 0, {1, 0}, {-1, 0}, 1.0);
    expectNear(out[1], {10, 0}, 1e-12);
    expectNear(out[2], {20, 0}, 1e-12);
}

TEST(BezierFit, CollinearEvenlySpacedPointsGiveOneBezier)
{
    QList<QPointF> p;
    for (int i = 0; i <= 10; ++i)
        p.append({i * 3.0, i * 4.0});
    QList<QPointF> out;
    fitCubicBeziers(p, 0, 10, out, 0, {0.6, 0.8}, {-0.6, -0.8}, 0.1);
    ASSERT_EQ(out.size(), 4);
    expectNear(out[0], p[0], 0);
    expectNear(out[3], p[10], 0);
}

TEST(BezierFit, ArcWithinTolerance)
{
    QList<QPointF> p;
    for (int i = 0; i <= 60; ++i) {
        const double a = M_PI * i / 60;
        p.append({100 * std::cos(a), 100 * std::sin(a)});
    }
    QList<QPointF> out;
    fitCubicBeziers(p, 0, 60, out, 0, {0, 1}, {0, 1}, 0.5);
    ASSERT_GE(out.size(), 8);
    ASSERT_EQ(out.size() % 4, 0);
    for (qsizetype k = 0; k < out.size(); k += 4) {
        for (int j = 0; j <= 10; ++j) {
            const QPointF q = cubicPointAt(&out[k], j / 10.0);
            EXPECT_NEAR(std::hypot(q.x(), q.y()), 100, 0.6);
        }
    }
}

TEST(BezierFit, FitErrorPicksTheLaterOfEqualWorstPoints)
{
    const QList<QPointF> p = {{0, 0}, {10, 2}, {20, -2}, {30, 0}};
    const QPointF line[4] = {{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    const QList<double> u = {0, 1.0 / 3, 2.0 / 3, 1};
    int worst = -1;
    EXPECT_NEAR(bezierFitError(p, 0, 3, line, u, &worst), 2, 1e-12);
    EXPECT_EQ(worst, 2);
    const QList<QPointF> two = {{0, 0}, {30, 0}};
    EXPECT_EQ(bezierFitError(two, 0, 1, line, {0, 1}, &worst), 0);
    EXPECT_EQ(worst, 1);
}

TEST(BezierFit, ErrorOfASquareOfTheToleranceGoesStraightToTheSplit)
{
    // A zigzag no single cubic fits: with tolerance 0.5 the error (far above 0.25) skips the
    // Newton rounds and splits at the worst point, so every point is an end of some cubic.
    const QList<QPointF> p = {{0, 0}, {10, 3}, {20, -3}, {30, 3}, {40, 0}};
    QList<QPointF> out;
    fitCubicBeziers(p, 0, 4, out, 0, {1, 0}, {-1, 0}, 0.5);
    ASSERT_EQ(out.size(), 16);
    for (int k = 0; k < 4; ++k) {
        expectNear(out[4 * k], p[k], 0);
        expectNear(out[4 * k + 3], p[k + 1], 0);
    }
}

TEST(BezierFit, BeyondTheDepthLimitTheTwoPointBezierClosesTheRun)
{
    const QList<QPointF> p = {{0, 0}, {10, 30}, {20, -30}, {30, 0}};
    QList<QPointF> out;
    fitCubicBeziers(p, 0, 3, out, 41, {1, 0}, {-1, 0}, 0.1);
    ASSERT_EQ(out.size(), 4);
    expectNear(out[1], {10, 0}, 1e-12);
    expectNear(out[2], {20, 0}, 1e-12);
}

TEST(BezierFit, HandlesAreCappedAtHalfTheChord)
{
    // Points bulging far out along the tangents ask for long handles.
    const QList<QPointF> p = {{0, 0}, {0, 50}, {10, 50}, {10, 0}};
    const QList<double> u = {0, 0.45, 0.55, 1};
    QPointF q[4];
    fitBezierHandles(p, 0, 3, u, {0, 1}, {0, 1}, q);
    EXPECT_NEAR(q[1].y(), 5, 1e-12);
    EXPECT_NEAR(q[2].y(), 5, 1e-12);
}

} // namespace bezierfittest

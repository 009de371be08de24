#include "geometry/CurveFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace curvefittest {

using P = Point3d<double>;

TEST(CurveFit, TwoPointsAreStraight)
{
    const QList<P> pts{{0, 0, 0}, {3, 4, 0}};
    P tangent, out[4];
    ErrorStruct e;
    int kind = 0;
    EXPECT_EQ(fitSpline(pts, 1, &tangent, 0.1, 0.02, &e, &kind, out), 1);
    EXPECT_EQ(kind, FitLine);
    EXPECT_EQ(out[0], pts[0]);
    EXPECT_EQ(out[1], pts[1]);
    EXPECT_NEAR(tangent.x, 0.6, 1e-12);
    EXPECT_NEAR(tangent.y, 0.8, 1e-12);
}

TEST(CurveFit, CollinearPointsAreStraightWithZeroError)
{
    const QList<P> pts{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
    P tangent, out[4];
    ErrorStruct e;
    e.maxError = 99;
    int kind = 0;
    EXPECT_EQ(fitSpline(pts, 2, &tangent, 0.1, 0.02, &e, &kind, out), 2);
    EXPECT_EQ(kind, FitLine);
    EXPECT_EQ(e.maxError, 0.0);
    EXPECT_EQ(out[1], pts[2]);
}

TEST(CurveFit, QuarterCircleIsOneCubicWithinTolerance)
{
    QList<P> pts;
    for (int i = 0; i <= 20; ++i) {
        const double a = i * std::numbers::pi / 40;
        pts.append({10 * std::cos(a), 10 * std::sin(a), 0});
    }
    P tangent, out[4];
    ErrorStruct e;
    int kind = 0;
    EXPECT_EQ(fitSpline(pts, 20, &tangent, 0.5, 0.1, &e, &kind, out), 20);
    EXPECT_EQ(kind, FitCubic);
    EXPECT_LT(e.maxError, 0.5);
    EXPECT_EQ(out[0], pts[0]);
    EXPECT_EQ(out[3], pts[20]);
    // The control points leave along the estimated end tangents.
    const P t0 = estimateTangent(pts, 0), t1 = estimateTangent(pts, 20);
    EXPECT_NEAR((out[1] - out[0]).cross(t0).z, 0, 1e-9);
    EXPECT_NEAR((out[3] - out[2]).cross(t1).z, 0, 1e-9);
    EXPECT_GT((out[1] - out[0]).dot(t0), 0);
    EXPECT_GT((out[3] - out[2]).dot(t1), 0);
    // On return the tangent is the forward estimate at the end point.
    EXPECT_EQ(tangent, t1);

    // A tight tolerance splits the arc into a shorter first piece.
    tangent = P();
    EXPECT_LT(fitSpline(pts, 20, &tangent, 0.02, 0.004, &e, &kind, out), 20);
}

TEST(CurveFit, CornerIsSplitAtTheWorstPoint)
{
    // An L: the fit cannot hold it within the tolerance and ends at the corner.
    QList<P> pts;
    for (int i = 0; i <= 10; ++i)
        pts.append({double(i), 0, 0});
    for (int i = 1; i <= 10; ++i)
        pts.append({10, double(i), 0});
    P tangent, out[4];
    ErrorStruct e;
    int kind = 0;
    const int end = fitSpline(pts, 20, &tangent, 0.1, 0.02, &e, &kind, out);
    EXPECT_LT(end, 20);
    EXPECT_GE(end, 1);
    // Continuing from the returned point covers the rest of the run.
    int start = end, pieces = 1;
    while (start < 20 && pieces < 40) {
        const QList<P> rest = pts.mid(start);
        start += fitSpline(rest, rest.size() - 1, &tangent, 0.1, 0.02, &e, &kind, out);
        ++pieces;
    }
    EXPECT_EQ(start, 20);
}

TEST(CurveFit, ZRunsLinearlyAlongCubic)
{
    QList<P> pts;
    for (int i = 0; i <= 10; ++i) {
        const double a = i * std::numbers::pi / 20;
        pts.append({10 * std::cos(a), 10 * std::sin(a), double(i)});
    }
    P tangent, out[4];
    ErrorStruct e;
    int kind = 0;
    fitSpline(pts, 10, &tangent, 0.5, 0.01, &e, &kind, out);
    ASSERT_EQ(kind, FitCubic);
    EXPECT_NEAR(out[1].z, 10.0 / 3, 1e-12);
    EXPECT_NEAR(out[2].z, 20.0 / 3, 1e-12);
}

} // namespace curvefittest

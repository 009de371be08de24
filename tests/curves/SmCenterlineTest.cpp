// Centre lines of closed outlines: veins from the corners, their depth curves and the innermost
// loops.
#include "curves/SmCompositeCurve.h"
#include "curves/SmCurve.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using nurbs::Spline;
using nurbs::Vec3;

namespace {

SmCompositeCurve square(double side)
{
    SmCompositeCurve c;
    double p[5][2] = {{0, 0}, {side, 0}, {side, side}, {0, side}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        SmCurve l;
        l.makeLine(p[i][0], p[i][1], 0, p[i + 1][0], p[i + 1][1], 0);
        c.addCurve(l.getCurve());
    }
    return c;
}

double distanceToSquare(const Vec3& p, double side)
{
    return std::min({p.x, p.y, side - p.x, side - p.y});
}

} // namespace

TEST(SmCenterline, EmptyOutlineOrNoDepthGivesNothing)
{
    SmCompositeCurve empty, flat, deep;
    EXPECT_EQ(empty.centerline(10, &flat, &deep), 0);
    SmCompositeCurve sq = square(100);
    EXPECT_EQ(sq.centerline(0, &flat, &deep), 0);
    EXPECT_EQ(sq.centerline(-5, &flat, &deep), 0);
    EXPECT_EQ(flat.getNumberOfCurves(), 0u);
}

TEST(SmCenterline, SquareVeinsRunFromTheCornersAlongTheDiagonals)
{
    SmCompositeCurve sq = square(100);
    SmCompositeCurve flat, deep;
    int n = sq.centerline(30, &flat, &deep);
    ASSERT_GE(n, 4);
    EXPECT_EQ(flat.getNumberOfCurves(), unsigned(n));
    int fromCorners = 0;
    for (int i = 0; i < 4; ++i) {
        const Spline& v = flat.curves()[size_t(i)];
        Vec3 a = v.startPoint(), b = v.endPoint();
        bool corner = (a.x == 0 || a.x == 100) && (a.y == 0 || a.y == 100);
        fromCorners += corner;
        // Along a diagonal toward the inside.
        EXPECT_TRUE(std::fabs(b.x - b.y) < 1e-6 || std::fabs(b.x + b.y - 100) < 1e-6);
        EXPECT_LT(distanceToSquare(a, 100), distanceToSquare(b, 100));
    }
    EXPECT_EQ(fromCorners, 4);
    // The deep veins sink by their distance from the outline.
    ASSERT_GE(deep.getNumberOfCurves(), 4u);
    for (int i = 0; i < 4; ++i) {
        const Spline& v = deep.curves()[size_t(i)];
        Vec3 e = v.endPoint();
        EXPECT_NEAR(e.z, -distanceToSquare(e, 100), 1e-6);
    }
}

TEST(SmCenterline, OutlineCollapsingEarlyLowersTheInnermostLoops)
{
    // Steps of 12: the square has shrunk away before the depth of 60 is reached.
    SmCompositeCurve sq = square(40);
    SmCompositeCurve flat, deep;
    int n = sq.centerline(60, &flat, &deep);
    ASSERT_EQ(n, 4);
    // The four corner veins met in the middle.
    for (const Spline& v : flat.curves()) {
        EXPECT_NEAR(v.endPoint().x, 20, 1e-6);
        EXPECT_NEAR(v.endPoint().y, 20, 1e-6);
    }
    ASSERT_EQ(deep.getNumberOfCurves(), 4u);
    EXPECT_NEAR(deep.curves()[0].endPoint().z, -20, 1e-6);
    for (const Spline& c : deep.curves())
        for (int k = 0; k <= 4; ++k)
            EXPECT_LE(c.point(c.startParam() + (c.endParam() - c.startParam()) * k / 4).z, 1e-9);
}

TEST(SmCenterline, SquaresShrinkingToAPointWithinTheDepthStayQuick)
{
    // The four corner veins meet in the middle before the depth is reached: no stem may march
    // on from there out of the square.
    for (double side : {50.0, 60.0}) {
        SmCompositeCurve sq = square(side);
        SmCompositeCurve flat, deep;
        auto start = std::chrono::steady_clock::now();
        int n = sq.centerline(30, &flat, &deep);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Milliseconds normally; the runaway march took over a minute.
        EXPECT_LT(seconds, 5.0) << side;
        ASSERT_GE(n, 4) << side;
        ASSERT_GE(flat.getNumberOfCurves(), 4u) << side;
        int fromCorners = 0;
        for (int i = 0; i < 4; ++i) {
            const Spline& v = flat.curves()[size_t(i)];
            Vec3 a = v.startPoint(), b = v.endPoint();
            fromCorners += (a.x == 0 || a.x == side) && (a.y == 0 || a.y == side);
            EXPECT_TRUE(std::fabs(b.x - b.y) < 1e-6 || std::fabs(b.x + b.y - side) < 1e-6) << side;
            EXPECT_LT(distanceToSquare(a, side), distanceToSquare(b, side)) << side;
        }
        EXPECT_EQ(fromCorners, 4) << side;
    }
}

TEST(SmCenterline, CurvesRunOnSeveralThreadsAtOnce)
{
    // Render threads use curves too: nothing in the kernel layer or the centre line is shared.
    std::vector<std::thread> threads;
    std::vector<int> counts(4, -1);
    std::vector<long long> offsets(4, -1);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([i, &counts, &offsets] {
            SmCompositeCurve sq = square(40 + 10 * i);
            SmCompositeCurve flat, deep, out;
            counts[size_t(i)] = sq.centerline(30, &flat, &deep);
            offsets[size_t(i)] = sq.offset(3, false, false, &out);
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(counts[size_t(i)], 4) << i;
        EXPECT_GT(offsets[size_t(i)], 0) << i;
    }
}

// Centre lines of closed outlines: veins from the corners, their depth curves and the innermost
// loops.
#include "curves/SmCompositeCurve.h"
#include "curves/SmCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace smcenterlinetest {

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

namespace {

struct Polygon {
    std::vector<Vec3> corners; // counter-clockwise

    SmCompositeCurve outline() const
    {
        SmCompositeCurve c;
        for (size_t i = 0; i < corners.size(); ++i) {
            const Vec3& a = corners[i];
            const Vec3& b = corners[(i + 1) % corners.size()];
            SmCurve l;
            l.makeLine(a.x, a.y, 0, b.x, b.y, 0);
            c.addCurve(l.getCurve());
        }
        return c;
    }

    // Distances from p to each side, nearest first.
    std::vector<double> sideDistances(const Vec3& p) const
    {
        std::vector<double> out;
        for (size_t i = 0; i < corners.size(); ++i) {
            Vec3 a = corners[i], b = corners[(i + 1) % corners.size()];
            Vec3 ab = b - a;
            double u = std::clamp((p - a).dot(ab) / ab.dot(ab), 0.0, 1.0);
            out.push_back((a + ab * u).distanceTo(Vec3(p.x, p.y, 0)));
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    bool contains(const Vec3& p) const
    {
        if (sideDistances(p).front() < 1e-6)
            return true;
        bool in = false;
        for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
            const Vec3 &a = corners[i], &b = corners[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    }
};

Polygon rectangle(double w, double h)
{
    return {{Vec3(0, 0, 0), Vec3(w, 0, 0), Vec3(w, h, 0), Vec3(0, h, 0)}};
}

std::vector<Vec3> samples(const Spline& c)
{
    std::vector<Vec3> out;
    for (int k = 0; k <= 40; ++k)
        out.push_back(c.point(c.startParam() + (c.endParam() - c.startParam()) * k / 40));
    return out;
}

// Every point of every centre line lies inside the outline, about as far from two of its sides
// (the tracing balances to within 1.0).
void expectInsideAndBalanced(const Polygon& shape, const SmCompositeCurve& flat, const char* name)
{
    for (const Spline& c : flat.curves())
        for (const Vec3& p : samples(c)) {
            EXPECT_TRUE(shape.contains(p)) << name << " (" << p.x << ", " << p.y << ")";
            std::vector<double> d = shape.sideDistances(p);
            EXPECT_LE(d[1] - d[0], 1.0) << name << " (" << p.x << ", " << p.y << ")";
        }
}

} // namespace

TEST(SmCenterline, LongRectanglesHaveOneMiddleVeinBetweenTheMeetingPoints)
{
    // Deeper than half the width: the rectangle shrinks to its middle line before the depth.
    struct Case {
        double w, h, depth;
    } cases[] = {{30, 90, 20}, {20, 200, 15}, {40, 100, 25}, {30, 90, 40}, {90, 30, 20}, {200, 20, 15}};
    for (const Case& given : cases) {
        std::string name = std::to_string(int(given.w)) + "x" + std::to_string(int(given.h));
        Polygon shape = rectangle(given.w, given.h);
        SmCompositeCurve outline = shape.outline(), flat, deep;
        // A wide rectangle is checked as the tall one it becomes with x and y swapped.
        const bool wide = given.w > given.h;
        const Case k = wide ? Case{given.h, given.w, given.depth} : given;
        int n = outline.centerline(k.depth, &flat, &deep);
        ASSERT_GE(n, 5) << name;
        expectInsideAndBalanced(shape, flat, name.c_str());
        auto tall = [wide](const Vec3& p) { return wide ? Vec3(p.y, p.x, p.z) : p; };
        const double half = k.w / 2;
        const Vec3 low(half, half, 0), high(half, k.h - half, 0);
        auto isCorner = [&](const Vec3& p) { return (p.x == 0 || p.x == k.w) && (p.y == 0 || p.y == k.h); };
        auto isMeeting = [&](const Vec3& p) { return p.distanceTo(low) < 1e-6 || p.distanceTo(high) < 1e-6; };
        int middle = 0, fromCorners = 0;
        for (const Spline& c : flat.curves()) {
            Vec3 a = tall(c.startPoint()), b = tall(c.endPoint());
            if (isCorner(a)) {
                // A corner's bisector ends where it meets its neighbour's.
                ++fromCorners;
                EXPECT_TRUE(isMeeting(b)) << name << " corner vein ends at (" << b.x << ", " << b.y << ")";
                continue;
            }
            // The middle vein runs along the long axis from one meeting point to the other and no
            // further.
            ++middle;
            EXPECT_TRUE(isMeeting(a) && isMeeting(b) && a.distanceTo(b) > 1.0)
                << name << " middle vein from (" << a.x << ", " << a.y << ") to (" << b.x << ", " << b.y
                << ")";
            for (const Vec3& q : samples(c)) {
                Vec3 p = tall(q);
                EXPECT_NEAR(p.x, half, 1e-6) << name;
                EXPECT_GE(p.y, half - 1e-6) << name;
                EXPECT_LE(p.y, k.h - half + 1e-6) << name;
            }
        }
        EXPECT_EQ(fromCorners, 4) << name;
        EXPECT_EQ(middle, 1) << name;
    }
}

TEST(SmCenterline, CentreLinesOfOtherShapesStayInside)
{
    struct Case {
        const char* name;
        Polygon shape;
        double depth;
    } cases[] = {
        {"L",
         {{Vec3(0, 0, 0), Vec3(60, 0, 0), Vec3(60, 20, 0), Vec3(20, 20, 0), Vec3(20, 80, 0), Vec3(0, 80, 0)}},
         15},
        {"trapezoid", {{Vec3(0, 0, 0), Vec3(120, 0, 0), Vec3(100, 40, 0), Vec3(20, 40, 0)}}, 30},
        {"slanted", {{Vec3(0, 0, 0), Vec3(26, 15, 0), Vec3(-19, 93, 0), Vec3(-45, 78, 0)}}, 20},
    };
    for (const Case& k : cases) {
        SmCompositeCurve outline = k.shape.outline(), flat, deep;
        int n = outline.centerline(k.depth, &flat, &deep);
        EXPECT_GT(n, 0) << k.name;
        expectInsideAndBalanced(k.shape, flat, k.name);
    }
}

} // namespace smcenterlinetest

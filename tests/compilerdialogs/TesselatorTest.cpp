#include "compiler/dialogs/Tesselator.h"

#include <QList>

#include <cmath>

#include <gtest/gtest.h>

namespace tesselatortest {

using TykMath::Point2d;
using TykMath::Point3d;

namespace {

double triangleArea(const Point3d& a, const Point3d& b, const Point3d& c)
{
    return std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
}

double totalArea(const QList<Point3d>& t)
{
    double area = 0;
    for (qsizetype i = 0; i + 2 < t.size(); i += 3)
        area += triangleArea(t[i], t[i + 1], t[i + 2]);
    return area;
}

struct Case {
    const char* label;
    QList<Point2d> outline;
    qsizetype triangles;
    double area;
};

} // namespace

TEST(Tesselator, FillsOutlinesWithSeparateTriangles)
{
    const Case cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 2, 100},
        {"square clockwise", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}, 2, 100},
        {"L shape", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, 4, 300},
        {"triangle", {{0, 0}, {4, 0}, {0, 3}}, 1, 6},
        {"two points", {{0, 0}, {4, 0}}, 0, 0},
        {"one point", {{1, 1}}, 0, 0},
        {"empty", {}, 0, 0},
    };
    Tesselator tess;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QList<Point3d> t = tess.triangulate(c.outline, 2.5);
        ASSERT_EQ(t.size(), c.triangles * 3);
        EXPECT_NEAR(totalArea(t), c.area, 1e-9);
        for (const Point3d& p : t)
            EXPECT_EQ(p.z, 2.5);
        EXPECT_EQ(tess.combinedCount(), 0);
    }
}

TEST(Tesselator, ASelfCrossingStarGetsCombinedVerticesAndLeavesItsMiddleOut)
{
    // A pentagram: under the odd winding rule its middle pentagon is outside,
    // so only the five tips are filled, each ending at two crossing points.
    QList<Point2d> star;
    for (int i = 0; i < 5; ++i) {
        const double a = M_PI / 2 + i * 4 * M_PI / 5;
        star.append({100 * std::cos(a), 100 * std::sin(a)});
    }
    Tesselator tess;
    const QList<Point3d> t = tess.triangulate(star, 1);
    EXPECT_EQ(tess.combinedCount(), 5);
    ASSERT_EQ(t.size(), 15);
    // Every tip holds one outer point; the other two are crossings, nearer the middle.
    for (qsizetype i = 0; i < t.size(); i += 3) {
        int outer = 0;
        for (int k = 0; k < 3; ++k)
            if (std::hypot(t[i + k].x, t[i + k].y) > 99)
                ++outer;
        EXPECT_EQ(outer, 1);
    }
    // A second run starts afresh: the records of the first were freed.
    const QList<Point3d> square = tess.triangulate({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0);
    EXPECT_EQ(square.size(), 6);
    EXPECT_EQ(tess.combinedCount(), 0);
}

TEST(Tesselator, CombineCallbackMakesAVertexThatTheRunFrees)
{
    Tesselator tess;
    double coords[3] = {1, 2, 3};
    double* out = nullptr;
    tess.combineCallback(coords, nullptr, nullptr, &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
    EXPECT_EQ(out[2], 3);
    EXPECT_NE(out, coords);
    // The next run frees it (the destructor would otherwise).
    EXPECT_TRUE(tess.triangulate({}, 0).isEmpty());
}

} // namespace tesselatortest

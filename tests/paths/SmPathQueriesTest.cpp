// Queries on smooth paths: sampling, distances, loops, intersection records and the trim
// split, raster conversion, region maps and the thinning of drawn samples.
#include "curves/SmCurve.h"
#include "curves/SmMap.h"
#include "geometry/Path.h"
#include "paths/SmPath.h"
#include "support/RegionMapReference.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <cfloat>
#include <thread>
#include <vector>

namespace smpathqueriestest {

namespace {

// Returns a new curve that the tests hand on to a path. The check is EXPECT because ASSERT returns
// without a value and works only in void functions.
SmCurve* line(double x0, double y0, double x1, double y1)
{
    auto* c = new SmCurve;
    EXPECT_TRUE(c->makeLine(x0, y0, 0, x1, y1, 0));
    return c;
}

// A path through the points, one line per pair of neighbours.
SmPath polyline(const std::vector<std::pair<double, double>>& points)
{
    SmPath path;
    for (size_t i = 1; i < points.size(); ++i)
        path.addCurve(line(points[i - 1].first, points[i - 1].second, points[i].first, points[i].second));
    path.resetBoundingBox();
    return path;
}

} // namespace

// The window works out a path's box again while a render reads it on its
// own thread: a box that did not change is only read (the thread checker
// sees no write), and the reader always finds it whole.
TEST(SmPathQueries, AnUnchangedBoxWorkedOutAgainIsOnlyRead)
{
    SmPath path = polyline({{1, 2}, {11, 2}, {11, 7}});
    // The expected box is read before the thread starts. The reader can compare exactly because
    // the curves do not change, so each pass must give the same four values.
    const double box[4] = {path.minX(), path.minY(), path.maxX(), path.maxY()};
    EXPECT_NEAR(box[0], 1, 1e-9);
    EXPECT_NEAR(box[3], 7, 1e-9);
    std::atomic<int> wrong{0};
    std::thread reader([&] {
        for (int i = 0; i < 5000; ++i)
            if (path.minX() != box[0] || path.minY() != box[1] || path.maxX() != box[2] || path.maxY() != box[3])
                ++wrong;
    });
    for (int i = 0; i < 5000; ++i)
        path.resetBoundingBox();
    // The join has to come before wrong is judged, and before path goes out of scope while the
    // reader uses it.
    reader.join();
    EXPECT_EQ(wrong, 0);
}

TEST(SmPathQueries, EvaluateSamplesOneUnitApart)
{
    SmPath path(line(0, 0, 10, 0));
    ASSERT_TRUE(path.evaluate(1));
    ASSERT_EQ(path.sampleCount(), 11);
    for (long i = 0; i < 11; ++i) {
        double x, y, z;
        path.getPoint(i, x, y, z);
        EXPECT_NEAR(x, i, 1e-9);
        EXPECT_EQ(y, 0);
    }
}

TEST(SmPathQueries, EvaluateRefusesAndKeepsOldSamples)
{
    SmPath path(line(0, 0, 10, 0));
    ASSERT_TRUE(path.evaluate(1));
    for (double step : {0.0, -1.0})
        EXPECT_FALSE(path.evaluate(step)) << step;
    // The 11 samples are those of the first call; a refused step leaves them in place.
    EXPECT_EQ(path.sampleCount(), 11);
    SmPath none;
    EXPECT_FALSE(none.evaluate(1));
    // A curve that was never made into a shape has nothing to sample, so it is refused like the
    // empty path.
    SmPath zero(new SmCurve);
    EXPECT_FALSE(zero.evaluate(1));
}

TEST(SmPathQueries, PointAtDistance)
{
    SmPath path = polyline({{0, 0}, {10, 0}, {10, 5}});
    struct Case {
        double d;
        long curve;
        double x, y;
    };
    // The path is 10 + 5 long. A distance equal to a curve's length stays on that curve, so 10
    // gives curve 0 at its end; 12 gives curve 1, two units up; 15, the whole length, is still on
    // the path.
    const Case cases[] = {{0, 0, 0, 0}, {4, 0, 4, 0}, {10, 0, 10, 0}, {12, 1, 10, 2}, {15, 1, 10, 5}};
    for (const Case& c : cases) {
        double x = -1, y = -1;
        EXPECT_EQ(path.getPointAtDistance(c.d, x, y), c.curve) << c.d;
        EXPECT_NEAR(x, c.x, 1e-9) << c.d;
        EXPECT_NEAR(y, c.y, 1e-9) << c.d;
        EXPECT_EQ(path.getPointAtPreciseDistance(c.d, x, y), c.curve) << c.d;
    }
    double x = -7, y = -7;
    EXPECT_EQ(path.getPointAtDistance(15.0001, x, y), -1);
    // A distance past the end leaves the outputs as they were, so callers have to test for -1
    // before using x and y.
    EXPECT_EQ(x, -7);
    EXPECT_EQ(SmPath().getPointAtDistance(0, x, y), -1);
}

TEST(SmPathQueries, IsLoop)
{
    struct Case {
        double ex, ey;
        bool loop;
    };
    // The ends are compared per axis, each difference below 1: (0.9, 0.9) is 1.27 from the start
    // in a straight line and still closes the loop, while a difference of exactly 1 on one axis
    // does not.
    for (const Case& c : {Case{0.9, 0.9, true}, Case{1.0, 0.0, false}, Case{0.0, 1.0, false}}) {
        SmPath path = polyline({{0, 0}, {20, 0}, {20, 20}, {c.ex, c.ey}});
        EXPECT_EQ(path.isLoop(), c.loop) << c.ex << "," << c.ey;
    }
    EXPECT_TRUE(SmPath().isLoop());
}

TEST(SmPathQueries, IntersectionRecordsStaySorted)
{
    SmPath path = polyline({{0, 0}, {10, 0}, {20, 0}});
    // Records are ordered by curve and then by parameter, whatever the order of the calls, and an
    // equal record is kept twice: 5 appears two times on curve 1.
    path.addIntersectionInfo(1, 5);
    path.addIntersectionInfo(1, 3);
    path.addIntersectionInfo(1, 5);
    path.addIntersectionInfo(0, 2);
    const QList<int> curves{0, 1, 1, 1};
    const QList<double> params{2, 3, 5, 5};
    EXPECT_EQ(path.intersectionCurves(), curves);
    EXPECT_EQ(path.intersectionParams(), params);
    // The path's very start and end are no crossings.
    path.addIntersectionInfo(0, path.curves()[0]->startParam());
    path.addIntersectionInfo(1, path.curves()[1]->endParam());
    EXPECT_EQ(path.intersectionCurves().size(), 4);
    path.clearIntersectionInfo();
    EXPECT_TRUE(path.intersectionCurves().isEmpty());
}

TEST(SmPathQueries, IntersectWithAnotherPathRecordsCrossings)
{
    SmPath path = polyline({{0, 0}, {10, 0}, {20, 0}});
    SmPath across = polyline({{15, -5}, {15, 5}});
    EXPECT_TRUE(path.intersect(&across));
    ASSERT_EQ(path.intersectionCurves().size(), 1);
    EXPECT_EQ(path.intersectionCurves()[0], 1);
    double x, y;
    // The record holds a parameter of curve 1, so the curve itself turns it back into a point.
    path.curves()[1]->evaluatePt(path.intersectionParams()[0], x, y);
    EXPECT_NEAR(x, 15, 1e-6);
}

TEST(SmPathQueries, SplitPathAroundThePick)
{
    SmPath path = polyline({{0, 0}, {40, 0}, {80, 0}, {120, 0}, {160, 0}});
    const double t0 = path.curves()[2]->startParam();
    // Curve 2 covers x from 80 to 120, so the two crossings lie at 90 and 110, on either side of
    // the pick at 100. The piece between them is dropped: first keeps 40 + 40 + 10 = 90, second 10
    // + 40 = 50, starting at 110.
    path.addIntersectionInfo(2, t0 + 10);
    path.addIntersectionInfo(2, t0 + 30);
    SmPath first, second;
    ASSERT_TRUE(path.splitPath(100, 3, &first, &second));
    ASSERT_EQ(first.curveCount(), 3);
    EXPECT_NEAR(first.length(), 90, 1e-6);
    ASSERT_EQ(second.curveCount(), 2);
    EXPECT_NEAR(second.length(), 50, 1e-6);
    double x, y;
    second.curves()[0]->startPt(x, y);
    EXPECT_NEAR(x, 110, 1e-6);

    SmPath bare = polyline({{0, 0}, {40, 0}, {80, 0}, {120, 0}, {160, 0}});
    SmPath a, b;
    // With no crossings the whole picked curve is dropped: 160 - 40 leaves 120, two curves before
    // it and one after.
    ASSERT_TRUE(bare.splitPath(100, 3, &a, &b));
    EXPECT_EQ(a.curveCount(), 2);
    EXPECT_EQ(b.curveCount(), 1);
    EXPECT_NEAR(a.length() + b.length(), 120, 1e-6);
    EXPECT_FALSE(SmPath().splitPath(0, 0, &a, &b));
}

TEST(SmPathQueries, ClosestPoints)
{
    SmPath path = polyline({{0, 0}, {10, 0}, {10, 10}});
    long curve = -5;
    double dist = 0;
    const QPoint p = path.nearestPoint(13, 4, &curve, &dist);
    EXPECT_EQ(curve, 1);
    EXPECT_NEAR(dist, 3, 1e-6);
    EXPECT_EQ(p, QPoint(10, 4));
    int along = -1;
    // The result is a distance along the path: the 10 of the first curve plus 4 up the second.
    ASSERT_TRUE(path.closestPoint(13, 4, &along));
    EXPECT_EQ(along, 14);
    ASSERT_TRUE(path.preciseClosestPoint(13, 4, &along));
    EXPECT_EQ(along, 14);
    EXPECT_TRUE(path.isNear(10, 5, 1));
    EXPECT_FALSE(path.isNear(14, 5, 2));

    SmPath empty;
    // An empty path returns (0, 0), which could also be a real point; the curve of -1 and the
    // distance of DBL_MAX tell the two apart.
    EXPECT_EQ(empty.nearestPoint(1, 1, &curve, &dist), QPoint(0, 0));
    EXPECT_EQ(curve, -1);
    EXPECT_EQ(dist, DBL_MAX);
    EXPECT_FALSE(empty.closestPoint(1, 1, &along));
}

TEST(SmPathQueries, ConvertToOldClosesAClosedOutlineOnly)
{
    SmPath square = polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    Path closed(1);
    square.convertToOld(&closed);
    EXPECT_TRUE(closed.isClosed());
    EXPECT_EQ(closed.stepCount(), 40);

    SmPath open = polyline({{0, 0}, {10, 0}});
    // At scale 4 the 10 units become 40 steps, and currentX is in those scaled units.
    Path out(4);
    open.convertToOld(&out);
    EXPECT_EQ(out.currentX(), 40);
    EXPECT_EQ(out.stepCount(), 40);
    // No expectation follows: with a null target the call only has to return without a crash.
    square.convertToOld(nullptr);
}

TEST(SmPathQueries, MapMarksInsideOutlineAndOutside)
{
    SmPath square = polyline({{3, 3}, {8, 3}, {8, 8}, {3, 8}, {3, 3}});
    std::vector<unsigned short> cells(12 * 12, 0);
    square.map(cells.data(), 0, 0, 12, 12);
    for (int j = 0; j < 12; ++j) {
        for (int i = 0; i < 12; ++i) {
            const bool on = (i == 3 || i == 8 || j == 3 || j == 8) && i >= 3 && i <= 8 && j >= 3 && j <= 8;
            const bool in = i > 3 && i < 8 && j > 3 && j < 8;
            // 0 is inside, 1 the outline and 2 outside. Rows lie one after another, so cell (i, j)
            // is at j * 12 + i; here 4 to 7 on both axes is inside.
            EXPECT_EQ(cells[j * 12 + i], in ? 0 : (on ? 1 : 2)) << i << "," << j;
        }
    }
    SmPath open = polyline({{2, 2}, {9, 6}});
    std::vector<unsigned short> lineCells(12 * 12, 0);
    open.map(lineCells.data(), 0, 0, 12, 12);
    // An open path encloses nothing, and even the cells along its line hold 2.
    for (unsigned short c : lineCells)
        EXPECT_EQ(c, 2);
}

// Outlines whose outside reaches round corners, into narrow inlets and
// pockets, or is cut off in pieces by the outline touching the grid's edge.
TEST(SmPathQueries, MapAgreesWithACellByCellFloodOnAwkwardOutlines)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        int x0, y0, w, h;
    };
    const std::vector<Case> cases = {
        {"square", {{3, 3}, {28, 3}, {28, 20}, {3, 20}, {3, 3}}, 0, 0, 32, 24},
        {"comb with inlets one cell wide",
         {{2, 2}, {40, 2}, {40, 30}, {34, 30}, {34, 8}, {33, 8}, {33, 30}, {20, 30}, {20, 6}, {18, 6},
          {18, 30}, {2, 30}, {2, 2}},
         0, 0, 44, 34},
        {"spiral",
         {{2, 2}, {50, 2}, {50, 50}, {8, 50}, {8, 10}, {42, 10}, {42, 42}, {16, 42}, {16, 18}, {34, 18},
          {34, 34}, {24, 34}, {24, 26}, {28, 26}, {28, 30}, {30, 30}, {30, 22}, {20, 22}, {20, 38},
          {38, 38}, {38, 14}, {12, 14}, {12, 46}, {46, 46}, {46, 6}, {4, 6}, {4, 52}, {2, 52}, {2, 2}},
         0, 0, 56, 56},
        {"star", {{30, 2}, {36, 22}, {58, 22}, {40, 34}, {48, 56}, {30, 42}, {12, 56}, {20, 34}, {2, 22},
                  {24, 22}, {30, 2}},
         0, 0, 60, 60},
        {"touching the grid's edges", {{-4, 10}, {30, -4}, {64, 10}, {30, 40}, {-4, 10}}, 0, 0, 60, 36},
        {"grid offset from the origin", {{103, 205}, {140, 201}, {137, 236}, {110, 230}, {103, 205}}, 100,
         200, 44, 40},
    };
    for (const Case& c : cases) {
        SmPath path = polyline(c.points);
        std::vector<unsigned short> cells(size_t(c.w) * size_t(c.h), 0);
        path.map(cells.data(), c.x0, c.y0, c.w, c.h);
        // The reference starts from the same marked outline.
        std::vector<unsigned short> marked(cells.size(), 0);
        SmMap mapper;
        for (const SmCurve* curve : path.curves())
            mapper.mapCurve(curve->getCurve(), marked.data(), c.x0, c.y0, c.w, c.h);
        // Fills marked in place, so it then holds the expected regions and can be compared with
        // cells one by one.
        testsupport::referenceRegionMap(marked, c.w, c.h);
        int differ = 0;
        for (size_t k = 0; k < cells.size(); ++k)
            differ += cells[k] != marked[k];
        EXPECT_EQ(differ, 0) << c.name;
    }
}

TEST(SmPathQueries, ThinSamplesKeepsPointsThreeQuartersOfAPixelApart)
{
    // Samples are x, y, z triples. From 0, 0.5 is closer than 0.75 and goes, 1.0 stays, 1.2 is
    // only 0.2 further and goes; 1.3 is also close but stays as the last sample.
    const QList<double> samples{0, 0, 0, 0.5, 0, 0, 1.0, 0, 0, 1.2, 0, 0, 1.3, 0, 0};
    const QList<QPointF> points = SmPath::thinSamples(samples, 1.0);
    const QList<QPointF> expected{{0, 0}, {1.0, 0}, {1.3, 0}};
    EXPECT_EQ(points, expected);
    EXPECT_TRUE(SmPath::thinSamples({}, 1.0).isEmpty());
    // At 0.1 units a pixel the limit is 0.075, and the smallest gap, 0.1, is above it, so all five
    // stay.
    EXPECT_EQ(SmPath::thinSamples(samples, 0.1).size(), 5);
}

TEST(SmPathQueries, JoinMakesOneCurve)
{
    SmPath path = polyline({{0, 0}, {10, 0}, {10, 10}});
    std::unique_ptr<SmCurve> joined(path.join(false));
    ASSERT_TRUE(joined);
    EXPECT_NEAR(joined->length(), 20, 0.5);
    std::unique_ptr<SmCurve> none(SmPath().join(true));
    // An empty path still gives a curve object, but one with no curve inside, so a null test on
    // the returned pointer does not find this case.
    EXPECT_TRUE(none);
    EXPECT_EQ(none->getCurve(), nullptr);
}

} // namespace smpathqueriestest

// Centre-line tool paths of outlines: groups per character, outlines too small
// to carve, a missing bit, and V-carved shapes checked point by point: every
// cut lies inside the shape, as deep as the V-bit must go for the groove to
// reach the nearest outline.
#include "curves/CenterlinePointPath.h"
#include "bits/Bit.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VLinearSpline.h"
#include "curves/VSpacerSpline.h"
#include "curves/VectorGroupPointPath.h"
#include "geometry/Path.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>

namespace centerlinepointpathtest {

using TykMath::Point2d;
using TykMath::Point3d;

namespace {

using Polygon = QList<Point2d>;

std::unique_ptr<Bit> vBit(int angle, double diameter)
{
    auto bit = std::make_unique<Bit>(QStringLiteral("Test V"), Bit::VGroove, float(diameter), angle, 0.0f);
    bit->description.toolType = Bit::VBit;
    bit->description.maxDepth = float(diameter / 2 / std::tan(angle * M_PI / 360));
    return bit;
}

void addPolygon(SplineList* list, const Polygon& p)
{
    for (qsizetype i = 0; i < p.size(); ++i) {
        const Point2d& a = p[i];
        const Point2d& b = p[(i + 1) % p.size()];
        list->append(new VLinearSpline(Point3d(a, 0), Point3d(b, 0)));
    }
}

Polygon rect(double x1, double y1, double x2, double y2)
{
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

double distanceToSegment(const Point2d& p, const Point2d& a, const Point2d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Distance to the nearest outline, and whether the point lies inside by the
// even-odd rule over all outlines.
struct Shape {
    const char* name;
    QList<Polygon> outlines;

    double distance(const Point2d& p) const
    {
        double d = 1e300;
        for (const Polygon& o : outlines)
            for (qsizetype i = 0; i < o.size(); ++i)
                d = std::min(d, distanceToSegment(p, o[i], o[(i + 1) % o.size()]));
        return d;
    }
    bool inside(const Point2d& p) const
    {
        bool in = false;
        for (const Polygon& o : outlines)
            for (qsizetype i = 0, j = o.size() - 1; i < o.size(); j = i++)
                if ((o[i].y > p.y) != (o[j].y > p.y) &&
                    p.x < (o[j].x - o[i].x) * (p.y - o[i].y) / (o[j].y - o[i].y) + o[i].x)
                    in = !in;
        return in;
    }
};

} // namespace

TEST(CenterlinePointPath, GroupsFollowTheSpacers)
{
    SplineData text;
    addPolygon(text.splines, rect(0, 0, 10, 20));
    text.splines->append(new VSpacerSpline());
    addPolygon(text.splines, rect(20, 0, 30, 20));
    addPolygon(text.splines, rect(23, 5, 27, 15)); // the second letter's hole
    text.splines->append(new VSpacerSpline());
    const CenterlinePointPath path(&text, nullptr);
    EXPECT_EQ(path.groupCounts(), QList<int>({1, 2}));
    EXPECT_EQ(path.polylines().size(), 3);
}

TEST(CenterlinePointPath, TooSmallOutlinesCountButCarveNothing)
{
    const auto bit = vBit(90, 0.5);
    SplineData text;
    addPolygon(text.splines, rect(0, 0, 0.6, 0.6)); // 1.44 square units doubled
    text.splines->append(new VSpacerSpline());
    addPolygon(text.splines, rect(20, 0, 60, 12));
    const CenterlinePointPath path(&text, bit.get());
    ASSERT_EQ(path.groupCounts(), QList<int>({1, 1}));
    const PathList paths = path.getPaths(32, 128, false, false, false);
    ASSERT_GT(paths.count(), 0);
    for (int i = 0; i < paths.count(); ++i)
        for (const Path::GridPoint& p : paths.at(i)->gridPoints())
            EXPECT_GT(p.x, 19 * 32);
    EXPECT_TRUE(path.lastError().isEmpty());

    SplineData speck;
    addPolygon(speck.splines, rect(0, 0, 0.6, 0.6));
    const CenterlinePointPath alone(&speck, bit.get());
    EXPECT_EQ(alone.getPaths(32, 128, false, false, false).count(), 0);
    EXPECT_TRUE(alone.lastError().isEmpty());
}

TEST(CenterlinePointPath, AMissingBitFailsInsteadOfPickingAnother)
{
    LogCapture log;
    SplineData data;
    addPolygon(data.splines, rect(0, 0, 40, 12));
    data.centerline = 1;
    data.update();
    const PointPath* path = data.getPointPath();
    ASSERT_NE(dynamic_cast<const CenterlinePointPath*>(path), nullptr);
    EXPECT_EQ(path->getPaths(32, 128, false, false, false).count(), 0);
    EXPECT_EQ(path->lastError(), QStringLiteral("Can't centerline without Bit!"));
    EXPECT_EQ(static_cast<const CenterlinePointPath*>(path)->bit(), nullptr);

    // A vector group's region fails the same way rather than ending the program.
    const VectorGroupPointPath region({rect(0, 0, 40, 12)}, nullptr, 0.1);
    EXPECT_EQ(region.getPaths(32, 128, false, false, false).count(), 0);
    EXPECT_EQ(region.lastError(), QStringLiteral("Can't centerline without Bit!"));
}

TEST(CenterlinePointPath, ABitDeletedMeanwhileIsNeverUsed)
{
    LogCapture log;
    auto bit = vBit(90, 0.5);
    SplineData data;
    addPolygon(data.splines, rect(0, 0, 40, 12));
    data.centerline = 1;
    data.bit = bit.get();
    const CenterlinePointPath path(&data, bit.get());
    bit.reset();
    EXPECT_EQ(path.getPaths(32, 128, false, false, false).count(), 0);
    EXPECT_EQ(path.lastError(), QStringLiteral("Can't centerline without Bit!"));
    EXPECT_EQ(path.bit(), nullptr);
    data.update();
    EXPECT_EQ(data.bit, nullptr);
}

TEST(CenterlinePointPath, VCarvedShapesStayInsideAtTheBitsDepth)
{
    // 128 units per inch, a 90 degree V-bit half an inch wide: 32 units of
    // radius, more than any of these strokes, so every cut is one centre line
    // as deep as the distance to the outline.
    const auto bit = vBit(90, 0.5);
    const Shape shapes[] = {
        {"bar", {rect(0, 0, 40, 12)}},
        {"ell", {{{0, 0}, {30, 0}, {30, 8}, {8, 8}, {8, 30}, {0, 30}}}},
        {"frame", {rect(0, 0, 40, 40), rect(10, 10, 30, 30)}},
    };
    const double tol = 0.4; // grid steps, outline sampling and the sites' tenth snap
    for (const Shape& shape : shapes) {
        SplineData data;
        for (const Polygon& o : shape.outlines)
            addPolygon(data.splines, o);
        data.centerline = 1;
        data.bit = bit.get();
        data.update();
        const PathList paths = data.getPointPath()->getPaths(32, 128, false, false, false);
        ASSERT_GT(paths.count(), 0) << shape.name;
        int cutting = 0;
        int atDepth = 0;
        for (int i = 0; i < paths.count(); ++i)
            for (const Path::GridPoint& g : paths.at(i)->gridPoints()) {
                const Point2d p(g.x / 32.0, g.y / 32.0);
                const double z = g.z / 32.0;
                const double d = shape.distance(p);
                EXPECT_TRUE(shape.inside(p) || d < tol) << shape.name << " " << p.x << "," << p.y;
                EXPECT_GE(z, 0.5 - 1e-9) << shape.name;
                // Never deeper than the groove that reaches the outline.
                EXPECT_LE(z, std::max(0.5, d) + tol) << shape.name << " " << p.x << "," << p.y;
                if (d > 0.5 + tol && z > 0.5) { // travel moves run at 0.5
                    ++cutting;
                    atDepth += std::abs(z - d) <= tol;
                }
            }
        // A raster step changes depth by at most half a unit, so after a
        // retrace at travel depth the cut takes a few steps to get back down;
        // everywhere else it follows the outline's distance.
        EXPECT_GT(cutting, 100) << shape.name;
        EXPECT_GT(atDepth, cutting * 9 / 10) << shape.name << " " << atDepth << " of " << cutting;
    }
}

TEST(CenterlinePointPath, AVectorGroupRegionIsCutNoDeeperThanItsLimit)
{
    const auto bit = vBit(90, 0.5);
    const VectorGroupPointPath region({rect(0, 0, 40, 40)}, bit.get(), 0.05); // 6.4 units
    const PathList paths = region.getPaths(32, 128, false, false, false);
    ASSERT_GT(paths.count(), 0);
    int deepest = 0;
    for (int i = 0; i < paths.count(); ++i)
        for (const Path::GridPoint& g : paths.at(i)->gridPoints())
            deepest = std::max(deepest, g.z);
    EXPECT_NEAR(deepest / 32.0, 6.4, 0.05);
}

TEST(VectorGroupPointPath, ClonesAreDeepAndKeepTheirKind)
{
    auto bit = vBit(90, 0.5);
    auto other = vBit(60, 0.5);
    const VectorGroupPointPath region({rect(0, 0, 40, 12)}, bit.get(), 0.1);
    std::unique_ptr<PointPath> copy(region.clone());
    auto* same = dynamic_cast<VectorGroupPointPath*>(copy.get());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->bit(), bit.get());
    EXPECT_EQ(same->depthLimit(), 0.1);
    EXPECT_EQ(same->polylines(), region.polylines());
    same->setBit(other.get());
    same->setDepthLimit(0);
    EXPECT_EQ(region.bit(), bit.get());
    EXPECT_EQ(region.depthLimit(), 0.1);

    // Anything else copies as a plain point path.
    const PointPath plain({rect(0, 0, 4, 4)});
    std::unique_ptr<PointPath> plainCopy(plain.clone());
    EXPECT_EQ(typeid(*plainCopy), typeid(PointPath));
    EXPECT_EQ(plainCopy->polylines(), plain.polylines());
}

TEST(VectorGroupPointPath, SettersRebuildOnlyOnChange)
{
    auto bit = vBit(90, 0.5);
    auto other = vBit(60, 0.5);
    VectorGroupPointPath region({rect(0, 0, 40, 12)}, bit.get(), 0.1);
    const PathList first = region.getPaths(32, 128, false, false, false);
    ASSERT_GT(first.count(), 0);
    region.setBit(bit.get());
    region.setDepthLimit(0.1);
    EXPECT_EQ(region.getPaths(32, 128, false, false, false).at(0), first.at(0));
    region.setBit(other.get());
    const PathList second = region.getPaths(32, 128, false, false, false);
    ASSERT_GT(second.count(), 0);
    EXPECT_NE(second.at(0), first.at(0));
    region.setDepthLimit(0.05);
    EXPECT_NE(region.getPaths(32, 128, false, false, false).at(0), second.at(0));
}

} // namespace centerlinepointpathtest

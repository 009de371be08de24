// V-bit tool paths from centre-line chains: the joining table and joins,
// cutting at the bit's radius, circular regions, depths with offset passes
// and end caps, the cutting order with its retrace, and refused bits.
#include "curves/PathTools.h"
#include "bits/Bit.h"
#include "geometry/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace pathtoolstest {

using TykMath::Point3d;
using Voronoi::Segment;
using Voronoi::SegmentChain;

namespace {

// A V-bit of the given angle and diameter (inches).
std::unique_ptr<Bit> vBit(int angle, double diameter)
{
    auto bit = std::make_unique<Bit>(QStringLiteral("Test V"), Bit::VGroove, float(diameter), angle, 0.0f);
    bit->description.toolType = Bit::VBit;
    bit->description.maxDepth = float(diameter / 2 / std::tan(angle * M_PI / 360));
    return bit;
}

Segment seg(double x1, double y1, double r1, double x2, double y2, double r2, double lx, double ly, double rx,
            double ry)
{
    Segment s;
    s.startX = x1;
    s.startY = y1;
    s.startZ = r1;
    s.endX = x2;
    s.endY = y2;
    s.endZ = r2;
    s.leftX = lx;
    s.leftY = ly;
    s.rightX = rx;
    s.rightY = ry;
    return s;
}

// A straight chain along x with the given radius, its sites beside it.
SegmentChain* line(double x1, double y1, double x2, double y2, double r)
{
    auto* c = new SegmentChain();
    const double mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    const double dx = x2 - x1, dy = y2 - y1, n = std::hypot(dx, dy);
    c->addSegment(
        seg(x1, y1, r, x2, y2, r, mx - dy / n * r, my + dx / n * r, mx + dy / n * r, my - dx / n * r));
    return c;
}

struct Chains {
    QList<SegmentChain*> list;
    ~Chains() { qDeleteAll(list); }
};

std::vector<Path::GridPoint> allPoints(const PathList& paths)
{
    std::vector<Path::GridPoint> out;
    for (int i = 0; i < paths.count(); ++i)
        for (const Path::GridPoint& p : paths.at(i)->gridPoints())
            out.push_back(p);
    return out;
}

} // namespace

TEST(PathTools, ConnectionTable)
{
    struct Case {
        double best, candidate, scale;
        int expected;
    };
    const Case cases[] = {
        {2, 0.05, 1, 1},   {0.15, 0.05, 1, -1}, {0.25, 0.05, 1, 0}, {2, 1.5, 1, 0},   {0.8, 0.2, 1, 1},
        {0.3, 0.2, 1, -1}, {0.6, 0.2, 1, 0},    {0.05, 0.2, 1, 0},  {0.9, 0.4, 1, 1}, {0.5, 0.4, 1, -1},
        {0.75, 0.4, 1, 0}, {1.5, 0.7, 1, 1},    {0.4, 0.7, 1, -1},  {0.8, 0.7, 1, 0}, {2, NAN, 1, 0},
        {4, 0.1, 2, 1},    {0.3, 0.1, 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathTools::connectionTest(c.best, c.candidate, c.scale), c.expected)
            << c.best << " " << c.candidate << " " << c.scale;
}

TEST(PathTools, ChainsWhoseEndsMeetAreJoined)
{
    Chains in;
    in.list = {line(0, 0, 5, 0, 1), line(10, 0, 5.05, 0, 1)};
    Chains out;
    out.list = PathTools::connectNearbyEndpoints(in.list);
    ASSERT_EQ(out.list.size(), 1);
    EXPECT_EQ(out.list[0]->segments.size(), 2);
    EXPECT_EQ(out.list[0]->startPoint().x, 0);
    EXPECT_EQ(out.list[0]->endPoint().x, 10); // the second chain was turned round
    EXPECT_TRUE(in.list[0]->flag);
    EXPECT_TRUE(in.list[1]->flag);
}

TEST(PathTools, AnAmbiguousSideIsNotJoined)
{
    // A chain ending 0.15 away met before one ending 0.05 away: no join there.
    Chains first;
    first.list = {line(0, 0, 5, 0, 1), line(5.15, 0, 5.15, 5, 1), line(5.05, 0, 10, 0, 1)};
    Chains a;
    a.list = PathTools::connectNearbyEndpoints(first.list);
    EXPECT_EQ(a.list.size(), 3);

    // The other way round the near chain joins.
    Chains second;
    second.list = {line(0, 0, 5, 0, 1), line(5.05, 0, 10, 0, 1), line(5.15, 0, 5.15, 5, 1)};
    Chains b;
    b.list = PathTools::connectNearbyEndpoints(second.list);
    ASSERT_EQ(b.list.size(), 2);
    EXPECT_EQ(b.list[0]->segments.size(), 2);
}

TEST(PathTools, ShortLoneChainsAreLeftUncut)
{
    // Three chains meeting at (20, 0) are ambiguous there and stay apart.
    Chains in;
    in.list = {line(0, 0, 0.5, 0, 1), line(10, 0, 20, 0, 1), line(20, 0, 30, 0, 1), line(20, 0, 20, 0.5, 1)};
    Chains out;
    out.list = PathTools::connectNearbyEndpoints(in.list);
    ASSERT_EQ(out.list.size(), 4);
    EXPECT_TRUE(out.list[0]->flag);  // short and far from everything
    EXPECT_FALSE(out.list[1]->flag); // long
    EXPECT_FALSE(out.list[3]->flag); // short, but meets the others
}

TEST(PathTools, DividingDropsSpokesAndCutsAtTheRadius)
{
    Chains in;
    auto* c = new SegmentChain();
    c->addSegment(seg(0, 0, 2, 4, 0, 6, 2, 4, 2, -4));    // crosses radius 4 at x = 2
    c->addSegment(seg(4, 0, 6, 4, 3, 3, 4, 1.5, 4, 1.5)); // sites coincide: a spoke
    c->addSegment(seg(4, 3, 3, 8, 3, 3, 6, 6, 6, 0));     // stays below
    in.list = {c, line(0, 0, 1, 0, 1)};
    in.list[1]->segments[0].rightX = in.list[1]->segments[0].leftX; // in line with the sites
    in.list[1]->segments[0].rightY = in.list[1]->segments[0].leftY;
    Chains out;
    out.list = PathTools::divideAtRadius(in.list, 4);
    ASSERT_EQ(out.list.size(), 1); // the second chain had only a spoke
    const QList<Segment>& s = out.list[0]->segments;
    ASSERT_EQ(s.size(), 3);
    EXPECT_DOUBLE_EQ(s[0].endX, 2);
    EXPECT_EQ(s[0].endZ, 4);
    EXPECT_DOUBLE_EQ(s[1].startX, 2);
    EXPECT_EQ(s[1].endZ, 6);
    EXPECT_EQ(s[1].leftY, 4); // the pieces keep their sites
    EXPECT_EQ(s[2].startY, 3);
}

TEST(PathTools, ACircularRegionIsCutAsOneCircle)
{
    const auto bit = vBit(90, 8); // radius 4 at one unit per inch
    const auto ring = [](double r) {
        Chains c;
        auto* chain = new SegmentChain();
        chain->addSegment(seg(-0.5, 0, r, 0, 0, r, -0.25, r, -0.25, -r));
        chain->addSegment(seg(0, 0, r, 0.5, 0, r, 0.25, r, 0.25, -r));
        c.list = {chain};
        return c;
    };
    Chains wide = ring(10);
    ASSERT_TRUE(PathTools::isCircle(wide.list));
    Chains circle;
    circle.list = PathTools::genCircle(wide.list, bit.get(), 1, 0);
    ASSERT_EQ(circle.list.size(), 1);
    const QList<Segment>& s = circle.list[0]->segments;
    ASSERT_EQ(s.size(), 75); // trunc(6 * 4 pi)
    EXPECT_EQ(s.first().startX, s.last().endX);
    EXPECT_EQ(s.first().startY, s.last().endY);
    for (const Segment& g : s) {
        EXPECT_NEAR(std::hypot(g.startX, g.startY), 6, 1e-9);
        EXPECT_NEAR(g.endZ, 4, 1e-6);
    }

    Chains narrow = ring(3);
    Chains plunge;
    plunge.list = PathTools::genCircle(narrow.list, bit.get(), 1, 0);
    ASSERT_EQ(plunge.list.size(), 1);
    ASSERT_EQ(plunge.list[0]->segments.size(), 1);
    EXPECT_EQ(plunge.list[0]->segments[0].startX, -0.5);
    EXPECT_EQ(plunge.list[0]->segments[0].endX, 0.5);
    EXPECT_NEAR(plunge.list[0]->segments[0].endZ, 3, 1e-6);

    TykMath::Point3d at(-100, -100, -100);
    const PathList paths = PathTools::genPaths(wide.list, 32, bit.get(), 1, &at, 0);
    ASSERT_EQ(paths.count(), 1);
    // Cut round from just after its start back onto it.
    const std::vector<Path::GridPoint> points = paths.at(0)->gridPoints();
    EXPECT_EQ(points.back().x, 6 * 32);
    EXPECT_EQ(points.back().y, 0);
    EXPECT_LE(std::abs(points.front().x - 6 * 32) + std::abs(points.front().y), 2);
    EXPECT_EQ(points.back().z, 4 * 32);

    Chains scattered = ring(10);
    scattered.list[0]->segments[1].rightY = -8.5; // one site 1.5 nearer
    EXPECT_FALSE(PathTools::isCircle(scattered.list));
    EXPECT_FALSE(PathTools::isCircle({}));
}

TEST(PathTools, AWideStrokeGetsOffsetPassesAtFullDepth)
{
    const auto bit = vBit(90, 8);
    Chains in;
    auto* c = new SegmentChain();
    c->addSegment(seg(0, 0, 1, 5, 0, 1, 2.5, 1, 2.5, -1));
    c->addSegment(seg(5, 0, 1, 10, 0, 6, 10, 6, 10, -6)); // wider than the bit
    c->addSegment(seg(10, 0, 6, 15, 0, 1, 15, 1, 15, -1));
    c->addSegment(seg(15, 0, 1, 20, 0, 1, 17.5, 1, 17.5, -1));
    in.list = {c};
    const PathTools::EndCounts counts = {{{0, 0}, 1}, {{20, 0}, 1}};
    Chains out;
    out.list = PathTools::addPathDepth(in.list, counts, bit.get(), 1, 0);
    ASSERT_EQ(out.list.size(), 4); // middle, left, right, middle
    EXPECT_EQ(out.list[0]->segments.size(), 1);
    EXPECT_EQ(out.list[0]->endPoint().x, 5);
    EXPECT_NEAR(out.list[0]->endPoint().z, 1, 1e-6);
    const Segment& l = out.list[1]->segments[0];
    const Segment& r = out.list[2]->segments[0];
    EXPECT_NEAR(l.endX, 10, 1e-9);
    EXPECT_NEAR(l.endY, 2, 1e-9); // four short of the site at (10, 6)
    EXPECT_NEAR(r.endY, -2, 1e-9);
    EXPECT_NEAR(l.endZ, 4, 1e-6);
    EXPECT_NEAR(r.endZ, 4, 1e-6);
    EXPECT_EQ(out.list[1]->endPoint().x, 15);
    EXPECT_NEAR(out.list[1]->endPoint().z, 1, 1e-6);
    EXPECT_EQ(out.list[3]->startPoint().x, 15);
    EXPECT_EQ(out.list[3]->endPoint().x, 20);
}

TEST(PathTools, AFreeWideEndGetsAnArcCap)
{
    const auto bit = vBit(90, 8);
    Chains in;
    auto* c = new SegmentChain();
    c->addSegment(seg(0, 0, 1, 10, 0, 6, 10, 6, 10, -6));
    in.list = {c};
    Chains out;
    out.list = PathTools::addPathDepth(in.list, {{{0, 0}, 1}, {{10, 0}, 1}}, bit.get(), 1, 0);
    ASSERT_EQ(out.list.size(), 3);
    const SegmentChain* cap = out.list[2];
    ASSERT_EQ(cap->segments.size(), 12); // trunc(2 * 2 * pi)
    for (const Segment& s : cap->segments) {
        EXPECT_NEAR(std::hypot(s.startX - 10, s.startY), 2, 1e-9);
        EXPECT_NEAR(s.endZ, 4, 1e-6);
    }

    // Where another chain meets the end, no cap.
    Chains joined;
    joined.list = PathTools::addPathDepth(in.list, {{{0, 0}, 1}, {{10, 0}, 2}}, bit.get(), 1, 0);
    EXPECT_EQ(joined.list.size(), 2);
}

TEST(PathTools, ArcsRunTheShorterWay)
{
    std::unique_ptr<SegmentChain> a(PathTools::genArc({0, 0, 0}, {1, 0, 0.7}, {0, 1, 0}));
    ASSERT_EQ(a->segments.size(), 3); // trunc(2 * 1 * pi / 2)
    EXPECT_NEAR(a->segments.first().startY, 0, 1e-9);
    EXPECT_NEAR(a->segments.last().endX, 0, 1e-9);
    EXPECT_EQ(a->segments.last().endZ, 0.7);
    std::unique_ptr<SegmentChain> b(PathTools::genArc({0, 0, 0}, {0, -1, 0}, {1, 0, 0}));
    ASSERT_EQ(b->segments.size(), 3);
    EXPECT_NEAR(b->segments.first().startY, -1, 1e-9); // from three quarters round to a full turn
    std::unique_ptr<SegmentChain> none(PathTools::genArc({0, 0, 0}, {0, 0, 0}, {1, 0, 0}));
    EXPECT_TRUE(none->isEmpty());
}

TEST(PathTools, EndsCloseTogetherShareAnEndpoint)
{
    Chains in;
    in.list = {line(0, 0, 5, 0, 1), line(5.005, 0, 10, 0, 1)};
    TykMath::Point3d at(-100, -100, -100);
    const PathList paths = PathTools::outputPaths(in.list, 32, &at);
    ASSERT_EQ(paths.count(), 1);
    EXPECT_LE(paths.at(0)->startX(), 1); // the first step after the endpoint
    EXPECT_EQ(paths.at(0)->currentX(), 10 * 32);
    EXPECT_EQ(in.list[1]->segments[0].startX, 5); // snapped to the shared endpoint
    EXPECT_EQ(at.x, 10);
}

TEST(PathTools, AJumpStartsANewPath)
{
    Chains in;
    in.list = {line(0, 0, 5, 0, 1), line(6, 0, 10, 0, 1)};
    TykMath::Point3d at(-1, 0, 0);
    const PathList paths = PathTools::outputPaths(in.list, 32, &at);
    ASSERT_EQ(paths.count(), 2);
    EXPECT_NEAR(paths.at(1)->startX(), 6 * 32, 1);
}

TEST(PathTools, AOnePointPathIsNotJoinedToAFarChain)
{
    Chains in;
    in.list = {line(0, 0, 0.005, 0, 1), line(10, 0, 20, 0, 1)};
    TykMath::Point3d at(-0.2, 0, 0);
    const PathList paths = PathTools::outputPaths(in.list, 32, &at);
    ASSERT_EQ(paths.count(), 1);
    for (const Path::GridPoint& p : allPoints(paths))
        EXPECT_GE(p.x, 10 * 32 - 1);
}

TEST(PathTools, AJunctionIsCutWithOneRetrace)
{
    Chains in;
    in.list = {line(0, 0, 10, 0, 2), line(0, 0, 0, 5, 2), line(0, 0, -3, 0, 2)};
    TykMath::Point3d at(12, 0, 0);
    const PathList paths = PathTools::outputPaths(in.list, 32, &at);
    ASSERT_EQ(paths.count(), 1);
    const std::vector<Path::GridPoint> points = paths.at(0)->gridPoints();
    // Cut from the right leaf to the junction, out to the short branch,
    // back at travel depth, then up the last branch.
    int travel = 0;
    for (const Path::GridPoint& p : points) {
        EXPECT_GE(p.z, 16);
        if (p.y == 0 && p.x < -16 && p.x > -80 && p.z == 16)
            ++travel;
    }
    EXPECT_GT(travel, 0);
    EXPECT_EQ(points.back().x, 0);
    EXPECT_EQ(points.back().y, 5 * 32);
    EXPECT_EQ(at.y, 5);
}

TEST(PathTools, NoCutIsShallowerThanHalfAUnit)
{
    Chains in;
    in.list = {line(0, 0, 10, 0, 0.1), line(10, 0, 10, 10, 0.2)};
    TykMath::Point3d at(0, 0, 0);
    const PathList paths = PathTools::outputPaths(in.list, 32, &at);
    ASSERT_GT(paths.count(), 0);
    for (const Path::GridPoint& p : allPoints(paths))
        EXPECT_GE(p.z, 16);
}

TEST(PathTools, AMissingBitOrDepthFailsWithAReason)
{
    Chains in;
    in.list = {line(0, 0, 10, 0, 1)};
    TykMath::Point3d at(0, 0, 0);
    QString error;
    EXPECT_EQ(PathTools::genPaths(in.list, 32, nullptr, 128, &at, 0, &error).count(), 0);
    EXPECT_EQ(error, QStringLiteral("Can't centerline without Bit!"));

    // A bit whose table has no depth for the stroke's width.
    Bit blank;
    error.clear();
    EXPECT_EQ(PathTools::genPaths(in.list, 32, &blank, 128, &at, 0, &error).count(), 0);
    EXPECT_TRUE(error.contains(QStringLiteral("has no depth"))) << qPrintable(error);
    EXPECT_EQ(at.x, 0); // nothing was cut, the tool did not move
}

TEST(PathTools, ADepthLimitNarrowsTheBit)
{
    const auto bit = vBit(90, 1);
    Chains in;
    in.list = {line(0, 0, 20, 0, 16)}; // 32 units wide at 128 per inch
    TykMath::Point3d at(0, 0, 0);
    const PathList full = PathTools::genPaths(in.list, 32, bit.get(), 128, &at, 0);
    at = TykMath::Point3d(0, 0, 0);
    const PathList limited = PathTools::genPaths(in.list, 32, bit.get(), 128, &at, 0.0625);
    int deepest = 0;
    for (const Path::GridPoint& p : allPoints(full))
        deepest = std::max(deepest, p.z);
    EXPECT_EQ(deepest, 16 * 32);
    deepest = 0;
    for (const Path::GridPoint& p : allPoints(limited))
        deepest = std::max(deepest, p.z);
    EXPECT_EQ(deepest, 8 * 32); // 1/16 inch
}

} // namespace pathtoolstest

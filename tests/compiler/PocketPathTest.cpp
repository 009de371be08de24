// Pocket clearing paths: resampling, scale, clearance, coverage, separate
// areas, depth passes, linking and the cutting order.
#include "PocketFixture.h"

#include "compiler/PocketGeometry.h"
#include "compiler/PocketRegionPointPath.h"

#include "LogCapture.h"

#include <QSet>

#include <memory>

namespace pocketpathtest {

using namespace PocketTest;

namespace {

class PocketPaths : public StockBits {
protected:
    // A pocket 0.25 in deep with one pass at most 0.1 in, wall first.
    std::unique_ptr<PocketRegionPointPath> pocket(const Polylines& loops, double pass = 0.1, int strategy = 2)
    {
        return std::make_unique<PocketRegionPointPath>(loops, endMill(), 0.25, pass, 80, strategy);
    }
    // The radius and stepover in cells of the end mill at 0.25 in and 128 cells per inch.
    static constexpr int R = 8;
    static constexpr int S = 7;
};

std::vector<Pt> cutting(const PathList& list)
{
    std::vector<Pt> out;
    for (const Pt& p : allPoints(list))
        if (p.z != 0)
            out.push_back(p);
    return out;
}

} // namespace

TEST(ResampleLoop, KeepsNeighboursWithinOneUnit)
{
    struct Case {
        const char* name;
        Polyline loop;
        int expected;
    };
    const Case cases[] = {
        // 4 sides of 3 units: 3 points per side.
        {"square", rect(0, 0, 3, 3), 12},
        // The point 0.05 from the start is skipped.
        {"near point skipped", {Point2d(0, 0), Point2d(0.05, 0), Point2d(3, 0), Point2d(3, 3)}, 3 + 3 + 5},
        // A closing segment of 0.5 drops the last kept point.
        {"short closing", {Point2d(0, 0), Point2d(0.5, 0), Point2d(0.5, 0.5), Point2d(0, 0.5)}, 3},
        {"single point", {Point2d(2, 2)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Polyline out = Pocket::resampleLoop(c.loop);
        EXPECT_EQ(out.size(), c.expected);
        for (qsizetype i = 0; i < out.size(); ++i)
            EXPECT_LE(out[i].distanceTo(out[(i + 1) % out.size()]), 1.0 + 1e-9) << i;
        EXPECT_EQ(out.first(), c.loop.first());
    }
}

TEST_F(PocketPaths, MaskResolutionIsCappedAndMappedBack)
{
    // The same 2 in square at 128 and at 256 units per inch: the second is
    // worked on the same 128-cell mask and comes back with doubled
    // coordinates.
    const auto box = [](const PathList& list) {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const Pt& p : cutting(list)) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        return std::array<double, 4>{x0, y0, x1, y1};
    };
    const PathList at128 = pocket({rect(0, 0, 256, 256)})->getPaths(1, 128, false, false, false);
    const PathList at256 = pocket({rect(0, 0, 512, 512)})->getPaths(1, 256, false, false, false);
    ASSERT_FALSE(at128.isEmpty());
    ASSERT_EQ(at256.count(), at128.count());
    const auto a = box(at128);
    const auto b = box(at256);
    // No scaling at 128: the loops keep R + 1 cells off the 0..256 walls.
    EXPECT_NEAR(a[0], R + 1, 2);
    EXPECT_NEAR(a[2], 256 - R - 1, 2);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(b[i], 2 * a[i], 2) << i;
    // The depth is in board units of the board: 0.25 in at 256.
    EXPECT_EQ(cutting(at256).front().z, 64);
}

TEST_F(PocketPaths, CuttingKeepsOffTheWallAndLeavesNoRidge)
{
    struct Case {
        const char* name;
        Polylines loops;
    };
    const Case cases[] = {
        {"square", {rect(0, 0, 120, 120)}},
        {"L", {{Point2d(0, 0), Point2d(60, 0), Point2d(60, 80), Point2d(140, 80), Point2d(140, 140),
                Point2d(0, 140)}}},
        {"ring with an island", {rect(0, 0, 160, 160), reversedLine(rect(60, 60, 40, 40))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PathList list = pocket(c.loops)->getPaths(1, 128, false, false, false);
        const std::vector<Pt> cut = cutting(list);
        ASSERT_FALSE(cut.empty());
        // The outline is rasterised to whole cells: half a cell of slack.
        for (const Pt& p : cut) {
            EXPECT_TRUE(inside(c.loops, p.x, p.y)) << p.x << "," << p.y;
            EXPECT_GE(wallDistance(c.loops, p.x, p.y), R - 0.5) << p.x << "," << p.y;
        }
        // Every cell the centre may reach lies within S + 1 of a cutting point.
        double worst = 0;
        for (int y = 0; y <= 160; ++y)
            for (int x = 0; x <= 160; ++x) {
                if (!inside(c.loops, x, y) || wallDistance(c.loops, x, y) < R + 2)
                    continue;
                double nearest = 1e9;
                for (const Pt& p : cut)
                    nearest = std::min(nearest, std::hypot(p.x - x, p.y - y));
                worst = std::max(worst, nearest);
            }
        EXPECT_LE(worst, S + 1);
    }
}

TEST_F(PocketPaths, IslandWallIsTracedInTheFirstRound)
{
    const Polylines loops{rect(0, 0, 160, 160), reversedLine(rect(60, 60, 40, 40))};
    const PathList list = pocket(loops)->getPaths(1, 128, false, false, false);
    const Polylines island{rect(60, 60, 40, 40)};
    double nearest = 1e9;
    int ringPoints = 0;
    for (const Pt& p : cutting(list)) {
        const double d = wallDistance(island, p.x, p.y);
        nearest = std::min(nearest, d);
        if (d < R + 2.5)
            ++ringPoints;
    }
    EXPECT_GE(nearest, R - 0.5);
    // A whole loop hugs the island (its perimeter at R + 1 is about 230 cells).
    EXPECT_GT(ringPoints, 150);
}

TEST_F(PocketPaths, NeckNarrowerThanTheBandSplitsTheAreas)
{
    // Two squares joined by a corridor 14 cells wide (at most 2R + 2): the
    // band closes the corridor. The right square reaches higher, so its
    // area is labelled first.
    const Polyline dumbbell{Point2d(0, 40),   Point2d(80, 40),  Point2d(80, 73), Point2d(120, 73),
                            Point2d(120, 20), Point2d(200, 20), Point2d(200, 100), Point2d(120, 100),
                            Point2d(120, 87), Point2d(80, 87),  Point2d(80, 120), Point2d(0, 120)};
    const PathList list = pocket({dumbbell})->getPaths(1, 128, false, false, false);
    ASSERT_EQ(list.count(), 2);
    // Nothing is cut in the neck; the first path clears the right square.
    for (const Pt& p : cutting(list))
        EXPECT_FALSE(p.x > 80 && p.x < 120) << "cut in the neck at " << p.x << "," << p.y;
    PathList first, second;
    first.append(new Path(*list.at(0)));
    second.append(new Path(*list.at(1)));
    for (const Pt& p : cutting(first))
        EXPECT_GT(p.x, 120);
    for (const Pt& p : cutting(second))
        EXPECT_LT(p.x, 80);
}

TEST_F(PocketPaths, DepthPasses)
{
    struct Case {
        const char* name;
        double pass;
        bool multiPass;
        std::vector<double> depths;
    };
    // 0.25 in at 128 units per inch is 32 units; passes of 0.1 in (12.8)
    // take three steps of 11.
    const Case cases[] = {
        {"three passes", 0.1, true, {11, 22, 32}},
        {"pass depth 0", 0, true, {32}},
        {"multi-pass off", 0.1, false, {32}},
        {"one pass deep enough", 0.25, true, {32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PathList list = pocket({rect(0, 0, 100, 100)}, c.pass)->getPaths(1, 128, c.multiPass, false, false);
        ASSERT_EQ(list.count(), int(c.depths.size()));
        for (int i = 0; i < list.count(); ++i) {
            QSet<double> zs;
            for (const Pt& p : points(list.at(i)))
                if (p.z != 0)
                    zs.insert(p.z);
            EXPECT_EQ(zs, QSet<double>{c.depths[size_t(i)]}) << "pass " << i;
        }
    }
}

TEST_F(PocketPaths, RoughingAboveTheCleanDepthCutsNothingBelowIt)
{
    Bit shallow(*endMill());
    shallow.description.cleanDepth = 0.3f;
    PocketRegionPointPath path({rect(0, 0, 100, 100)}, &shallow, 0.25, 0.1, 80, 2);
    const PathList list = path.getPaths(1, 128, true, false, true);
    ASSERT_FALSE(list.isEmpty());
    // T = (0.25 - 0.3) x 128 = -6.4: nothing below the surface.
    for (const Pt& p : allPoints(list))
        EXPECT_LE(p.z, 0);
}

TEST_F(PocketPaths, LiftedConnectorPointsStayAtTheSurfaceInEveryPass)
{
    // A ring round a wide island: the loops round the island and round the
    // outer wall are joined across it.
    // Depth 0.1 in, passes of 0.05 in: 7 and 13 units, within the 16 units
    // a path's depth may change in one step.
    const Polylines loops{rect(0, 0, 200, 120), reversedLine(rect(30, 40, 140, 40))};
    auto path = std::make_unique<PocketRegionPointPath>(loops, endMill(), 0.1, 0.05, 80, 2);
    const PathList list = path->getPaths(1, 128, true, false, false);
    ASSERT_EQ(list.count(), 2);
    QList<QPair<double, double>> first;
    for (int i = 0; i < list.count(); ++i) {
        QList<QPair<double, double>> lifted;
        const std::vector<Pt> pts = points(list.at(i));
        for (size_t j = 1; j < pts.size(); ++j)
            if (pts[j].z == 0)
                lifted.append({pts[j].x, pts[j].y});
        if (i == 0)
            first = lifted;
        else
            EXPECT_EQ(lifted, first) << "pass " << i;
    }
    EXPECT_EQ(first.size() > 0, path->linkReport().lifted > 0);
}

TEST_F(PocketPaths, SmoothLinkSwitchedOffGivesBowedOrStraightConnectors)
{
    qputenv("HB_POCKET_SMOOTH_LINK", "0");
    Pocket::reloadSwitches();
    auto path = pocket({rect(0, 0, 160, 160)});
    LogCapture log;
    path->getPaths(1, 128, false, false, false);
    qunsetenv("HB_POCKET_SMOOTH_LINK");
    Pocket::reloadSwitches();
    const PocketRegionPointPath::LinkReport& r = path->linkReport();
    ASSERT_GT(r.connectors, 0);
    EXPECT_EQ(r.bowed + r.straight, r.connectors);
    EXPECT_EQ(r.notTangent, r.connectors);
    EXPECT_EQ(r.lastReason, QStringLiteral("disabled by HB_POCKET_SMOOTH_LINK=0"));
    EXPECT_TRUE(log.contains(QStringLiteral("could not be made tangent (last reason: disabled by "
                                            "HB_POCKET_SMOOTH_LINK=0)")));
}

TEST_F(PocketPaths, InnermostFirstStartsAtTheEndOfTheInnermostLoop)
{
    // Half-width 30: loops 9, 17 and 25 cells in from the wall.
    const Polylines loops{rect(0, 0, 60, 60)};
    auto inward = pocket(loops, 0.25, 2);
    auto outward = pocket(loops, 0.25, 0);
    const std::vector<Pt> a = points(inward->getPaths(1, 128, false, false, false).at(0));
    const std::vector<Pt> b = points(outward->getPaths(1, 128, false, false, false).at(0));
    EXPECT_EQ(inward->linkReport().loops, 3);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[b.size() - 1 - i].x);
        EXPECT_EQ(a[i].y, b[b.size() - 1 - i].y);
    }
    // Strategy 0 starts deep inside and ends on the outermost loop.
    EXPECT_GT(wallDistance(loops, b.front().x, b.front().y), R + 1 + S);
    EXPECT_NEAR(wallDistance(loops, b.back().x, b.back().y), R + 1, 1.5);
}

TEST_F(PocketPaths, WithoutABitThereAreNoPaths)
{
    PocketRegionPointPath none({rect(0, 0, 100, 100)}, nullptr, 0.25, 0.1, 80, 0);
    LogCapture log;
    EXPECT_TRUE(none.getPaths(1, 128, false, false, false).isEmpty());
    EXPECT_FALSE(none.lastError().isEmpty());
    // A deleted bit is told by the bit list, never by reading it.
    auto* gone = new Bit(*endMill());
    PocketRegionPointPath deleted({rect(0, 0, 100, 100)}, gone, 0.25, 0.1, 80, 0);
    delete gone;
    EXPECT_TRUE(deleted.getPaths(1, 128, false, false, false).isEmpty());
    EXPECT_EQ(deleted.bit, nullptr);
}

TEST_F(PocketPaths, ZeroStepOverStillClearsInSteps)
{
    auto path = pocket({rect(0, 0, 100, 100)});
    path->stepOver = 0;
    path->markDirty();
    LogCapture log;
    EXPECT_FALSE(path->getPaths(1, 128, false, false, false).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Bit Radius = 8, stepOver = 1")));
}

TEST_F(PocketPaths, TooSmallForTheBitGivesNothing)
{
    LogCapture log;
    EXPECT_TRUE(pocket({rect(0, 0, 12, 12)})->getPaths(1, 128, false, false, false).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("have 0 pockets")));
}

TEST_F(PocketPaths, CacheFollowsScaleAndDirtyFlag)
{
    auto path = pocket({rect(0, 0, 100, 100)});
    const PathList one = path->getPaths(1, 128, false, false, false);
    EXPECT_EQ(path->getPaths(1, 128, false, false, false).at(0), one.at(0));
    const PathList fine = path->getPaths(32, 128, false, false, false);
    EXPECT_EQ(fine.at(0)->scale(), 32);
    path->markDirty();
    EXPECT_NE(path->getPaths(32, 128, false, false, false).at(0), fine.at(0));
}

} // namespace pocketpathtest

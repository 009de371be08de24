// Inset wall loops: the inclusion method round islands, loop orientation,
// the resolution cap and the missing bit.
#include "PocketFixture.h"

#include "compiler/InsetPointPath.h"
#include "compiler/PocketGeometry.h"

#include "LogCapture.h"

#include <QElapsedTimer>

#include <memory>

namespace insetpathtest {

using namespace PocketTest;

namespace {

class InsetPaths : public StockBits {
protected:
    std::unique_ptr<InsetPointPath> inset(const Polylines& loops)
    {
        return std::make_unique<InsetPointPath>(loops, endMill(), 0.25, 0.25);
    }
    static constexpr int R = 8; // the end mill's radius in cells at 0.25 in
};

} // namespace

TEST_F(InsetPaths, IslandUsesInclusionAndJoinsBothWallsByALiftedMove)
{
    const Polylines loops{rect(0, 0, 160, 160), reversedLine(rect(60, 60, 40, 40))};
    LogCapture log;
    const PathList list = inset(loops)->getPaths(1, 128, false, false, false);
    EXPECT_TRUE(log.contains(QStringLiteral("generating mask using slow (inclusion) method")));
    EXPECT_TRUE(log.contains(QStringLiteral("have 1 insets")));
    ASSERT_EQ(list.count(), 1);
    const std::vector<Pt> pts = points(list.at(0));
    int nearOuter = 0, nearIsland = 0, liftedRun = 0, longestLift = 0;
    const Polylines outer{rect(0, 0, 160, 160)}, island{rect(60, 60, 40, 40)};
    for (const Pt& p : pts) {
        if (p.z == 0) {
            longestLift = std::max(longestLift, ++liftedRun);
            continue;
        }
        liftedRun = 0;
        const double dOuter = wallDistance(outer, p.x, p.y);
        const double dIsland = wallDistance(island, p.x, p.y);
        EXPECT_GE(std::min(dOuter, dIsland), R + 0.5);
        if (dOuter < R + 3)
            ++nearOuter;
        if (dIsland < R + 3)
            ++nearIsland;
    }
    EXPECT_GT(nearOuter, 300);
    EXPECT_GT(nearIsland, 150);
    // The move from one wall to the other runs at the surface: the walls
    // are about 43 cells apart.
    EXPECT_GT(longestLift, 30);
}

TEST_F(InsetPaths, EveryLoopRunsTheSameWay)
{
    const Polyline ell{Point2d(0, 0), Point2d(60, 0), Point2d(60, 80), Point2d(140, 80), Point2d(140, 140),
                       Point2d(0, 140)};
    struct Case {
        const char* name;
        Polyline loop;
    };
    const Case cases[] = {
        {"square clockwise", rect(0, 0, 100, 100)},
        {"square anticlockwise", reversedLine(rect(0, 0, 100, 100))},
        {"L", ell},
        {"L reversed", reversedLine(ell)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PathList list = inset({c.loop})->getPaths(1, 128, false, false, false);
        ASSERT_EQ(list.count(), 1);
        Pocket::Loop loop;
        for (const Pt& p : points(list.at(0)))
            if (p.z != 0)
                loop.push_back({p.x, p.y, 0});
        EXPECT_LT(Pocket::closedSum(loop), 0);
    }
}

TEST_F(InsetPaths, FineBoardsAreWorkedOnACappedGrid)
{
    // 8 in square at 1024 units per inch: 67 million cells at full
    // resolution, one million on the 128-cell grid.
    auto path = std::make_unique<InsetPointPath>(Polylines{rect(0, 0, 8192, 8192)}, endMill(), 0.25, 0.25);
    QElapsedTimer timer;
    timer.start();
    const PathList list = path->getPaths(1, 1024, false, false, false);
    EXPECT_LT(timer.elapsed(), 20000);
    ASSERT_EQ(list.count(), 1);
    double x0 = 1e9, x1 = -1e9;
    int cut = 0, full = 0;
    for (const Pt& p : points(list.at(0)))
        if (p.z != 0) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            ++cut;
            full += p.z == 256 ? 1 : 0;
        }
    // 0.25 in deep; a path changes depth at most 16 units a step, so the
    // lift at the end ramps.
    EXPECT_GT(full, cut * 9 / 10);
    // R + 1 cells of 8 units each off both walls.
    EXPECT_NEAR(x0, 8 * (R + 1), 12);
    EXPECT_NEAR(x1, 8192 - 8 * (R + 1), 12);
}

TEST_F(InsetPaths, WithoutABitThereAreNoPaths)
{
    InsetPointPath none({rect(0, 0, 100, 100)}, nullptr, 0.25, 0.25);
    LogCapture log;
    EXPECT_TRUE(none.getPaths(1, 128, false, false, false).isEmpty());
    EXPECT_FALSE(none.lastError().isEmpty());
}

TEST_F(InsetPaths, RegionTheBitCannotEnterGivesNothing)
{
    LogCapture log;
    EXPECT_TRUE(inset({rect(0, 0, 14, 14)})->getPaths(1, 128, false, false, false).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("have 0 insets")));
}

} // namespace insetpathtest

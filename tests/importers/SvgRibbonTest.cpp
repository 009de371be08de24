// The three steps of a resolved contour: the ribbon collapse, the decimation
// and the laying down of runs in chunks with their corners and handles.
#include "SvgTestSupport.h"

#include "importers/SvgNanoCounters.h"

#include <cmath>

namespace svgtest {

using TykMath::Point2d;

namespace {

// The outline of a w x h strip at (0, 0), one point per unit of its long
// sides, anticlockwise, repeated `laps` times.
QList<Point2d> strip(double w, double h, double step, int laps = 1)
{
    QList<Point2d> one;
    for (double x = 0; x < w; x += step)
        one.append({x, 0});
    for (double y = 0; y < h; y += step)
        one.append({w, y});
    for (double x = w; x > 0; x -= step)
        one.append({x, h});
    for (double y = h; y > 0; y -= step)
        one.append({0, y});
    QList<Point2d> ring;
    for (int i = 0; i < laps; ++i)
        ring += one;
    return ring;
}

QList<Point2d> circle(double r, int n)
{
    QList<Point2d> out;
    for (int i = 0; i < n; ++i)
        out.append({r * std::cos(2 * M_PI * i / n), r * std::sin(2 * M_PI * i / n)});
    return out;
}

} // namespace

class Ribbon : public SvgBoard {
protected:
    Ribbon()
    {
        importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
        importer->group = new CarvingGroup(board.get(), 0, nullptr);
        importer->bounds = TykMath::Rect2d(0, 0, 100, 100);
    }
    SvgNanoCounters before = SvgNanoCounters::totals();
    const SvgNanoCounters& now() const { return SvgNanoCounters::totals(); }
};

TEST_F(Ribbon, SevenPointsAreNoRingAndCountNothing)
{
    QList<Point2d> line;
    EXPECT_FALSE(importer->collapseRibbon(circle(10, 7), line));
    EXPECT_EQ(now().centreNotThin, before.centreNotThin);
    EXPECT_EQ(now().centreUnpaired, before.centreUnpaired);
    EXPECT_EQ(now().centreCollapsed, before.centreCollapsed);
}

TEST_F(Ribbon, DiscIsNotThin)
{
    QList<Point2d> line;
    EXPECT_FALSE(importer->collapseRibbon(circle(50, 64), line));
    EXPECT_EQ(now().centreNotThin, before.centreNotThin + 1);
}

TEST_F(Ribbon, StripCollapsesToItsMiddleShortOfBothEnds)
{
    QList<Point2d> line;
    ASSERT_TRUE(importer->collapseRibbon(strip(100, 2, 1), line));
    EXPECT_EQ(now().centreCollapsed, before.centreCollapsed + 1);
    ASSERT_GE(line.size(), 2);
    double lo = 1e9, hi = -1e9;
    for (const Point2d& p : line) {
        EXPECT_NEAR(p.y, 1, 1e-9);
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    // (0.15 x 204 - 2) / 2 = 14.3 short of each end.
    EXPECT_NEAR(lo, 14.3, 1.5);
    EXPECT_NEAR(hi, 100 - 14.3, 1.5);
}

TEST_F(Ribbon, EveryPointPairedHasNoStretchAndCountsUnpaired)
{
    // The strip traced twice: each point finds the other lap's far side.
    QList<Point2d> line;
    EXPECT_FALSE(importer->collapseRibbon(strip(100, 2, 10, 2), line));
    EXPECT_EQ(now().centreUnpaired, before.centreUnpaired + 1);
}

TEST_F(Ribbon, StrokeRatioDecidesWhatIsThin)
{
    // A 100 x 20 strip: mean width about 16.7 against a sixth of its
    // diagonal, 17.0; at ratio 8 it is too wide.
    QList<Point2d> line;
    {
        ScopedEnv env("HB_SVG_STROKE_RATIO", "8");
        EXPECT_FALSE(importer->collapseRibbon(strip(100, 20, 1), line));
        EXPECT_EQ(now().centreNotThin, before.centreNotThin + 1);
    }
    EXPECT_TRUE(importer->collapseRibbon(strip(100, 20, 1), line));
}

TEST_F(Ribbon, CollinearPointsThinToTheFirstAndTheFarthest)
{
    QList<Point2d> run;
    for (int x = 0; x <= 10; ++x)
        run.append({double(x), 0});
    run.append({5, 0});
    const QList<Point2d> d = importer->decimateRun(run);
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].x, 0);
    EXPECT_EQ(d[1].x, 10);
}

TEST_F(Ribbon, ZeroToleranceKeepsEveryPointButSpikes)
{
    ScopedEnv env("HB_SVG_RESOLVE_TOL_IN", "0");
    QList<Point2d> run = circle(40, 100);
    EXPECT_EQ(importer->decimateRun(run).size(), 100);
    // A spike out and back within a unit goes.
    run.insert(50, Point2d(run[49].x + 0.3, run[49].y));
    run.insert(51, run[49]);
    EXPECT_LT(importer->decimateRun(run).size(), 102);
}

TEST_F(Ribbon, DefaultToleranceSimplifiesACircleWithinIt)
{
    // 0.002 inch on a 128-unit board: 0.256 units, above width / 4000.
    const QList<Point2d> d = importer->decimateRun(circle(40, 2000));
    EXPECT_LT(d.size(), 200);
    EXPECT_GT(d.size(), 10);
    for (const Point2d& p : d)
        EXPECT_NEAR(std::hypot(p.x, p.y), 40, 1e-6);
}

TEST_F(Ribbon, TwoPointsAreLaidDownClosedAllCorners)
{
    importer->layDown({{10, 10}, {50, 10}});
    ASSERT_EQ(importer->resolvedRuns.size(), 1);
    const ResolvedRun& r = importer->resolvedRuns[0];
    ASSERT_EQ(r.points.size(), 3);
    EXPECT_EQ(r.points[2].x, 10);
    EXPECT_EQ(r.corners, (QList<unsigned char>{1, 1, 1}));
    ASSERT_EQ(carvings().size(), 1);
    EXPECT_FALSE(carvings()[0]->autoClose);
    EXPECT_TRUE(carvings()[0]->importedOutline);
    importer->layDown({{10, 10}});
    EXPECT_EQ(importer->resolvedRuns.size(), 1);
}

TEST_F(Ribbon, LongRunsAreLaidDownInOverlappingChunks)
{
    // 399 distinct points and the start repeated: 400.
    QList<Point2d> run = circle(300, 399);
    run.append(run.first());
    importer->layDown(run);
    ASSERT_EQ(carvings().size(), 3);
    EXPECT_EQ(outline(carvings()[0]).size(), 192);
    EXPECT_EQ(outline(carvings()[1]).size(), 192);
    EXPECT_EQ(outline(carvings()[2]).size(), 18);
    // Each chunk starts on the last point of the one before.
    EXPECT_NEAR(outline(carvings()[1])[0]->x(), run[191].x, 1e-9);
    EXPECT_NEAR(outline(carvings()[2])[0]->x(), run[382].x, 1e-9);
    EXPECT_EQ(importer->resolvedRuns[0].points.size(), 400);
    // Smooth points get handles a third of the way to their neighbours.
    const Vertex* v = outline(carvings()[0])[5];
    EXPECT_EQ(v->form, Vertex::BezierForm);
    const double third = 2 * 300 * std::sin(M_PI / 399) / 3;
    EXPECT_NEAR(std::hypot(v->nextHandle->x, v->nextHandle->y), third, 1e-6);
}

TEST_F(Ribbon, CornerAngleSwitch)
{
    // The middle point turns by 80 degrees.
    const double a = 80 * M_PI / 180;
    const QList<Point2d> run{{0, 0}, {100, 0}, {100 + 100 * std::cos(a), 100 * std::sin(a)}, {0, 50}};
    importer->layDown(run);
    EXPECT_EQ(importer->resolvedRuns[0].corners[1], 1);
    ScopedEnv env("HB_SVG_CORNER_DEG", "85");
    importer->layDown(run);
    EXPECT_EQ(importer->resolvedRuns[1].corners[1], 0);
    EXPECT_NE(importer->resolvedRuns[1].handlesOut[1].x, 0);
}

} // namespace svgtest

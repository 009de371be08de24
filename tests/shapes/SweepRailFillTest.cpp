// The two-rail sweep: densified rails and their rungs, the profile table's
// gaps, the second rail's direction, depth scaling with the band's width, and
// the same relief on inch and metric boards.
#include "ShapeFixture.h"

#include "patterns/Pattern.h"
#include "shapes/SweepRailSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace shapetest;

// Tests the two-rail sweep from its parts up to whole reliefs. The static helpers densify, rungs
// and profileTable are checked on small inputs, such as the evenly spaced points made here. Rails
// then holds a board, two rails, a profile and a surface, and its fill joins them and keeps the
// pattern with its place on the board. Tests read that relief in board coordinates through at.
std::vector<QPointF> line(int points)
{
    std::vector<QPointF> out;
    for (int i = 0; i < points; ++i)
        out.emplace_back(i * 3.0, 0);
    return out;
}

TEST(SweepRail, RailsOfThirtyAndSixtySamplesGiveSixtyRungs)
{
    // Each point that differs from the next gives ten samples, however long the line is: 3 points
    // give 30 and 6 give 60.
    EXPECT_EQ(SweepRailSurface::densify(line(3)).size(), 30u);
    EXPECT_EQ(SweepRailSurface::densify(line(6)).size(), 60u);
    // A point equal to the next adds nothing.
    EXPECT_EQ(SweepRailSurface::densify({{0, 0}, {0, 0}, {5, 0}}).size(), 20u);
    // There are as many rungs as samples on the longer rail. The shorter rail's index is scaled
    // down, so rungs 0 and 1 start at its sample 0 and rungs 58 and 59 at sample 29.
    const auto rungs = SweepRailSurface::rungs(30, 60);
    ASSERT_EQ(rungs.size(), 60u);
    for (long k = 0; k < 60; ++k) {
        EXPECT_EQ(rungs[size_t(k)].first, k / 2) << "each sample of the shorter rail twice";
        EXPECT_EQ(rungs[size_t(k)].second, k);
    }
    EXPECT_EQ(SweepRailSurface::rungs(60, 30).back(), std::make_pair(59L, 29L));
}

TEST(SweepRail, AZeroDepthIsAGapInTheTable)
{
    double minD = 0, maxD = 0;
    const std::vector<double> t = SweepRailSurface::profileTable({{0, 40}, {1, 0}, {2, 40}}, 96, &minD, &maxD);
    // Two segments of ten steps and the end point make 21 entries. The first falls from 40 by 4 a
    // step, so entry 9 is 4. Entry 10 would be 0 but is taken from entries 9 and 11, both 4, while
    // minD still reports the 0.
    ASSERT_EQ(t.size(), 21u);
    EXPECT_DOUBLE_EQ(t[0], 40);
    EXPECT_NEAR(t[9], 4, 1e-9);
    EXPECT_NEAR(t[10], 4, 1e-9) << "the stored 0 takes its neighbours' line";
    EXPECT_DOUBLE_EQ(t[20], 40);
    EXPECT_DOUBLE_EQ(minD, 0);
    EXPECT_DOUBLE_EQ(maxD, 40);
}

// The board owns the rails and the destructor frees the profile. The surface is declared after the
// board, so it is destroyed first, before the carvings it points at.
struct Rails {
    std::unique_ptr<Board> board;
    Carving* first = nullptr;
    Carving* second = nullptr;
    Carving* drawn = nullptr;
    SweepRailSurface surface;
    Pattern* pattern = nullptr;
    int x = 0;
    int y = 0;

    ~Rails() { delete drawn; }
    // Region and mate have to be set before the surface is filled. Call this after the other
    // fields are set.
    void fill()
    {
        surface.setRegion(first->surfaceCarving(), true);
        surface.setSweepMate(second->surfaceCarving());
        pattern = surface.fill(0, 0, 0, &x, &y);
    }
    // Takes board coordinates: with the pattern at 100, 100 the point 150, 110 is cell 50, 10. A
    // point outside the pattern gives 0, the same as a place without relief.
    float at(int bx, int by) const
    {
        if (!pattern || !pattern->body)
            return 0;
        const int i = bx - x, j = by - y;
        if (i < 0 || j < 0 || i >= pattern->width() || j >= pattern->height())
            return 0;
        return pattern->body->cell(i, j);
    }
};

std::unique_ptr<Rails> parallel(bool reverse)
{
    auto r = std::make_unique<Rails>();
    r->board = makeBoard(128, 1536, 1024);
    r->first = polygon(r->board.get(), {{100, 100}, {300, 100}}, false);
    r->second = polygon(r->board.get(), {{100, 200}, {300, 200}}, false);
    r->drawn = profile({{0, 0}, {10, 40}, {20, 60}});
    r->surface.type = Surface::TypeSweepRail;
    r->surface._depth = 96;
    r->surface._profiles = {r->drawn};
    r->surface._reverseRail = reverse;
    r->fill();
    return r;
}

TEST(SweepRail, TheSecondRailCanRunBackwards)
{
    const auto plain = parallel(false);
    ASSERT_TRUE(plain->pattern && plain->pattern->body);
    EXPECT_EQ(plain->x, 100);
    EXPECT_EQ(plain->y, 100);
    EXPECT_EQ(plain->surface._patternX, 100);
    EXPECT_FALSE(plain->surface.regionChanged);
    EXPECT_EQ(plain->surface._patternDepth, 60);
    EXPECT_GT(plain->at(100, 190), 0) << "a rung straight down from the first rail's start";
    EXPECT_GT(plain->at(150, 110), plain->at(150, 190)) << "shallow at the first rail, deep at the second";

    // The rungs now cross. The first runs from 100, 100 to 300, 200 and passes 290, 195, while at
    // y 190 they only span x 120 to 280, so x 100 stays empty.
    const auto reversed = parallel(true);
    ASSERT_TRUE(reversed->pattern && reversed->pattern->body);
    EXPECT_EQ(reversed->at(100, 190), 0) << "no rung reaches there";
    EXPECT_GT(reversed->at(290, 195), 0) << "the first rung ends at the second rail's last point";
}

TEST(SweepRail, WithoutSecondRailOrProfileThereIsNoRelief)
{
    auto r = parallel(false);
    // The earlier fill cleared the mark. It is set again so that the missing rail is noticed, and
    // it must end up clear even though no relief comes out.
    r->surface.regionChanged = true;
    r->surface._rail = nullptr;
    int x = 0, y = 0;
    EXPECT_FALSE(r->surface.fill(0, 0, 0, &x, &y)->body);
    EXPECT_FALSE(r->surface.regionChanged);
    r->surface._rail = r->second;
    r->surface._profiles.clear();
    EXPECT_FALSE(r->surface.fill(0, 0, 0, &x, &y)->body);
    EXPECT_EQ(r->surface._patternDepth, 0);
}

TEST(SweepRail, DepthScalesWithTheBand)
{
    auto r = std::make_unique<Rails>();
    r->board = makeBoard(128, 1536, 1024);
    r->first = polygon(r->board.get(), {{100, 100}, {400, 100}}, false);
    // The band is 50 high at the left end and 100 at the right. Rungs pair samples by index, so
    // they stand upright only near the ends, which is where the depths are taken.
    r->second = polygon(r->board.get(), {{100, 150}, {150, 150}, {160, 200}, {400, 200}}, false);
    r->drawn = profile({{0, 0}, {10, 40}, {20, 0}});
    r->surface.type = Surface::TypeSweepRail;
    r->surface._depth = 96;
    r->surface._profiles = {r->drawn};
    r->surface._scaleZ = true;
    r->surface._railSpan = 1;
    r->surface._referenceTop = true;
    r->fill();
    ASSERT_TRUE(r->pattern && r->pattern->body);
    float top = 0;
    for (int i = 0; i < r->pattern->width(); ++i)
        for (int j = 0; j < r->pattern->height(); ++j)
            top = std::max(top, r->pattern->body->cell(i, j));
    // Both points lie halfway down their band, where the profile is deepest. The depth is measured
    // from the highest cell because the scaling is referred to the top.
    const double narrow = top - r->at(101, 125);
    const double wide = top - r->at(398, 150);
    ASSERT_GT(narrow, 0);
    EXPECT_NEAR(wide / narrow, 2.0, 0.2) << "twice the band, twice the depth below the top";
}

TEST(SweepRail, MetricAndInchBoardsGiveTheSameRelief)
{
    auto make = [](Board::MeasureSystem system, int upm, double k) {
        auto r = std::make_unique<Rails>();
        r->board = makeBoard(upm, 1536, 1024, system);
        r->first = polygon(r->board.get(), {{100, 100}, {300, 120}}, false);
        r->second = polygon(r->board.get(), {{100, 200}, {300, 240}}, false);
        // The profile board of a metric board is 2.54 times finer.
        r->drawn = profile({{0, 0}, {10 * k, 40 * k}, {20 * k, 0}});
        r->surface.type = Surface::TypeSweepRail;
        r->surface._depth = 96;
        r->surface._profiles = {r->drawn};
        r->fill();
        return r;
    };
    const auto inch = make(Board::Inches, 254, 1);
    const auto metric = make(Board::Metric, 100, 2.54);
    ASSERT_DOUBLE_EQ(metric->board->profileResolution(), 254);
    ASSERT_TRUE(inch->pattern->body && metric->pattern->body);
    EXPECT_EQ(inch->pattern->width(), metric->pattern->width());
    EXPECT_EQ(inch->pattern->height(), metric->pattern->height());
    EXPECT_EQ(inch->surface._patternDepth, metric->surface._patternDepth);
    double worst = 0;
    // Every third cell in each direction is compared. Small differences from rounding are allowed,
    // up to 52428.8 in cell value.
    for (int i = 0; i < inch->pattern->width(); i += 3)
        for (int j = 0; j < inch->pattern->height(); j += 3)
            worst = std::max(worst, double(std::fabs(inch->pattern->body->cell(i, j) - metric->pattern->body->cell(i, j))));
    EXPECT_LT(worst, 1048576 * 0.05);
}

} // namespace

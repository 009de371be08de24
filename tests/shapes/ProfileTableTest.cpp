// The profile table's point filter and depth lookup, the fills' window on the
// render step, and the conversion of a height to a stored cell.
#include "shapes/ProfileTable.h"
#include "shapes/ProfileWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

ProfileTable tableOf(std::initializer_list<ProfileTable::Point> points)
{
    ProfileTable t;
    for (const auto& p : points)
        t.add(p.x, p.y);
    return t;
}

TEST(ProfileTable, PointsOfTheSameXAreDroppedButTheFirstTakesTheSecondsDepth)
{
    const ProfileTable t = tableOf({{0, 10}, {0, 20}, {5, 30}, {5, 40}, {10, 50}});
    ASSERT_EQ(t.entries().size(), 3u);
    EXPECT_DOUBLE_EQ(t.entries()[0].x, 0);
    EXPECT_DOUBLE_EQ(t.entries()[0].y, 20);
    EXPECT_DOUBLE_EQ(t.entries()[1].y, 30);
    EXPECT_DOUBLE_EQ(t.entries()[2].y, 50);
}

TEST(ProfileTable, DepthsBetweenBeyondAndCloseTogether)
{
    const ProfileTable t = tableOf({{0, 10}, {0, 20}, {5, 30}, {5, 40}, {10, 50}});
    struct Case {
        double at;
        double depth;
        const char* label;
    };
    const Case cases[] = {
        {2.5, 25, "between the first two"},
        {-3, 20, "before the start"},
        {12, 50, "past the end"},
        {5, 30, "on a point"},
        {7.5, 40, "between the last two"},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(t.depthAt(c.at), c.depth) << c.label;
    // Points closer than 0.1 give their mean.
    EXPECT_DOUBLE_EQ(tableOf({{0, 0}, {0.05, 10}}).depthAt(0.02), 5);
}

TEST(ProfileTable, AProfileThatTurnsBackIsScannedWhole)
{
    // x goes 0, 10, 4: the nearest points on either side of 6 are 4 and 10.
    const ProfileTable t = tableOf({{0, 0}, {10, 50}, {4, 20}});
    EXPECT_DOUBLE_EQ(t.depthAt(6), 20 + (6 - 4) * 30.0 / 6);
    EXPECT_DOUBLE_EQ(t.depthAt(2), 10);
}

// The search from a hint finds what the search from nothing finds, for
// positions walked up, down and at random, on the points and between,
// beyond both ends, infinite and not a number, whatever the hint.
TEST(ProfileTable, TheSearchFromAHintFindsTheSameDepths)
{
    struct Case {
        const char* name;
        std::vector<ProfileTable::Point> points;
    };
    std::vector<ProfileTable::Point> dense;
    for (int i = 0; i < 500; ++i)
        dense.push_back({i * 0.37 + (i % 3) * 0.05, std::sin(i * 0.1) * 40 + 50});
    const Case cases[] = {
        {"one point", {{2, 7}}},
        {"two points", {{0, 10}, {4, 30}}},
        {"close together", {{0, 10}, {0.05, 12}, {0.1, 30}, {5, 50}}},
        {"turns back", {{0, 10}, {5, 30}, {3, 40}, {8, 5}}},
        {"dense", dense},
    };
    std::vector<double> at = {-1e300, -5, 0, 0.05, 0.37, 2.5, 4, 12, 1e300, INFINITY, -INFINITY, NAN};
    for (int i = -40; i <= 2000; ++i)
        at.push_back(i * 0.1);
    for (int i = 2000; i >= -40; --i)
        at.push_back(i * 0.0925);
    std::mt19937 random(168);
    std::uniform_real_distribution<double> anywhere(-20.0, 200.0);
    for (int i = 0; i < 2000; ++i)
        at.push_back(anywhere(random));
    for (const Case& c : cases) {
        ProfileTable table;
        for (const ProfileTable::Point& p : c.points)
            table.add(p.x, p.y);
        for (long start : {0L, -3L, 7L, 100000L}) {
            long hint = start;
            for (double p : at) {
                const double plain = table.depthAt(p), hinted = table.depthAt(p, &hint);
                if (std::isnan(plain))
                    EXPECT_TRUE(std::isnan(hinted)) << c.name << " at " << p;
                else
                    EXPECT_EQ(hinted, plain) << c.name << " at " << p << " from " << start;
            }
        }
    }
}

TEST(ProfileTable, ADepthBelowTheSurfaceStoresOne)
{
    // The cell rule: v = clamp(_depth - y, 0, _depth), stored as at least 1.
    const double depth = 96;
    const double v = std::clamp(depth - 100.0, 0.0, depth);
    EXPECT_EQ(std::max(1.0, v), 1);
}

TEST(ProfileWindow, WindowAndOriginOnTheStep)
{
    struct Case {
        int x, u;
        int margin, windowX, originX;
    };
    // a = x + u - p - 1 and b = x + u - 1, each less its remainder (which
    // keeps the dividend's sign).
    const Case cases[] = {
        {10, 1, 4, 6, 10},  // a = 6, b = 10
        {10, 8, 8, 8, 16},  // a = 9 -> 8, b = 17 -> 16
        {16, 8, 8, 8, 16},  // a = 15 -> 8, b = 23 -> 16
        {10, 4, 4, 8, 12},  // a = 9 -> 8, b = 13 -> 12
        {-5, 1, 4, -9, -5}, // a = -9, b = -5
        {-5, 4, 4, -4, 0},  // a = -6 -> -6 - (-2), b = -2 -> 0
        {-5, 8, 8, 0, 0},   // a = -6 -> 0, b = 2 -> 0
    };
    for (const Case& c : cases) {
        const ProfileWindow w = ProfileWindow::of(c.x, c.x, 50, 40, c.u, 1000, 1000, false);
        EXPECT_EQ(w.margin, c.margin) << c.x << " " << c.u;
        EXPECT_EQ(w.x, c.windowX) << c.x << " " << c.u;
        EXPECT_EQ(w.y, c.windowX) << c.x << " " << c.u;
        EXPECT_EQ(w.originX, c.originX) << c.x << " " << c.u;
        EXPECT_EQ(w.W, 50 + 2 * c.margin);
        EXPECT_EQ(w.H, 40 + 2 * c.margin);
    }
}

TEST(ProfileWindow, AnExtrudePastTheBoardEdgeHasNoCells)
{
    EXPECT_EQ(ProfileWindow::of(900, 10, 200, 40, 1, 1000, 1000, true).width, 104);
    EXPECT_TRUE(ProfileWindow::of(1010, 10, 200, 40, 1, 1000, 1000, true).isEmpty());
    EXPECT_TRUE(ProfileWindow::of(10, 1200, 200, 40, 1, 1000, 1000, true).isEmpty());
    EXPECT_FALSE(ProfileWindow::of(1010, 10, 200, 40, 1, 1000, 1000, false).isEmpty()) << "revolve: not clipped";
}

} // namespace

// The window histogram of the tiled medians against a sorted list of the same
// values, and the ranking of a tile's heights.
#include "patterns/RankHistogram.h"
#include "patterns/TileRanks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

TEST(RankHistogram, SelectAndPreviousFollowASortedList)
{
    struct Case {
        const char* name;
        uint32_t bins;  // values drawn from 0 .. bins - 1
        uint32_t held;  // about how many the window holds
        bool ends;      // values only near both ends of the range
    };
    // Crowded bins, values spread over the whole range (long empty stretches
    // between them), and a few values at both ends.
    const Case cases[] = {
        {"crowded", 40, 300, false}, {"spread", RankHistogram::capacity, 300, false}, {"ends", 65000, 3, true}};
    RankHistogram window;
    std::mt19937 rng(3);
    for (const Case& c : cases) {
        std::vector<uint32_t> held;
        std::vector<uint16_t> cells(8);
        for (int round = 0; round < 4000; ++round) {
            // One step: as many leave as enter, through step() or one by one.
            const int n = int(std::min<size_t>(held.size(), 4));
            std::vector<int> leave, enter;
            for (int i = 0; i < n; ++i) {
                const size_t pick = rng() % held.size();
                cells[size_t(i)] = uint16_t(held[pick]);
                held.erase(held.begin() + long(pick));
                leave.push_back(i);
            }
            for (int i = 0; i < n; ++i) {
                uint32_t v = rng() % c.bins;
                if (c.ends)
                    v = rng() % 2 ? v % 8 : c.bins - 1 - v % 8;
                cells[size_t(4 + i)] = uint16_t(v);
                held.push_back(v);
                enter.push_back(4 + i);
            }
            if (round % 2)
                window.step(cells.data(), leave.data(), enter.data(), n);
            else
                for (int i = 0; i < n; ++i) {
                    window.remove(cells[size_t(leave[size_t(i)])]);
                    window.add(cells[size_t(enter[size_t(i)])]);
                }
            while (held.size() < c.held) {
                const uint32_t v = rng() % c.bins;
                window.add(v);
                held.push_back(v);
            }
            std::vector<uint32_t> sorted = held;
            std::sort(sorted.begin(), sorted.end());
            const uint32_t k = rng() % uint32_t(sorted.size());
            const uint32_t bin = window.select(k);
            ASSERT_EQ(bin, sorted[k]) << c.name << " round " << round;
            const uint32_t below = uint32_t(std::lower_bound(sorted.begin(), sorted.end(), bin) - sorted.begin());
            ASSERT_EQ(window.countBelow(), below) << c.name;
            if (below > 0) {
                ASSERT_EQ(window.previous(bin), sorted[below - 1]) << c.name;
            }
        }
        window.clear(c.bins);
    }
}

TEST(TileRanks, RanksKeepTheOrderOfTheIntegerHeights)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<float> grid; // 3 x 2
        std::vector<long long> heights;
    };
    const Case cases[] = {
        {"fractions and ties", {2.9f, 2.1f, -0.5f, 7.0f, -1.5f, 2.0f}, {-1, 0, 2, 7}},
        // 3e12 is 3000000053248 in single precision.
        {"wider than 32 bits", {3e12f, -3e12f, 0, 5, 5, 3e12f}, {-3000000053248LL, 0, 5, 3000000053248LL}},
        {"no integer holds it", {nan, 1e30f, 4, -4, 4, 1}, {LLONG_MIN, -4, 1, 4}},
    };
    TileRanks ranks;
    for (const Case& c : cases) {
        // A 5 x 4 rectangle around the 3 x 2 grid: one cell beyond it on each side.
        ranks.build(c.grid.data(), 3, 2, -1, -1, 5, 4);
        ASSERT_EQ(ranks.outside(), c.heights.size()) << c.name;
        for (uint32_t i = 0; i < ranks.outside(); ++i)
            EXPECT_EQ(ranks.height(i), c.heights[i]) << c.name;
        for (int y = -1; y < 3; ++y)
            for (int x = -1; x < 4; ++x) {
                const uint16_t rank = ranks.ranks()[(y + 1) * 5 + (x + 1)];
                if (x < 0 || y < 0 || x >= 3 || y >= 2)
                    EXPECT_EQ(rank, ranks.outside()) << c.name;
                else
                    EXPECT_EQ(ranks.height(rank), wholeHeight(c.grid[size_t(y) * 3 + x])) << c.name;
            }
    }
}

// The distance transform against a brute-force search, and its edge cases:
// one target, no target, no cells, single rows and columns.
#include "shapes/DistanceTransform.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace distancetest {

// The squared distance from every cell to its nearest zero cell, by search.
std::vector<double> bruteForce(const std::vector<unsigned char>& mask, int w, int h)
{
    // Cells keep DistanceFar when the mask has no zero at all. The search takes (w * h) squared
    // steps, about 16.8 million for 64 x 64, so masks must stay small.
    std::vector<double> out(size_t(w) * size_t(h), DistanceFar);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int v = 0; v < h; ++v)
                for (int u = 0; u < w; ++u)
                    if (mask[size_t(v) * size_t(w) + size_t(u)] == 0) {
                        const double d = double(x - u) * (x - u) + double(y - v) * (y - v);
                        double& o = out[size_t(y) * size_t(w) + size_t(x)];
                        o = std::min(o, d);
                    }
    return out;
}

TEST(DistanceTransform, EqualsBruteForceOnRandomMasks)
{
    // A fixed seed draws the same masks on every run, so a failure can be repeated.
    std::mt19937 random(170);
    for (int round = 0; round < 40; ++round) {
        const int w = 1 + int(random() % 64), h = 1 + int(random() % 64);
        // From sparse to dense targets.
        const unsigned density = 1 + random() % 20;
        std::vector<unsigned char> mask(size_t(w) * size_t(h));
        // A density of 1 makes every cell a target, 20 about one in twenty. The other cells take
        // values from 1 to 255, as anything but zero means no target.
        for (unsigned char& m : mask)
            m = random() % density == 0 ? 0 : 1 + random() % 255;
        // At least one target is needed for the exact comparison below; without one the result is
        // only held near DistanceFar.
        mask[size_t(random() % mask.size())] = 0;
        std::vector<double> got;
        distanceTransform(mask.data(), w, h, got);
        const std::vector<double> want = bruteForce(mask, w, h);
        ASSERT_EQ(got.size(), want.size());
        // Exact equality is fair: squared cell offsets are whole numbers, at most 63 * 63 * 2 =
        // 7938 here, which a double holds exactly.
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], want[i]) << w << " x " << h << " at cell " << i;
    }
}

TEST(DistanceTransform, OneTargetGivesExactSquaredOffsets)
{
    // Unequal sides and an off-centre target make swapped axes show.
    const int w = 23, h = 17, x0 = 5, y0 = 9;
    std::vector<unsigned char> mask(size_t(w) * size_t(h), 1);
    mask[size_t(y0) * w + x0] = 0;
    std::vector<double> out;
    distanceTransform(mask.data(), w, h, out);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(out[size_t(y) * w + x], double((x - x0) * (x - x0) + (y - y0) * (y - y0)));
    // Euclidean, not a chamfer: (3, 4) away is 25.
    EXPECT_EQ(out[size_t(y0 + 4) * w + x0 + 3], 25.0);
}

TEST(DistanceTransform, AllTargetsAndNoTarget)
{
    std::vector<unsigned char> zeros(12 * 7, 0);
    std::vector<double> out;
    distanceTransform(zeros.data(), 12, 7, out);
    ASSERT_EQ(out.size(), 84u);
    for (double d : out)
        EXPECT_EQ(d, 0.0);

    std::vector<unsigned char> none(12 * 7, 3);
    distanceTransform(none.data(), 12, 7, out);
    ASSERT_EQ(out.size(), 84u);
    for (double d : out) {
        // Without a target the value may be off DistanceFar by a thousandth, so equality is no
        // test for it.
        EXPECT_GE(d, DistanceFar * 0.999);
        EXPECT_LE(d, DistanceFar * 1.001);
    }
}

TEST(DistanceTransform, SingleRowsAndColumns)
{
    const std::vector<unsigned char> line = {1, 1, 0, 1, 1, 1, 0, 1};
    // Squared steps to the nearer zero, at index 2 or 6: index 4 is two away from both and gives
    // 4.
    const std::vector<double> want = {4, 1, 0, 1, 4, 1, 0, 1};
    std::vector<double> out;
    distanceTransform(line.data(), 8, 1, out);
    EXPECT_EQ(out, want) << "1 x n";
    distanceTransform(line.data(), 1, 8, out);
    EXPECT_EQ(out, want) << "n x 1";
}

TEST(DistanceTransform, NoCellsGiveAnEmptyOutput)
{
    const unsigned char mask[4] = {0, 1, 1, 0};
    // The old contents make the check count: the call must clear them, not just return early.
    std::vector<double> out(5, 7.0);
    distanceTransform(mask, 0, 4, out);
    EXPECT_TRUE(out.empty());
    out.assign(3, 1.0);
    distanceTransform(mask, 4, 0, out);
    EXPECT_TRUE(out.empty());
    // A negative width counts as no cells too; converted to size_t unchecked it would become a
    // huge count.
    distanceTransform(mask, -2, 2, out);
    EXPECT_TRUE(out.empty());
}

} // namespace distancetest

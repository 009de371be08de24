// The heights a flat surface's lattice is drawn at beside the walls of flat
// carvings, against the field as sampled.
#include "views/WallSmoothing.h"

#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int Size = 48;
constexpr float NoData = -1.0f;

// The drawn heights of the whole field at step 1 (its lattice is the field).
std::vector<float> drawn(const std::vector<float>& field, float k = 1.0f)
{
    std::vector<int> lattice(Size);
    std::iota(lattice.begin(), lattice.end(), 0);
    std::vector<float> out(field.size());
    WallSmoothing::lattice(out.data(), field.data(), Size, lattice.data(), Size, lattice.data(), Size, 0, Size, 0,
                           Size, k, NoData, 1);
    return out;
}

std::vector<float> field(const std::function<float(int c, int r)>& height)
{
    std::vector<float> f(size_t(Size) * Size);
    for (int r = 0; r < Size; ++r)
        for (int c = 0; c < Size; ++c)
            f[size_t(r) * Size + c] = height(c, r);
    return f;
}

// Where, along row r, the drawn heights cross halfway between the levels 0
// and depth, by linear interpolation between samples.
double crossing(const std::vector<float>& heights, int r, float depth)
{
    for (int c = 0; c + 1 < Size; ++c) {
        const float a = heights[size_t(r) * Size + c] - depth / 2, b = heights[size_t(r) * Size + c + 1] - depth / 2;
        if ((a < 0) != (b < 0))
            return c + a / (a - b);
    }
    return -1.0;
}

} // namespace

TEST(WallSmoothing, GroundWithoutAFlatCarvingsWallIsDrawnAsSampled)
{
    struct Case {
        const char* what;
        std::function<float(int, int)> height;
    };
    const Case cases[] = {
        {"flat ground", [](int, int) { return 3.0f; }},
        {"an even slope steeper than 45 degrees", [](int c, int) { return 2.5f * c; }},
        {"a relief", [](int c, int r) { return 20.0f * std::sin(c * 0.7f) * std::cos(r * 0.4f); }},
        {"a lone spike", [](int c, int r) { return c == 20 && r == 20 ? 30.0f : 0.0f; }},
        {"a groove one cell wide", [](int c, int) { return c == 20 ? 30.0f : 0.0f; }},
        {"a groove two cells wide", [](int c, int) { return c == 20 || c == 21 ? 30.0f : 0.0f; }},
        {"a ridge three cells wide", [](int c, int) { return c >= 20 && c <= 22 ? 30.0f : 0.0f; }},
        {"a wall onto a rough floor", [](int c, int r) { return c + r / 3 > 24 ? 30.0f + 5.0f * std::sin(c * 0.8f) : 0.0f; }},
        {"a step of 45 degrees or less", [](int c, int r) { return c + r / 3 > 24 ? 1.0f : 0.0f; }},
    };
    for (const Case& k : cases) {
        const std::vector<float> f = field(k.height);
        EXPECT_EQ(drawn(f), f) << k.what;
    }
}

TEST(WallSmoothing, ASlantedWallIsDrawnAlongItsOwnLine)
{
    // The wall of a pocket 30 deep along the line c = 10 + 0.3 r, sampled as
    // a staircase of treads three or four rows long: where the drawn heights
    // cross halfway down follows the line, not the stairs.
    constexpr float Depth = 30.0f;
    const auto line = [](double r) { return 10.0 + 0.3 * r; };
    const std::vector<float> f = field([&](int c, int r) { return c > line(r) ? Depth : 0.0f; });
    // Drawn as sampled, the crossing stays on a stair's tread for rows on end.
    double sampledWorst = 0.0;
    for (int r = 10; r < Size - 10; ++r)
        sampledWorst = std::max(sampledWorst, std::abs(crossing(f, r, Depth) - line(r)));
    EXPECT_GT(sampledWorst, 0.4);
    // Rows away from the field's ends (whose average is one-sided): within
    // a seventh of a cell, and so for depths drawn with a negative scale (a
    // board's).
    for (const float k : {1.0f, -1.0f / 16}) {
        const std::vector<float> smoothed = drawn(f, k);
        for (int r = 10; r < Size - 10; ++r)
            EXPECT_NEAR(crossing(smoothed, r, Depth), line(r), 0.15) << "row " << r << " scale " << k;
        // Ground beyond the average's reach keeps its height to the bit.
        for (int r = 0; r < Size; ++r)
            for (int c = 0; c < Size; ++c)
                if (std::abs(c - line(r)) > WallSmoothing::Reach + 1)
                    EXPECT_EQ(smoothed[size_t(r) * Size + c], f[size_t(r) * Size + c]) << c << ", " << r;
    }
}

TEST(WallSmoothing, MissingSamplesStayMissingAndAreNotAveragedIn)
{
    // A wall beside a through hole: the hole's samples keep the no-data
    // value, every other sample stays a sample, and the heights beside the
    // hole stay between the two levels.
    constexpr float Depth = 16.0f;
    const std::vector<float> f = field([](int c, int r) {
        if (c >= 30 && r >= 20 && r < 28)
            return NoData;
        return c + r / 2 > 30 ? Depth : 0.0f;
    });
    const std::vector<float> smoothed = drawn(f);
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_EQ(smoothed[i] == NoData, f[i] == NoData) << i;
        if (f[i] != NoData) {
            EXPECT_GE(smoothed[i], 0.0f) << i;
            EXPECT_LE(smoothed[i], Depth) << i;
        }
    }
    EXPECT_NE(smoothed, f); // the wall itself is smoothed
}

TEST(WallSmoothing, ABlockIsDrawnAsTheWholeLatticeDrawsIt)
{
    // Tiles are built from blocks of the lattice: a block's heights are the
    // whole lattice's over the same samples, at a coarser step too.
    const std::vector<float> f = field([](int c, int r) { return (c - 24) * (c - 24) + (r - 20) * (r - 20) < 300 ? 40.0f : 0.0f; });
    std::vector<int> lattice;
    for (int i = 0; i < Size; i += 2)
        lattice.push_back(i);
    const int n = int(lattice.size());
    std::vector<float> whole(size_t(n) * n), block(size_t(9) * 7);
    WallSmoothing::lattice(whole.data(), f.data(), Size, lattice.data(), n, lattice.data(), n, 0, n, 0, n, 1.0f,
                           NoData, 2);
    WallSmoothing::lattice(block.data(), f.data(), Size, lattice.data(), n, lattice.data(), n, 3, 12, 14, 21, 1.0f,
                           NoData, 2);
    int smoothed = 0;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 7; ++j) {
            EXPECT_EQ(block[size_t(i) * 7 + j], whole[size_t(i + 3) * n + (j + 14)]) << i << ", " << j;
            smoothed += block[size_t(i) * 7 + j] != f[size_t(lattice[size_t(i + 3)]) * Size + lattice[size_t(j + 14)]];
        }
    EXPECT_GT(smoothed, 0); // the block holds some of the wall
}

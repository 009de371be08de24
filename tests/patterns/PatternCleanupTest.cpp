// Relief clean-up: the magic wand, the background plate, removal with
// lowering, edge smoothing, and running out of memory on a large pattern.
#include "ReliefGrid.h"
#include "support/MemoryLimit.h"
#include "support/Absent.h"

#include "patterns/PatternCleanup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace patterncleanuptest {

using namespace ReliefGrid;

namespace {

std::vector<unsigned char> maskOf(int w, int h, std::initializer_list<std::pair<int, int>> on)
{
    std::vector<unsigned char> m(size_t(w) * h, 0);
    for (auto [x, y] : on)
        m[size_t(y) * w + x] = 1;
    return m;
}

// Two regions of 10s split by an empty column, a 12 among them, a 30 apart.
Pattern wandField()
{
    return make(5, 3,
                {10, 10, 0, 10, 10, //
                 10, 12, 0, 10, 30, //
                 0, 0, 0, 10, 10});
}

} // namespace

TEST(PatternCleanupWand, SelectsNothingFromAnEmptyOrOutsideSeed)
{
    const Pattern p = wandField();
    const std::vector<unsigned char> none(15, 0);
    struct Case {
        int x, y;
    };
    for (Case c : {Case{2, 0}, Case{-1, 0}, Case{0, -1}, Case{5, 0}, Case{0, 3}}) {
        for (bool contiguous : {true, false}) {
            bool ok = false;
            EXPECT_EQ(bytes(PatternCleanup::wand(p, c.x, c.y, 0.5, contiguous, &ok)), none)
                << c.x << "," << c.y << " contiguous " << contiguous;
            EXPECT_TRUE(ok);
        }
    }
    EXPECT_TRUE(PatternCleanup::wand(Pattern("no body"), 0, 0, 0.1, true).isEmpty());
}

TEST(PatternCleanupWand, ToleranceZeroTakesExactlyTheSeedHeight)
{
    const Pattern p = wandField();
    EXPECT_EQ(bytes(PatternCleanup::wand(p, 0, 0, 0.0, true)), maskOf(5, 3, {{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_EQ(bytes(PatternCleanup::wand(p, 0, 0, 0.0, false)),
              maskOf(5, 3, {{0, 0}, {1, 0}, {0, 1}, {3, 0}, {4, 0}, {3, 1}, {3, 2}, {4, 2}}));
}

TEST(PatternCleanupWand, ToleranceIsAShareOfThePeak)
{
    // Peak 30: a tolerance of 0.1 reaches 3 either side of the seed, so the 12
    // joins the left region; the empty column still keeps the right one apart.
    const Pattern p = wandField();
    EXPECT_EQ(bytes(PatternCleanup::wand(p, 0, 0, 0.1, true)),
              maskOf(5, 3, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    EXPECT_EQ(bytes(PatternCleanup::wand(p, 1, 1, 0.1, false)),
              maskOf(5, 3, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {3, 0}, {4, 0}, {3, 1}, {3, 2}, {4, 2}}));
}

TEST(PatternCleanupWand, RegionsTouchingAtACornerStayApart)
{
    const Pattern p = make(2, 2, {5, 0, 0, 5});
    EXPECT_EQ(bytes(PatternCleanup::wand(p, 0, 0, 0.0, true)), maskOf(2, 2, {{0, 0}}));
    EXPECT_EQ(bytes(PatternCleanup::wand(p, 0, 0, 0.0, false)), maskOf(2, 2, {{0, 0}, {1, 1}}));
}

TEST(PatternCleanupWand, FloodsALargeRegionWithoutRecursion)
{
    const Pattern p = filled(2000, 1500, 500);
    const QList<unsigned char> m = PatternCleanup::wand(p, 1000, 700, 0.0, true);
    ASSERT_EQ(m.size(), 2000 * 1500);
    EXPECT_EQ(std::count(m.cbegin(), m.cend(), 1), 2000 * 1500);
}

TEST(PatternCleanupBackground, LevelIsTheUpperMiddleOfTheBorderRing)
{
    // Border values 5 1 7 / 3 . 8 / 2 6 4: sorted 1..8, position 4 is 5.
    const Pattern p = make(3, 3, {5, 1, 7, 3, 9, 8, 2, 6, 4});
    double level = -1;
    PatternCleanup::background(p, 0.0, &level);
    EXPECT_EQ(level, 5.0);
}

TEST(PatternCleanupBackground, NarrowGridHasNoBackground)
{
    for (auto [w, h] : {std::pair{2, 5}, std::pair{5, 2}}) {
        const Pattern p = filled(w, h, 100);
        double level = -1;
        bool ok = false;
        const QList<unsigned char> m = PatternCleanup::background(p, 0.5, &level, &ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(level, 0.0);
        EXPECT_EQ(bytes(m), std::vector<unsigned char>(size_t(w) * h, 0));
    }
}

TEST(PatternCleanupBackground, PlateAndJoinedLowCellsButNotAnEnclosedHollow)
{
    // Plate 100, a block of 1000 with an enclosed hollow of 120, a corner of
    // 130 and a cell of 141 on the plate. Tolerance 0.04: threshold 140.
    const int w = 10, h = 10;
    std::vector<float> v(size_t(w) * h, 100);
    for (int y = 3; y <= 7; ++y)
        for (int x = 3; x <= 7; ++x)
            v[size_t(y) * w + x] = 1000;
    v[5 * w + 5] = 120;
    v[0] = 130;
    v[1 * w + 8] = 141;
    const Pattern p = make(w, h, v);
    double level = 0;
    const QList<unsigned char> m = PatternCleanup::background(p, 0.04, &level);
    EXPECT_EQ(level, 100.0);
    ASSERT_EQ(m.size(), w * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float height = v[size_t(y) * w + x];
            const bool expected = height <= 140 && !(x == 5 && y == 5);
            EXPECT_EQ(m[y * w + x] != 0, expected) << x << "," << y;
        }
    }
}

TEST(PatternCleanupRemove, ClearsTheMaskAndLowersKeepingThePeak)
{
    const Pattern p = make(4, 1, {100, 1000, 550, 50});
    const QList<unsigned char> mask = {1, 0, 0, 0};
    bool ok = false;
    const Pattern r = PatternCleanup::remove(p, mask, 100, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(r.body, p.body);
    EXPECT_EQ(cells(r), (std::vector<float>{0, 1000, 500, 1}));
    EXPECT_EQ(cells(p), (std::vector<float>{100, 1000, 550, 50})) << "the source keeps its heights";
    EXPECT_EQ(r.name, p.name);
}

TEST(PatternCleanupRemove, NoLoweringWhenThePeakIsNotAboveTheLevel)
{
    const Pattern p = make(3, 1, {101, 50, 7});
    const Pattern r = PatternCleanup::remove(p, {0, 0, 1}, 100);
    EXPECT_EQ(cells(r), (std::vector<float>{101, 50, 0}));
}

TEST(PatternCleanupRemove, KeepsRiseAndResolution)
{
    Pattern p = make(2, 1, {5, 6});
    p.body->rise = 0.75f;
    p.body->resolution = 300;
    const Pattern r = PatternCleanup::remove(p, {1, 0}, 0);
    EXPECT_FLOAT_EQ(r.body->rise, 0.75f);
    EXPECT_EQ(r.body->resolution, 300);
}

TEST(PatternCleanupRemove, MaskOfTheWrongLengthChangesNothing)
{
    const Pattern p = make(3, 1, {1, 2, 3});
    bool ok = false;
    const Pattern r = PatternCleanup::remove(p, {1, 1}, 0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.body, p.body);
}

TEST(PatternCleanupSmooth, RadiusZeroSharesTheSource)
{
    const Pattern p = filled(4, 4, 7);
    EXPECT_EQ(PatternCleanup::smoothEdges(p, 0).body, p.body);
}

TEST(PatternCleanupSmooth, IsolatedCellVanishes)
{
    std::vector<float> v(11 * 11, 0);
    v[5 * 11 + 5] = 900;
    const Pattern p = make(11, 11, v);
    const Pattern r = PatternCleanup::smoothEdges(p, 2);
    EXPECT_EQ(cells(r), std::vector<float>(11 * 11, 0));
    EXPECT_EQ(at(p, 5, 5), 900) << "the source keeps its heights";
}

TEST(PatternCleanupSmooth, FullGridIsEatenFromTheBorder)
{
    // Outside the grid counts as empty. Each axis's two blur passes leave a
    // factor on the coverage: radius 1 gives 5/9 at the border and 8/9 next
    // to it, radius 2 gives 0.48, 0.68 and 0.88. A cell goes where the
    // product is below one half: at radius 1 the corners (25/81) and their
    // edge neighbours (40/81), at radius 2 the whole outer ring and the
    // corners' diagonal neighbours (0.4624).
    const int n = 12;
    const Pattern p = filled(n, n, 300);
    struct Case {
        int radius;
        std::vector<double> factor; // from the border inward, then 1
    };
    for (const Case& c : {Case{1, {5.0 / 9, 8.0 / 9}}, Case{2, {0.48, 0.68, 0.88}}}) {
        const Pattern r = PatternCleanup::smoothEdges(p, c.radius);
        auto factor = [&](int i) {
            const int d = std::min(i, n - 1 - i);
            return d < int(c.factor.size()) ? c.factor[size_t(d)] : 1.0;
        };
        int gone = 0;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const bool goes = factor(x) * factor(y) < 0.5;
                gone += goes;
                // A flat relief keeps its height wherever cells stay.
                EXPECT_NEAR(at(r, x, y), goes ? 0 : 300, 1e-3)
                    << "radius " << c.radius << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(gone, c.radius == 1 ? 12 : 4 * (n - 1) + 4);
    }
}

TEST(PatternCleanupSmooth, FillsANarrowGapWithTheLocalMean)
{
    // A one-cell hole in a plateau is filled with the mean around it.
    std::vector<float> v(15 * 15, 0);
    for (int y = 2; y < 13; ++y)
        for (int x = 2; x < 13; ++x)
            v[size_t(y) * 15 + x] = 400;
    v[7 * 15 + 7] = 0;
    const Pattern r = PatternCleanup::smoothEdges(make(15, 15, v), 2);
    EXPECT_NEAR(at(r, 7, 7), 400, 1e-2);
}

TEST(PatternCleanupSmooth, BoxBlurFadesTowardTheBorder)
{
    // A one-row grid of ones, radius 1: each column pass divides by 3 (the
    // rows above and below lie outside and count 0), each row pass averages
    // along the row with 0 past its ends. Worked by hand: 2/3 1 1 1 2/3,
    // /3, then 5/27 8/27 9/27 8/27 5/27, /3.
    std::vector<float> g(5, 1.0f), scratch(5);
    PatternCleanup::boxBlur(g.data(), scratch.data(), 5, 1, 1);
    EXPECT_NEAR(g[2], 1.0f / 9.0f, 1e-6);
    EXPECT_NEAR(g[0], (5.0f / 9.0f) / 9.0f, 1e-6);
}

TEST(PatternCleanupMemory, OutOfMemoryLeavesThePatternAsItWas)
{
    if (!MemoryLimit::usable())
        HB_ABSENT("address-space cap does not work under a sanitizer");
    Pattern p = filled(4000, 4000, 500);
    const std::vector<float> before = cells(p);
    const Pattern::Data* const body = p.body;
    const QList<unsigned char> mask(4000 * 4000, 1);
    Pattern smoothed, removed;
    bool smoothOk = true, removeOk = true;
    {
        MemoryLimit limit(100LL << 20); // not enough for three more grids
        ASSERT_TRUE(limit.active());
        smoothed = PatternCleanup::smoothEdges(p, 10, &smoothOk);
    }
    {
        MemoryLimit limit(8LL << 20); // not even for the copy a removal makes
        ASSERT_TRUE(limit.active());
        if (!limit.refuses(size_t(4000) * 4000 * sizeof(float)))
            HB_ABSENT("the allocator still holds enough memory in reserve");
        removed = PatternCleanup::remove(p, mask, 0, &removeOk);
    }
    EXPECT_FALSE(smoothOk);
    EXPECT_FALSE(removeOk);
    EXPECT_EQ(smoothed.body, body);
    EXPECT_EQ(removed.body, body);
    EXPECT_EQ(p.body, body);
    EXPECT_EQ(cells(p), before);
}

TEST(PatternCleanupMemory, ReducedBodyThatCannotExpandStaysReduced)
{
    if (!MemoryLimit::usable())
        HB_ABSENT("address-space cap does not work under a sanitizer");
    std::vector<float> small(2000 * 2000, 300.0f);
    Pattern p = Pattern::makeReduced("big", 8000, 8000, small.data(), 2, 300);
    bool ok = true;
    QList<unsigned char> m;
    {
        MemoryLimit limit(100LL << 20); // the full grid needs 256 MB
        ASSERT_TRUE(limit.active());
        m = PatternCleanup::wand(p, 10, 10, 0.1, true, &ok);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(m.isEmpty());
    ASSERT_NE(p.body->grid, nullptr);
    EXPECT_EQ(p.body->reduceShift, 2);
    EXPECT_EQ(p.width(), 8000);
    EXPECT_EQ(std::memcmp(p.body->grid, small.data(), small.size() * sizeof(float)), 0);
}

} // namespace patterncleanuptest

// The puff height generator: padding, the plain and smooth maps, and the four
// profiles, with the heights that must never come out negative or NaN.
#include "shapes/Puffer.h"
#include "shapes/PufferGenerator.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace puffer {

// A region raster: 1 where inside(x, y) holds, 0 elsewhere.
template <typename F>
Pattern region(int w, int h, F inside)
{
    // The product is taken in size_t, so a large raster can't overflow int before the vector is
    // sized.
    std::vector<float> cells(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            cells[size_t(y) * size_t(w) + size_t(x)] = inside(x, y) ? 1.0f : 0.0f;
    return Pattern(QStringLiteral("Region"), w, h, cells.data(), 0, 0, 0, w, 0);
}

Pattern solid(int w, int h)
{
    return region(w, h, [](int, int) { return true; });
}

std::unique_ptr<float[]> plainMap(Puffer& p)
{
    // processMap hands back a bare array that the caller must release, and unique_ptr<float[]>
    // frees it with delete[].
    return std::unique_ptr<float[]>(p.processMap(nullptr));
}

// Every cell of a generated pattern is finite and within the relief scale.
void expectSound(const Pattern& p)
{
    // A failed ASSERT ends only this helper, not the test that called it, so the checks after the
    // call still run.
    ASSERT_TRUE(p.body && p.body->grid);
    const long long n = p.body->storedCells();
    for (long long i = 0; i < n; ++i) {
        const float v = p.body->grid[i];
        ASSERT_TRUE(std::isfinite(v)) << i;
        ASSERT_GE(v, 0.0f) << i;
        // The bound is 2^20, one above the 1048575 that the profiles reach at full height, because
        // the bubble at angle 0 comes within 1 of 1048576.
        ASSERT_LE(v, 1048576.0f) << i;
    }
}

TEST(Puffer, OneInsideCellHasDistanceOne)
{
    Puffer p(128, solid(1, 1));
    // One cell plus four of padding on both sides gives 9, which puts the cell at column 4, row 4
    // of the map.
    EXPECT_EQ(p.width, 9);
    EXPECT_EQ(p.height, 9);
    auto map = plainMap(p);
    EXPECT_EQ(map[4 * 9 + 4], 1.0f);
    // Cells outside the region hold -1 in the map, so 0 isn't the mark for outside.
    EXPECT_EQ(map[0], -1.0f);
    EXPECT_EQ(p.maxDistance, 1.0);
}

TEST(Puffer, PadsByFourCellsEachSide)
{
    const Pattern padded = Puffer::padPattern(solid(10, 6));
    EXPECT_EQ(padded.width(), 18);
    EXPECT_EQ(padded.height(), 14);
    // Inside cells start at row 4, column 4 and end at row 4 + 6 - 1 = 9, column 4 + 10 - 1 = 13.
    // The rows just before and after, 3 and 10, are padding and must read 0.
    EXPECT_EQ(padded.body->grid[4 * 18 + 4], 1.0f);
    EXPECT_EQ(padded.body->grid[3 * 18 + 4], 0.0f);
    EXPECT_EQ(padded.body->grid[9 * 18 + 13], 1.0f);
    EXPECT_EQ(padded.body->grid[10 * 18 + 13], 0.0f);
}

TEST(Puffer, NoOutlineGivesZerosAndAnEmptyPattern)
{
    // A pattern without a body counts as 0 x 0, so only the padding is left: 8 x 8 cells, all
    // outside.
    Puffer p(128, Pattern());
    ASSERT_EQ(p.width, 8);
    ASSERT_EQ(p.height, 8);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(p.paddedRegion().body->grid[i], 0.0f);
    auto map = plainMap(p);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(map[i], -1.0f);
    EXPECT_EQ(p.maxDistance, 0.0);
    // With a deepest distance of 0 there is nothing to raise, and the profiles must return a
    // pattern without a body instead of dividing by that distance.
    for (const Pattern& made : {p.genCurvePattern(std::numbers::pi / 4, 0.5f, map.get()),
                                p.genFlatPattern(std::numbers::pi / 4, 0.5f, map.get()),
                                p.genWedgePattern(0.5f, map.get())})
        EXPECT_FALSE(made.body);
}

TEST(Puffer, FlatAtNinetyDegreesIsAWallOneCellWide)
{
    Puffer p(128, solid(9, 9));
    auto map = plainMap(p);
    // Rounding pi / 2 to float gives about 1.5707964, just past 90 degrees, where the tangent is
    // about -2.3e7. The wall must still come out at full height and not as a negative one.
    const Pattern made = p.genFlatPattern(double(float(std::numbers::pi / 2)), 0.5f, map.get());
    expectSound(made);
    // The 17 x 17 padded map gives back a 9 x 9 pattern: the padding is dropped, so g[0] is the
    // region's own corner cell.
    ASSERT_EQ(made.width(), 9);
    const float* g = made.body->grid;
    EXPECT_EQ(g[0], 1.0f) << "distance 1";
    EXPECT_EQ(g[4 * 9 + 4], 1048575.0f) << "the middle, distance 5";
    EXPECT_EQ(g[1 * 9 + 1], 1048575.0f) << "distance 2";
    // The full height is reached within the region, so the rise stays at the 0.5 asked for.
    EXPECT_FLOAT_EQ(made.body->rise, 0.5f);
}

TEST(Puffer, FlatAtAShallowAngleLowersTheHeight)
{
    // A strip three cells high: the deepest distance is 2.
    Puffer p(128, solid(20, 3));
    auto map = plainMap(p);
    ASSERT_EQ(p.maxDistance, 2.0);
    const double a = 0.1;
    // The generator takes its height in cells, here 0.5 x 128 = 64, while genFlatPattern takes 0.5
    // and scales it by the resolution.
    FlatGenerator g(2, 0.5f * 128, a);
    // The slope climbs only 2 x tan 0.1, about 0.2 cells, by the deepest distance, so h drops from
    // 64 to that.
    EXPECT_FLOAT_EQ(g.h, float(2 * std::tan(a)));
    // Stored heights are relative to the lowered h, so the deepest cell still gets MAX_Z; the loss
    // of height shows only in the rise, about 0.2 / 128 = 0.0016.
    EXPECT_EQ(g.heightAt(2), PufferGenerator::MAX_Z);
    const Pattern made = p.genFlatPattern(a, 0.5f, map.get());
    expectSound(made);
    EXPECT_NEAR(made.body->rise, 2 * std::tan(a) / 128, 1e-7) << "the rise shrinks with h";
}

TEST(Puffer, ReducedCurveRunsFromZeroToFullHeight)
{
    // The slope limits this curve, not the 64 cells allowed: at 45 degrees and distance 2 the
    // height is cut to 0.9 cells.
    CurveGenerator g(2, 64, std::numbers::pi / 4);
    EXPECT_FLOAT_EQ(g.h, 0.9f) << "tan 45 x 2 / 2 - 0.1";
    EXPECT_NEAR(g.heightAt(2), 1048575.0, 1.0);
    EXPECT_NEAR(g.heightAt(0), 0.0, 1.0);
    EXPECT_GT(g.heightAt(1), 0.0f);
    EXPECT_LT(g.heightAt(1), 1048575.0f);
    // At 90 degrees the arc is a quarter ellipse of radius h.
    CurveGenerator quarter(10, 5, std::numbers::pi / 2);
    EXPECT_EQ(quarter.e, 0.0f);
    EXPECT_NEAR(quarter.heightAt(10), 1048575.0, 1.0);
    EXPECT_NEAR(quarter.heightAt(0), 0.0, 1.0);
}

TEST(Puffer, BevelIsAboutHalfwayAtHalfTheDistance)
{
    // The wedge is linear in the distance: 5 of 10 gives half of 1048575, whatever the height in
    // cells.
    WedgeGenerator g(10, 64);
    EXPECT_NEAR(g.heightAt(5), 1048575.0 / 2, 1.0);
    EXPECT_NEAR(g.heightAt(10), 1048575.0, 1.0);
}

TEST(Puffer, BubbleExponentFollowsTheAngle)
{
    // The exponent runs from 1 at 0 degrees to 3 at 90 degrees.
    EXPECT_EQ(BubbleGenerator(10000, 64, 0).p, 1.0);
    EXPECT_NEAR(BubbleGenerator(10000, 64, std::numbers::pi / 2).p, 3.0, 1e-12);
    BubbleGenerator linear(10000, 64, 0);
    // The smooth map runs the other way from the plain one: low values lie in the middle and 10000
    // at the border, so the height must fall as the value grows.
    EXPECT_NEAR(linear.heightAt(1), 1048576.0, 1.0) << "the low middle is the top";
    EXPECT_LT(linear.heightAt(10000), 1048575.0f / 1000) << "the border is about 0";
}

TEST(Puffer, LatticeStrideAndRelaxationFactor)
{
    // Both resolution and size can raise the stride. A 2000 x 1000 map gets 2 at 128 but 8 at
    // 1024, a width of 4104 gets 8 even at 128, and a resolution of 100 doesn't take it below 1.
    struct Row {
        float resolution;
        int w, h, stride;
    };
    for (const Row& r : {Row{128, 1000, 500, 1}, Row{128, 2000, 1000, 2}, Row{1024, 2000, 1000, 8}, Row{100, 500, 500, 1},
                         Row{128, 4104, 300, 8}, Row{256, 100, 100, 2}})
        EXPECT_EQ(Puffer::latticeStride(r.resolution, r.w, r.h), r.stride) << r.resolution << " " << r.w;
    EXPECT_EQ(Puffer::relaxationFactor(3, 3, 1), 1.5);
    // Over-relaxation converges only for factors below 2, so even a huge lattice has to stay clear
    // of that limit.
    EXPECT_EQ(Puffer::relaxationFactor(100000, 100000, 1), 1.95);
}

TEST(Puffer, CurveAtZeroDegreesOrNoHeightIsEmpty)
{
    Puffer p(128, solid(30, 30));
    auto map = plainMap(p);
    EXPECT_FALSE(p.genCurvePattern(0, 0.5f, map.get()).body) << "h falls to -0.1";
    EXPECT_FALSE(p.genCurvePattern(std::numbers::pi / 4, 0, map.get()).body);
    EXPECT_FALSE(p.genFlatPattern(std::numbers::pi / 4, 0, map.get()).body);
    // A narrow strip at a shallow angle: h lowered below 0.
    Puffer strip(128, solid(40, 3));
    // The strip's deepest distance is 2, so h = tan 0.05 x 2 / 2 - 0.1, about -0.05, although the
    // angle and the height asked for are both positive.
    auto thin = plainMap(strip);
    EXPECT_FALSE(strip.genCurvePattern(0.05, 0.5f, thin.get()).body);
    // The same Puffer and map still give a sound pattern after the empty results, so a refused
    // profile leaves them usable.
    expectSound(p.genCurvePattern(std::numbers::pi / 4, 0.5f, map.get()));
}

TEST(Puffer, SmoothMapMakesABubbleHighestInTheMiddle)
{
    // Stride 1 at 128 cells per inch; stride 4 at 512, with the coarse
    // lattice upsampled and blended into the border.
    struct Row {
        float resolution;
        int c;
    };
    for (const Row& r : {Row{128, 100}, Row{512, 400}}) {
        // An odd side puts the disc's centre exactly on cell c, and the disc touches all four
        // edges of its raster.
        const int c = r.c, n = 2 * c + 1;
        const Pattern disc =
            region(n, n, [c](int x, int y) { return (x - c) * (x - c) + (y - c) * (y - c) <= c * c; });
        Puffer p(r.resolution, disc);
        std::unique_ptr<float[]> map(p.processMapSmooth(nullptr));
        // The smooth map has a fixed scale of 10000, not a distance in cells, so both resolutions
        // give the same maximum.
        EXPECT_EQ(p.maxDistance, 10000.0);
        EXPECT_GT(p.sweeps, 0);
        EXPECT_LE(p.sweeps, Puffer::MaxSweeps);
        EXPECT_EQ(map[0], -1.0f);
        // The map is padded, hence the 4 added to row and column. For c = 100 the width is 209 and
        // the index 104 x 209 + 104 = 21840.
        const int mid = (c + 4) * p.width + c + 4;
        EXPECT_GT(map[mid], 0.0f);
        EXPECT_LT(map[mid], 10000.0f);
        const Pattern made = p.genBubblePattern(std::numbers::pi / 4, 0.5f, map.get());
        expectSound(made);
        const float* g = made.body->grid;
        const int w = made.width();
        // The pattern has no padding, so its indices carry no offset of 4. Column 3 of the middle
        // row lies just inside the disc's left border.
        EXPECT_GT(g[c * w + c], g[c * w + 3]) << r.resolution;
    }
}

TEST(Puffer, VectorOrderTreatsUnsetAsLargest)
{
    const PufferVect unset{-1, 0}, nan{std::nan(""), 0}, a{1, 1}, b{2, 0};
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(unset < a);
    EXPECT_FALSE(nan < a);
    // Together with a > unset below, this shows that the two operators aren't mirror images: a set
    // vector wins under both. A search for the least and one for the greatest can therefore both
    // start from an unset value.
    EXPECT_TRUE(a < unset);
    EXPECT_TRUE(b > a);
    EXPECT_TRUE(a > unset);
    EXPECT_FALSE(unset > a);
    const PufferVect sum = a + b;
    EXPECT_EQ(sum.x, 3.0);
    // An unset operand on either side leaves the sum unset, so a missing vector can't turn into a
    // plausible one.
    EXPECT_FALSE((unset + a).isSet());
    EXPECT_FALSE((a + unset).isSet());
}

// The Curve profile works a row in vector lanes; each lane must give the
// bits the cell gets alone, over the values a damaged map can hold too,
// across the lane boundaries and the short tail of a row.
TEST(Puffer, CurveRowInEveryLaneMatchesOneCellAtATime)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // The values straddle the cases' greatest distances (36.999, 37.5 and 38 around 37.5, and also
    // 2 and 2000) and include both zeros, subnormals, infinities and NaN.
    std::vector<float> values = {0.0f,  -0.0f, -1.0f,   1e-45f, 1e-38f, 0.5f,    1.0f, 2.0f, 36.999f, 37.5f,
                                 38.0f, 75.0f, 2000.0f, 3e6f,   1e30f,  3.4e38f, inf,  -inf, nan};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> near(-2.0f, 80.0f);
    for (int i = 0; i < 2000; ++i)
        values.push_back(near(random));
    // Raw 32-bit patterns reach what the even spread above can't, such as huge magnitudes,
    // subnormals and NaNs with odd payloads.
    for (int i = 0; i < 500; ++i)
        values.push_back(std::bit_cast<float>(uint32_t(random())));
    struct Case {
        float maxDistance, heightCells;
        double angle;
    };
    for (const Case c : {Case{37.5f, 64, std::numbers::pi / 4}, Case{37.5f, 5, std::numbers::pi / 2},
                         Case{2, 64, std::numbers::pi / 4}, Case{2000, 100, 0.3}}) {
        const CurveGenerator g(c.maxDistance, c.heightCells, c.angle);
        for (const auto lanes :
             {CurveGenerator::PlainLanes, CurveGenerator::Sse2Lanes, CurveGenerator::AvxLanes}) {
            // Lanes that the machine running the test lacks are skipped, not failed.
            if (!CurveGenerator::hasLanes(lanes))
                continue;
            // From the second value on, so that no lane starts aligned.
            const int n = int(values.size()) - 1;
            // There are 2519 values, so n is 2518, which leaves a tail of 2 after lanes of four
            // and 6 after lanes of eight. A cell the row never writes keeps its -5.
            std::vector<float> out(size_t(n), -5.0f);
            g.reliefRow(lanes, values.data() + 1, out.data(), n);
            // Bits are compared because NaN never equals itself and 0 equals -0, so a float
            // comparison would reject the one and miss the other.
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(out[size_t(i)]),
                          std::bit_cast<uint32_t>(PufferGenerator::reliefCell(g, values[size_t(i) + 1])))
                    << "lanes " << lanes << ", D " << c.maxDistance << ", map " << values[size_t(i) + 1];
        }
    }
}

// The Curve pattern of a map, written over a recycled grid of stale values,
// is the pattern the profile gives cell by cell on a fresh grid.
TEST(Puffer, CurvePatternOverARecycledGridMatchesTheCellByCellOne)
{
    Puffer p(128,
             region(61, 45, [](int x, int y) { return (x - 30) * (x - 30) + (y - 22) * (y - 22) < 400; }));
    auto map = plainMap(p);
    // These must be the arguments genCurvePattern works out for itself below: the map's deepest
    // distance and 0.1 x 128 = 12.8 cells.
    CurveGenerator g(float(p.maxDistance), 0.1f * 128, std::numbers::pi / 4);
    const Pattern each = p.genPattern(&g, map.get());
    ASSERT_TRUE(each.body && each.body->grid);
    const long long cells = each.body->storedCells();
    auto* stale = static_cast<float*>(std::malloc(size_t(cells) * sizeof(float)));
    ASSERT_TRUE(stale);
    std::fill(stale, stale + cells, 123.0f);
    // The grid goes in after the reference pattern is made, so that one can't use it up. The test
    // doesn't free it afterwards, since the pattern built next holds it.
    p.recycleGrid(stale, cells);
    const Pattern rows = p.genCurvePattern(std::numbers::pi / 4, 0.1f, map.get());
    ASSERT_TRUE(rows.body && rows.body->grid);
    // Without this check a pattern on a new grid would pass too, and the stale values would prove
    // nothing.
    EXPECT_EQ(rows.body->grid, stale) << "the recycled grid is used";
    ASSERT_EQ(rows.width(), each.width());
    ASSERT_EQ(rows.height(), each.height());
    for (long long i = 0; i < cells; ++i)
        ASSERT_EQ(std::bit_cast<uint32_t>(rows.body->grid[i]), std::bit_cast<uint32_t>(each.body->grid[i]))
            << i;
    // Cells outside the region have to be written as 0; if they were skipped, 123 would show here.
    EXPECT_EQ(rows.body->grid[0], 0.0f) << "a corner outside the disc";
}

} // namespace puffer

// A surface's relief over a pattern's shape: the material reduction, the
// cache with its forced refresh, the flat mask of a surface without a kind,
// and the surface thumbnail a region leaves behind.
#include "RenderCacheScope.h"

#include "patterns/Pattern.h"
#include "patterns/Surface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Width and height need to be at least 3 for any cell to be filled. The filled cells are 1000 and
// the one-cell rim stays 0, so the tests below can take cell (0, 0) as lying outside the shape.
Pattern shape(int w, int h)
{
    // An ellipse-ish blob: the inner rectangle of the grid, one cell short of
    // each edge.
    std::vector<float> v(size_t(w) * h, 0.0f);
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x)
            v[size_t(x + w * y)] = 1000;
    return Pattern("shape", w, h, v.data(), 0, 0, 0, 0, 0);
}

// Both members point at the same Surface: raw lets a test change it, while ptr is the form that
// region() takes. raw has to stay declared before ptr, because members are initialised in
// declaration order and ptr is built from raw.
struct SurfaceHandle {
    explicit SurfaceHandle(Surface::Type type, int style = 0) : raw(new Surface(type)), ptr(raw)
    {
        raw->style = style;
    }
    Surface* raw;
    TykPtrToConst<Surface> ptr;
};

} // namespace

TEST(PatternRegion, MaterialReductionShift)
{
    // Each halving must leave the scale at 128 or more and both sides at 8 cells or more. For 255
    // the first halving already gives less than 128. For 4096 the scale alone would allow 5, as
    // 4096 / 32 = 128, so that row is the one that shows the cap of 4.
    struct Case {
        int w, h;
        float scale;
        bool material;
        int shift;
    } cases[] = {
        {400, 300, 300, true, 1},    // 300 / 2 >= 128 > 300 / 4
        {40, 40, 2048, true, 2},     // c = 4, but 40 >> 3 = 5 is below 8
        {400, 300, 300, false, 0},   // only materials are reduced
        {400, 300, 255, true, 0},    // too coarse to gain anything
        {10, 10, 4096, true, 0},     // no shift keeps 8 cells a side
        {4096, 4096, 4096, true, 4}, // never more than 4
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pattern::regionShift(c.w, c.h, c.scale, c.material), c.shift)
            << c.w << "x" << c.h << " at " << c.scale;
}

TEST(PatternRegion, MaterialRegionIsFilledOnTheReducedGrid)
{
    SurfaceHandle material(Surface::TypeMaterial);
    Pattern p = shape(400, 300);
    p.body->resolution = 300;
    int x = 0, y = 0;
    Pattern r = p.region(material.ptr, 300, x, y);
    ASSERT_NE(r.body, nullptr);
    EXPECT_EQ(r.body->reduceShift, 1);
    // The stored grid is halved, 400 >> 1 = 200 by 300 >> 1 = 150, while width() and height() go
    // on answering in full-resolution cells.
    EXPECT_EQ(r.body->storedWidth(), 200);
    EXPECT_EQ(r.body->storedHeight(), 150);
    EXPECT_EQ(r.width(), 400);
    EXPECT_EQ(r.height(), 300);
    EXPECT_EQ(r.body->depth, 1048576);
    EXPECT_EQ(r.body->resolution, 300);
    EXPECT_TRUE(r.name.isEmpty());
    // A material without a texture fills its region flat; the outside stays
    // empty when read back at full resolution.
    EXPECT_GT(r.body->cell(200, 150), 0);
    // cell() takes full-resolution coordinates, so (0, 0) is on the empty rim of the source shape.
    EXPECT_EQ(r.body->cell(0, 0), 0);
    EXPECT_TRUE(material.raw->thumbnail.isNull()) << "a material keeps its own thumbnail";
}

TEST(PatternRegion, ContourFillsOverThePatternsShape)
{
    RenderCacheScope scope;
    SurfaceHandle contour(Surface::TypeContour, 1);
    Pattern p = shape(40, 30);
    int x = 3, y = 5;
    Pattern r = p.region(contour.ptr, 128, x, y, 0.4f);
    ASSERT_TRUE(r.body && r.body->grid);
    EXPECT_EQ(r.body->reduceShift, 0);
    EXPECT_FLOAT_EQ(r.body->rise, 0.4f);
    std::vector<float> expected(40 * 30);
    // The surface is asked directly, with the pattern's own grid as the shape. The offsets are
    // written out as 3 and 5 so that the expectation does not depend on what region() does with x
    // and y.
    contour.raw->fill(expected.data(), 40, 30, 128, 3, 5, p.body->grid);
    EXPECT_EQ(std::vector<float>(r.body->grid, r.body->grid + 40 * 30), expected);
    EXPECT_EQ(contour.raw->thumbnail.size(), QSize(128, 128));
    EXPECT_EQ(p.region(contour.ptr, 128, x, y).body->rise, 0.1f) << "no rise given";
}

TEST(PatternRegion, CachedUntilTheSurfaceMarksItsRegionChanged)
{
    RenderCacheScope scope;
    SurfaceHandle texture(Surface::TypeTexture, 2);
    Pattern p = shape(30, 30);
    int x = 0, y = 0;
    // Holding first keeps its body alive through the test, so a new body cannot land on the same
    // address and pass for a cache hit.
    Pattern first = p.region(texture.ptr, 100, x, y, 0.2f);
    EXPECT_EQ(p.region(texture.ptr, 100, x, y, 0.2f).body, first.body);
    EXPECT_NE(p.region(texture.ptr, 100, x, y, 0.3f).body, first.body) << "the rise is part of the key";
    texture.raw->interval = 2.0f;
    EXPECT_NE(p.region(texture.ptr, 100, x, y, 0.2f).body, first.body) << "so is the interval";
    // With the interval left at 2 the key would differ from that of first, and a new body below
    // would prove nothing about regionChanged.
    texture.raw->interval = 1.0f;

    texture.raw->regionChanged = true;
    Pattern fresh = p.region(texture.ptr, 100, x, y, 0.2f);
    EXPECT_NE(fresh.body, first.body);
    // Cleared by hand so that the next call is an ordinary lookup, which has to find fresh and not
    // first.
    texture.raw->regionChanged = false;
    EXPECT_EQ(p.region(texture.ptr, 100, x, y, 0.2f).body, fresh.body) << "the fresh region replaced the old";
}

TEST(PatternRegion, SurfaceWithoutKindGivesTheShapeAsAFlatMask)
{
    SurfaceHandle none(Surface::TypeNone);
    Pattern p = shape(6, 5);
    int x = 0, y = 0;
    Pattern r = p.region(none.ptr, 128, x, y);
    ASSERT_TRUE(r.body && r.body->grid);
    // For 6 x 5 the inner 4 x 3 cells go from 1000 to 1 and the other 18 stay 0.
    for (int yy = 0; yy < 5; ++yy)
        for (int xx = 0; xx < 6; ++xx)
            EXPECT_EQ(r.body->grid[xx + 6 * yy], p.body->grid[xx + 6 * yy] != 0 ? 1.0f : 0.0f);
}

TEST(PatternRegion, ReducedSourceServesThroughItsFullResolutionValues)
{
    SurfaceHandle none(Surface::TypeNone);
    std::vector<float> reduced = {0, 5, 5, 0};
    Pattern p = Pattern::makeReduced("r", 4, 4, reduced.data(), 1, 5);
    int x = 0, y = 0;
    Pattern r = p.region(none.ptr, 128, x, y);
    ASSERT_TRUE(r.body && r.body->grid);
    // The source stores only 2 x 2 values, so it is read through cell(); indexing its grid with xx
    // + 4 * yy would run past the end.
    for (int yy = 0; yy < 4; ++yy)
        for (int xx = 0; xx < 4; ++xx)
            EXPECT_EQ(r.body->grid[xx + 4 * yy], p.body->cell(xx, yy) != 0 ? 1.0f : 0.0f);
    EXPECT_EQ(p.body->reduceShift, 1) << "the source is left as it is";
}

TEST(PatternRegion, TextAndEmptyPatternsAreAnsweredAsTheyAre)
{
    SurfaceHandle contour(Surface::TypeContour, 1);
    int x = 0, y = 0;
    Pattern none("none");
    EXPECT_EQ(none.region(contour.ptr, 128, x, y).body, nullptr);
    Pattern text = shape(4, 4);
    // The body still has its filled grid, so it is the text alone that makes region() hand back
    // the same body.
    text.body->text = new QString("T");
    EXPECT_EQ(text.region(contour.ptr, 128, x, y).body, text.body);
}

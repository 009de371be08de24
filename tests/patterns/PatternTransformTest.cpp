// Derived patterns that move heights: rotation with its resampler, flips,
// mirroring, crops, trimming and the bounds of the non-zero cells.
#include "ReliefGrid.h"
#include "RenderCacheScope.h"

#include "patterns/Filter.h"
#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace patterntransformtest {

namespace {

using ReliefGrid::at;
using ReliefGrid::cells;
using ReliefGrid::filled;
using ReliefGrid::make;

} // namespace

// The sampling bias mixes a millionth of the right and lower neighbours into
// every sample, so the zero border shows as a rim of 1s and the far edges
// lose a unit. The rim's corner gets only a millionth of a millionth and
// stays empty.
TEST(PatternRotate, ZeroDegreesOfFullScaleGrid)
{
    Pattern p = filled(4, 3, 1048576, "four");
    p.body->rise = 0.3f;
    p.body->resolution = 200;
    Pattern r = p.rotate(0);
    ASSERT_NE(r.body, nullptr);
    ASSERT_EQ(r.body->gridWidth, 5);
    ASSERT_EQ(r.body->gridHeight, 4);
    EXPECT_EQ(r.name, "four");
    EXPECT_EQ(r.body->depth, p.body->depth);
    EXPECT_EQ(r.body->rise, 0.3f);
    EXPECT_EQ(r.body->resolution, 200);
    EXPECT_EQ(r.body->uuid, p.body->uuid);
    const std::vector<float> expected = {
        0, 1,       1,       1,       1,       //
        1, 1048576, 1048576, 1048576, 1048575, //
        1, 1048576, 1048576, 1048576, 1048575, //
        1, 1048575, 1048575, 1048575, 1048574,
    };
    EXPECT_EQ(cells(r), expected);
}

TEST(PatternRotate, NinetyDegreesPutsTheRimOnOneLongAndOneShortSide)
{
    Pattern r = filled(4, 3, 1048576).rotate(90);
    ASSERT_EQ(r.body->gridWidth, 4);
    ASSERT_EQ(r.body->gridHeight, 5);
    const std::vector<float> expected = {
        1, 1048575, 1048575, 1048574, //
        1, 1048576, 1048576, 1048575, //
        1, 1048576, 1048576, 1048575, //
        1, 1048576, 1048576, 1048575, //
        0, 1,       1,       1,
    };
    EXPECT_EQ(cells(r), expected);
}

TEST(PatternRotate, AllZeroGridGivesEmptyBody)
{
    Pattern r = filled(6, 4, 0).rotate(30);
    ASSERT_NE(r.body, nullptr);
    EXPECT_EQ(r.body->gridWidth, 0);
    EXPECT_EQ(r.body->gridHeight, 0);
    EXPECT_EQ(r.body->grid, nullptr);
}

TEST(PatternRotate, ReducedSourceTurnsItsFullResolutionHeights)
{
    std::vector<float> reduced(4, 500.0f);
    Pattern small = Pattern::makeReduced("r", 4, 4, reduced.data(), 1, 500);
    Pattern plain = filled(4, 4, 500);
    EXPECT_EQ(cells(small.rotate(45)), cells(plain.rotate(45)));
    EXPECT_EQ(small.body->reduceShift, 1) << "rotation leaves its source as it is";
}

TEST(PatternRotate, SameAsTheWholeCanvasCroppedToItsHeights)
{
    // Large enough for the sweeps to run in bands on several threads; a
    // block of empty cells gives clipEdges inner edges to empty. The result
    // must be the turn onto the whole canvas of the source with its border
    // of one empty cell, cropped to the non-zero cells.
    const int w = 1500, h = 1000;
    std::vector<float> heights(size_t(w) * h);
    for (size_t k = 0; k < heights.size(); ++k)
        heights[k] = float(1 + (k * 7919) % 1048576);
    for (int y = 400; y < 500; ++y)
        for (int x = 600; x < 800; ++x)
            heights[size_t(y) * w + x] = 0;
    std::vector<float> padded(size_t(w + 2) * (h + 2), 0.0f);
    for (int y = 0; y < h; ++y)
        std::copy_n(heights.begin() + std::ptrdiff_t(y) * w, w,
                    padded.begin() + std::ptrdiff_t(y + 1) * (w + 2) + 1);
    const int n = int(std::sqrt(double(w + 2) * (w + 2) + double(h + 2) * (h + 2))) + 1;
    std::vector<float> canvas(size_t(n) * n);
    for (bool clipEdges : {false, true}) {
        const RenderCacheScope noCache(0);
        const QRect r = Filter::rotate(37, padded.data(), w + 2, h + 2, canvas.data(), n, n, clipEdges);
        std::vector<float> want;
        for (int y = r.top(); y <= r.bottom(); ++y)
            want.insert(want.end(), canvas.begin() + std::ptrdiff_t(y) * n + r.left(),
                        canvas.begin() + std::ptrdiff_t(y) * n + r.right() + 1);
        Pattern p = make(w, h, heights);
        const Pattern turned = p.rotate(37, clipEdges);
        ASSERT_TRUE(turned.body && turned.body->grid) << clipEdges;
        EXPECT_EQ(QSize(turned.body->gridWidth, turned.body->gridHeight), r.size()) << clipEdges;
        EXPECT_TRUE(cells(turned) == want) << "clipEdges " << clipEdges;
    }
}

// The bilinear rule of a turn, cell by cell: inside the source the four
// neighbours weighed by the position's fractions, on the last column or row
// the two along it, on the last cell the cell itself, outside nothing; with
// clipEdges nothing where one of the four is empty.
namespace {

float ruleSample(const std::vector<float>& src, int w, int h, float x, float y, bool clipEdges)
{
    if (x < 0 || y < 0)
        return 0;
    const int ix = int(x), iy = int(y);
    if (ix >= w || iy >= h)
        return 0;
    const float fx = x - float(ix), fy = y - float(iy);
    const auto c = [&](int i, int j) { return src[size_t(j) * w + i]; };
    const float A = c(ix, iy);
    if (ix < w - 1 && iy < h - 1) {
        const float B = c(ix + 1, iy), C = c(ix, iy + 1), D = c(ix + 1, iy + 1);
        if (clipEdges && (A == 0 || B == 0 || C == 0 || D == 0))
            return 0;
        return std::trunc((1 - fx) * (A + (C - A) * fy) + fx * (B + (D - B) * fy) + 0.5f);
    }
    if (ix == w - 1 && iy < h - 1)
        return std::trunc(A + (c(ix, iy + 1) - A) * fy + 0.5f);
    if (iy == h - 1 && ix < w - 1)
        return std::trunc(A + (c(ix + 1, iy) - A) * fx + 0.5f);
    return A;
}

} // namespace

TEST(PatternRotate, EveryCanvasCellFollowsTheBilinearRule)
{
    // Cells inside the source take a short path of their own; those on and
    // past its edges the general one. Both must give the rule's value at the
    // positions stepped one add per cell along each row.
    struct Case {
        int w, h;
        float degrees;
    };
    for (const Case& k : {Case{61, 43, 37}, Case{61, 43, 200}, Case{40, 70, -75}, Case{1500, 1000, 37}}) {
        std::vector<float> src(size_t(k.w) * k.h);
        for (size_t i = 0; i < src.size(); ++i)
            src[i] = (i * 31) % 17 == 0 ? 0.0f : float(1 + (i * 7919) % 1048576);
        const int n = int(std::sqrt(double(k.w) * k.w + double(k.h) * k.h)) + 1;
        const float a = k.degrees * (-3.1415927f) / 180.0f;
        const float rowDx = std::sin(a), rowDy = std::cos(a);
        const float columnDx = std::sin(a + 1.5707964f), columnDy = std::cos(a + 1.5707964f);
        const float mid = float((n + 1) / 2);
        float rowX = float((k.w + 1) / 2) - mid * rowDx - mid * columnDx + 0.000001f;
        float rowY = float((k.h + 1) / 2) - mid * rowDy - mid * columnDy + 0.000001f;
        for (bool clipEdges : {false, true}) {
            std::vector<float> canvas(size_t(n) * n, -1.0f);
            Filter::rotate(k.degrees, src.data(), k.w, k.h, canvas.data(), n, n, clipEdges);
            float rx = rowX, ry = rowY;
            int wrong = 0;
            for (int i = 0; i < n; ++i, rx += rowDx, ry += rowDy) {
                float x = rx, y = ry;
                for (int j = 0; j < n; ++j, x += columnDx, y += columnDy)
                    if (canvas[size_t(i) * n + j] != ruleSample(src, k.w, k.h, x, y, clipEdges))
                        ++wrong;
            }
            EXPECT_EQ(wrong, 0) << k.w << "x" << k.h << " by " << k.degrees << " clipEdges " << clipEdges;
        }
    }
}

TEST(PatternRotate, ClippedAndUnclippedTurnsAreCachedApart)
{
    // A ring of heights round an empty hole: clipping empties the cells
    // beside the hole, so the two turns differ wherever the hole's edge is.
    const int w = 40, h = 30;
    std::vector<float> heights(size_t(w) * h, 5.0f);
    for (int y = 10; y < 20; ++y)
        for (int x = 15; x < 25; ++x)
            heights[size_t(y) * w + x] = 0;
    const Pattern p = make(w, h, heights);
    std::vector<float> plain, clipped;
    {
        const RenderCacheScope noCache(0);
        plain = cells(Pattern(p).rotate(37, false));
        clipped = cells(Pattern(p).rotate(37, true));
    }
    ASSERT_NE(plain, clipped);
    RenderCacheScope scope;
    Pattern source = p;
    EXPECT_EQ(cells(source.rotate(37, false)), plain);
    EXPECT_EQ(cells(source.rotate(37, true)), clipped);
    EXPECT_EQ(cells(source.rotate(37, false)), plain);
}

TEST(PatternRotate, WithoutBodyOrHeightsAnswersTheSource)
{
    Pattern none("none");
    EXPECT_EQ(none.rotate(10).body, nullptr);
    EXPECT_EQ(none.rotate(10).name, "none");
    EXPECT_EQ(none.rotateDim(10), QSize(0, 0));
}

TEST(PatternRotate, ClipEdgesEmptiesInteriorCellsBesideEmptyOnes)
{
    // A 4 x 3 grid with one hole in its interior, turned by 0 degrees into a
    // same-size canvas; the samples sit just right and below each cell.
    std::vector<float> src = {
        10, 10, 10, 10, //
        10, 0,  10, 10, //
        10, 10, 10, 10,
    };
    std::vector<float> plain(12), clipped(12);
    Filter::rotate(0, src.data(), 4, 3, plain.data(), 4, 3, false);
    Filter::rotate(0, src.data(), 4, 3, clipped.data(), 4, 3, true);
    // The canvas centre equals the source centre, so destination cell
    // (j, i) reads source cell (j, i) plus the bias.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            const int k = j + 4 * i;
            const bool interior = j < 3 && i < 2;
            const bool touchesHole = interior && (j == 0 || j == 1) && (i == 0 || i == 1);
            if (touchesHole)
                EXPECT_EQ(clipped[k], 0) << j << "," << i;
            else
                EXPECT_EQ(clipped[k], plain[k]) << j << "," << i;
        }
    EXPECT_EQ(clipped[3], 10) << "the last column is not clipped";
    EXPECT_EQ(clipped[8], 10) << "the last row is not clipped";
}

TEST(PatternRotate, DimensionAndCentreShift)
{
    Pattern p = filled(4, 3, 1048576);
    EXPECT_EQ(p.rotateDim(0), QSize(4, 3));
    const QSize turned = p.rotateDim(90);
    const Pattern r = p.rotate(90);
    EXPECT_LE(r.body->gridWidth - turned.width(), 1);
    EXPECT_LE(r.body->gridHeight - turned.height(), 1);

    // The padded 6 x 5 grid turns on an 8 x 8 canvas; by 0 degrees the
    // result covers columns 1..5 and rows 1..4 of it.
    double dx = 9, dy = 9;
    p.rotateCenterShift(0, dx, dy);
    EXPECT_DOUBLE_EQ(dx, 2.5 + 1 - 4);
    EXPECT_DOUBLE_EQ(dy, 2.0 + 1 - 4);

    Pattern text = filled(4, 3, 1);
    text.body->text = new QString("A");
    text.rotateCenterShift(30, dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST(PatternFlip, EachDirectionAndTheCache)
{
    RenderCacheScope scope;
    Pattern p = make(3, 2, {1, 2, 3, 4, 5, 6}, "named");
    struct Case {
        bool h, v;
        std::vector<float> expected;
    } cases[] = {
        {true, false, {3, 2, 1, 6, 5, 4}},
        {false, true, {4, 5, 6, 1, 2, 3}},
        {true, true, {6, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        Pattern f = p.flip(c.h, c.v);
        EXPECT_EQ(cells(f), c.expected);
        EXPECT_TRUE(f.name.isEmpty());
        EXPECT_EQ(p.flip(c.h, c.v).body, f.body);
    }
    Pattern same = p.flip(false, false);
    EXPECT_EQ(same.body, p.body);
    EXPECT_EQ(same.name, "named");
}

TEST(PatternMirror, EveryTypeAndAFreshBody)
{
    Pattern p = make(3, 2, {1, 2, 3, 4, 5, 6}, "m");
    p.body->resolution = 256;
    p.body->depth = 6;
    p.body->rise = 0.75f;
    struct Case {
        MirrorType type;
        std::vector<float> expected;
    } cases[] = {
        {MirrorNone, {1, 2, 3, 4, 5, 6}},    {MirrorColumns, {3, 2, 1, 6, 5, 4}},
        {MirrorRows, {4, 5, 6, 1, 2, 3}},    {MirrorBoth, {6, 5, 4, 3, 2, 1}},
        {MirrorType(7), {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        Pattern m = p.mirror(c.type);
        EXPECT_EQ(cells(m), c.expected) << c.type;
        EXPECT_NE(m.body, p.body);
        EXPECT_NE(m.body->uuid, p.body->uuid) << "fresh ids";
        EXPECT_EQ(m.body->resolution, 128) << "default resolution";
        EXPECT_EQ(m.body->depth, 6);
        EXPECT_EQ(m.body->rise, 0.75f);
        EXPECT_EQ(m.name, "m");
        EXPECT_EQ(m.body->refCount, 1);
    }
    EXPECT_EQ(p.body->refCount, 1);
    EXPECT_EQ(Pattern("x").mirror(MirrorBoth).body, nullptr);
}

TEST(PatternCrop, RectangleInsideOutsideAndWhole)
{
    std::vector<float> v(20);
    for (int k = 0; k < 20; ++k)
        v[size_t(k)] = float(k + 1);
    Pattern p = make(5, 4, v, "c");
    Pattern c = p.cropRect(QRect(QPoint(1, 1), QPoint(2, 3)));
    EXPECT_EQ(c.name, "c");
    EXPECT_EQ(cells(c), (std::vector<float>{7, 8, 12, 13, 17, 18}));
    EXPECT_EQ(cells(p.cropRect(QRect(3, 2, 10, 10))), (std::vector<float>{14, 15, 19, 20}));
    EXPECT_EQ(p.cropRect(QRect(10, 10, 3, 3)).body, p.body);
    EXPECT_EQ(p.cropRect(QRect(-1, -1, 9, 9)).body, p.body);

    Pattern text = filled(4, 4, 1);
    text.body->text = new QString("T");
    EXPECT_EQ(text.cropRect(QRect(0, 0, 2, 2)).body, text.body);
}

TEST(PatternCrop, ReducedSourceIsExpandedFirst)
{
    std::vector<float> reduced(4, 9.0f);
    Pattern p = Pattern::makeReduced("r", 4, 4, reduced.data(), 1, 9);
    const int serial = p.body->serial;
    Pattern c = p.cropRect(QRect(0, 0, 2, 2));
    EXPECT_EQ(p.body->reduceShift, 0);
    EXPECT_NE(p.body->serial, serial);
    EXPECT_EQ(cells(c), (std::vector<float>{9, 9, 9, 9}));
}

TEST(PatternCrop, ToAspectIsCentred)
{
    std::vector<float> v(300 * 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            v[size_t(x + 300 * y)] = float(x + 1);
    Pattern p = make(300, 100, v);
    Pattern c = p.cropToAspect(1.0);
    ASSERT_EQ(c.body->gridWidth, 100);
    ASSERT_EQ(c.body->gridHeight, 100);
    EXPECT_EQ(at(c, 0, 0), 101.0f);
    EXPECT_EQ(at(c, 99, 99), 200.0f);

    Pattern tall = p.cropToAspect(6.0);
    EXPECT_EQ(tall.body->gridWidth, 300);
    EXPECT_EQ(tall.body->gridHeight, 50);
    EXPECT_EQ(p.cropToAspect(3.0).body, p.body);
    EXPECT_EQ(p.cropToAspect(0).body, p.body);
    EXPECT_EQ(p.cropToAspect(-2).body, p.body);
    EXPECT_EQ(p.cropToAspect(0.001).body->gridWidth, 1);
}

TEST(PatternTrim, MarginsCornerAndEmptyGrids)
{
    RenderCacheScope scope;
    Pattern margins = make(4, 3, {0, 0, 0, 0, 0, 5, 6, 0, 0, 0, 0, 0}, "t");
    Pattern t = margins.trim();
    EXPECT_EQ(cells(t), (std::vector<float>{5, 6}));
    EXPECT_TRUE(t.name.isEmpty());
    EXPECT_EQ(margins.trim().body, t.body);

    Pattern corner = make(3, 3, {7, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(cells(corner.trim()), std::vector<float>{7});
    Pattern empty = filled(5, 5, 0);
    Pattern e = empty.trim();
    EXPECT_EQ(e.body->gridWidth, 1);
    EXPECT_EQ(e.body->gridHeight, 1);

    Pattern full = filled(3, 2, 4, "full");
    Pattern same = full.trim();
    EXPECT_EQ(same.body, full.body);
    EXPECT_EQ(same.name, "full");
}

TEST(PatternBounds, NonZeroBoundsRules)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int w, h;
        std::vector<float> v;
        QRect expected;
    } cases[] = {
        {3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, QRect(0, 0, 1, 1)},
        {3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0}, QRect(1, 1, 1, 1)},
        {3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 1}, QRect(2, 2, 1, 1)},
        {3, 3, {1, 0, 0, 0, 0, 0, 0, 0, 1}, QRect(0, 0, 3, 3)},
        {3, 2, {0, nan, 0, 0, 0, 0}, QRect(1, 0, 1, 1)},
        {1, 1, {0}, QRect(0, 0, 1, 1)},
        {4, 1, {0, 2, 3, 0}, QRect(1, 0, 2, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pattern::nonZeroBounds(c.v.data(), c.w, c.h), c.expected) << c.w << "x" << c.h;
    EXPECT_TRUE(Pattern::nonZeroBounds(nullptr, 3, 3).isNull());
    EXPECT_TRUE(Pattern("none").boundsRect().isNull());
    EXPECT_EQ(make(3, 2, {0, 0, 0, 0, 4, 4}).boundsRect(), QRect(1, 1, 2, 1));
}

} // namespace patterntransformtest

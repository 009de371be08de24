// The relief layer slicer: how many sheets a relief gives and where they sit,
// the outlines of each sheet (offsets, fused pieces, scraps dropped, holes
// not counted as pieces), its failures, the guess at the kind of design, the
// stepped preview and the scaled outline.
#include "generators/LayerSlicer.h"

#include "geometry/Path.h"
#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Samples height(x, y) row by row into a flat grid, then sets rise and resolution on the body the
// constructor made. Only the proportions of the heights matter to the slicing tests: the tallest
// cell stands at rise inches, so heights of 2 and 4 with a rise of 1 stand 0.5 in and 1 in tall.
Pattern relief(int w, int h, const std::function<float(int, int)>& height, float rise, int resolution = 128)
{
    // The product is taken in size_t, so a large grid does not overflow an int. The index in the
    // loop below widens first for the same reason.
    std::vector<float> v(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v[size_t(y) * w + x] = height(x, y);
    Pattern p(QStringLiteral("Relief"), w, h, v.data(), 0, 0, 0, 0, 0);
    p.body->rise = rise;
    p.body->resolution = resolution;
    return p;
}

// A stepped pyramid: each ring of cells one step above the ring outside it.
Pattern pyramid(int side, float rise)
{
    // The outermost ring has height 1, not 0, so every cell is raised and the first sheet covers
    // the whole square. A side of 40 peaks at 1 + 19 = 20, which makes each step 0.03 in at a rise
    // of 0.6.
    return relief(
        side, side,
        [side](int x, int y) {
            return float(1 + std::min({x, y, side - 1 - x, side - 1 - y}));
        },
        rise);
}

// Raised squares on a flat ground: (x, y, side, height) each.
struct Square {
    // Lowest corner and side in cells. The far edge is exclusive: x = 2 with side 8 covers cells 2
    // to 9.
    int x, y, side;
    float height;
};
Pattern squares(int w, int h, const std::vector<Square>& list, float rise, int resolution = 128)
{
    return relief(
        w, h,
        [&](int x, int y) {
            // Cells outside every square stay at 0, which is unraised ground. Where squares
            // overlap the tallest wins, whatever their order in the list.
            float v = 0;
            for (const Square& s : list)
                if (x >= s.x && x < s.x + s.side && y >= s.y && y < s.y + s.side)
                    v = std::max(v, s.height);
            return v;
        },
        rise, resolution);
}

struct Box {
    double x0, y0, x1, y1;
};

// Joint extent of all the outlines. An empty list gives back the inverted starting box, 1e9 to
// -1e9, so callers check first that there is a layer to measure.
Box boxOf(const QList<Path*>& paths)
{
    Box b{1e9, 1e9, -1e9, -1e9};
    for (const Path* p : paths) {
        b.x0 = std::min(b.x0, p->minX());
        b.y0 = std::min(b.y0, p->minY());
        b.x1 = std::max(b.x1, p->maxX());
        b.y1 = std::max(b.y1, p->maxY());
    }
    return b;
}

// Sets just the sheet thickness in inches and the cap on sheets; every other field keeps its
// default until a test changes it.
LayerSliceSpec specOf(double thickness, int maxLayers = 64)
{
    LayerSliceSpec spec;
    spec.thickness = thickness;
    spec.maxLayers = maxLayers;
    return spec;
}

// Owns a slicing's result for the length of a test.
struct Sliced {
    // Slices in the initializer list, handing over the address of the error member declared below.
    Sliced(const Pattern& p, const LayerSliceSpec& spec, int x = 0, int y = 0)
        : layers(LayerSlicer::slice(p, spec, x, y, &error))
    {}
    // The layers hold raw Path pointers that must go back through free. Copying a Sliced would
    // leave two objects handing the same pointers to it, so tests only build one in place.
    ~Sliced() { LayerSlicer::free(layers); }
    QList<double> zs() const
    {
        QList<double> out;
        for (const LayerSlice& s : layers)
            out.append(s.z);
        return out;
    }
    // Must stay declared before layers: members are built in declaration order, and slice writes
    // to this string while layers is being initialized. The starting text is there so that a
    // success has to clear it and a failure has to replace it; an untouched message fails either
    // check.
    QString error = QStringLiteral("stale");
    QList<LayerSlice> layers;
};

} // namespace

TEST(LayerSlicer, LayerCount)
{
    // A request of 0 means the count comes from height over thickness, rounded up; a positive
    // request replaces that. Either result is then held between 1 and the cap, and a cap below 1
    // acts as 1, so the count is never 0.
    struct Row {
        double height, thickness;
        int requested, maxLayers, layers;
        const char* label;
    } rows[] = {
        {0.6, 0.25, 0, 64, 3, "ceil(2.4)"},
        {1.0, 1.0 / 64, 0, 64, 64, "exactly the cap"},
        {20, 0.125, 0, 64, 64, "160 capped"},
        {20, 0.125, 0, 0, 1, "cap below 1"},
        {20, 0.125, 0, 1, 1, "cap of one"},
        {0.6, 0.25, 5, 64, 5, "asked for"},
        {0.6, 0.25, 100, 64, 64, "asked for past the cap"},
        {0, 0.25, 0, 64, 1, "no height"},
        {0.6, 0, 0, 64, 1, "no thickness"},
        {0.1, 0.25, 0, 64, 1, "thinner than a sheet"},
        {1e7, 0.001, 0, 64, 64, "far past an int"},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), 0, 64, 64,
         "inf / inf"},
        {std::numeric_limits<double>::infinity(), 0.1, 0, 0, 1, "infinite, one layer"},
    };
    // The extreme rows need the limit applied while the number is still a double: 1e7 / 0.001 is
    // 1e10, more than an int holds, and inf / inf is not a number, which must end at the cap. 1.0
    // / (1.0 / 64) is exactly 64 in binary, so rounding up must not make it 65.
    for (const Row& r : rows)
        EXPECT_EQ(LayerSlicer::layerCountFor(r.height, r.thickness, r.requested, r.maxLayers), r.layers)
            << r.label;
}

TEST(LayerSlicer, StackHeight)
{
    LayerSliceSpec spec;
    spec.thickness = 0.125;
    spec.spacing = 0.1;
    // Spacing lies between sheets only, so n sheets have n - 1 gaps: 3 * 0.125 + 2 * 0.1 = 0.575.
    // A single sheet has no gap, and zero or fewer sheets have no height.
    EXPECT_DOUBLE_EQ(LayerSlicer::stackHeightFor(3, spec), 0.575);
    EXPECT_DOUBLE_EQ(LayerSlicer::stackHeightFor(1, spec), 0.125);
    EXPECT_EQ(LayerSlicer::stackHeightFor(0, spec), 0);
    EXPECT_EQ(LayerSlicer::stackHeightFor(-2, spec), 0);
}

TEST(LayerSlicer, SheetsAndTheirHeights)
{
    struct Row {
        Pattern pattern;
        LayerSliceSpec spec;
        QList<double> zs;
        const char* label;
    };
    LayerSliceSpec ten = specOf(0.25);
    // Asks for ten sheets where 1 in over 0.25 in would give four.
    ten.count = 10;
    const Row rows[] = {
        {pyramid(40, 0.6f), specOf(0.25), {0, 0.25, 0.5}, "0.6 in at 0.25"},
        {pyramid(200, 20.0f), specOf(0.125),
         [] {
             // Heights run from 0 to 63 * 0.125 = 7.875. The cap cuts the stack short and does not
             // stretch the sheets to cover all 20 in.
             QList<double> z;
             for (int i = 0; i < 64; ++i)
                 z.append(i * 0.125);
             return z;
         }(),
         "20 in at 0.125 caps at 64"},
        {pyramid(40, 0.6f), specOf(0.25, 0), {0}, "cap 0: one layer"},
        {pyramid(40, 0.6f), specOf(0.25, 1), {0}, "cap 1: one layer"},
        // The fifth sheet's height is the relief's top: no cell stands above
        // it, and the slicing ends though ten were asked for.
        {pyramid(40, 1.0f), ten, {0, 0.25, 0.5, 0.75}, "an empty sheet ends the slicing"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        Sliced s(r.pattern, r.spec);
        EXPECT_TRUE(s.error.isNull());
        // An assertion, not an expectation, because the loop below indexes the slicer's list by
        // the expected size.
        ASSERT_EQ(s.zs().size(), r.zs.size());
        for (int i = 0; i < r.zs.size(); ++i)
            EXPECT_DOUBLE_EQ(s.zs()[i], r.zs[i]);
        for (const LayerSlice& l : s.layers) {
            // The rings are nested, so the cells above any height form one solid square: one piece
            // at each sheet.
            EXPECT_EQ(l.pieces, 1);
            EXPECT_FALSE(l.paths.isEmpty());
        }
    }
}

TEST(LayerSlicer, OneLayerHoldsEveryRaisedCell)
{
    // Two separate bumps of different heights: a cap of one layer outlines both.
    const Pattern p = squares(40, 20, {{2, 2, 8, 1.0f}, {20, 4, 10, 3.0f}}, 1.0f);
    // With the tallest bump at 1 in, the lower one is a third of an inch. Eight sheets would be
    // needed without the cap; the single one must take in every cell above 0.
    Sliced s(p, specOf(0.125, 1));
    ASSERT_EQ(s.layers.size(), 1);
    EXPECT_EQ(s.layers[0].z, 0);
    EXPECT_EQ(s.layers[0].pieces, 2);
    const Box b = boxOf(s.layers[0].paths);
    // The left edge is the first bump's cell 2. The right edge comes from the second bump, whose
    // last cell 29 lies at 30 and is outlined at 31.
    EXPECT_EQ(b.x0, 2);
    EXPECT_EQ(b.x1, 31);
}

TEST(LayerSlicer, OutlinesLieOneCellOutsideTheOffsetCells)
{
    // A cell (c, r) lies at (c + 1 + x, r + 1 + y): the outline runs one cell
    // outside the region, so a region from cell 0 to cell 5 is outlined from
    // 0 to 7 (cells at 1 .. 6).
    struct Row {
        int cellX, cellY, offsetX, offsetY;
    } rows[] = {{0, 0, 0, 0}, {0, 0, 10, 20}, {5, 7, 10, 20}, {5, 7, -3, -4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message()
                     << r.cellX << "," << r.cellY << " at " << r.offsetX << "," << r.offsetY);
        // A rise of 0.5 in under a 1 in sheet gives exactly one layer, so the box measured is that
        // of the square alone.
        const Pattern p = squares(20, 20, {{r.cellX, r.cellY, 6, 1.0f}}, 0.5f);
        Sliced s(p, specOf(1.0), r.offsetX, r.offsetY);
        ASSERT_EQ(s.layers.size(), 1);
        const Box b = boxOf(s.layers[0].paths);
        // The offset is added in whole cells and may be negative, so the comparison is exact. Cell
        // (5, 7) at (-3, -4) gives a box from (2, 3) to (9, 10).
        EXPECT_EQ(b.x0, r.cellX + r.offsetX);
        EXPECT_EQ(b.y0, r.cellY + r.offsetY);
        EXPECT_EQ(b.x1, r.cellX + r.offsetX + 7);
        EXPECT_EQ(b.y1, r.cellY + r.offsetY + 7);
    }
}

TEST(LayerSlicer, NearPiecesFuseAtTheCombineDistance)
{
    // Squares of 6 cells with 4 empty cells between them: their outlines are
    // 3 cells apart. At 10 cells per inch 0.4 in is 4 cells (grown by 2
    // each); 0.19 in grows each by less than a cell, which fuses nothing.
    const Pattern p = squares(40, 20, {{5, 5, 6, 1.0f}, {15, 5, 6, 1.0f}}, 1.0f, 10);
    struct Row {
        double combine;
        int pieces;
    } rows[] = {{0, 2}, {0.19, 2}, {0.4, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.combine);
        LayerSliceSpec spec = specOf(1.0);
        // The distance is in inches and becomes cells through the pattern's resolution; half of it
        // goes to each piece. At 0.19 in that is 0.95 of a cell.
        spec.combineDistance = r.combine;
        Sliced s(p, spec);
        ASSERT_EQ(s.layers.size(), 1);
        EXPECT_EQ(s.layers[0].pieces, r.pieces);
        // Fused or not, the outlines keep their extent.
        const Box b = boxOf(s.layers[0].paths);
        // The pair spans 5 to 15 + 7 = 22 across and 5 to 12 down. One cell of slack lets fusing
        // move an edge slightly, but an outline left grown by its full 2 cells would fail.
        EXPECT_NEAR(b.x0, 5, 1);
        EXPECT_NEAR(b.x1, 22, 1);
        EXPECT_NEAR(b.y0, 5, 1);
        EXPECT_NEAR(b.y1, 12, 1);
    }
}

TEST(LayerSlicer, ScrapsAreDroppedAndAPieceOfTheSmallestAreaStays)
{
    // At one cell per inch the smallest piece is counted in cells.
    const Pattern p = squares(40, 20, {{2, 2, 4, 1.0f}, {20, 2, 8, 1.0f}}, 1.0f, 1);
    // Measured from an unfiltered slicing first, so the limits tried below sit exactly on the real
    // areas.
    double small = 0, large = 0;
    {
        Sliced all(p, specOf(1.0));
        ASSERT_EQ(all.layers.size(), 1);
        ASSERT_EQ(all.layers[0].paths.size(), 2);
        QList<double> areas;
        for (const Path* path : all.layers[0].paths)
            areas.append(std::abs(LayerSlicer::outlineArea(*path)));
        // Sorting keeps the test from depending on the order in which pieces are traced.
        std::sort(areas.begin(), areas.end());
        small = areas[0];
        large = areas[1];
        // A square of n cells is outlined through the cells around it.
        EXPECT_EQ(small, 25);
        EXPECT_EQ(large, 81);
    }
    // The limit is inclusive. A piece of exactly 25 stays at a limit of 25 and goes at 25.5; at 81
    // the large square still stays.
    struct Row {
        double smallest;
        int pieces;
    } rows[] = {{small, 2}, {small + 0.5, 1}, {large, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.smallest);
        LayerSliceSpec spec = specOf(1.0);
        spec.minPieceArea = r.smallest;
        Sliced s(p, spec);
        ASSERT_EQ(s.layers.size(), 1);
        EXPECT_EQ(s.layers[0].pieces, r.pieces);
        // The outline of a dropped piece must leave the list too, not just the count.
        EXPECT_EQ(s.layers[0].paths.size(), r.pieces);
    }
}

TEST(LayerSlicer, ASheetOfScrapsIsLeftOutAndTheOthersKeepTheirHeights)
{
    // A wide plateau two sheets tall with a thin needle rising out of it to
    // four sheets: sheets 2 and 3 hold only the needle, which is too small.
    const Pattern p = relief(
        30, 30,
        [](int x, int y) {
            // The needle is 2 cells wide, so its outline encloses 3 * 3 = 9, below the limit of
            // 30. The plateau is 24 cells wide and encloses 25 * 25 = 625.
            if (x >= 14 && x < 16 && y >= 14 && y < 16)
                return 4.0f;
            return x >= 3 && x < 27 && y >= 3 && y < 27 ? 2.0f : 0.0f;
        },
        1.0f, 1);
    LayerSliceSpec spec = specOf(0.25);
    spec.minPieceArea = 30;
    Sliced s(p, spec);
    EXPECT_TRUE(s.error.isNull());
    // The plateau stands 2 / 4 of 1 in, so it lies above heights 0 and 0.25 but not above 0.5,
    // where a cell must be strictly higher to count.
    ASSERT_EQ(s.zs(), (QList<double>{0, 0.25}));
    for (const LayerSlice& l : s.layers) {
        EXPECT_EQ(l.pieces, 1);
        EXPECT_EQ(boxOf(l.paths).x0, 3);
    }

    // Every sheet made of scraps: nothing at all.
    spec.minPieceArea = 10000;
    // A limit of 10000 exceeds even the plateau's 625. Losing every sheet is reported as a failure
    // with its own message, unlike losing only some.
    Sliced none(p, spec);
    EXPECT_TRUE(none.layers.isEmpty());
    EXPECT_EQ(none.error,
              QStringLiteral(
                  "Slicing produced no layers -- try a thinner material or a smaller minimum piece size."));
}

TEST(LayerSlicer, AHoleStaysOpenAndIsNoPiece)
{
    const Pattern ring = relief(
        30, 30,
        [](int x, int y) {
            const bool outer = x >= 3 && x < 27 && y >= 3 && y < 27;
            const bool hole = x >= 10 && x < 20 && y >= 10 && y < 20;
            return outer && !hole ? 1.0f : 0.0f;
        },
        1.0f);
    Sliced s(ring, specOf(1.0));
    ASSERT_EQ(s.layers.size(), 1);
    // Both rims are returned as paths because both must be cut, yet only the outer one counts as a
    // piece.
    EXPECT_EQ(s.layers[0].paths.size(), 2);
    EXPECT_EQ(s.layers[0].pieces, 1);
    double outer = 0, hole = 0;
    for (const Path* p : s.layers[0].paths) {
        // Outer outlines run one way and holes the other, so the sign sorts them. The conditional
        // below picks which variable receives the area.
        const double a = LayerSlicer::outlineArea(*p);
        (a > 0 ? outer : hole) = a;
    }
    EXPECT_GT(outer, 0);
    EXPECT_LT(hole, 0);
    EXPECT_GT(outer, -hole);

    // An island in the hole is a piece of its own.
    const Pattern island = relief(
        30, 30,
        [](int x, int y) {
            const bool outer = x >= 3 && x < 27 && y >= 3 && y < 27;
            const bool hole = x >= 9 && x < 21 && y >= 9 && y < 21;
            const bool inner = x >= 13 && x < 17 && y >= 13 && y < 17;
            return (outer && !hole) || inner ? 1.0f : 0.0f;
        },
        1.0f);
    Sliced t(island, specOf(1.0));
    ASSERT_EQ(t.layers.size(), 1);
    // Three outlines (outer rim, hole, island) but two pieces. Four empty cells separate the
    // island from the ring on each side.
    EXPECT_EQ(t.layers[0].paths.size(), 3);
    EXPECT_EQ(t.layers[0].pieces, 2);
}

TEST(LayerSlicer, Failures)
{
    const QString noRelief = QStringLiteral("That item has no relief to slice into layers.");
    const QString noThickness = QStringLiteral("Material thickness must be greater than zero.");
    Pattern noGrid(QStringLiteral("Text"));
    // A body without heights is a different case from the default Pattern, which has no body at
    // all; both must be caught before a cell is read.
    noGrid.body = new Pattern::Data(10, 10, nullptr, false);
    struct Row {
        Pattern pattern;
        double thickness;
        QString error;
        const char* label;
    } rows[] = {
        {Pattern(), 0.125, noRelief, "no body"},
        {noGrid, 0.125, noRelief, "no grid"},
        {relief(
             8, 8, [](int, int) { return 0.0f; }, 1.0f),
         0.125, noRelief, "all flat"},
        {relief(
             8, 8, [](int, int) { return -3.0f; }, 1.0f),
         0.125, noRelief, "all below 0"},
        {relief(
             8, 8, [](int, int) { return std::numeric_limits<float>::quiet_NaN(); }, 1.0f),
         0.125, noRelief, "no numbers"},
        {pyramid(10, 1.0f), 0, noThickness, "no thickness"},
        {pyramid(10, 1.0f), -1, noThickness, "negative thickness"},
        {pyramid(10, 1.0f), std::numeric_limits<double>::quiet_NaN(), noThickness, "thickness not a number"},
        {Pattern(), 0, noRelief, "no relief comes first"},
    };
    // Comparisons with a value that is not a number are false, so a check for thickness <= 0 would
    // let it through; the check has to ask for greater than 0. Cells that are not numbers likewise
    // never count as raised. The last row fixes the order: the relief is checked before the
    // thickness.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        Sliced s(r.pattern, specOf(r.thickness));
        EXPECT_TRUE(s.layers.isEmpty());
        EXPECT_EQ(s.error, r.error);
        // Without a place for the message, the same empty list.
        EXPECT_TRUE(LayerSlicer::slice(r.pattern, specOf(r.thickness), 0, 0, nullptr).isEmpty());
    }
}

TEST(LayerSlicer, AReducedReliefIsExpandedInPlace)
{
    std::vector<float> full(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            full[size_t(y) * 64 + x] = float(1 + std::min({x, y, 63 - x, 63 - y}));
    Pattern p = Pattern::makeReducedFromFull(QStringLiteral("Reduced"), 64, 64, full.data(), 1);
    // Without this check the later one, that the relief is no longer reduced, could pass without
    // any expansion having taken place.
    ASSERT_TRUE(p.body && p.body->isReduced());
    p.body->rise = 1.0f;
    Sliced s(p, specOf(0.25));
    // Slicing takes the pattern by const reference, yet the expansion happens in the body it
    // points to, so the caller's own pattern changes.
    EXPECT_FALSE(p.body->isReduced());
    EXPECT_EQ(s.layers.size(), 4);
}

TEST(LayerSlicer, AHugeRiseCountsTheCap)
{
    // A rise of 10^7 in over 0.001 in sheets: ten billion sheets held to 64.
    const Pattern p = pyramid(200, 1.0e7f);
    Sliced s(p, specOf(0.001));
    EXPECT_EQ(s.layers.size(), 64);
    EXPECT_DOUBLE_EQ(s.layers.last().z, 63 * 0.001);
}

TEST(LayerSlicer, FreeEmptiesTheListAndASecondFreeIsClean)
{
    // The pattern is a temporary, gone once this statement ends, so the layers must not depend on
    // it.
    Sliced s(pyramid(20, 1.0f), specOf(0.25));
    ASSERT_FALSE(s.layers.isEmpty());
    // Takes the list by reference and empties it, which is what makes a repeat harmless. The
    // destructor of s relies on this when it frees once more.
    LayerSlicer::free(s.layers);
    EXPECT_TRUE(s.layers.isEmpty());
    LayerSlicer::free(s.layers);
    EXPECT_TRUE(s.layers.isEmpty());
    QList<LayerSlice> none;
    LayerSlicer::free(none);
    EXPECT_TRUE(none.isEmpty());
}

TEST(LayerSlicerSuggestion, ElementsNoReliefAndTooLittle)
{
    // Two elements decide the answer before the relief is looked at, so even a pattern with no
    // body gets mode 1, stacked parts, with full confidence.
    const LayerSlicer::Suggestion two = LayerSlicer::suggestMode(Pattern(), 2);
    EXPECT_EQ(two.mode, 1);
    EXPECT_EQ(two.confidence, 1.0);
    EXPECT_EQ(two.reason,
              QStringLiteral(
                  "You have separated this design into 2 elements, so it will be built as stacked parts."));

    // A grid of zeros is treated like a missing body: no cell stands above 0.
    for (const Pattern& p : {Pattern(), relief(
                                            10, 10, [](int, int) { return 0.0f; }, 1.0f)}) {
        const LayerSlicer::Suggestion s = LayerSlicer::suggestMode(p, 1);
        EXPECT_EQ(s.mode, 0);
        EXPECT_EQ(s.confidence, 0);
        EXPECT_EQ(s.reason, QStringLiteral("There is no relief to look at yet."));
    }

    // 63 raised cells of a 10 x 10 relief.
    const Pattern few = relief(
        10, 10, [](int x, int y) { return y * 10 + x < 63 ? float(1 + x + y) : 0.0f; }, 1.0f);
    // One cell short of enough: 63 raised cells are refused here, while the 8 x 8 plateau in the
    // next test has 64 and is judged.
    const LayerSlicer::Suggestion s = LayerSlicer::suggestMode(few, 0);
    EXPECT_EQ(s.mode, 0);
    EXPECT_EQ(s.confidence, 0);
    EXPECT_EQ(s.reason, QStringLiteral("There is not enough relief to tell."));
}

TEST(LayerSlicerSuggestion, APlateauIsAFlatShape)
{
    // Side 8 gives the smallest number of raised cells that is judged at all; side 20 is well
    // clear of it.
    for (int side : {8, 20}) {
        const Pattern plateau = relief(
            side, side, [](int, int) { return 5.0f; }, 1.0f);
        const LayerSlicer::Suggestion s = LayerSlicer::suggestMode(plateau, 1);
        EXPECT_EQ(s.mode, 1);
        EXPECT_EQ(s.confidence, 0.7);
        EXPECT_EQ(s.reason,
                  QStringLiteral("This is a flat shape with no relief above its base, so there are no "
                                 "heights to cut at."));
    }
    // The base and the level just above it both count as the base.
    const Pattern twoLevels = relief(
        16, 16, [](int x, int) { return x < 8 ? 126.5f : 127.0f; }, 1.0f);
    // With a largest height of 127 the two halves fall in neighbouring bins, 126 and 127. Both
    // count as the base, which leaves no cell above it, so the answer matches that for a plateau.
    EXPECT_EQ(LayerSlicer::suggestMode(twoLevels, 0).confidence, 0.7);
}

TEST(LayerSlicerSuggestion, AShareOfExactlyTheThresholdIsLayered)
{
    // Largest 127, so a cell of b + 0.5 falls in bin b. The base: bins 0
    // and 1. Then 110 of the remaining 200 cells in eight bins.
    std::vector<float> cells;
    // Bin 127 gets 127.0 exactly; 127.5 would raise the largest height and shift the scale that
    // puts b + 0.5 in bin b.
    const auto add = [&](int bin, int count) {
        for (int i = 0; i < count; ++i)
            cells.push_back(bin == 127 ? 127.0f : bin + 0.5f);
    };
    add(0, 10);
    add(1, 5);
    // Six bins of 14 and two of 13: 84 + 26 = 110 cells, a share of 110 / 200 = 0.55.
    for (int bin = 10; bin < 18; ++bin)
        add(bin, bin < 16 ? 14 : 13);
    // Twelve cells each keeps these seven bins below the eight above, so they cannot take a place
    // among the fullest.
    for (int bin = 20; bin < 27; ++bin)
        add(bin, 12);
    // These cells set the largest height and complete the 200: 110 + 84 + 6.
    add(127, 6);
    const int w = int(cells.size());
    const Pattern p(QStringLiteral("Levels"), w, 1, cells.data(), 0, 0, 0, 0, 0);
    const LayerSlicer::Suggestion s = LayerSlicer::suggestMode(p, 0);
    // A share exactly on the threshold counts as layered. Its confidence is 0 because it lies no
    // distance past the threshold.
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.confidence, 0);
    EXPECT_EQ(s.reason,
              QStringLiteral("The relief is a few flat levels rather than a continuous surface, which is "
                             "what layered artwork looks like."));
}

TEST(LayerSlicerSuggestion, ADomeIsAContinuousRelief)
{
    const Pattern dome = relief(
        80, 80,
        [](int x, int y) {
            // A half sphere of radius 40 cells. The comparison below also keeps the square root
            // from being given a negative number.
            const double r2 = (x - 40) * (x - 40) + (y - 40) * (y - 40);
            return r2 < 1600 ? float(std::sqrt(1600 - r2)) : 0.0f;
        },
        1.0f);
    const LayerSlicer::Suggestion s = LayerSlicer::suggestMode(dome, 0);
    EXPECT_EQ(s.mode, 0);
    // On a half sphere the cells per band of height grow with the height, so even the top
    // sixteenth holds only about 1 - (15/16)^2, or 12 percent. That is far from the 55 percent
    // that means flat levels; the bound is loose on purpose of not tying the test to an exact
    // figure.
    EXPECT_GT(s.confidence, 0.3);
    EXPECT_EQ(s.reason,
              QStringLiteral("The relief varies smoothly, like a carved or modelled shape, so cutting it at "
                             "even heights will follow its form."));
}

TEST(LayerSlicerQuantize, EachCellAtTheTopOfItsSheet)
{
    const std::vector<float> v{1000, 600, 400, 0, 100};
    // The fourth argument after the name is the depth, 1000, so a cell of 600 at a rise of 0.5 in
    // stands 0.3 in tall.
    Pattern p(QStringLiteral("Q"), 5, 1, v.data(), 1000, 0, 0, 0, 0);
    p.body->rise = 0.5f;
    LayerSliceSpec spec;
    spec.thickness = 0.25;
    // Spacing raises the tops of the sheets but does not decide which sheet a cell reaches. That
    // follows from thickness alone: counted in steps of 0.35, the 0.3 in cell would wrongly stay
    // on the first sheet.
    spec.spacing = 0.1;
    spec.maxLayers = 64;
    const Pattern q = LayerSlicer::quantize(p, spec);
    ASSERT_TRUE(q.body && q.body->grid);
    EXPECT_NE(q.body, p.body);
    // Two sheets and one gap: 2 * 0.25 + 0.1 = 0.6. The depth stays at 1000, so cells are rescaled
    // to the new rise, and the first sheet's top becomes 0.25 / 0.6 * 1000, about 416.7.
    EXPECT_FLOAT_EQ(q.body->rise, 0.6f);
    EXPECT_EQ(q.body->depth, 1000);
    EXPECT_FLOAT_EQ(q.body->grid[0], 1000);
    EXPECT_FLOAT_EQ(q.body->grid[1], 1000) << "0.3 in reaches the second sheet";
    EXPECT_FLOAT_EQ(q.body->grid[2], float(0.25 / 0.6 * 1000)) << "0.2 in stays on the first";
    // Unraised ground stays at 0 and is not lifted to the first sheet's top.
    EXPECT_EQ(q.body->grid[3], 0);
    EXPECT_FLOAT_EQ(q.body->grid[4], float(0.25 / 0.6 * 1000));
    // The source is untouched.
    EXPECT_EQ(p.body->grid[1], 600);
    EXPECT_FLOAT_EQ(p.body->rise, 0.5f);
}

TEST(LayerSlicerQuantize, NothingToStepGivesThePlainCopy)
{
    const std::vector<float> v{1000, 600};
    Pattern p(QStringLiteral("Q"), 2, 1, v.data(), 1000, 0, 0, 0, 0);
    struct Row {
        float rise;
        double thickness;
        const char* label;
    } rows[] = {{0, 0.25, "no rise"}, {0.5f, 0, "no thickness"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // The same pattern serves both rows, which works because quantize leaves its source
        // unchanged.
        p.body->rise = r.rise;
        LayerSliceSpec spec;
        spec.thickness = r.thickness;
        const Pattern q = LayerSlicer::quantize(p, spec);
        ASSERT_TRUE(q.body && q.body->grid);
        EXPECT_EQ(q.body->grid[1], 600);
        EXPECT_EQ(q.body->rise, r.rise);
    }
    // With no body there is nothing to copy, and the result has none either.
    EXPECT_EQ(LayerSlicer::quantize(Pattern(), LayerSliceSpec()).body, nullptr);
}

TEST(LayerSlicerQuantize, AHugeRiseStaysWithinTheSheets)
{
    const std::vector<float> v{1000, 1};
    Pattern p(QStringLiteral("Q"), 2, 1, v.data(), 1000, 0, 0, 0, 0);
    p.body->rise = 1.0e7f;
    LayerSliceSpec spec;
    spec.thickness = 0.001;
    spec.maxLayers = 64;
    const Pattern q = LayerSlicer::quantize(p, spec);
    ASSERT_TRUE(q.body && q.body->grid);
    // The new rise is that of the capped stack, 64 * 0.001 in, not the rise of the source.
    EXPECT_FLOAT_EQ(q.body->rise, float(0.064));
    EXPECT_FLOAT_EQ(q.body->grid[0], 1000);
    EXPECT_FLOAT_EQ(q.body->grid[1], 1000) << "1/1000 of 10^7 in is past the 64th sheet";
}

TEST(LayerSlicerScalePath, ASquareTwiceAsLarge)
{
    Path square;
    square.put(0, 0, 0);
    square.put(10, 0, 0);
    square.put(10, 10, 0);
    square.put(0, 10, 0);
    // Repeats the first corner so that the outline is closed, as the scaled copy must be too.
    square.put(0, 0, 0);
    square.end();
    // The result is a new Path that the caller deletes. The assertion after it leaves the test
    // only when there is nothing to delete.
    Path* big = LayerSlicer::scalePath(&square, 2);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->scale(), 1);
    EXPECT_EQ(big->minX(), 0);
    EXPECT_EQ(big->maxX(), 20);
    EXPECT_EQ(big->maxY(), 20);
    EXPECT_TRUE(big->isClosed());
    // Doubling the lengths multiplies the area by four, 100 to 400.
    EXPECT_EQ(std::abs(LayerSlicer::outlineArea(*big)), 400);
    EXPECT_EQ(std::abs(LayerSlicer::outlineArea(square)), 100);
    delete big;

    Path empty;
    Path coarse(4);
    coarse.put(0, 0, 0);
    coarse.put(3, 0, 0);
    // Input that cannot give a usable outline yields a null pointer, so callers must check for it.
    // A factor of 1e12 would put a corner at 10^13, and a factor that is not a number has no
    // result at all.
    EXPECT_EQ(LayerSlicer::scalePath(nullptr, 2), nullptr);
    EXPECT_EQ(LayerSlicer::scalePath(&empty, 2), nullptr);
    EXPECT_EQ(LayerSlicer::scalePath(&coarse, 2), nullptr);
    EXPECT_EQ(LayerSlicer::scalePath(&square, std::numeric_limits<double>::quiet_NaN()), nullptr);
    EXPECT_EQ(LayerSlicer::scalePath(&square, 1e12), nullptr);
    EXPECT_EQ(LayerSlicer::outlineArea(empty), 0);
    EXPECT_EQ(LayerSlicer::outlineArea(coarse), 0);
}

// Booleans, cleaning, composites and offsets of raster outlines.
#include "PathShapes.h"

#include "curves/SmCurve.h"
#include "paths/ClipperUtils.h"
#include "paths/SmPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Owns the result paths of one call.
struct Result {
    explicit Result(QList<Path*> p) : paths(std::move(p)) {}
    ~Result() { qDeleteAll(paths); }
    // Copying is disabled because two copies would delete the same paths.
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;

    qsizetype size() const { return paths.size(); }
    // Signed total area: holes count negative.
    double area() const
    {
        double a = 0;
        for (const Path* p : paths)
            a += Polygon::area(ClipperUtils::pathToPolygon(*p));
        return a;
    }
    QList<Path*> paths;
};

// The sign is kept: it shows the path's direction, which some tests below compare. Others take the
// absolute value.
double pathArea(const Path& p)
{
    return Polygon::area(ClipperUtils::pathToPolygon(p));
}

} // namespace

TEST(ClipperUtils, PathToPolygonHasOnePointPerCell)
{
    auto square = rasterRect(0, 0, 4, 4, 2);
    const Polygon::Ring ring = ClipperUtils::pathToPolygon(*square);
    // The perimeter of 16 at scale 2 makes 32 steps of 0.5. The ring has one point more, since it
    // ends on its starting cell.
    ASSERT_EQ(ring.size(), static_cast<size_t>(square->stepCount() + 1));
    EXPECT_EQ(ring.front(), (Polygon::Point{0, 0}));
    EXPECT_EQ(ring.back(), ring.front());
    EXPECT_EQ(ring[1], (Polygon::Point{0.5, 0}));
    EXPECT_TRUE(ClipperUtils::pathToPolygon(Path(1)).empty());
    // No points give a null path, not an empty one.
    EXPECT_EQ(ClipperUtils::polygonToPath({}, 1), nullptr);
}

// The polygon the operations feed the toolkit keeps a drawn outline's corners only, whatever
// the scale, and stays within a cell of every cell it drops.
TEST(ClipperUtils, ContourKeepsTheCornersOfStraightRuns)
{
    struct Case {
        std::vector<std::pair<double, double>> corners;
        int scale;
        size_t points; // at most
        const char* label;
    };
    // The sliver's height of 0.2 is 0.8 of a cell at scale 4, so its long sides are only a cell
    // apart and must not collapse into one line.
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, 4, "square"},
        {{{0, 0}, {300, 20}, {0, 40}}, 32, 3, "thin triangle at scale 32"},
        {{{3, 1}, {97, 11}, {61, 83}, {40, 30}, {12, 77}}, 8, 5, "concave pentagon at scale 8"},
        {{{0, 0}, {50, 0}, {50, 0.2}, {0, 0.2}}, 4, 4, "sliver one cell wide"},
    };
    for (const Case& c : cases) {
        auto path = rasterPolygon(c.corners, c.scale);
        const Polygon::Ring cells = ClipperUtils::pathToPolygon(*path);
        const Polygon::Ring contour = ClipperUtils::pathToContour(*path);
        EXPECT_LE(contour.size(), c.points) << c.label;
        EXPECT_GE(contour.size(), 3u) << c.label;
        // Vertices are cells of the path, and the region's area moves by less than a cell's
        // width along its perimeter.
        const double cell = 1.0 / c.scale;
        for (const Polygon::Point& p : contour)
            EXPECT_NE(std::find(cells.begin(), cells.end(), p), cells.end()) << c.label;
        // The tolerance is the area of one cell for each cell of the path, so it shrinks as the
        // scale grows.
        EXPECT_NEAR(Polygon::area(contour), Polygon::area(cells), path->length() * cell * cell) << c.label;
    }
    // An open path keeps both its ends; a step back is a corner.
    Path open(1);
    // All three points lie on one line, yet (20, 0) has to stay: without it the contour would run
    // from 0 to 5 and lose the stretch out to 20.
    open.put(0, 0, 0);
    open.put(20, 0, 0);
    open.put(5, 0, 0);
    const Polygon::Ring there = ClipperUtils::pathToContour(open);
    ASSERT_EQ(there.size(), 3u);
    EXPECT_EQ(there.front(), (Polygon::Point{0, 0}));
    EXPECT_EQ(there[1], (Polygon::Point{20, 0}));
    EXPECT_EQ(there.back(), (Polygon::Point{5, 0}));
    EXPECT_TRUE(ClipperUtils::pathToContour(Path(1)).empty());
}

TEST(ClipperUtils, BooleansOfTwoIdenticalSquares)
{
    struct Case {
        QList<Path*> (*op)(const Path&, const Path&);
        qsizetype rings;
        double area;
        const char* label;
    };
    // All edges coincide here. Union and intersection must both give the one square, and the other
    // two must give no rings at all rather than rings of zero area.
    const Case cases[] = {
        {&ClipperUtils::pathUnion, 1, 100, "union"},
        {&ClipperUtils::pathIntersect, 1, 100, "intersection"},
        {&ClipperUtils::pathXor, 0, 0, "exclusive or"},
        {&ClipperUtils::pathDifference, 0, 0, "difference"},
    };
    auto a = rasterRect(0, 0, 10, 10);
    auto b = rasterRect(0, 0, 10, 10);
    for (const Case& c : cases) {
        Result r(c.op(*a, *b));
        EXPECT_EQ(r.size(), c.rings) << c.label;
        // The absolute value leaves the direction of the result open; only its size is checked.
        EXPECT_NEAR(std::fabs(r.area()), c.area, 1e-9) << c.label;
    }
}

TEST(ClipperUtils, BooleanResultsAreAtScaleOneWhateverTheInputScale)
{
    // The squares share the strip from 5 to 10. The union is 15 by 10 = 150, and the difference
    // keeps 5 by 10 = 50. All corners are on whole units, so scale 1 loses nothing.
    auto a = rasterRect(0, 0, 10, 10, 32);
    auto b = rasterRect(5, 0, 15, 10, 32);
    Result u(ClipperUtils::pathUnion(*a, *b));
    ASSERT_EQ(u.size(), 1);
    EXPECT_EQ(u.paths[0]->scale(), 1);
    EXPECT_NEAR(std::fabs(u.area()), 150.0, 1e-9);
    Result d(ClipperUtils::pathDifference(*a, *b));
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d.paths[0]->scale(), 1);
    EXPECT_NEAR(std::fabs(d.area()), 50.0, 1e-9);
}

TEST(ClipperUtils, CleanOfNullAndTinyPathsIsEmpty)
{
    // Paths of one or two cells enclose no area and are dropped, and null entries are skipped, so
    // each call below ends with nothing to clean.
    Path one(1);
    one.put(3, 3, 0);
    Path two(1);
    two.put(3, 3, 0);
    two.put(4, 3, 0);
    EXPECT_TRUE(ClipperUtils::pathClean({nullptr, nullptr}, false).isEmpty());
    EXPECT_TRUE(ClipperUtils::pathClean({&one, nullptr, &two}, true).isEmpty());
    EXPECT_TRUE(ClipperUtils::pathClean({}, false).isEmpty());
}

TEST(ClipperUtils, CleanByFillRule)
{
    // A figure eight: its two lobes wind opposite ways, and both rules keep both.
    auto eight = rasterPolygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    for (bool evenOdd : {false, true}) {
        Result r(ClipperUtils::pathClean({eight.get()}, evenOdd));
        ASSERT_EQ(r.size(), 2) << evenOdd;
        // The sides cross at (5, 5), so each lobe is a triangle of base 10 and height 5, area 25.
        // They are measured one by one, as opposite signs would cancel in a sum.
        for (const Path* p : r.paths)
            EXPECT_NEAR(std::fabs(pathArea(*p)), 25.0, 1e-9) << evenOdd;
    }
    // Twice round the same square: winding 2 stays under non-zero and goes under even-odd.
    auto twice = rasterPolygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Result nonZero(ClipperUtils::pathClean({twice.get()}, false));
    ASSERT_EQ(nonZero.size(), 1);
    EXPECT_NEAR(std::fabs(nonZero.area()), 100.0, 1e-9);
    Result evenOdd(ClipperUtils::pathClean({twice.get()}, true));
    EXPECT_EQ(evenOdd.size(), 0);
}

TEST(ClipperUtils, CompositeOfLayers)
{
    auto big = rasterRect(0, 0, 10, 10);
    auto hole = rasterRect(3, 3, 7, 7);
    auto apart = rasterRect(20, 0, 30, 10);
    struct Case {
        QList<QList<Path*>> layers;
        // Flags match layers by position, and a layer beyond the end of this list counts as
        // painted.
        QList<bool> painted;
        qsizetype rings;
        double area;
        const char* label;
    };
    // Later layers lie on top. In the last case the empty layer still uses up the second flag, so
    // false falls on the small square: 100 - 16 = 84, and the last layer, which has no flag, adds
    // 100 to give 184 in three rings.
    const Case cases[] = {
        {{}, {}, 0, 0, "no layers"},
        {{{big.get(), nullptr}}, {true}, 1, 100, "one painted layer"},
        {{{big.get()}, {hole.get()}}, {true, false}, 2, 84, "hiding layer on top cuts a hole"},
        {{{hole.get()}, {big.get()}}, {false, true}, 1, 100, "hiding layer below changes nothing"},
        {{{big.get()}, {apart.get()}}, {true}, 2, 200, "missing flags paint"},
        {{{big.get()}, {}, {hole.get()}, {apart.get()}}, {true, true, false}, 3, 184, "empty layer between"},
    };
    for (const Case& c : cases) {
        // The layers are simple outlines that do not cross themselves, so both fill rules must
        // give the same result.
        for (bool evenOdd : {false, true}) {
            Result r(ClipperUtils::pathsComposite(c.layers, c.painted, evenOdd));
            EXPECT_EQ(r.size(), c.rings) << c.label;
            // No absolute value here: outer rings must come out positive and holes negative for
            // the sum to match.
            EXPECT_NEAR(r.area(), c.area, 1e-9) << c.label;
            for (const Path* p : r.paths)
                EXPECT_EQ(p->scale(), 1) << c.label;
        }
    }
}

TEST(ClipperUtils, OffsetOfEitherDirectionAgrees)
{
    auto ccw = rasterRect(0, 0, 10, 10, 1, false);
    auto cw = rasterRect(0, 0, 10, 10, 1, true);
    // Makes sure the two inputs really wind opposite ways; otherwise the comparison below would
    // prove nothing.
    ASSERT_LT(pathArea(*ccw) * pathArea(*cw), 0);
    for (double d : {2.0, -2.0}) {
        std::unique_ptr<Path> a(ClipperUtils::pathOffset(*ccw, d, true, 4));
        std::unique_ptr<Path> b(ClipperUtils::pathOffset(*cw, d, true, 4));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->scale(), 4);
        const Polygon::Ring ra = ClipperUtils::pathToPolygon(*a);
        const Polygon::Ring rb = ClipperUtils::pathToPolygon(*b);
        // Compared point by point, so the start point and direction must agree as well as the
        // shape.
        EXPECT_EQ(ra, rb);
        // Each side moves by d: 2 gives 14 and an area of 196, and -2 gives 6 and 36. The exact
        // squares also show that corners stay sharp.
        const double side = 10 + 2 * d;
        EXPECT_NEAR(Polygon::area(ra), side * side, 1e-9);
    }
}

TEST(ClipperUtils, ZeroOffsetGivesTheOutlinePositivelyOriented)
{
    auto cw = rasterRect(0, 0, 10, 10, 1, true);
    // Even at distance zero the path goes through the offset: the clockwise input comes back with
    // an area of +100.
    std::unique_ptr<Path> same(ClipperUtils::pathOffset(*cw, 0.0, true, 1));
    ASSERT_TRUE(same);
    EXPECT_NEAR(pathArea(*same), 100.0, 1e-9);
}

TEST(ClipperUtils, OpenOffsetKeepsTheBandRingWithMorePoints)
{
    // A U whose 4-unit gap fills on the outer side of a 3-unit band: the inner ring keeps the
    // U's eight corners and is the one returned.
    auto u = rasterPolygon({{0, 0}, {30, 0}, {30, 30}, {17, 30}, {17, 10}, {13, 10}, {13, 30}, {0, 30}});
    std::unique_ptr<Path> ring(ClipperUtils::pathOffset(*u, 3, false, 1));
    ASSERT_TRUE(ring);
    // The band's outer ring would reach from -3 to 33. Bounds of 3 to 27 can only belong to the
    // inner ring, which shows which of the two was returned.
    EXPECT_GE(ring->minX(), 3 - 1e-9);
    EXPECT_LE(ring->maxX(), 27 + 1e-9);
    EXPECT_GE(ring->minY(), 3 - 1e-9);
    EXPECT_LE(ring->maxY(), 27 + 1e-9);
}

TEST(ClipperUtils, TooFewPointsGiveNull)
{
    Path one(1);
    one.put(1, 1, 0);
    Path two(1);
    two.put(1, 1, 0);
    two.put(2, 1, 0);
    // Null is the answer for zero, one and two points, closed or open, and the smooth variant
    // below follows suit for a null path, an empty one and a line one unit long.
    EXPECT_EQ(ClipperUtils::pathOffset(Path(1), 2, true, 1), nullptr);
    EXPECT_EQ(ClipperUtils::pathOffset(one, 2, true, 1), nullptr);
    EXPECT_EQ(ClipperUtils::pathOffset(two, 2, false, 1), nullptr);
    EXPECT_EQ(ClipperUtils::smPathOffset(nullptr, 2, true, 1), nullptr);
    SmPath empty;
    EXPECT_EQ(ClipperUtils::smPathOffset(&empty, 2, true, 1), nullptr);
    auto* shortLine = new SmCurve;
    ASSERT_TRUE(shortLine->makeLine(0, 0, 0, 1, 0, 0));
    SmPath line(shortLine);
    EXPECT_EQ(ClipperUtils::smPathOffset(&line, 2, true, 1), nullptr);
}

TEST(ClipperUtils, SmoothPathOffset)
{
    auto* circle = new SmCurve;
    ASSERT_TRUE(circle->makeCircle(50, 50, 0, 20, 20, 0));
    SmPath path(circle);
    std::unique_ptr<Path> out(ClipperUtils::smPathOffset(&path, 5, true, 2));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->scale(), 2);
    // Radius 20 grown by 5 is 25, an area of about 1963. The 2% allowance, about 39, covers the
    // half-unit cells; the circle without its offset would be about 1257 and fail.
    EXPECT_NEAR(pathArea(*out), M_PI * 25 * 25, 0.02 * M_PI * 25 * 25);
}

TEST(ClipperUtils, PathsOffsetUnitesOverlappingOffsets)
{
    auto a = rasterRect(0, 0, 10, 10);
    auto b = rasterRect(12, 0, 22, 10);
    // The gap of 2 closes when both squares grow by 2: they reach from -2 to 12 and from 10 to 24,
    // so the union is 26 by 14. The null between them is skipped.
    Result grown(ClipperUtils::pathsOffset({a.get(), nullptr, b.get()}, 2, 2));
    ASSERT_EQ(grown.size(), 1);
    EXPECT_EQ(grown.paths[0]->scale(), 2);
    EXPECT_NEAR(grown.area(), 26 * 14, 1e-9);
    // At distance zero the gap from 10 to 12 remains, so nothing merges.
    Result same(ClipperUtils::pathsOffset({a.get(), b.get()}, 0, 1));
    EXPECT_EQ(same.size(), 2);
    EXPECT_TRUE(ClipperUtils::pathsOffset({nullptr}, 2, 1).isEmpty());
}

TEST(ClipperUtils, NonFiniteInputGivesTheEmptyResult)
{
    // 1e300 is finite, but far too large to work with, and must be refused just like a NaN.
    for (double bad : {std::nan(""), 1e300}) {
        Path p(1);
        p.put(0, 0, 0);
        p.put(10, 0, 0);
        p.put(10, 10, 0);
        // A raster path holds whole cells; non-finite reals reach the toolkit only through
        // smooth paths and polygons, so the polygon form is checked here.
        Polygon::Ring ring = ClipperUtils::pathToPolygon(p);
        // One bad coordinate is enough to empty the whole result, although the other points form a
        // valid triangle.
        ring.push_back({bad, 5});
        EXPECT_TRUE(Polygon::unite({ring}, Polygon::FillRule::NonZero).empty());
        auto* line = new SmCurve;
        // The return value is ignored on purpose of the check: whether or not the curve accepts
        // this end point, the offset must come back null.
        line->makeLine(0, 0, 0, bad, 10, 0);
        SmPath path(line);
        EXPECT_EQ(ClipperUtils::smPathOffset(&path, 1, true, 1), nullptr);
    }
}

// Point paths of spline outlines: runs of joined items, the box of a set of
// polylines, cached raster paths, and region masks labelled by nesting level.
#include "curves/PointPath.h"
#include "support/LogCapture.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VLinearSpline.h"
#include "curves/VMarkerSpline.h"
#include "curves/VSpacerSpline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace pointpathtest {

using TykMath::Point2d;
using TykMath::Point3d;

namespace {

QList<Point2d> square(double x1, double y1, double x2, double y2)
{
    return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

// The mask as rows of digits, to compare with a drawing.
QStringList rows(const unsigned int* mask, int w, int h)
{
    QStringList out;
    for (int y = 0; y < h; ++y) {
        QString row;
        for (int x = 0; x < w; ++x)
            row += QString::number(mask[y * w + x]);
        out << row;
    }
    return out;
}

} // namespace

TEST(PointPath, JoinedItemsMakeOnePolylineAndAnyGapStartsAnother)
{
    SplineData data;
    SplineList* l = data.splines;
    l->append(new VLinearSpline({0, 0, 0}, {4, 0, 0}));
    l->append(new VMarkerSpline({-50, -50, 0}, {50, 50, 0})); // skipped
    l->append(new VCubicSpline({4, 0, 0}, {5, 1, 0}, {5, 3, 0}, {4, 4, 0}));
    l->append(new VSpacerSpline()); // skipped, joins nothing apart
    l->append(new VLinearSpline({4, 4, 0}, {0, 0, 0}));
    l->append(new VLinearSpline({0, 1e-9, 0}, {0, 5, 0})); // the tiniest gap
    const PointPath::Polylines lines = PointPath::initPoints(&data);
    ASSERT_EQ(lines.size(), 2);
    // Samples are at least 0.1 apart and about 0.4 apart along the outline.
    for (const QList<Point2d>& line : lines)
        for (qsizetype i = 1; i < line.size(); ++i) {
            const double d = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
            EXPECT_GT(d, 0.1);
            EXPECT_LT(d, 0.45);
        }
    EXPECT_EQ(lines[0].first(), Point2d(0, 0));
    EXPECT_NEAR(lines[1].last().y, 5, 1e-9);
}

TEST(PointPath, PolylinesFollowTheTransform)
{
    SplineData data;
    data.splines->append(new VLinearSpline({0, 0, 0}, {2, 0, 0}));
    data.transform.scale({3, 3, 3});
    data.transform.translate({1, 1, 0});
    const PointPath path(&data);
    const TykMath::Rect2d box = path.boundingBox();
    EXPECT_NEAR(box.x1, 1, 1e-9);
    EXPECT_NEAR(box.x2, 7, 1e-9);
    EXPECT_NEAR(box.y1, 1, 1e-9);
}

TEST(PointPath, BoxOfPolylines)
{
    EXPECT_EQ(PointPath::boundingBox({}), TykMath::Rect2d());
    // Starts at the first point there is, not at the origin.
    const TykMath::Rect2d box = PointPath::boundingBox({{}, {{5, 6}, {7, 5.5}}, {{6, 9}}});
    EXPECT_EQ(box, TykMath::Rect2d(Point2d(5, 5.5), Point2d(7, 9)));
}

TEST(PointPath, RasterPathsAreCachedPerScale)
{
    const PointPath path(PointPath::Polylines{square(0, 0, 2, 2), square(5, 5, 6, 6)});
    const PathList a = path.getPaths(32, 128, false, false, false);
    const PathList b = path.getPaths(32, 128, false, false, false);
    ASSERT_EQ(a.count(), 2);
    EXPECT_EQ(a.at(0), b.at(0)); // the same paths, not rebuilt
    EXPECT_EQ(a.at(0)->scale(), 32);
    EXPECT_EQ(a.at(0)->startX(), 0);
    EXPECT_EQ(a.at(1)->startX(), 5 * 32);
    const PathList c = path.getPaths(8, 128, false, false, false);
    EXPECT_NE(c.at(0), a.at(0));
    EXPECT_EQ(c.at(1)->startX(), 5 * 8);
    EXPECT_EQ(a.at(0)->scale(), 32); // the copy the caller kept lives on
}

TEST(PointPath, MaskOfOneSquare)
{
    std::unique_ptr<unsigned int[]> mask(
        PointPath::genMask({square(2, 2, 7, 7)}, TykMath::Rect2di(0, 0, 10, 10), true));
    ASSERT_NE(mask, nullptr);
    const QStringList expected = {
        "2222222222", "2222222222", "2222222222", "2223333222", "2223333222",
        "2223333222", "2223333222", "2222222222", "2222222222", "2222222222",
    };
    EXPECT_EQ(rows(mask.get(), 10, 10), expected);
}

TEST(PointPath, MaskOfNestedSquares)
{
    // The inner square is given with its first point repeated at the end.
    QList<Point2d> inner = square(4, 4, 8, 8);
    inner.append(inner.first());
    std::unique_ptr<unsigned int[]> mask(
        PointPath::genMask({square(1, 1, 11, 11), inner}, TykMath::Rect2di(0, 0, 13, 13), true));
    ASSERT_NE(mask, nullptr);
    const QStringList expected = {
        "2222222222222", "2222222222222", "2233333333322", "2233333333322", "2233333333322",
        "2233344433322", "2233344433322", "2233344433322", "2233333333322", "2233333333322",
        "2233333333322", "2222222222222", "2222222222222",
    };
    // Outline cells take the label of the region outside them.
    EXPECT_EQ(rows(mask.get(), 13, 13), expected);
}

TEST(PointPath, TouchingOutlinesGiveNoMaskWhenChecked)
{
    const PointPath::Polylines lines = {square(1, 1, 4, 4),
                                        square(5, 5, 8, 8)}; // corners one cell apart diagonally
    const TykMath::Rect2di area(0, 0, 10, 10);
    EXPECT_EQ(PointPath::genMask(lines, area, true), nullptr);
    std::unique_ptr<unsigned int[]> mask(PointPath::genMask(lines, area, false));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask[2 * 10 + 2], 3u);
    EXPECT_EQ(mask[6 * 10 + 6], 3u);
    EXPECT_EQ(mask[0], 2u);
}

// A far-off point (a stray handle in a file) must not ask for an unbounded
// grid: one cell past the budget is refused with a log line, the budget
// itself would be made.
TEST(PointPath, MaskAboveTheCellBudgetIsRefused)
{
    LogCapture log;
    const TykMath::Rect2di tooLarge(0, 0, 1 << 14, (1 << 14) + 1);
    ASSERT_GT(qint64(tooLarge.width()) * tooLarge.height(), PointPath::MaxMaskCells);
    EXPECT_EQ(PointPath::genMask({square(1, 1, 4, 4)}, tooLarge, false), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("outline mask of 16384 x 16385 cells is too large")));
    const TykMath::Rect2di hugeSide(-2000000000, 0, 2000000000, 2);
    EXPECT_EQ(PointPath::genMask({square(1, 1, 4, 4)}, hugeSide, false), nullptr);
}

// A process may lower the budget (the fuzz targets do, to bound the work per
// input); what lies above it is then refused the same way, and a value
// outside 1 to the default restores the default.
TEST(PointPath, LoweredCellBudgetRefusesWhatLiesAbove)
{
    struct Restore {
        ~Restore() { PointPath::limitMaskCells(PointPath::MaxMaskCells); }
    } restore;
    const PointPath::Polylines lines = {square(1, 1, 8, 8)};
    PointPath::limitMaskCells(100);
    EXPECT_EQ(PointPath::maskCellLimit(), 100);
    std::unique_ptr<unsigned int[]> fits(PointPath::genMask(lines, TykMath::Rect2di(0, 0, 10, 10), true));
    ASSERT_NE(fits, nullptr);
    EXPECT_EQ(fits[5 * 10 + 5], 3u);
    {
        LogCapture log;
        EXPECT_EQ(PointPath::genMask(lines, TykMath::Rect2di(0, 0, 10, 11), true), nullptr);
        std::vector<unsigned int> cells;
        EXPECT_FALSE(PointPath::genMask(lines, TykMath::Rect2di(0, 0, 101, 1), true, &cells));
        EXPECT_TRUE(cells.empty());
        EXPECT_TRUE(log.contains(QStringLiteral("outline mask of 10 x 11 cells is too large")));
    }
    for (const qint64 outside : {qint64(0), qint64(-5), PointPath::MaxMaskCells + 1}) {
        PointPath::limitMaskCells(100);
        PointPath::limitMaskCells(outside);
        EXPECT_EQ(PointPath::maskCellLimit(), PointPath::MaxMaskCells) << outside;
    }
}

TEST(PointPath, MaskWithoutOutlinesIsAllOutside)
{
    std::unique_ptr<unsigned int[]> mask(PointPath::genMask({}, TykMath::Rect2di(-3, -3, 4, 2), true));
    ASSERT_NE(mask, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(mask[i], 2u);
}

TEST(PointPath, MaskLabelsFollowTheAreaOffset)
{
    // The same square, seen through an area that starts at (-2, -2).
    std::unique_ptr<unsigned int[]> mask(
        PointPath::genMask({square(0, 0, 3, 3)}, TykMath::Rect2di(-2, -2, 8, 8), true));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask[2 * 8 + 2], 2u); // the corner (0, 0)
    EXPECT_EQ(mask[3 * 8 + 3], 3u); // (1, 1), inside
    EXPECT_EQ(mask[6 * 8 + 6], 2u); // (4, 4), outside again
}

// The vector form gives the array form's labels, and fails where it gives null.
TEST(PointPath, VectorMaskMatchesTheArrayMask)
{
    QList<Point2d> inner = square(4, 4, 8, 8);
    struct Case {
        const char* label;
        PointPath::Polylines lines;
        TykMath::Rect2di area;
        bool checkTouching;
    } cases[] = {
        {"nested squares", {square(1, 1, 11, 11), inner}, TykMath::Rect2di(0, 0, 13, 13), true},
        {"offset area", {square(0, 0, 3, 3)}, TykMath::Rect2di(-2, -2, 8, 8), true},
        {"touching, unchecked", {square(1, 1, 4, 4), square(5, 5, 8, 8)}, TykMath::Rect2di(0, 0, 10, 10), false},
        {"touching, checked", {square(1, 1, 4, 4), square(5, 5, 8, 8)}, TykMath::Rect2di(0, 0, 10, 10), true},
        {"empty area", {square(1, 1, 4, 4)}, TykMath::Rect2di(0, 0, 0, 5), true},
        {"above the budget", {square(1, 1, 4, 4)}, TykMath::Rect2di(0, 0, 1 << 14, (1 << 14) + 1), false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        std::unique_ptr<unsigned int[]> array(PointPath::genMask(c.lines, c.area, c.checkTouching));
        std::vector<unsigned int> cells(3, 7u);
        const bool made = PointPath::genMask(c.lines, c.area, c.checkTouching, &cells);
        EXPECT_EQ(made, array != nullptr) << c.label;
        if (!array) {
            EXPECT_TRUE(cells.empty()) << c.label;
            continue;
        }
        const size_t n = c.area.width() > 0 && c.area.height() > 0
                             ? size_t(c.area.width()) * size_t(c.area.height())
                             : 1;
        ASSERT_EQ(cells.size(), n) << c.label;
        EXPECT_TRUE(std::equal(cells.begin(), cells.end(), array.get())) << c.label;
    }
}

} // namespace pointpathtest

// Text along a path: offsets by alignment, shrinking, rigid and warped
// glyphs, the left edge, and bending an already bent outline.
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VLinearSpline.h"
#include "curves/VSpacerSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace textonpathtest {

using TykMath::Point2d;
using TykMath::Point3d;

namespace {

struct Release {
    void operator()(SplineData* d) const { SplineData::release(d); }
};
using Data = std::unique_ptr<SplineData, Release>;

// A glyph drawn as a thin closed bar from x0 to x1 at height y (mean x whole).
void addGlyph(SplineData* d, double x0, double x1, double y, double z = 0)
{
    d->splines->append(new VLinearSpline(Point3d(x0, y, z), Point3d(x1, y, z)));
    d->splines->append(new VLinearSpline(Point3d(x1, y, z), Point3d(x1, y + 2, z)));
    d->splines->append(new VLinearSpline(Point3d(x1, y + 2, z), Point3d(x0, y + 2, z)));
    d->splines->append(new VLinearSpline(Point3d(x0, y + 2, z), Point3d(x0, y, z)));
    d->splines->append(new VSpacerSpline());
}

QList<Point2d> straightPath(int points)
{
    QList<Point2d> path;
    for (int i = 0; i < points; ++i)
        path.append(Point2d(i, 0));
    return path;
}

QList<Point3d> pointsOf(const SplineData* d)
{
    QList<Point3d> out;
    for (const VSplineBase* item : d->splines->items)
        if (item->type() != VSplineBase::Spacer)
            out << item->start << item->end;
    return out;
}

} // namespace

TEST(TextOnPath, AlignmentMovesByTheRoomLeftOnThePath)
{
    Data text(new SplineData());
    addGlyph(text.get(), 0, 20, 0);
    addGlyph(text.get(), 30, 50, 0); // 50 wide, left edge 0
    const QList<Point3d> straight = pointsOf(text.get());
    struct Case {
        int alignment;
        double shift;
    };
    // A 101-point path is 100 long: right-aligned text ends at its end.
    for (const Case& c : {Case{1, 0}, Case{2, 50}, Case{132, 25}, Case{4, 0}}) {
        const Data bent(text->pathTransformed(straightPath(101), c.alignment));
        const QList<Point3d> placed = pointsOf(bent.get());
        ASSERT_EQ(placed.size(), straight.size());
        for (qsizetype i = 0; i < placed.size(); ++i) {
            EXPECT_NEAR(placed[i].x, straight[i].x + c.shift, 1e-9) << c.alignment;
            EXPECT_NEAR(placed[i].y, straight[i].y, 1e-9) << c.alignment;
        }
    }
}

TEST(TextOnPath, LongTextIsShrunkToThePath)
{
    Data text(new SplineData());
    addGlyph(text.get(), 0, 100, 4, 7);
    addGlyph(text.get(), 120, 200, 4, 7); // 200 wide on a path 100 long
    const Data bent(text->pathTransformed(straightPath(101), 1));
    const QList<Point3d> placed = pointsOf(bent.get());
    const QList<Point3d> straight = pointsOf(text.get());
    for (qsizetype i = 0; i < placed.size(); ++i) {
        EXPECT_NEAR(placed[i].x, straight[i].x * 0.5, 1e-9);
        EXPECT_NEAR(placed[i].y, straight[i].y * 0.5, 1e-9);
        EXPECT_EQ(placed[i].z, 7); // depth is neither bent nor scaled
    }
}

TEST(TextOnPath, WarpedPointsLandOnWholePathPoints)
{
    Data text(new SplineData());
    text->splines->append(new VLinearSpline(Point3d(0, 0, 0), Point3d(12.7, 3, 0)));
    text->splines->append(new VLinearSpline(Point3d(12.7, 3, 0), Point3d(0, 0, 0)));
    text->warpToFit = true;
    const Data bent(text->pathTransformed(straightPath(101), 1));
    const QList<Point3d> placed = pointsOf(bent.get());
    ASSERT_EQ(placed.size(), 4);
    EXPECT_NEAR(placed[1].x, 12, 1e-9); // truncated, never interpolated
    EXPECT_NEAR(placed[1].y, 3, 1e-9);
    EXPECT_TRUE(bent->warpToFit);
}

TEST(TextOnPath, GlyphsHangFromTheTextsLeftEdge)
{
    // The path runs 20 along x, then 20 up.
    QList<Point2d> path = straightPath(21);
    for (int k = 1; k <= 20; ++k)
        path.append(Point2d(20, k));
    // Two glyphs from x = 10 to 30: the text starts at the path's start and
    // the second glyph (centre 25, 15 along the text) lies on the first leg.
    Data text(new SplineData());
    addGlyph(text.get(), 10, 20, 0);
    addGlyph(text.get(), 20, 30, 0);
    const Data bent(text->pathTransformed(path, 1));
    const QList<Point3d> placed = pointsOf(bent.get());
    ASSERT_EQ(placed.size(), 16);
    for (qsizetype i = 8; i < 16; ++i) {
        EXPECT_GE(placed[i].x, 10 - 1e-9) << i;
        EXPECT_LE(placed[i].x, 20 + 1e-9) << i;
        EXPECT_GE(placed[i].y, -1e-9) << i;
        EXPECT_LE(placed[i].y, 2 + 1e-9) << i;
    }
    EXPECT_NEAR(placed[0].x, 0, 1e-9);
}

TEST(TextOnPath, RigidGlyphsTurnWithACircle)
{
    QList<Point2d> circle;
    for (int i = 0; i <= 400; ++i) {
        const double a = i / 100.0;
        circle.append(Point2d(100 * std::cos(a), 100 * std::sin(a)));
    }
    Data text(new SplineData());
    addGlyph(text.get(), 0, 10, 0);
    const Data bent(text->pathTransformed(circle, 1));
    const QList<Point3d> placed = pointsOf(bent.get());
    // Rigid: the bar keeps its length and its corner stays square.
    EXPECT_NEAR(std::hypot(placed[1].x - placed[0].x, placed[1].y - placed[0].y), 10, 1e-9);
    EXPECT_NEAR(std::hypot(placed[3].x - placed[2].x, placed[3].y - placed[2].y), 2, 1e-9);
}

TEST(TextOnPath, BendingAgainStartsFromTheStraightText)
{
    Data text(new SplineData());
    addGlyph(text.get(), 0, 20, 0);
    addGlyph(text.get(), 30, 50, 0);
    SplineList* straight = text->splines;
    QList<Point2d> path;
    for (int i = 0; i < 120; ++i)
        path.append(Point2d(i, 0.01 * i * i));
    const Data once(text->pathTransformed(path, 132));
    EXPECT_EQ(once->baseSplines, straight);
    EXPECT_EQ(straight->refs(), 2);
    const Data twice(once->pathTransformed(path, 132));
    EXPECT_EQ(twice->baseSplines, straight);
    EXPECT_EQ(straight->refs(), 3);
    const QList<Point3d> a = pointsOf(once.get());
    const QList<Point3d> b = pointsOf(twice.get());
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, 1e-12);
        EXPECT_NEAR(a[i].y, b[i].y, 1e-12);
    }
    // Spacers stay all zero.
    for (const VSplineBase* item : twice->splines->items) {
        if (item->type() == VSplineBase::Spacer) {
            EXPECT_EQ(item->start, Point3d());
        }
    }
}

TEST(TextOnPath, TransformPoint)
{
    const TykMath::Rect2d box(0, 0, 50, 10);
    const Point3d p = SplineData::transformPoint(straightPath(101), box, Point3d(12, 3, 5), 10);
    EXPECT_NEAR(p.x, 12, 1e-12);
    EXPECT_NEAR(p.y, 3, 1e-12);
    EXPECT_EQ(p.z, 5);
    // Anchors before the box and past the path's end hold at its ends.
    EXPECT_NEAR(SplineData::transformPoint(straightPath(101), box, Point3d(-3, 0, 0), -3).x, 0, 1e-12);
    EXPECT_NEAR(SplineData::transformPoint(straightPath(11), box, Point3d(60, 0, 0), 60).x, 10, 1e-12);
}

} // namespace textonpathtest

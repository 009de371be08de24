// Spline outlines: sharing of the item list, copies that bake the transform,
// transformed views, outlines from raster paths, the box with marker items
// and the thinning of drawn line strips.
#include "curves/SplineData.h"
#include "curves/CurveView.h"
#include "curves/PointPath.h"
#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VLinearSpline.h"
#include "curves/VMarkerSpline.h"
#include "curves/VQuadraticSpline.h"
#include "curves/VSpacerSpline.h"
#include "geometry/PathList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <thread>

namespace splinedatatest {

using TykMath::Point3d;

namespace {

// One counter for the whole test program, so a test that reads it sets it back to 0 before
// building its items.
int destroyedItems = 0;

// A straight item that counts its destructions, to see a list die exactly once.
class CountedLine : public VLinearSpline {
public:
    CountedLine(const Point3d& s, const Point3d& e) : VLinearSpline(s, e) {}
    ~CountedLine() override { ++destroyedItems; }
};

// Reports type 7, which the copying code does not know. The death test below uses it to reach the
// branch for unknown kinds.
class StrangeItem : public VSplineBase {
public:
    int type() const override { return 7; }
};

// A closed square of straight items from (x, y) with the given side.
void addSquare(SplineList* list, double x, double y, double side)
{
    // The corners run counter-clockwise from the lower left one, all at z = 0.
    const Point3d p[4] = {{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}};
    // The remainder closes the ring: for i = 3 the end is p[0], so with side 4 at the origin the
    // last item runs from (0, 4) to (0, 0). The list owns the items and destroys them with itself.
    for (int i = 0; i < 4; ++i)
        list->append(new VLinearSpline(p[i], p[(i + 1) % 4]));
}

// A view without a window that keeps every line strip it is given, in the order drawn. The units
// per pixel come from the constructor, so a test decides how coarse the drawing is.
class RecordingCanvas : public CurveView {
public:
    explicit RecordingCanvas(double u) : units(u) {}
    bool makeCurrent() override { return true; }
    void drawLineStrip(const QList<QPointF>& points) override { strips.append(points); }
    void drawSurfaceGrid(quint32, const QList<QVector3D>&, int, int) override {}
    double unitsPerPixel() const override { return units; }

    double units;
    QList<QList<QPointF>> strips;
};

} // namespace

TEST(SplineData, NewObjectHasItsOwnEmptyList)
{
    SplineData data;
    ASSERT_NE(data.splines, nullptr);
    EXPECT_EQ(data.splines->refs(), 1);
    EXPECT_EQ(data.splines->size(), 0u);
    EXPECT_EQ(data.baseSplines, nullptr);
    EXPECT_EQ(data.getPointPath(), nullptr);
    // A new object starts dirty and without a point path; the path appears once something builds
    // it, as update() does further down.
    EXPECT_TRUE(data.isDirty());
    EXPECT_EQ(data.transform, TykMath::Transform3d());
    EXPECT_EQ(data.getBoundingBox(), TykMath::Rect2d());
    // Asked after getBoundingBox(), since the marker box is a by-product of working out the whole
    // box. With no items there is none.
    EXPECT_FALSE(data.hasMarkerBox());
}

TEST(SplineData, CopiesShareTheListAndTheLastOneDestroysIt)
{
    destroyedItems = 0;
    auto* source = new SplineData();
    source->splines->append(new CountedLine({0, 0, 0}, {1, 0, 0}));
    source->splines->append(new CountedLine({1, 0, 0}, {1, 1, 0}));
    auto* a = new SplineData(*source);
    auto* b = new SplineData(*source);
    EXPECT_EQ(source->splines, a->splines);
    // The source and its two copies each hold the list once.
    EXPECT_EQ(source->splines->refs(), 3);
    delete source;
    delete a;
    // Two of the three holders are gone, the source among them, and the items must still live: the
    // list belongs to whoever holds it, not to the object that made it.
    EXPECT_EQ(destroyedItems, 0);
    EXPECT_EQ(b->splines->refs(), 1);
    delete b;
    // The last holder takes the list along, and each of the two items is destroyed exactly once. A
    // count of 4 would mean a double delete, 0 a leak.
    EXPECT_EQ(destroyedItems, 2);
}

// A render copies a carving's outlines on its own thread while the window
// copies and drops the same list: the count stays whole and the list goes
// with its last holder alone.
TEST(SplineData, CopiesMadeAndDroppedOnTwoThreadsAtOnceKeepTheCount)
{
    destroyedItems = 0;
    auto* source = new SplineData();
    source->splines->append(new CountedLine({0, 0, 0}, {1, 0, 0}));
    // Each round raises the list's count by one and lowers it again. Both threads only copy from
    // the source, so the count is what they contend for, and 20000 rounds each make an overlap
    // likely.
    const auto copies = [source] {
        for (int i = 0; i < 20000; ++i)
            delete new SplineData(*source);
    };
    std::thread other(copies);
    copies();
    // The count may be read only after the join; before it the other thread could still hold a
    // copy.
    other.join();
    // A lost increment or decrement among the 40000 pairs would leave another number here, or
    // would have destroyed the item early.
    EXPECT_EQ(source->splines->refs(), 1);
    EXPECT_EQ(destroyedItems, 0);
    delete source;
    EXPECT_EQ(destroyedItems, 1);
}

// A render takes a reference to a text's outline on its thread while the
// window takes and drops its own: the count stays whole.
TEST(SplineData, ReferencesTakenAndDroppedOnTwoThreadsAtOnceKeepTheCount)
{
    auto* shared = new SplineData();
    // Each round gives back just the reference it took. The creator's own stays throughout, so the
    // count moves between 1 and 3 and the object cannot go while either thread runs.
    const auto hold = [shared] {
        for (int i = 0; i < 20000; ++i) {
            shared->addRef();
            SplineData::release(shared);
        }
    };
    std::thread other(hold);
    hold();
    other.join();
    EXPECT_EQ(shared->refs(), 1);
    // Gives up the creator's reference, the one a new object starts with.
    SplineData::release(shared);
}

TEST(SplineData, TransformedCopiesShareItemsButNotTheMode)
{
    SplineData source;
    addSquare(source.splines, 0, 0, 2);
    // A turn by 0 leaves the transform as it was, so the result can be compared with the source.
    // The caller owns the returned object.
    std::unique_ptr<SplineData> turned(source.rotated(0));
    EXPECT_EQ(turned->splines, source.splines);
    EXPECT_EQ(source.splines->refs(), 2);
    EXPECT_TRUE(*turned == source);

    source.centerline = 1;
    std::unique_ptr<SplineData> again(source.rotated(0));
    // The transformed copy takes the items but starts with centerline at 0 instead of the source's
    // 1, and the comparison below counts that as a difference.
    EXPECT_EQ(again->centerline, 0);
    EXPECT_FALSE(*again == source);
}

TEST(SplineData, CopyStaysEqualWhenEitherBuildsItsCache)
{
    SplineData source;
    addSquare(source.splines, 0, 0, 3);
    // Set away from its default, so the comparison also shows that the copy took the flag over.
    source.warpToFit = true;
    SplineData copy(source);
    EXPECT_TRUE(copy == source);
    source.update();
    EXPECT_NE(source.getPointPath(), nullptr);
    // The point path belongs to each object even while the item list is shared: building the
    // source's leaves the copy without one.
    EXPECT_EQ(copy.getPointPath(), nullptr);
    EXPECT_TRUE(copy == source);
    copy.getBoundingBox();
    // Equality leaves the cached path and box out. If it counted them, two equal outlines would
    // differ as soon as one of them was drawn or measured.
    EXPECT_TRUE(copy == source);
}

// Each transformed copy, seen through the corners it places.
TEST(SplineData, TransformedCopiesPlaceTheItems)
{
    SplineData source;
    source.splines->append(new VLinearSpline({1, 2, 3}, {4, 5, 6}));
    // The copy is a bare pointer that the loop below takes over and frees; start is where the
    // item's first point (1, 2, 3) must land.
    struct Case {
        const char* name;
        SplineData* copy;
        Point3d start;
    };
    // All six copies are made here and share the source's list until the loop frees them. A
    // quarter turn takes (1, 2) to (-2, 1) and keeps z. Scaling apart by 1, 3 and 0 gives (1, 6,
    // 0), so a factor of 0 flattens that axis.
    const Case cases[] = {
        {"rotated a quarter", source.rotated(std::numbers::pi / 2), {-2, 1, 3}},
        {"flipped across", source.flipped(true, false), {-1, 2, 3}},
        {"flipped both", source.flipped(true, true), {-1, -2, 3}},
        {"scaled", source.scaled(2), {2, 4, 6}},
        {"scaled apart", source.scaled(1, 3, 0), {1, 6, 0}},
        {"translated", source.translated({10, 20, 30}), {11, 22, 33}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<SplineData> copy(c.copy);
        EXPECT_TRUE(copy->isDirty()) << c.name;
        // The shared item keeps its own coordinates, so the transform shows only after it is baked
        // into a deep copy.
        std::unique_ptr<SplineData> baked(copy->deepCopyWithTransform());
        const Point3d& p = baked->splines->items[0]->start;
        // A tolerance is needed because the cosine of pi / 2 is not exactly 0 in floating point.
        EXPECT_NEAR(p.x, c.start.x, 1e-12) << c.name;
        EXPECT_NEAR(p.y, c.start.y, 1e-12) << c.name;
        EXPECT_NEAR(p.z, c.start.z, 1e-12) << c.name;
    }
    // Each copy gave its hold on the list back, which leaves the source alone with it.
    EXPECT_EQ(source.splines->refs(), 1);
}

TEST(SplineData, DeepCopyCopiesEveryKind)
{
    SplineData source;
    source.splines->append(new VLinearSpline({0, 0, 0}, {1, 0, 0}));
    source.splines->append(new VQuadraticSpline({1, 0, 0}, {2, 1, 0}, {3, 0, 0}));
    source.splines->append(new VSpacerSpline({5, 5, 5}, {6, 6, 6}));
    source.splines->append(new VCubicSpline({0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}));
    source.splines->append(new VMarkerSpline({-1, -1, 0}, {4, 4, 0}));
    auto* base = new SplineList();
    source.baseSplines = base;
    std::unique_ptr<SplineData> copy(source.deepCopy());
    ASSERT_NE(copy->splines, source.splines);
    // Only the drawn items are duplicated. The base list is shared, so its count rises from 1 to
    // 2.
    EXPECT_EQ(copy->baseSplines, base);
    EXPECT_EQ(base->refs(), 2);
    // size() is not the number of items: the copy counts 56 for each, 280 for five. The outline
    // made from raster paths below has two items and a size of 0.
    EXPECT_EQ(copy->splines->size(), 5u * 56u);
    ASSERT_EQ(copy->splines->items.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(copy->splines->items[i]->type(), source.splines->items[i]->type());
        EXPECT_NE(copy->splines->items[i], source.splines->items[i]);
    }
    // The spacer was made with the points (5, 5, 5) and (6, 6, 6), but its copy sits at the
    // origin: a spacer's points are not carried over.
    EXPECT_EQ(copy->splines->items[2]->start, Point3d());
    EXPECT_EQ(copy->splines->items[2]->end, Point3d());
    const auto* q = static_cast<const VQuadraticSpline*>(copy->splines->items[1]);
    EXPECT_EQ(q->control, Point3d(2, 1, 0));
    const auto* c = static_cast<const VCubicSpline*>(copy->splines->items[3]);
    EXPECT_EQ(c->control2, Point3d(2, 1, 0));
}

TEST(SplineData, DeepCopyWithTransformBakesTheScale)
{
    SplineData source;
    source.splines->append(new VCubicSpline({1, 1, 1}, {2, 3, 0}, {4, 5, 0}, {6, 7, 0}));
    source.splines->append(new VSpacerSpline());
    source.transform.scale({2, 2, 2});
    std::unique_ptr<SplineData> baked(source.deepCopyWithTransform());
    // The scale now lies in the points, so the transform must be the identity, or it would be
    // applied a second time.
    EXPECT_EQ(baked->transform, TykMath::Transform3d());
    const auto* c = static_cast<const VCubicSpline*>(baked->splines->items[0]);
    EXPECT_EQ(c->start, Point3d(2, 2, 2));
    // Control points are mapped like the ends, (2, 3, 0) to (4, 6, 0); otherwise the curve would
    // change its shape.
    EXPECT_EQ(c->control1, Point3d(4, 6, 0));
    EXPECT_EQ(c->control2, Point3d(8, 10, 0));
    EXPECT_EQ(c->end, Point3d(12, 14, 0));
    EXPECT_EQ(baked->splines->items[1]->start, Point3d());
    EXPECT_EQ(baked->splines->size(), 2u * 56u);
}

TEST(SplineDataDeathTest, AnUnknownItemKindStopsTheCopy)
{
    SplineData source;
    source.splines->append(new StrangeItem());
    // The statement runs in a child process and the text is matched against what that process
    // prints to its error output, so the test program itself survives.
    EXPECT_DEATH(delete source.deepCopy(), "unknown spline type");
}

TEST(SplineData, RasterPathsBecomeStraightItems)
{
    // Ten steps to the unit: 1.0 is stored as 10 and 2.0 as 20. Three points in a row make a start
    // and two steps.
    auto* path = new Path(10);
    path->put(1.0, 2.0, 0);
    path->put(1.1, 2.0, 0);
    path->put(1.2, 2.0, 0);
    path->end();
    ASSERT_EQ(path->startX(), 10);
    ASSERT_EQ(path->startY(), 20);
    ASSERT_EQ(path->stepCount(), 2);
    PathList paths;
    paths.append(new Path(10)); // empty: adds nothing
    paths.append(path);
    SplineData data(&paths);
    // One straight item for each step, from 1.0 to 1.1 and on to 1.2, in units again rather than
    // in steps.
    ASSERT_EQ(data.splines->items.size(), 2);
    EXPECT_EQ(data.splines->size(), 0u);
    const VSplineBase* a = data.splines->items[0];
    const VSplineBase* b = data.splines->items[1];
    EXPECT_EQ(a->type(), VSplineBase::Linear);
    EXPECT_EQ(a->start, Point3d(1, 2, 0));
    EXPECT_NEAR(a->end.x, 1.1, 1e-12);
    // Compared exactly: each item starts on the very point where the one before ends, so the
    // outline has no gaps.
    EXPECT_EQ(b->start, a->end);
    EXPECT_NEAR(b->end.x, 1.2, 1e-12);
    EXPECT_EQ(b->end.y, 2.0);
}

TEST(SplineData, MarkersGrowTheBoxByTheirTwoMappedCorners)
{
    SplineData plain;
    addSquare(plain.splines, 0, 0, 4);
    const TykMath::Rect2d drawn = plain.getBoundingBox();
    EXPECT_NEAR(drawn.x1, 0, 1e-9);
    EXPECT_NEAR(drawn.x2, 4, 1e-9);
    EXPECT_FALSE(plain.hasMarkerBox());

    SplineData marked;
    addSquare(marked.splines, 0, 0, 4);
    marked.splines->append(new VMarkerSpline({-1, 6, 0}, {2, 8, 0}));
    marked.splines->append(new VMarkerSpline({9, -3, 0}, {1, 1, 0}));
    marked.transform.translate({10, 0, 0});
    const TykMath::Rect2d box = marked.getBoundingBox();
    ASSERT_TRUE(marked.hasMarkerBox());
    // The marker box is kept in item coordinates, before the transform. It spans both markers
    // whichever corner is given first: x from -1 to 9 and y from -3 to 8.
    EXPECT_EQ(marked.getMarkerBox(), TykMath::Rect2d(TykMath::Point2d(-1, -3), TykMath::Point2d(9, 8)));
    // Moved by 10, the marker box reaches from 9 to 19 in x and encloses the drawn square, which
    // lies between 10 and 14.
    EXPECT_NEAR(box.x1, 9, 1e-9);
    EXPECT_NEAR(box.y1, -3, 1e-9);
    EXPECT_NEAR(box.x2, 19, 1e-9);
    EXPECT_NEAR(box.y2, 8, 1e-9);

    // Mirrored, only the two corners are mapped: the box is theirs as they fall.
    // The marker corners land at (1, -3) and (-9, 8): a box of all four
    // corners would span -9 to 1 in x, the united one keeps the drawn -4 to 0.
    SplineData mirrored(marked);
    // The copy brought the shift by 10 along; it is cleared so that only the mirroring acts.
    mirrored.transform = TykMath::Transform3d();
    mirrored.transform.scale({-1, 1, 1});
    const TykMath::Rect2d m = mirrored.getBoundingBox();
    EXPECT_NEAR(m.x1, -4, 1e-9);
    EXPECT_NEAR(m.x2, 0, 1e-9);
    // The mirroring leaves y alone, so here both marker corners still widen the box beyond the
    // drawn 0 to 4.
    EXPECT_NEAR(m.y1, -3, 1e-9);
    EXPECT_NEAR(m.y2, 8, 1e-9);
}

TEST(SplineData, DrawingSkipsPointsWithinThreeQuartersOfAPixel)
{
    SplineData data;
    data.splines->append(new VLinearSpline({0, 0, 0}, {5, 0, 0}));
    RecordingCanvas coarse(10); // 7.5 units make three quarters of a pixel
    data.draw(&coarse);
    ASSERT_EQ(coarse.strips.size(), 1);
    // The line is 5 units long, less than the 7.5 that are skipped, yet both its ends stay:
    // thinning must not lose a short line.
    ASSERT_EQ(coarse.strips[0].size(), 2);
    EXPECT_EQ(coarse.strips[0].front().x(), 0.0);
    EXPECT_EQ(coarse.strips[0].back().x(), 5.0);

    RecordingCanvas fine(0.01);
    data.draw(&fine);
    // Drawing has built the path by now. At 0.01 units per pixel the limit is 0.0075 units, so no
    // sampled point is dropped.
    const qsizetype sampled = data.getPointPath()->polylines()[0].size();
    EXPECT_GT(sampled, 10);
    EXPECT_EQ(fine.strips[0].size(), sampled);
}

} // namespace splinedatatest

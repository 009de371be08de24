// The debug view's model: extent, draw modes, groove outlines and colours.
#include "curves/DebugModel.h"
#include "curves/ColorWheel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

DebugModelItem* itemOf(std::initializer_list<DebugVertex> points)
{
    auto* item = new DebugModelItem;
    for (const DebugVertex& v : points)
        item->vertices.append(new DebugVertex(v));
    return item;
}

} // namespace

TEST(DebugModel, BoundingBoxSpansEveryVertex)
{
    DebugModel empty;
    const TykMath::Rect2d none = empty.getBoundingBox();
    EXPECT_EQ(none.x1, 0);
    EXPECT_EQ(none.y1, 0);
    EXPECT_EQ(none.x2, 0);
    EXPECT_EQ(none.y2, 0);

    DebugModel model;
    model.items.append(new DebugModelItem); // no vertices: skipped
    model.items.append(nullptr);
    model.items.append(itemOf({{3, 4, 1}}));
    model.items.append(itemOf({{5, -2, 0}, {4, 7, 9}}));
    const TykMath::Rect2d box = model.getBoundingBox();
    EXPECT_EQ(box.x1, 3);
    EXPECT_EQ(box.y1, -2);
    EXPECT_EQ(box.x2, 5);
    EXPECT_EQ(box.y2, 7);
}

TEST(DebugModel, GlModeOfKind)
{
    DebugModelItem item;
    for (auto [kind, mode] : {std::pair{1, 1}, {2, 3}, {0, 0}, {7, 0}, {-1, 0}}) {
        item.kind = kind;
        EXPECT_EQ(item.glMode(), mode) << kind;
    }
}

TEST(DebugModel, BandWithoutDepthIsFourPointsOnTheSegment)
{
    const QList<TykMath::Point3d> band = DebugModelItem::bandPolygon({0, 0, 0}, {10, 0, 0}, 1);
    ASSERT_EQ(band.size(), 4);
    for (const TykMath::Point3d& p : band)
        EXPECT_NEAR(p.y, 0, 1e-12);
    EXPECT_NEAR(band[1].x, 10, 1e-12);
    EXPECT_NEAR(band[3].x, 0, 1e-12);
}

TEST(DebugModel, RightAngleBandIsAsWideAsDeep)
{
    DebugModel model;
    model.angle = 90;
    const double k = model.grooveFactor();
    EXPECT_NEAR(k, 1, 1e-12);
    // Along +x the side normal (sin a, -cos a) points to -y.
    const QList<TykMath::Point3d> band = DebugModelItem::bandPolygon({0, 0, 2}, {10, 0, 3}, k);
    ASSERT_EQ(band.size(), 20);
    EXPECT_NEAR(band[0].y, -2, 1e-12);
    EXPECT_NEAR(band[1].y, -3, 1e-12);
    EXPECT_NEAR(band[10].y, 3, 1e-12);
    EXPECT_NEAR(band[11].y, 2, 1e-12);
    // The round ends lie on circles of the half widths.
    for (int j = 2; j < 10; ++j)
        EXPECT_NEAR(std::hypot(band[j].x - 10, band[j].y), 3, 1e-12);
    for (int j = 12; j < 20; ++j)
        EXPECT_NEAR(std::hypot(band[j].x, band[j].y), 2, 1e-12);
    // Only one end has depth: its round end alone is drawn.
    EXPECT_EQ(DebugModelItem::bandPolygon({0, 0, 0}, {10, 0, 3}, k).size(), 12);
}

TEST(DebugModel, HalfDisc)
{
    EXPECT_TRUE(DebugModelItem::halfDisc({1, 1, 0}, 1).isEmpty());
    const QList<TykMath::Point3d> disc = DebugModelItem::halfDisc({1, 1, 2}, 1);
    ASSERT_EQ(disc.size(), 8);
    EXPECT_NEAR(disc[0].x, 3, 1e-12);
    EXPECT_NEAR(disc[0].y, 1, 1e-12);
    EXPECT_NEAR(disc[4].x, 1, 1e-12);
    EXPECT_NEAR(disc[4].y, 3, 1e-12);
    EXPECT_GT(disc[7].y, 1); // the last point is at 157.5 degrees, the upper half
}

TEST(ColorWheel, FillsOnceInOrder)
{
    ColorWheel::initColors();
    ASSERT_NE(ColorWheel::s_colors, nullptr);
    EXPECT_EQ(ColorWheel::s_numColors, 7);
    float** first = ColorWheel::s_colors;
    const float blue[4] = {0, 0, 1, 1};
    const float pink[4] = {1, 0.5f, 0.5f, 1};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(first[0][c], blue[c]);
        EXPECT_EQ(first[6][c], pink[c]);
    }
    first[0][0] = 0.25f; // a caller's change stays: a second call does not refill
    ColorWheel::initColors();
    EXPECT_EQ(ColorWheel::s_colors, first);
    EXPECT_EQ(ColorWheel::s_colors[0][0], 0.25f);
    first[0][0] = 0;
}

// Text and vector reliefs turned, flipped, scaled and inverted as outlines and
// drawn again, so that text stays sharp.
#include "FakeOutline.h"
#include "RenderCacheScope.h"

#include "patterns/Pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Builds small reliefs from fake outlines and checks that turning, flipping and scaling change the
// outline behind the relief, and that size or grid then follow from it. The fixture installs its
// own outline provider before each test and takes it out afterwards. Results are read through
// outlineOf, which exposes the angle and scale factors held by the fake, while inverting is judged
// by the grid alone. Text without an outline must come back with the body it had.
class PatternOutlineOps : public ::testing::Test {
protected:
    void SetUp() override { PatternOutlineProvider::install(&provider); }
    void TearDown() override { PatternOutlineProvider::install(nullptr); }

    // Null for a missing body and for an outline that is not a FakeOutline, so the ASSERT_NE
    // checks stop a test before it reads angle or scale.
    static const FakeOutline* outlineOf(const Pattern& p)
    {
        return p.body ? dynamic_cast<const FakeOutline*>(p.body->vdata) : nullptr;
    }

    // googletest makes a new fixture object for each test, so nothing held here carries over.
    // TearDown runs before members are destroyed, so the provider is uninstalled while it still
    // exists.
    FakeOutlineProvider provider;
    RenderCacheScope cache;
};

} // namespace

TEST_F(PatternOutlineOps, OutlineReliefTurnsItsOutline)
{
    std::unique_ptr<FakeOutline> box(FakeOutline::rect(0, 0, 40, 10));
    Pattern p("sign", "Oak", box.get(), {QPoint(1, 2)}, QFont("Serif", 12), 48, 0, Pattern::Outline, true);
    p.body->rise = 0.5f;
    // The size rotate(90) has further down: 40 x 10 becomes 10 x 40.
    EXPECT_EQ(p.rotateDim(90), QSize(10, 40));

    Pattern turned = p.rotate(90);
    ASSERT_NE(turned.body, p.body);
    const FakeOutline* o = outlineOf(turned);
    ASSERT_NE(o, nullptr);
    // 90 degrees reach the outline as -pi/2 radians, so both the unit and the sign change.
    EXPECT_NEAR(o->angle, -M_PI / 2, 1e-12);
    EXPECT_EQ(turned.name, "sign");
    EXPECT_EQ(turned.body->rise, 0.5f);
    EXPECT_EQ(turned.body->renderMode, Pattern::Outline);
    EXPECT_EQ(*turned.body->text, "Oak");
    EXPECT_EQ(turned.body->points, QList<QPoint>({QPoint(1, 2)}));
    EXPECT_TRUE(turned.body->conform);
    EXPECT_EQ(turned.width(), 10);
    EXPECT_EQ(turned.height(), 40);
    // The source keeps its own outline.
    EXPECT_EQ(outlineOf(p)->angle, 0.0);
    // A second call is answered from the cache.
    EXPECT_EQ(p.rotate(90).body, turned.body);
}

TEST_F(PatternOutlineOps, RasterTextIsDrawnAgainAfterAFlip)
{
    // An L shape: its flip is not the same grid turned over by accident.
    std::unique_ptr<FakeOutline> ell(
        new FakeOutline({QPolygonF({{0, 0}, {12, 0}, {12, 4}, {4, 4}, {4, 10}, {0, 10}})}));
    Pattern p("ell", "L", ell.get(), {}, QFont("Serif", 12), 48, 0, Pattern::Raster, false);
    p.body->rise = 0.5f;
    Pattern flipped = p.flip(true, false);
    ASSERT_NE(outlineOf(flipped), nullptr);
    EXPECT_EQ(outlineOf(flipped)->sx, -1.0);
    EXPECT_EQ(outlineOf(flipped)->sy, 1.0);
    EXPECT_EQ(flipped.name, "ell");
    // The source's 0.5 is not carried over here, whereas the Outline relief turned above keeps its
    // rise.
    EXPECT_EQ(flipped.body->rise, 0.125f); // the rise of a new text body
    ASSERT_NE(flipped.body->grid, nullptr);
    ASSERT_EQ(flipped.width(), p.width());
    ASSERT_EQ(flipped.height(), p.height());
    // The rasterised flip is the mirror image of the rasterised source.
    const int w = p.width(), h = p.height();
    // For x = 0 the partner is the source's last column, w - 1, in the same row.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(flipped.body->grid[y * w + x], p.body->grid[y * w + (w - 1 - x)]) << x << "," << y;
}

TEST_F(PatternOutlineOps, ScalingWorksOnTheOutline)
{
    std::unique_ptr<FakeOutline> box(FakeOutline::rect(0, 0, 40, 10));
    Pattern p("sign", "Oak", box.get(), {}, QFont("Serif", 12), 48, 0, Pattern::Centerline, false);
    p.body->rise = 0.25f;
    Pattern scaled = p.scaleToSize(80, 5);
    ASSERT_NE(outlineOf(scaled), nullptr);
    // Each factor is the wanted size over the present one: 80 / 40 = 2 and 5 / 10 = 0.5.
    EXPECT_DOUBLE_EQ(outlineOf(scaled)->sx, 2.0);
    EXPECT_DOUBLE_EQ(outlineOf(scaled)->sy, 0.5);
    EXPECT_TRUE(outlineOf(scaled)->centerline);
    EXPECT_EQ(scaled.width(), 80);
    EXPECT_EQ(scaled.height(), 5);
    EXPECT_EQ(scaled.body->rise, 0.25f);

    // A requested size of 0 keeps that side.
    Pattern wide = p.scaleToSize(120, 0);
    EXPECT_DOUBLE_EQ(outlineOf(wide)->sx, 3.0);
    EXPECT_DOUBLE_EQ(outlineOf(wide)->sy, 1.0);
}

TEST_F(PatternOutlineOps, InvertingRasterTextDrawsAFlatRegion)
{
    std::unique_ptr<FakeOutline> box(FakeOutline::rect(2, 3, 12, 8));
    Pattern p("sign", "Oak", box.get(), {}, QFont("Serif", 12), 48, 0, Pattern::Raster, false);
    // Unlike the 0.125 of a new text body, so the check below shows that inverting carries the
    // rise over.
    p.body->rise = 0.3f;
    p.body->resolution = 256;
    Pattern inv = p.invert();
    ASSERT_NE(inv.body, nullptr);
    ASSERT_NE(inv.body->grid, nullptr);
    EXPECT_TRUE(inv.body->inverted);
    EXPECT_EQ(inv.body->rise, 0.3f);
    EXPECT_EQ(inv.body->resolution, 256);
    float top = 0;
    for (int k = 0; k < inv.width() * inv.height(); ++k)
        top = std::max(top, inv.body->grid[k]);
    EXPECT_EQ(top, 1.0f);
    // Inverting again gives full-height text back.
    Pattern back = inv.invert();
    EXPECT_FALSE(back.body->inverted);
    EXPECT_EQ(std::vector<float>(back.body->grid, back.body->grid + back.width() * back.height()),
              std::vector<float>(p.body->grid, p.body->grid + p.width() * p.height()));
}

TEST_F(PatternOutlineOps, TextWithoutOutlineIsAnsweredAsItIs)
{
    // The null third argument leaves nothing to redraw, so each call must answer with the same
    // body pointer, not with an equal copy.
    Pattern p("sign", "Oak", nullptr, {}, QFont("Serif", 12), 48, 0, Pattern::Outline, false);
    EXPECT_EQ(p.rotate(30).body, p.body);
    EXPECT_EQ(p.flip(false, true).body, p.body);
    EXPECT_EQ(p.scaleToSize(10, 10).body, p.body);
}

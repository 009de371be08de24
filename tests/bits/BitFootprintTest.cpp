/*
 * Checks the height tables that Bit computes for its cutters, and its answers on width and depth,
 * against numbers worked out by hand. A test describes a bit by stock id or by tool and form type,
 * asks getData() for a table at some number of cells per inch, and compares single cells. Heights
 * are counted in cells and start at 1 where the tool cuts; 0 means the cell is not cut. The half
 * size n comes back through the pointer and is needed to index the table.
 */
#include "bits/Bit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace bitfootprinttest {

namespace {

// The cell at row i, column j of a table of half size n.
float cell(const float* table, int n, int i, int j)
{
    // Rows hold 2n+1 cells; i and j run from -n to n and are not checked. For n = 24 the centre is
    // 24 * 49 + 24 = 1200.
    return table[(i + n) * (2 * n + 1) + (j + n)];
}

Bit stockBit(qint32 id, float diameter, int angle = 0)
{
    Bit bit("Stock", Bit::Custom, diameter, angle, 0);
    bit.description.id = id;
    return bit;
}

Bit userBit(int toolType, float diameter)
{
    // The shape comes from toolType and the other description fields, so a test sets those before
    // it asks for the first table.
    Bit bit("User", Bit::Custom, diameter, 0, 0);
    bit.description.id = 0x40000000 | 200; // stock base 200 resolves to Custom
    bit.description.toolType = toolType;
    return bit;
}

} // namespace

TEST(BitFootprint, StockBallnoseQuarterInch)
{
    Bit bit = stockBit(1, 0.25f);
    // Starts at a value no table can have, so the check below proves that getData() wrote it.
    int n = -7;
    const float* t = bit.getData(200, &n, 1);
    ASSERT_NE(t, nullptr);
    // Radius 0.125 inch at 200 cells per inch is 25 cells; n is one less, and the table is 49 by
    // 49.
    EXPECT_EQ(n, 24);
    EXPECT_FLOAT_EQ(cell(t, n, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(cell(t, n, 0, 24), 19.0f); // 1 + 25 - sqrt(625 - 576)
    EXPECT_FLOAT_EQ(cell(t, n, 24, 0), 19.0f);
    EXPECT_EQ(cell(t, n, 24, 24), 0.0f); // beyond the radius

    // The depth multiplier scales the height, not the tip.
    const float* deep = bit.getData(200, &n, 2);
    // 1 + 2 * 18: only the rise above the tip is doubled.
    EXPECT_FLOAT_EQ(cell(deep, n, 0, 24), 37.0f);
}

TEST(BitFootprint, FlatEighthAtSixteenCellsIsOneCell)
{
    Bit bit = stockBit(7, 0.125f);
    int n = -7;
    const float* t = bit.getData(16, &n, 1);
    ASSERT_NE(t, nullptr);
    // The radius is 0.0625 * 16 = 1 cell, which leaves the centre cell alone.
    EXPECT_EQ(n, 0);
    EXPECT_FLOAT_EQ(t[0], 1.0f);
}

TEST(BitFootprint, TableIsCachedPerScaleAndMultiplier)
{
    Bit bit = stockBit(1, 0.25f);
    const float* first = bit.getData(200, nullptr, 1);
    // Comparing addresses, not contents, shows that the table was reused.
    EXPECT_EQ(bit.getData(200, nullptr, 1), first);
    const float* other = bit.getData(200, nullptr, 3);
    ASSERT_NE(other, nullptr);
    EXPECT_FLOAT_EQ(cell(other, 24, 0, 24), 1.0f + 3 * 18);
    // An explicit footprint drops the table so the next call rebuilds it.
    const float values[1] = {5};
    bit.setData(10, 0, values);
    EXPECT_FALSE(bit.hasFootprint());
}

TEST(BitFootprint, StockShapesByHand)
{
    struct Case {
        const char* what;
        qint32 id;
        float diameter;
        int angle;
        int j;
        float expected;
    };
    // At 100 cells per inch, worked out from the shape formulas.
    const Case cases[] = {
        {"V groove 90 at 10 cells", 9, 0.5f, 90, 10, 11.0f},
        {"classical ogee flat centre", 13, 0.5f, 0, 5, 1.0f},
        {"classical ogee cove", 13, 0.5f, 0, 15, 1.0f + 19.0f - std::sqrt(144.0f - 36.0f)},
        {"classical ogee bead", 13, 0.5f, 0, 22, 1.0f + 19.0f + std::sqrt(23.0f)},
        {"classical ogee rim", 13, 0.5f, 0, 24, 1.0f + 19.0f + std::sqrt(63.0f)},
        {"roundover flat", 17, 0.75f, 0, 10, 1.0f},
        {"roundover arc", 17, 0.75f, 0, 20, 1.0f + 12.0f + std::sqrt(336.0f)},
        {"roundover beyond", 17, 0.75f, 0, 37, 0.0f},
        {"roman ogee bowl", 15, 0.5f, 0, 6, 1.0f + 11.0f - std::sqrt(85.0f)},
        {"roman ogee step", 15, 0.5f, 0, 12, 12.0f},
        {"roman ogee rim arc", 15, 0.5f, 0, 20, 1.0f + 11.0f + std::sqrt(84.0f)},
        {"roman ogee rim", 15, 0.5f, 0, 24, 0.0f},
        {"keyhole is flat", 24, 0.375f, 0, 10, 1.0f},
        {"straight", 21, 0.375f, 0, 18, 1.0f},
    };
    for (const Case& c : cases) {
        Bit bit = stockBit(c.id, c.diameter, c.angle);
        int n = 0;
        const float* t = bit.getData(100, &n, 1);
        ASSERT_NE(t, nullptr) << c.what;
        EXPECT_NEAR(cell(t, n, 0, c.j), c.expected, 1e-4) << c.what;
    }
}

TEST(BitFootprint, UserShapesByHand)
{
    struct Case {
        const char* what;
        int toolType;
        int formType;
        float diameter, minor, radius, height;
        int angle;
        int j;
        float expected;
    };
    // The ogee filet has a flat of 5 cells and r = 5. Cell 8 lies 3 into the cove: 1 + 5 - sqrt(25
    // - 9) = 2. Cell 12 is 3 short of the bead's centre at 15: 1 + 5 + 4 = 10. Past the bead the
    // height stays at 1 + 2r = 11. Unknown types still give a table, with 0 at the centre.
    const Case cases[] = {
        {"ballnose", Bit::Ballnose, 0, 0.5f, 0, 0, 0, 0, 20, 1.0f + 25.0f - 15.0f},
        {"tapered ballnose uses the full ballnose", Bit::TaperedBallnose, 0, 0.5f, 0.1f, 0, 0, 10, 20, 11.0f},
        {"endmill", Bit::Endmill, 0, 0.5f, 0, 0, 0, 0, 24, 1.0f},
        {"radiused end mill flat", Bit::RadiusedEndmill, 0, 0.5f, 0, 0.1f, 0, 0, 10, 1.0f},
        {"radiused end mill corner", Bit::RadiusedEndmill, 0, 0.5f, 0, 0.1f, 0, 0, 20,
         1.0f + 10.0f - std::sqrt(75.0f)},
        {"V bit 60", Bit::VBit, 0, 0.5f, 0, 0, 0, 60, 10, 1.0f + 10.0f * std::sqrt(3.0f)},
        {"drag knife cone", Bit::DragKnife, 0, 0.5f, 0, 0, 0, 90, 7, 8.0f},
        {"keyhole cuts nothing", Bit::Keyhole, 0, 0.5f, 0, 0, 0, 0, 0, 0.0f},
        {"laser", Bit::Laser, 0, 0.5f, 0, 0, 0, 0, 3, 1.0f},
        {"ogee filet tip", Bit::Form, Bit::OgeeFilet, 0.5f, 0.1f, 0.05f, 0, 0, 3, 1.0f},
        {"ogee filet cove", Bit::Form, Bit::OgeeFilet, 0.5f, 0.1f, 0.05f, 0, 0, 8, 2.0f},
        {"ogee filet bead", Bit::Form, Bit::OgeeFilet, 0.5f, 0.1f, 0.05f, 0, 0, 12, 10.0f},
        {"ogee filet fillet", Bit::Form, Bit::OgeeFilet, 0.5f, 0.1f, 0.05f, 0, 0, 20, 11.0f},
        {"form roundover", Bit::Form, Bit::Roundover, 0.5f, 0.1f, 0.2f, 0.2f, 0, 15,
         1.0f + std::sqrt(300.0f)},
        {"form bead", Bit::Form, Bit::Bead, 0.5f, 0.1f, 0.1f, 0, 0, 20, 1.0f + std::sqrt(75.0f)},
        {"form crown", Bit::Form, Bit::Crown, 0.5f, 0.1f, 0.1f, 0, 0, 10, 1.0f + 10.0f - std::sqrt(75.0f)},
        {"form cove bowl rim", Bit::Form, Bit::CoveBowl, 0.5f, 0.1f, 0.1f, 0, 0, 5, 1.0f},
        {"form classical cove top", Bit::Form, Bit::ClassicalCove, 0.5f, 0.1f, 0.1f, 0.05f, 0, 20, 16.0f},
        {"form roman groove", Bit::Form, Bit::RomanGroove, 0.5f, 0.1f, 0.1f, 0, 0, 20,
         1.0f + 10.0f + std::sqrt(75.0f)},
        {"form double roundover", Bit::Form, Bit::DoubleRoundover, 0.5f, 0.1f, 0.1f, 0, 0, 18,
         1.0f + 20.0f - std::sqrt(91.0f)},
        {"form straight", Bit::Form, Bit::FormStraight, 0.5f, 0, 0, 0, 0, 24, 1.0f},
        {"form none cuts nothing", Bit::Form, Bit::FormNone, 0.5f, 0, 0, 0, 0, 0, 0.0f},
        {"unknown form cuts nothing", Bit::Form, 16, 0.5f, 0, 0, 0, 0, 0, 0.0f},
        {"unknown tool cuts nothing", 11, 0, 0.5f, 0, 0, 0, 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        Bit bit = userBit(c.toolType, c.diameter);
        bit.description.formType = c.formType;
        bit.description.minorDiameter = c.minor;
        bit.description.radius = c.radius;
        bit.description.height = c.height;
        bit.description.angle = qint16(c.angle);
        int n = 0;
        const float* t = bit.getData(100, &n, 1);
        ASSERT_NE(t, nullptr) << c.what;
        EXPECT_EQ(n, 24) << c.what;
        EXPECT_NEAR(cell(t, n, 0, c.j), c.expected, 1e-4) << c.what;
    }
}

TEST(BitFootprint, OgeeFiletWithoutRoomForTheFillet)
{
    // p + 2r = R: the bead meets the rim at 2r and there are no fillet cells.
    Bit bit = userBit(Bit::Form, 0.3f);
    bit.description.formType = Bit::OgeeFilet;
    bit.description.minorDiameter = 0.1f;
    bit.description.radius = 0.05f;
    int n = 0;
    const float* t = bit.getData(100, &n, 1);
    ASSERT_EQ(n, 14);
    // The last cell is 1 short of the bead's centre at 15, hence sqrt(25 - 1).
    EXPECT_NEAR(cell(t, n, 0, 14), 1.0f + 5.0f + std::sqrt(24.0f), 1e-4);
    for (int i = 0; i < (2 * n + 1) * (2 * n + 1); ++i)
        ASSERT_LE(t[i], 11.0f + 1e-4f) << "nothing rises above the bead's top at 2r";
}

TEST(BitFootprint, RingMinimum)
{
    Bit flat = userBit(Bit::Endmill, 0.25f);
    flat.getData(100, nullptr, 1);
    const QList<float>& rings = flat.ringMinimum();
    // The radius of 12.5 cells rounds up to 13, giving n = 12 and n + 1 rings, the centre
    // included.
    ASSERT_EQ(rings.size(), 13);
    for (float r : rings)
        EXPECT_FLOAT_EQ(r, 1.0f);

    Bit ball = stockBit(1, 0.25f);
    ball.getData(200, nullptr, 1);
    ASSERT_EQ(ball.ringMinimum().size(), 25);
    EXPECT_FLOAT_EQ(ball.ringMinimum()[24], 19.0f); // on the ring the middle cells are lowest

    Bit keyhole = userBit(Bit::Keyhole, 0.25f);
    keyhole.getData(100, nullptr, 1);
    // Zero cells do not count as heights, so a ring without a cutting cell reports FLT_MAX.
    EXPECT_FLOAT_EQ(keyhole.ringMinimum()[0], FLT_MAX);
}

TEST(BitFootprint, BrokenDiametersGiveNoTable)
{
    // Negative, not a number, far too large, and infinite: none of them yields a usable table
    // size.
    for (float d : {-0.5f, std::nanf(""), 1e30f, std::numeric_limits<float>::infinity()}) {
        Bit bit = userBit(Bit::Endmill, d);
        int n = 5;
        EXPECT_EQ(bit.getData(200, &n, 1), nullptr) << d;
        // n was 5, so a negative value shows that the failure is reported through the pointer too.
        EXPECT_LT(n, 0);
        EXPECT_TRUE(bit.ringMinimum().isEmpty());
        EXPECT_EQ(bit.width(0.1f), 0.0f);
        EXPECT_EQ(bit.findDepth(0.01), -1.0);
    }
}

TEST(BitFootprint, WidthAtDepth)
{
    Bit vee = userBit(Bit::VBit, 0.5f);
    vee.description.angle = 90;
    vee.description.maxDepth = 0.5f;
    // At 90 degrees the groove is twice as wide as it is deep: 2 * 0.1. At 0.6 that would be 1.2,
    // and the answer stays at the diameter, 0.5.
    EXPECT_NEAR(vee.width(0.1f), 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(vee.width(0.6f), 0.5f);
    EXPECT_EQ(vee.width(0.0f), 0.0f);

    Bit endmill = userBit(Bit::Endmill, 0.25f);
    for (float d : {0.005f, 0.1f, 0.5f, 3.0f})
        EXPECT_FLOAT_EQ(endmill.width(d), 0.25f) << d;
    EXPECT_EQ(endmill.width(0.0f), 0.0f);
    EXPECT_EQ(endmill.width(-1.0f), 0.0f);

    Bit ball = userBit(Bit::Ballnose, 0.25f);
    // The exact chord is 0.2. The expected value is 41 cells of 1/200 inch: cell 20 holds 1 + 25 -
    // 15 = 11, just 10 above the tip, so 20 cells count on each side of the middle one.
    EXPECT_FLOAT_EQ(ball.width(0.05f), 0.205f);

    Bit keyhole = userBit(Bit::Keyhole, 0.375f);
    // The footprint of a user keyhole is empty, yet its width is the full diameter.
    EXPECT_FLOAT_EQ(keyhole.width(0.01f), 0.375f);
}

TEST(BitFootprint, DepthAtHalfWidth)
{
    Bit ball = userBit(Bit::Ballnose, 0.25f);
    // The argument is half the width, so it must lie above 0 and within the radius of 0.125;
    // otherwise the answer is -1.
    EXPECT_EQ(ball.findDepth(0), -1.0);
    EXPECT_EQ(ball.findDepth(0.2), -1.0);
    // Half width 0.1 inch: the cell 19 from the centre holds 1 + 25 - sqrt(625 - 361).
    EXPECT_NEAR(ball.findDepth(0.1), (26.0 - std::sqrt(264.0)) / 200.0, 1e-6);

    Bit vee = userBit(Bit::Engraving, 0.5f);
    vee.description.angle = 60;
    // Half of 60 degrees is 30, and 0.1 / tan(30) equals 0.1 * sqrt(3).
    EXPECT_NEAR(vee.findDepth(0.1), 0.1 * std::sqrt(3.0), 1e-6);
}

} // namespace bitfootprinttest

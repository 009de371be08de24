// The clean-up of raw offset pieces into one chain, on hand-made pieces: the distances at which
// pieces are dropped, welded, trimmed, bridged or closed.
#include "curves/SmCompositeCurve.h"

#include <gtest/gtest.h>

namespace offsetcleanuptest {

using nurbs::Spline;
using nurbs::Vec3;

namespace {

Spline seg(double x0, double y0, double x1, double y1)
{
    Spline s = Spline::line({x0, y0}, {x1, y1});
    s.reparametrizeByArcLength();
    return s;
}

} // namespace

TEST(OffsetCleanup, TinyEndPiecesAreDropped)
{
    // The list is changed in place. The first piece shares its start with the second, so the count
    // is what shows it was dropped; the last one would otherwise move the end to 20.05.
    std::vector<Spline> p = {seg(0, 0, 0.05, 0), seg(0, 0, 10, 0), seg(10, 0, 20, 0), seg(20, 0, 20.05, 0)};
    SmCompositeCurve::chainOffsetPieces(p);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].startPoint().x, 0.0);
    EXPECT_EQ(p[1].endPoint().x, 20.0);
    // When no piece is long enough, the result is an empty list, not one leftover piece.
    std::vector<Spline> allTiny = {seg(0, 0, 0.05, 0), seg(1, 0, 1.05, 0), seg(2, 0, 2.05, 0)};
    SmCompositeCurve::chainOffsetPieces(allTiny);
    EXPECT_TRUE(allTiny.empty());
}

TEST(OffsetCleanup, SmallGapsAreWeldedAtTheirMiddle)
{
    // Both ends of the 0.05 gap move to (10 + 10.05) / 2 = 10.025, and no piece is added.
    std::vector<Spline> p = {seg(0, 0, 10, 0), seg(10.05, 0, 20, 0), seg(20, 0, 30, 0)};
    SmCompositeCurve::chainOffsetPieces(p);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0].endPoint().x, 10.025, 1e-12);
    EXPECT_NEAR(p[1].startPoint().x, 10.025, 1e-12);
}

TEST(OffsetCleanup, WiderGapsAreBridged)
{
    // A gap of 0.5 is too wide to weld: a cubic is inserted at index 1 and the ends it joins stay
    // at 10 and 10.5.
    std::vector<Spline> p = {seg(0, 0, 10, 0), seg(10.5, 0, 20, 0), seg(20, 0, 30, 0)};
    SmCompositeCurve::chainOffsetPieces(p);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1].degree(), 3);
    EXPECT_NEAR(p[1].startPoint().x, 10, 1e-12);
    EXPECT_NEAR(p[1].endPoint().x, 10.5, 1e-12);
}

TEST(OffsetCleanup, CrossingPiecesAreCutAtTheCrossing)
{
    // Each piece overruns the crossing at (10, 0) by 2, and both overruns are cut off, so no
    // bridge is needed between the ends.
    std::vector<Spline> p = {seg(0, 0, 12, 0), seg(10, -2, 10, 10), seg(10, 10, 20, 10)};
    SmCompositeCurve::chainOffsetPieces(p);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0].endPoint().x, 10, 1e-6);
    EXPECT_NEAR(p[1].startPoint().y, 0, 1e-6);
}

TEST(OffsetCleanup, FarPiecesAreDropped)
{
    // Nothing within 10 of the chain's end: the nearest piece is dropped, round after round.
    std::vector<Spline> p = {seg(0, 0, 10, 0), seg(100, 0, 110, 0), seg(200, 0, 210, 0)};
    // The chain still ends at x = 10 after the first drop, so the gaps are 90 and then 190.
    SmCompositeCurve::chainOffsetPieces(p);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].endPoint().x, 10.0);
}

TEST(OffsetCleanup, ChainsClosingWithinTwoTenthsAreClosedExactly)
{
    // The last end is about 0.141 from the first start, so both move to the midpoint (0.05, 0.05).
    // The points must compare equal, not just near, for the chain to count as closed here.
    std::vector<Spline> p = {seg(0, 0, 10, 0), seg(10, 0, 10, 10), seg(10, 10, 0.1, 0.1)};
    SmCompositeCurve::chainOffsetPieces(p);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p.front().startPoint(), p.back().endPoint());
    EXPECT_NEAR(p.front().startPoint().x, 0.05, 1e-12);
}

} // namespace offsetcleanuptest

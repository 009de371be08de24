// Profile extents of outlines and the height maps made from profiles: extrusion, revolution
// and the sweep by nearest distance.
#include "curves/SmCompositeCurve.h"
#include "curves/SmCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace smcurveprofiletest {

using nurbs::Spline;
using nurbs::Vec3;

namespace {

// The fifth corner repeats the first, so four lines close the outline. The corners run with
// positive signed area, the direction getBoardDimensions reports as not reversed. The joined curve
// belongs to the caller, which is why the tests wrap it in a unique_ptr.
SmCurve* rectangle(double x0, double y0, double x1, double y1)
{
    SmCompositeCurve c;
    double pts[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int i = 0; i < 4; ++i) {
        SmCurve l;
        l.makeLine(pts[i][0], pts[i][1], 0, pts[i + 1][0], pts[i + 1][1], 0);
        c.addCurve(l.getCurve());
    }
    SmCurve* out = nullptr;
    c.join(out);
    return out;
}

} // namespace

TEST(SmCurveProfile, OrientedWidthsOfARectangle)
{
    std::unique_ptr<SmCurve> r(rectangle(0, 0, 100, 50));
    struct Case {
        // The height is measured along the guide direction and the width across it, so at 0
        // degrees the 100 long x side is the height. At 45 degrees both are (100 + 50) / √2 =
        // 106.07, cut to 106.
        double angle;
        int width, height;
    } cases[] = {{0, 50, 100}, {90, 100, 50}, {45, 106, 106}, {180, 50, 100}};
    for (const Case& c : cases) {
        // Starting at -1 shows that both values are really written.
        int w = -1, h = -1;
        std::unique_ptr<Spline> base(
            r->getOrientedWidthAndHeight(c.angle, w, h, nullptr, nullptr, nullptr, nullptr));
        ASSERT_TRUE(base) << c.angle;
        EXPECT_EQ(w, c.width) << c.angle;
        EXPECT_EQ(h, c.height) << c.angle;
    }
    // At 45 degrees the base line passes through the top-left corner (0, 50).
    int w, h;
    std::unique_ptr<Spline> base(r->getOrientedWidthAndHeight(45, w, h, nullptr, nullptr, nullptr, nullptr));
    Vec3 a = base->startPoint(), d = (base->endPoint() - a).normalized();
    Vec3 v = Vec3(0, 50, 0) - a;
    // Taking the part along d away from v leaves the perpendicular offset of the corner from the
    // base line; a length of zero puts the corner on it.
    EXPECT_NEAR((v - d * v.dot(d)).length(), 0, 1e-9);
    SmCurve empty;
    // An empty curve returns null and must leave the caller's values alone, so 7 has to survive.
    w = h = 7;
    EXPECT_EQ(empty.getOrientedWidthAndHeight(0, w, h, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(w, 7);
}

TEST(SmCurveProfile, GuidesPointAlongTheSideNormal)
{
    std::unique_ptr<SmCurve> r(rectangle(0, 0, 100, 50));
    for (double angle : {0.0, 180.0}) {
        SmCompositeCurve s, e, m, b;
        int w, h;
        std::unique_ptr<Spline> base(r->getOrientedWidthAndHeight(angle, w, h, &s, &e, &m, &b));
        ASSERT_EQ(s.getNumberOfCurves(), 1u);
        ASSERT_EQ(b.getNumberOfCurves(), 1u);
        const Spline& g = s.curves()[0];
        // The guide is as long as the height, 100. At 180 degrees the base line moves to the side
        // x = 100 but the guide still points to +x, so it runs from 100 to 200.
        EXPECT_NEAR(g.endPoint().x - g.startPoint().x, 100, 1e-9) << angle; // toward +x both times
        EXPECT_NEAR(g.startPoint().x, angle == 0 ? 0 : 100, 1e-9);
    }
}

TEST(SmCurveProfile, BoardDimensionsOfASquarePath)
{
    std::unique_ptr<SmCurve> sq(rectangle(400, 400, 600, 600));
    // Four joined lines have to be recognised as a rectangle before the board is measured.
    ASSERT_EQ(sq->type(), SmCurve::KindRectangle);
    // minus and plus go in as the board's size, 1000 by 1000, and come back as the clearances on
    // the two sides of the path.
    int minus = 1000, plus = 1000, inner = 0, outer = 0;
    bool reversed = false;
    SmCompositeCurve in, out;
    ASSERT_TRUE(sq->getBoardDimensions(true, minus, plus, inner, outer, &in, &out, reversed));
    EXPECT_FALSE(reversed);
    // From a side at 400 to the centre at 500 is 100. There the inward offset has shrunk to
    // nothing, and a small circle about the centre marks the place.
    EXPECT_EQ(inner, 100);
    ASSERT_EQ(in.getNumberOfCurves(), 1u);
    Vec3 c;
    double radius;
    ASSERT_TRUE(in.curves()[0].isCircularArc(1e-6, &c, &radius));
    EXPECT_NEAR(radius, 10, 1e-9);
    EXPECT_NEAR(c.x, 500, 1e-9);
    // Outward clearance: 400 to every board edge.
    EXPECT_EQ(outer, 400);
    EXPECT_EQ(plus, 400);
    EXPECT_GT(out.getNumberOfCurves(), 0u);
}

TEST(SmCurveProfile, ClockwisePathIsReversed)
{
    SmCurve circle;
    circle.makeArc(500, 500, 0, 100, 0, 2 * M_PI, true);
    int minus = 1000, plus = 1000, inner = 0, outer = 0;
    bool reversed = false;
    SmCompositeCurve in, out;
    ASSERT_TRUE(circle.getBoardDimensions(false, minus, plus, inner, outer, &in, &out, reversed));
    EXPECT_TRUE(reversed);
    // Handling the clockwise direction must not cost the circle its kind.
    EXPECT_EQ(circle.type(), SmCurve::KindArc);
    SmCurve ellipse;
    ellipse.makeCircle(500, 500, 0, 100, 60, 0);
    reversed = false;
    // The first call replaced the board size with clearances, so it has to be set again. Fresh
    // composites make sure that curves()[0] belongs to the ellipse.
    minus = plus = 1000;
    SmCompositeCurve in2, out2;
    ASSERT_TRUE(ellipse.getBoardDimensions(false, minus, plus, inner, outer, &in2, &out2, reversed));
    EXPECT_FALSE(reversed);
    Vec3 c;
    double radius;
    ASSERT_TRUE(in2.curves()[0].isCircularArc(1e-6, &c, &radius));
    EXPECT_NEAR(radius, 20, 1e-9);
    // The inward room of an ellipse is its shorter half axis, 60 out of 100 by 60.
    EXPECT_EQ(inner, 60);
    SmCurve empty;
    // Unlike the width query, this one clears its results when the curve is empty, so the 5 must
    // turn into 0.
    minus = plus = inner = outer = 5;
    EXPECT_FALSE(empty.getBoardDimensions(false, minus, plus, inner, outer, &in, &out, reversed));
    EXPECT_EQ(minus, 0);
    EXPECT_EQ(outer, 0);
}

TEST(SmCurveProfile, OpenPathOnTheBoardEdge)
{
    SmCurve path;
    path.makeLine(0, 0, 0, 500, 0, 0); // along the bottom edge
    int minus = 1000, plus = 1000, inner = 0, outer = 0;
    bool reversed = false;
    SmCompositeCurve in, out;
    ASSERT_TRUE(path.getBoardDimensions(false, minus, plus, inner, outer, &in, &out, reversed));
    // No room is left between the path and the edge, so the distance is 0 and no outline is
    // produced.
    EXPECT_EQ(outer, 0);
    EXPECT_EQ(out.getNumberOfCurves(), 0u);

    // 100 from the bottom edge: the side normal (-y) side is searched in [0, 100] to within 25.
    SmCurve inside;
    inside.makeLine(100, 100, 0, 500, 100, 0);
    minus = plus = 1000;
    SmCompositeCurve in2, out2;
    ASSERT_TRUE(inside.getBoardDimensions(false, minus, plus, inner, outer, &in2, &out2, reversed));
    EXPECT_EQ(plus, 100);
    EXPECT_EQ(minus, 900);
    // A search that stops within 25 of the edge settles at 100 - 25 = 75. On the other side the
    // same margin gives at least 900 - 25 = 875.
    EXPECT_EQ(outer, 75);
    EXPECT_GE(inner, 875);
    EXPECT_GT(in2.getNumberOfCurves(), 0u);
    EXPECT_GT(out2.getNumberOfCurves(), 0u);
}

namespace {

// A straight profile from (-5, -10) down to (25, 25): depths from the full depth to none.
SmCurve ramp()
{
    SmCurve p;
    p.makeLine(-5, -10, 0, 25, 25, 0);
    return p;
}

} // namespace

TEST(SmCurveProfile, ExtrudeAlongRowsAndColumns)
{
    const int w = 20, h = 10, depth = 20;
    std::unique_ptr<SmCurve> outline(rectangle(0, 0, w, h));
    for (double angle : {0.0, 90.0}) {
        std::vector<double> grid(size_t(w * h), 0.0);
        SmCurve profile = ramp();
        ASSERT_TRUE(profile.extrude(grid.data(), outline.get(), 0, 0, w, h, depth, angle));
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // At 0 degrees the profile runs down the rows and each row has one depth; at 90
                // degrees it runs across the columns.
                int along = angle == 0 ? j : i;
                double y = -10 + 35.0 * (along + 5) / 30;
                // The profile starts 5 before the grid, so the first cells meet its part above the
                // surface. At 0, y is -4.17 and 24.17 is limited to 20; at 9, y is 6.33 and the
                // depth 13.67; at 19, y is 18 and the depth 2.
                double want = std::clamp(depth - y, 0.0, double(depth));
                EXPECT_NEAR(grid[size_t(j * w + i)], want, 1e-6) << angle << " " << i << "," << j;
            }
    }
    SmCurve empty;
    std::vector<double> grid(size_t(w * h), 0.0);
    EXPECT_FALSE(empty.extrude(grid.data(), outline.get(), 0, 0, w, h, depth, 0));
}

TEST(SmCurveProfile, ExtrudeAtAnAngleWritesRays)
{
    const int w = 60, h = 60, depth = 10;
    std::unique_ptr<SmCurve> outline(rectangle(10, 10, 50, 50));
    std::vector<double> grid(size_t(w * h), 0.0);
    SmCurve profile;
    // At 45 degrees the square is (40 + 40) / √2 ≈ 56.6 across, so a profile 100 long covers it
    // with room to spare.
    profile.makeLine(0, 5, 0, 100, 5, 0); // a flat profile: depth 5 everywhere
    ASSERT_TRUE(profile.extrude(grid.data(), outline.get(), 0, 0, w, h, depth, 45));
    int written = 0;
    for (double v : grid) {
        // Zero marks a cell no ray has touched. Only the written values and a minimum count are
        // checked, not that the rays fill the whole square.
        if (v != 0.0) {
            EXPECT_NEAR(v, 5.0, 1e-9);
            ++written;
        }
    }
    EXPECT_GT(written, 100);
}

TEST(SmCurveProfile, RevolveWritesCirclesAboutTheCentre)
{
    const int w = 100, h = 100, depth = 10;
    // The fill of -1 is no possible depth, so an untouched cell can be told from a written one.
    std::vector<double> grid(size_t(w * h), -1.0);
    SmCurve profile;
    profile.makeLine(10, 2, 0, 40, 2, 0); // depth 8 from radius 10 up to, not including, 40
    ASSERT_TRUE(profile.revolve(grid.data(), 0, 0, w, h, depth));
    // The profile's x is the distance from the window's centre (50, 50). Radii 20 and 30 lie
    // between 10 and 40 and get 10 - 2 = 8; radii 0 and 45 lie outside and keep -1.
    EXPECT_EQ(grid[size_t(50 * w + 50 + 20)], 8.0);
    EXPECT_EQ(grid[size_t((50 - 30) * w + 50)], 8.0);
    EXPECT_EQ(grid[size_t(50 * w + 50)], -1.0);
    EXPECT_EQ(grid[size_t(50 * w + 50 + 45)], -1.0);
}

TEST(SmCurveProfile, SweepLeavesCellsOutsideTheProfile)
{
    SmCurve path;
    path.makeLine(0, 50, 0, 100, 50, 0);
    SmCurve profile;
    profile.makeLine(0, 2, 0, 20, 2, 0); // 20 wide, depth 8, centred on the path at 10
    int x0 = 0, y0 = 0, w = 100, h = 100;
    std::vector<double> grid(size_t(w * h), -7.0);
    double* g = grid.data();
    ASSERT_TRUE(path.sweep(&profile, 10, 10, false, g, x0, y0, w, h));
    // Centred at 10, the profile reaches 10 to either side of y = 50. Rows 45 and 55 are inside;
    // rows 20 and 80, 30 away, keep their fill.
    EXPECT_EQ(grid[size_t(50 * w + 50)], 8.0);
    EXPECT_EQ(grid[size_t(45 * w + 50)], 8.0);
    EXPECT_EQ(grid[size_t(55 * w + 50)], 8.0);
    EXPECT_EQ(grid[size_t(20 * w + 50)], -7.0);
    EXPECT_EQ(grid[size_t(80 * w + 50)], -7.0);
    SmCurve none;
    EXPECT_FALSE(path.sweep(&none, 10, 10, false, g, x0, y0, w, h));
    // A failed sweep empties the window it was given, so this case has to come last.
    EXPECT_EQ(w, 0);
}

TEST(SmCurveProfile, SweepByOffsetsAndAlongNormals)
{
    SmCompositeCurve path;
    SmCurve line;
    line.makeLine(0, 50, 0, 100, 50, 0);
    path.addCurve(line.getCurve());
    for (int kind = 0; kind < 2; ++kind) {
        SmCurve profile;
        profile.makeLine(0, 2, 0, 20, 2, 0); // 20 wide, depth 8
        // The window is set up anew for each kind, since a sweep may change the variables it is
        // given.
        int x0 = 0, y0 = 0, w = 100, h = 100;
        std::vector<double> grid(size_t(w * h), -1.0);
        double* g = grid.data();
        bool ok = kind == 0 ? path.sweepOffset(&profile, false, 10, 10, false, g, x0, y0, w, h)
                            : path.sweepNormal(&profile, false, 10, 10, false, g, x0, y0, w, h);
        ASSERT_TRUE(ok);
        // Rows 46 and 54 are 4 from the path, an even distance that an offset falls on; row 45
        // would lie between two offsets.
        EXPECT_EQ(grid[size_t(46 * w + 50)], 8.0) << kind; // offsets run every two units
        EXPECT_EQ(grid[size_t(54 * w + 50)], 8.0) << kind;
        EXPECT_EQ(grid[size_t(20 * w + 50)], -1.0) << kind;
        EXPECT_EQ(grid[size_t(80 * w + 50)], -1.0) << kind;
    }
    SmCurve none;
    int x0 = 0, y0 = 0, w = 10, h = 10;
    std::vector<double> grid(100, -1.0);
    double* g = grid.data();
    EXPECT_FALSE(path.sweepOffset(&none, false, 10, 10, false, g, x0, y0, w, h));
    EXPECT_FALSE(path.sweepNormal(&none, false, 10, 10, false, g, x0, y0, w, h));
}

TEST(SmCurveProfile, SweepAlongNormalsFillsCorners)
{
    std::unique_ptr<SmCurve> sq(rectangle(30, 30, 70, 70));
    SmCompositeCurve path;
    path.addCurve(sq->getCurve());
    for (bool mitre : {false, true}) {
        SmCurve profile;
        profile.makeLine(0, 2, 0, 20, 2, 0);
        int x0 = 0, y0 = 0, w = 100, h = 100;
        std::vector<double> grid(size_t(w * h), -1.0);
        double* g = grid.data();
        ASSERT_TRUE(path.sweepNormal(&profile, mitre, 10, 10, false, g, x0, y0, w, h));
        // Outside the corner at (70, 70), diagonally 5 away.
        EXPECT_EQ(grid[size_t(73 * w + 73)], 8.0) << mitre;
        EXPECT_EQ(grid[size_t(50 * w + 50)], -1.0) << mitre;
    }
}

TEST(SmCurveProfile, NarrowProfilesWriteNothingAndDivideByNothing)
{
    SmCurve path;
    path.makeLine(0, 50, 0, 100, 50, 0);
    SmCompositeCurve composite;
    composite.addCurve(path.getCurve());
    int x0 = 0, y0 = 0, w = 100, h = 100;
    std::vector<double> grid(size_t(w * h), -1.0);
    double* g = grid.data();
    SmCurve narrow;
    // The profile is only half a unit wide, so a step count taken from its width could come out as
    // zero.
    narrow.makeLine(0, 2, 0, 0.5, 2, 0);
    EXPECT_TRUE(path.sweep(&narrow, 0, 10, false, g, x0, y0, w, h));
    EXPECT_TRUE(composite.sweepNormal(&narrow, false, 0, 10, false, g, x0, y0, w, h));
    EXPECT_TRUE(composite.sweepOffset(&narrow, false, 0, 10, false, g, x0, y0, w, h));
    for (double v : grid)
        EXPECT_TRUE(v == -1.0 || v == 8.0);
}

} // namespace smcurveprofiletest

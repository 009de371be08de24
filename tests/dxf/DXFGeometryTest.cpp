// Arc geometry from bulges, angle ranges, distances and the geometry operations of the
// entity kinds.
#include "dxf/DXFArcRange.h"
#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFCommon.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFEntityStrings.h"
#include "dxf/DXFErrorList.h"
#include "dxf/DXFGeometry.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFPolyline.h"
#include "curves/SplineUtil.h"

#include <memory>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Compares the DXF geometry code with values worked out by hand, without reading a file. Entities
// are built from plain data structs, changed through their own methods and then read back through
// their boxes, end points or stored angles. Ranges are built from degrees or radians but read back
// in radians, so expected angles are either written with pi or passed through deg(). Validation
// and hit tests also pin what happens on non-finite numbers, null output pointers and
// default-built entities. Comparisons allow for rounding where trigonometry is involved and are
// exact where a table value or a plain copy is expected.
constexpr double kPi = M_PI;
constexpr double kEps = 1e-9;

double deg(double d)
{
    return d * kPi / 180.0;
}

// A bulge is the tangent of a quarter of the included angle, its sign giving the direction. For
// tan(pi/8) the included angle is pi/2, so over the chord (0, 0)-(2, 0) the centre lies one unit
// above the midpoint, at (1, 1), with radius sqrt(2). Seen from there the chord's ends lie at
// 5pi/4 and 7pi/4.
TEST(DXFGeometry, BulgeArcs)
{
    struct Case {
        double bulge;
        double cx, cy, radius, start, end;
        const char* label;
    };
    // The range runs counterclockwise whatever the bulge's sign. For -1 the arc goes from (0, 0)
    // over the top to (2, 0), yet it is stored as 0 to pi, which begins at the chord's second
    // point.
    const Case cases[] = {
        {1.0, 1, 0, 1, kPi, 2 * kPi, "half circle below the chord"},
        {-1.0, 1, 0, 1, 0, kPi, "clockwise half circle"},
        {std::tan(kPi / 8), 1, 1, std::sqrt(2.0), 5 * kPi / 4, 7 * kPi / 4, "quarter circle"},
    };
    for (const Case& c : cases) {
        DoublePoint centre;
        // z starts at 5 so that the check for 0 proves the function writes it.
        double z = 5, radius = 0;
        DXFArcRange range;
        DXFGeometry::calculateCircularArcData(DoublePoint(0, 0), c.bulge, DoublePoint(2, 0), &centre, &z, &radius,
                                              &range);
        EXPECT_NEAR(centre.x, c.cx, kEps) << c.label;
        EXPECT_NEAR(centre.y, c.cy, kEps) << c.label;
        EXPECT_NEAR(radius, c.radius, kEps) << c.label;
        EXPECT_NEAR(range.start(), c.start, kEps) << c.label;
        EXPECT_NEAR(range.end(), c.end, kEps) << c.label;
        EXPECT_EQ(z, 0.0) << c.label;
    }
}

TEST(DXFGeometry, DiagonalChordTakesTheSecondFormula)
{
    DoublePoint centre;
    // A bulge of 1 makes a half circle, so the centre must be the chord's midpoint, here (1, 1).
    DXFGeometry::_findArcCenter(DoublePoint(0, 0), 1.0, DoublePoint(2, 2), &centre);
    EXPECT_NEAR(centre.x, 1, kEps);
    EXPECT_NEAR(centre.y, 1, kEps);
}

TEST(DXFGeometry, Distances)
{
    // The distance is to the segment, not to the endless line through it. (13, 4) lies past the
    // end, so its distance is taken to (10, 0): sides 3 and 4 give 5. The endless line would give
    // 4.
    EXPECT_NEAR(DXFGeometry::distanceToLine(DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(13, 4)), 5, kEps);
    EXPECT_NEAR(DXFGeometry::distanceToLine(DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(-3, -4)), 5, kEps);
    // The foot of the perpendicular falls inside the segment here, so the distance is the plain
    // height of 2.
    EXPECT_NEAR(DXFGeometry::distanceToLine(DoublePoint(0, 0), DoublePoint(10, 0), DoublePoint(5, 2)), 2, kEps);
    // The last argument says that the angles are in radians; with false they are taken as degrees.
    const DXFArcRange upper(0, kPi, true);
    // From the centre each point of the arc is one radius away, so the answer is 2 although no
    // direction can be worked out for the point.
    EXPECT_NEAR(DXFGeometry::distanceToArc(DoublePoint(0, 0), 2, upper, DoublePoint(0, 0)), 2, kEps);
    // (0, 3) lies at 90 degrees, inside the range, so the distance is the radial difference 3 - 2.
    EXPECT_NEAR(DXFGeometry::distanceToArc(DoublePoint(0, 0), 2, upper, DoublePoint(0, 3)), 1, kEps);
    // On the circle below, outside the range: the nearer end (2, 0).
    EXPECT_NEAR(DXFGeometry::distanceToArc(DoublePoint(0, 0), 2, upper, DoublePoint(std::sqrt(2.0), -std::sqrt(2.0))),
                std::hypot(2 - std::sqrt(2.0), std::sqrt(2.0)), kEps);
}

// The start is brought into one turn from 0 and the end is then placed above it by at most one
// turn. So 350 to 10 becomes 350 to 370, and 765 to 90 becomes 45 to 90. A full turn must not
// shrink to nothing, nor equal angles grow into a full turn.
TEST(DXFArcRange, Normalisation)
{
    struct Case {
        double a1, a2; // degrees
        double start, end;
        const char* label;
    };
    const Case cases[] = {
        {0, 360, 0, 2 * kPi, "full turn"},
        {30, 30, deg(30), deg(30), "no span"},
        {350, 10, deg(350), deg(370), "through zero"},
        {-90, 0, deg(270), deg(360), "negative start"},
        {720 + 45, 90, deg(45), deg(90), "start turns down"},
    };
    for (const Case& c : cases) {
        const DXFArcRange r(c.a1, c.a2, false);
        EXPECT_NEAR(r.start(), c.start, kEps) << c.label;
        EXPECT_NEAR(r.end(), c.end, kEps) << c.label;
    }
    // Adding or taking off turns can never bring a NaN into range, so it has to come out again as
    // NaN, which leaves it for validation to report.
    DXFArcRange notFinite(std::numeric_limits<double>::quiet_NaN(), 1, true);
    EXPECT_TRUE(std::isnan(notFinite.start()));
}

TEST(DXFArcRange, Contains)
{
    // The end of this range stays at 380 degrees, above a full turn. An angle is therefore also
    // tried one turn up: 10 counts as 370 and is inside, 20 meets the end at 380 exactly, and 21
    // gives 381 and is outside. Both ends belong to the range.
    const DXFArcRange r(350, 380, false);
    EXPECT_TRUE(r.contains(10, false)); // one turn up
    EXPECT_TRUE(r.contains(350, false));
    EXPECT_TRUE(r.contains(20, false));
    EXPECT_FALSE(r.contains(21, false));
    EXPECT_FALSE(r.contains(180, false));
    const DXFArcRange q(0, 90, false);
    EXPECT_TRUE(q.contains(0, false));
    EXPECT_TRUE(q.contains(kPi / 2, true));
    // -1 degree is the same direction as 359, which lies outside 0 to 90.
    EXPECT_FALSE(q.contains(-1, false));
}

TEST(DXFArcRange, FlipKeepsAFullTurn)
{
    DXFArcRange quarter(0, 90, false);
    // A flip in X takes an angle a to 180 - a. The two ends change places so that the range still
    // runs upwards: 0 to 90 gives 180 and 90, stored as 90 to 180.
    quarter.flip(DoublePoint::X);
    EXPECT_NEAR(quarter.start(), deg(90), kEps);
    EXPECT_NEAR(quarter.end(), deg(180), kEps);
    DXFArcRange full(0, 360, false);
    // A flip in Y takes a to -a, which puts both ends of a full turn on the same direction.
    // Normalising them like any other pair could leave no span, so the full turn has to be kept on
    // purpose.
    full.flip(DoublePoint::Y);
    EXPECT_NEAR(full.range(), 2 * kPi, kEps);
}

// Takes the angles in degrees, as DxfArcData holds them; the entity's _angles are in radians.
// Fields not set here keep the defaults of DxfArcData.
DXFCircularArc arc(double cx, double cy, double r, double a1, double a2)
{
    DxfArcData d;
    d.cx = cx;
    d.cy = cy;
    d.radius = r;
    d.angle1 = a1;
    d.angle2 = a2;
    return DXFCircularArc(d);
}

TEST(DXFCircularArc, FlipAboutTheYAxis)
{
    DXFCircularArc a = arc(0, 0, 1, 0, 90);
    const DoublePoint firstBefore = a.getEndPoints().first;
    a.flip(0, DoublePoint::X);
    EXPECT_NEAR(a._angles.start(), deg(90), kEps);
    EXPECT_NEAR(a._angles.end(), deg(180), kEps);
    // Mirroring turns the direction of travel round while the range stays counterclockwise. The
    // first end (1, 0) must become (-1, 0), which is now the range's end at 180 degrees. _reversed
    // records that the ends are to be handed out the other way round; without it the first end
    // would jump to (0, 1) and chains of entities would lose their order.
    EXPECT_TRUE(a._reversed);
    const DoublePoint firstAfter = a.getEndPoints().first;
    EXPECT_NEAR(firstAfter.x, -firstBefore.x, kEps);
    EXPECT_NEAR(firstAfter.y, firstBefore.y, kEps);
}

TEST(DXFCircularArc, BoxAndScale)
{
    // An arc's box comes from its two ends plus those quarter points its range contains. 45 to 135
    // contains 90 but neither 0 nor 180, so the top reaches the full radius while both sides stop
    // at sqrt(0.5).
    DXFCircularArc a = arc(0, 0, 1, 45, 135);
    const DoubleRect b = a.getBoundingBox();
    EXPECT_NEAR(b.maxY, 1.0, kEps);                 // the top quarter point
    EXPECT_NEAR(b.maxX, std::sqrt(0.5), kEps);      // not the right one
    EXPECT_NEAR(b.minX, -std::sqrt(0.5), kEps);
    // A circle cannot take two different factors. The radius is multiplied by the larger
    // magnitude, 3, and the negative sign does not mirror the angles.
    a.scale(2, -3);
    EXPECT_NEAR(a._radius, 3, kEps);
    EXPECT_NEAR(a._angles.start(), deg(45), kEps);
}

TEST(DXFCircularArc, SetEndPointKeepsTheIncludedAngle)
{
    DXFCircularArc a = arc(0, 0, 1, 0, 90);
    // False picks the second end. With the first end held at (1, 0) and the included angle held at
    // 90 degrees, the new chord of length sqrt(5) needs a radius of sqrt(5) / sqrt(2), about 1.58,
    // so radius, centre and angles change together.
    a.setEndPoint(false, DoublePoint(0, 2));
    EXPECT_NEAR(a._angles.range(), kPi / 2, 1e-9);
    const auto [first, second] = a.getEndPoints();
    EXPECT_NEAR(first.x, 1, 1e-9);
    EXPECT_NEAR(second.y, 2, 1e-9);
}

TEST(DXFEntities, Validation)
{
    // The entity is a raw pointer created in the table and deleted by the loop below, so each row
    // needs its own new object.
    struct Case {
        DXFEntity* entity;
        QList<E_DXF_ERROR> codes;
        const char* label;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With just mx set, the ratio and both angles keep their defaults, so two separate errors are
    // expected. The lists are compared in order, which makes the order of the checks part of the
    // test.
    DxfEllipseData zero;
    zero.mx = 1;
    DxfEllipseData good;
    good.mx = 2;
    good.ratio = 0.5;
    good.angle2 = 2 * kPi;
    DxfEllipseData huge = good;
    huge.cx = 1e300;
    DxfEllipseData endOn = good; // the axis point straight above the centre
    endOn.mx = 0;
    endOn.mz = 3;
    // The vertical line has equal x and y but differs in z, so it counts as a real line. In the
    // rows with a non-finite or far too large number E_DXF_ERROR_NOT_FINITE stands alone: no
    // further error may be drawn from such values.
    const Case cases[] = {
        {new DXFLine(DxfLineData{1, 1, 0, 1, 1, 0}), {E_DXF_ERROR_LINE_POINTS_EQUAL}, "zero-length line"},
        {new DXFLine(DxfLineData{1, 1, 0, 1, 1, 5}), {}, "vertical line"},
        {new DXFLine(DxfLineData{0, 0, 0, nan, 1, 0}), {E_DXF_ERROR_NOT_FINITE}, "nan"},
        {new DXFLine(DxfLineData{0, 0, 0, 2e9, 1, 0}), {E_DXF_ERROR_NOT_FINITE}, "beyond 1e9"},
        {new DXFCircularArc(arc(0, 0, 1, 30, 30)), {E_DXF_ERROR_ARC_EQUAL_ANGLES}, "arc of no span"},
        {new DXFCircularArc(arc(0, 0, 1, 1e300, 30)), {E_DXF_ERROR_NOT_FINITE}, "arc angle 1e300"},
        {new DXFCircularArc(arc(0, 0, std::numeric_limits<double>::infinity(), 0, 30)), {E_DXF_ERROR_NOT_FINITE},
         "infinite radius"},
        {new DXFEllipse(zero), {E_DXF_ERROR_ELLIPSE_ZERO_RATIO, E_DXF_ERROR_ELLIPSE_EQUAL_ANGLES}, "flat ellipse"},
        {new DXFEllipse(good), {}, "ellipse"},
        {new DXFEllipse(huge), {E_DXF_ERROR_NOT_FINITE}, "far ellipse"},
        {new DXFEllipse(endOn), {E_DXF_ERROR_ELLIPSE_MAJOR_POINT_AT_CENTER}, "major axis seen end-on"},
    };
    for (const Case& c : cases) {
        c.entity->validateEntityData();
        EXPECT_EQ(c.entity->errorList().errors(), c.codes) << c.label;
        // isValid() has to agree with the error list: an entity is valid exactly when validation
        // added no code.
        EXPECT_EQ(c.entity->isValid(), c.codes.isEmpty()) << c.label;
        delete c.entity;
    }
}

TEST(DXFEntities, ErrorTexts)
{
    DXFLine line(DxfLineData{1, 1, 0, 1, 1, 0});
    // Building an entity does not validate it, so even this zero-length line has no error text
    // until a code is added.
    EXPECT_EQ(line.getErrorStr(), QString());
    line.addError(E_DXF_ERROR_LINE_POINTS_EQUAL);
    // Adding the same code again is not filtered out; the text then appears twice.
    line.addError(E_DXF_ERROR_LINE_POINTS_EQUAL);
    const QString once = QStringLiteral("Error: The start and end points of a line must not be equal.\n");
    EXPECT_EQ(line.getErrorStr(), once + once);
    EXPECT_EQ(DXFErrorList::table().size(), 20);
    // The table is shared by all error lists. Building more lists must not append its entries a
    // second time.
    for (int i = 0; i < 100; ++i)
        DXFErrorList();
    EXPECT_EQ(DXFErrorList::table().size(), 20);
    // Two entries may share their wording and differ in entity type, so a description alone does
    // not identify an error.
    EXPECT_EQ(DXFErrorList::table()[15]._description, DXFErrorList::table()[18]._description);
    EXPECT_NE(DXFErrorList::table()[15]._entityType, DXFErrorList::table()[18]._entityType);
    EXPECT_EQ(DXFErrorList::table()[19]._severity, E_DXF_ERROR_SEVERITY_ERROR);
    EXPECT_EQ(DXFErrorList::table()[19]._description,
              QStringLiteral("A coordinate, size or angle of this entity is not a finite number or is larger than 1e9.\n"));
}

TEST(DXFEntities, Hits)
{
    DXFBezierSpline b(DoublePoint(0, 0), DoublePoint(1, 1), DoublePoint(2, 1), DoublePoint(3, 0));
    // Starts at a value no distance can have, so that a hit which leaves it unwritten fails the
    // check below.
    double d = -1;
    // At its very end the nearest sample is the one at t = 0.99.
    EXPECT_TRUE(b.hit(DoublePoint(3, 0), &d, 1.0));
    // The control points give x = 3t and y = 3t(1 - t). At t = 0.99 that is (2.97, 0.0297), about
    // 0.042 from the true end, so a hit on the end point itself still reports a distance above
    // zero.
    const DoublePoint last = SplineUtil::eval(b._cpts, 0.99);
    EXPECT_NEAR(d, std::hypot(3 - last.x, last.y), 1e-12);
    EXPECT_GT(d, 0.0);
    EXPECT_FALSE(b.hit(DoublePoint(3, 0), &d, 1e-6));
    // On a miss the output receives the limit that was passed in, not the distance found.
    EXPECT_EQ(d, 1e-6);
    DXFLine line(DxfLineData{0, 0, 0, 10, 0, 0});
    // Without a place for the distance there is no hit, even for a point on the line and a
    // generous limit.
    EXPECT_FALSE(line.hit(DoublePoint(0, 0), nullptr, 100));
    EXPECT_FALSE(b.hit(DoublePoint(0, 0), nullptr, 100));
    DXFEllipse e;
    EXPECT_FALSE(e.hit(DoublePoint(0, 0), nullptr, 100));
    // A default-built ellipse has no size; its end points must still come out as plain zeros.
    EXPECT_EQ(e.getEndPoints().first.x, 0.0);
    EXPECT_EQ(e.getEndPoints().second.y, 0.0);
}

TEST(DXFEntities, EllipseBoxAndFlip)
{
    DxfEllipseData d;
    d.mx = -2; // axis point: the centre minus the DXF axis (2, 0)
    d.ratio = 0.5;
    d.angle2 = 2 * kPi;
    DXFEllipse e(d);
    DoubleRect b = e.getBoundingBox();
    EXPECT_NEAR(b.minX, -2, kEps);
    EXPECT_NEAR(b.maxX, 2, kEps);
    EXPECT_NEAR(b.minY, -1, kEps);
    EXPECT_NEAR(b.maxY, 1, kEps);
    double dist = 0;
    EXPECT_TRUE(e.hit(DoublePoint(0, 1), &dist, 1e-6));
    e.scale(1, 4); // the minor axis becomes 4, the major stays 2
    // The ratio is 4 / 2. It may rise above 1, as the axes are not exchanged when the minor one
    // becomes the longer.
    EXPECT_NEAR(e._ratio, 2.0, kEps);
}

TEST(DXFEntities, BezierFlipYMirrors)
{
    DXFBezierSpline b(DoublePoint(0, 1), DoublePoint(1, 2), DoublePoint(2, 3), DoublePoint(3, 4));
    b.flipY();
    EXPECT_EQ(b._cpts[0].y, -1);
    EXPECT_EQ(b._cpts[3].y, -4);
    b.swapEndPoints();
    EXPECT_EQ(b._cpts[0].x, 3);
    // All four control points change order, not just the outer two. Swapping the ends alone would
    // leave the handles crossed and alter the curve.
    EXPECT_EQ(b._cpts[1].x, 2);
}

TEST(DXFEntities, PolylineBoxAndCopy)
{
    DXFPolyline empty;
    // With no children there is nothing to take a minimum from, so the box falls back to zeros
    // instead of inverted limits.
    const DoubleRect z = empty.getBoundingBox();
    EXPECT_EQ(z.minX, 0);
    EXPECT_EQ(z.maxY, 0);
    DXFPolyline p;
    p.append(new DXFLine(DxfLineData{0, 0, 0, 1, 1, 0}));
    p.append(new DXFLine(DxfLineData{1, 1, 0, 3, -2, 0}));
    // The caller owns the copy. Asking it for its box through the base pointer shows that the
    // children came along: x reaches 3 and y goes down to -2, both from the second line.
    std::unique_ptr<DXFEntity> copy(DXFEntity::copyEntity(&p));
    ASSERT_TRUE(copy);
    const DoubleRect b = copy->getBoundingBox();
    EXPECT_EQ(b.maxX, 3);
    EXPECT_EQ(b.minY, -2);
}

TEST(DXFCommon, UnitsAndNames)
{
    const DXFCommon& c = DXFCommon::s_rInstance;
    // The factors are compared exactly, so a stored constant and one computed from others may
    // differ in the last bit and fail here.
    EXPECT_EQ(c.getMeasurementUnitConversionFactor(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES,
                                                   E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_MILLIMETERS),
              25.4);
    EXPECT_EQ(10 * c.getMeasurementUnitConversionFactor(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_MILLIMETERS,
                                                        E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_CENTIMETERS),
              1.0);
    EXPECT_EQ(c.getMeasurementUnitConversionFactor(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_CENTIMETERS,
                                                   E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES),
              0.39370078740157477);
    // An unknown unit gives factor 1, which leaves sizes as they are.
    EXPECT_EQ(c.getMeasurementUnitConversionFactor(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE(3),
                                                   E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES),
              1.0);
    EXPECT_EQ(c.getMeasurementUnitName(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_CENTIMETERS), QStringLiteral("cm"));
    EXPECT_EQ(c.getMeasurementUnitName(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE(7)), QStringLiteral("Bad Unit"));
    const DXFEntityStrings& s = DXFEntityStrings::s_rInstance;
    // The flags are bits: 5 is 1 + 4 and names Closed and Rational. A bit without a name here,
    // such as 16, gives an empty text, which differs from the explicit message for 0.
    EXPECT_EQ(s.getSplineFlagStr(5), QStringLiteral("\t\tClosed\n\t\tRational\n"));
    EXPECT_EQ(s.getSplineFlagStr(16), QString());
    EXPECT_EQ(s.getSplineFlagStr(0), QStringLiteral("No flags set."));
    EXPECT_EQ(s.getEntityTypeName(E_DXF_ENTITY_TYPE(8)), QStringLiteral("Uninitialized"));
    EXPECT_EQ(s.getEntityTypeName(E_DXF_ENTITY_TYPE_BEZIER_SPLINE), QStringLiteral("BezierSpline"));
    EXPECT_EQ(s.getPolylineEntityTypeStr(E_DXF_POLYLINE_ENTITY_TYPE_LWPOLYLINE), QStringLiteral("LWPOLYLINE"));
}

} // namespace

// Spline validation and the conversion into cubic Bezier pieces.
#include "curves/SplineUtil.h"
#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Builds splines from short lists of knots and points, then checks which error codes validation
// collects and which cubic pieces the conversion returns. The spline helper announces the counts
// first and adds the values one by one, and Pieces owns the converted list for the length of a
// test. Curves that a cubic can hold exactly are compared to 1e-12; rational and higher degree
// ones are held to looser tolerances. A Point's weight defaults to 1, so a plain pair gives a
// non-rational spline.
struct Point {
    double x, y, w = 1;
};

// A negative announcedPoints announces the real number of points. Another value makes the
// announced count differ from the points that are added, while the knot count stays true.
std::unique_ptr<DXFSpline> spline(unsigned degree, const QList<double>& knots, const QList<Point>& points,
                                  int announcedPoints = -1)
{
    DxfSplineData d;
    d.degree = degree;
    d.nKnots = unsigned(knots.size());
    d.nControl = announcedPoints < 0 ? unsigned(points.size()) : unsigned(announcedPoints);
    auto s = std::make_unique<DXFSpline>(d);
    for (double k : knots)
        s->addKnot(k);
    for (const Point& p : points)
        s->addControlPoint(DxfControlPointData{p.x, p.y, 0, p.w});
    return s;
}

// The conversion hands out raw pointers that the caller has to delete. A copy of this struct would
// delete them a second time, so build it in place as the tests do.
struct Pieces {
    explicit Pieces(QList<DXFBezierSpline*> l) : list(l) {}
    ~Pieces() { qDeleteAll(list); }
    QList<DXFBezierSpline*> list;
};

TEST(DXFSpline, Validation)
{
    struct Case {
        unsigned degree;
        QList<double> knots;
        QList<Point> points;
        int announced;
        QList<E_DXF_ERROR> codes;
        const char* label;
    };
    const QList<Point> four = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
    // A spline needs points + degree + 1 knots. Four points of degree 3 fit the eight knots, but
    // announcing five asks for nine, so that one wrong number gives two codes. The row with too
    // few points carries 3 + 3 + 1 = 7 knots, so its knot count adds no second code.
    const Case cases[] = {
        {3, {0, 0, 0, 0, 1, 1, 1, 1}, four, -1, {}, "a cubic"},
        {3, {0, 0, 0, 0, 1, 1, 1, 1}, four, 5, {E_DXF_ERROR_SPLINE_CONTROL_POINT_COUNT_MISMATCH,
                                                E_DXF_ERROR_SPLINE_INVALID_KNOT_COUNT}, "one point announced too many"},
        {3, {0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 1}, {2, 0}}, -1,
         {E_DXF_ERROR_SPLINE_TOO_FEW_CONTROL_POINTS}, "too few points"},
        {1, {0, 0.5, 0.4, 1}, {{0, 0}, {1, 1}}, -1, {E_DXF_ERROR_SPLINE_KNOTS_NOT_ASCENDING}, "knots out of order"},
        {1, {0, 0.5, 0.5, 0.5, 1}, {{0, 0}, {1, 1}, {2, 0}}, -1, {E_DXF_ERROR_SPLINE_KNOT_MULTIPLICITY},
         "interior run of three"},
        {3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 1}, {NAN, 1}, {3, 0}}, -1, {E_DXF_ERROR_NOT_FINITE}, "nan point"},
        {3, {0, 0, 0, 0, 1e300, 1e300, 1e300, 1e300}, four, -1, {E_DXF_ERROR_NOT_FINITE}, "knot 1e300"},
        {3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 1, 0}, {2, 1}, {3, 0}}, -1, {E_DXF_ERROR_NOT_FINITE},
         "weight 0: the kernel refuses it"},
        {0, {0, 1, 2}, {{0, 0}, {1, 1}}, -1, {E_DXF_ERROR_NOT_FINITE}, "degree 0"},
    };
    for (const Case& c : cases) {
        auto s = spline(c.degree, c.knots, c.points, c.announced);
        s->validateEntityData();
        // The whole list is compared, so an extra code or another order fails just as a missing
        // code does.
        EXPECT_EQ(s->errorList().errors(), c.codes) << c.label;
    }
    // Six zeros only: the end value may repeat without limit.
    auto zeros = spline(1, {0, 0, 0, 0, 0, 0}, {{0, 0}});
    // One point of degree 1 would take three knots, not six, so other codes may turn up here. Only
    // the absence of the multiplicity code is checked.
    zeros->validateEntityData();
    EXPECT_FALSE(zeros->errorList().errors().contains(E_DXF_ERROR_SPLINE_KNOT_MULTIPLICITY));
}

TEST(DXFSpline, OneCubicIsItsControlPolygon)
{
    // With each end knot repeated four times and no inner knot, the curve is a single Bezier piece
    // already, so its control points must come through unchanged.
    auto s = spline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    Pieces p(s->convertToBeziers());
    ASSERT_EQ(p.list.size(), 1);
    const double expected[4][2] = {{0, 0}, {1, 2}, {3, 2}, {4, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.list[0]->_cpts[i].x, expected[i][0], 1e-12);
        EXPECT_NEAR(p.list[0]->_cpts[i].y, expected[i][1], 1e-12);
    }
    EXPECT_EQ(p.list[0]->name(), QStringLiteral("BezierSpline"));
    EXPECT_TRUE(p.list[0]->isValid());
}

TEST(DXFSpline, QuadraticIsRaisedExactly)
{
    // Raising the degree puts the handles two thirds of the way towards the middle point, at (2/3,
    // 4/3) and (4/3, 4/3). At t = 1/2 the height is then 3/8 * (4/3 + 4/3) = 1.
    auto s = spline(2, {0, 0, 0, 1, 1, 1}, {{0, 0}, {1, 2}, {2, 0}});
    Pieces p(s->convertToBeziers());
    ASSERT_EQ(p.list.size(), 1);
    // The parabola's point at t = 1/2 is (1, 1); the raised cubic holds it.
    const DoublePoint mid = SplineUtil::eval(p.list[0]->_cpts, 0.5);
    EXPECT_NEAR(mid.x, 1, 1e-12);
    EXPECT_NEAR(mid.y, 1, 1e-12);
    EXPECT_NEAR(p.list[0]->_cpts[3].x, 2, 1e-12);
}

TEST(DXFSpline, TwoPiecesMeetAtTheInnerKnot)
{
    // Five points of degree 3 take nine knots, and the single inner knot at 0.5 leaves two spans,
    // one for each piece.
    auto s = spline(3, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, {{0, 0}, {1, 2}, {2, -1}, {3, 2}, {4, 0}});
    Pieces p(s->convertToBeziers());
    ASSERT_EQ(p.list.size(), 2);
    // The joint is compared between the two pieces and not with a fixed point: a gap fails,
    // wherever the curve passes.
    EXPECT_NEAR(p.list[0]->_cpts[3].x, p.list[1]->_cpts[0].x, 1e-12);
    EXPECT_NEAR(p.list[0]->_cpts[3].y, p.list[1]->_cpts[0].y, 1e-12);
    EXPECT_NEAR(p.list[1]->_cpts[3].x, 4, 1e-12);
}

TEST(DXFSpline, DegreeOneOfFivePoints)
{
    // The seven knots hold the values 0 to 4, which makes four spans and so one piece for each
    // segment.
    auto s = spline(1, {0, 0, 1, 2, 3, 4, 4}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 3}});
    s->validateEntityData();
    EXPECT_TRUE(s->isValid());
    Pieces p(s->convertToBeziers());
    ASSERT_EQ(p.list.size(), 4);
    // Each piece is a straight segment between consecutive points, its handles on it.
    const double ends[5][2] = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.list[i]->_cpts[0].x, ends[i][0], 1e-12);
        EXPECT_NEAR(p.list[i]->_cpts[0].y, ends[i][1], 1e-12);
        EXPECT_NEAR(p.list[i]->_cpts[3].x, ends[i + 1][0], 1e-12);
        EXPECT_NEAR(p.list[i]->_cpts[3].y, ends[i + 1][1], 1e-12);
        // A cubic passes the middle of its ends at t = 1/2 only if its two handles add up to the
        // same sum as the ends, as handles at the thirds do. Right ends alone would not show this.
        const DoublePoint mid = SplineUtil::eval(p.list[i]->_cpts, 0.5);
        EXPECT_NEAR(mid.x, (ends[i][0] + ends[i + 1][0]) / 2, 1e-12);
        EXPECT_NEAR(mid.y, (ends[i][1] + ends[i + 1][1]) / 2, 1e-12);
    }
}

TEST(DXFSpline, RationalQuarterCircleWithinTolerance)
{
    // This weight on the corner point makes the quadratic an exact quarter of the unit circle.
    // Plain cubics can only come close to it, so the radius is sampled at 21 places on each piece
    // and allowed to be off by 1e-4.
    const double w = std::sqrt(0.5);
    auto s = spline(2, {0, 0, 0, 1, 1, 1}, {{1, 0}, {1, 1, w}, {0, 1}});
    s->validateEntityData();
    EXPECT_TRUE(s->isValid());
    Pieces p(s->convertToBeziers());
    ASSERT_FALSE(p.list.isEmpty());
    EXPECT_NEAR(p.list.first()->_cpts[0].x, 1, 1e-9);
    EXPECT_NEAR(p.list.last()->_cpts[3].y, 1, 1e-9);
    for (DXFBezierSpline* b : p.list)
        for (int i = 0; i <= 20; ++i) {
            const DoublePoint q = SplineUtil::eval(b->_cpts, i / 20.0);
            EXPECT_NEAR(std::hypot(q.x, q.y), 1.0, 1e-4);
        }
}

TEST(DXFSpline, HigherDegreeIsApproximated)
{
    // A quartic does not in general fit into one cubic, so the number of pieces is left open and
    // just the two ends are fixed.
    auto s = spline(4, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, {{0, 0}, {1, 3}, {2, -3}, {3, 3}, {4, 0}});
    Pieces p(s->convertToBeziers());
    ASSERT_FALSE(p.list.isEmpty());
    EXPECT_NEAR(p.list.first()->_cpts[0].x, 0, 1e-9);
    EXPECT_NEAR(p.list.last()->_cpts[3].x, 4, 1e-9);
}

TEST(DXFSpline, RefusedByTheKernelGivesNoPieces)
{
    // The number of knots is right for four cubic points, but all of them are equal, so there is
    // no span to convert. The caller gets an empty list.
    auto s = spline(3, {0, 0, 0, 0, 0, 0, 0, 0}, {{0, 0}, {1, 1}, {2, 1}, {3, 0}});
    EXPECT_TRUE(Pieces(s->convertToBeziers()).list.isEmpty());
}

} // namespace

// The kernel layer's own B-spline: evaluation, structure edits and the length parameter.
#include "platform/nurbs/Spline.h"
#include "platform/nurbs/CubicFit.h"
#include "platform/nurbs/CurveQueries.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace splinetest {

using nurbs::Spline;
using nurbs::Vec3;

namespace {

void expectNear(const Vec3& a, const Vec3& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

Spline wave()
{
    // A cubic of three spans in the xy plane with z riding along.
    return Spline(3, {{0, 0, 0}, {1, 2, 1}, {3, 3, 2}, {4, 0, 1}, {6, -1, 0}, {7, 1, 0}},
                  {0, 0, 0, 0, 1, 2, 3, 3, 3, 3});
}

} // namespace

TEST(Spline, BezierEvaluatesBernstein)
{
    Spline b = Spline::cubicBezier({0, 0}, {1, 2}, {3, 2}, {4, 0});
    double t = 0.3, s = 1 - t;
    Vec3 want = Vec3(0, 0) * (s * s * s) + Vec3(1, 2) * (3 * s * s * t) + Vec3(3, 2) * (3 * s * t * t) +
                Vec3(4, 0) * (t * t * t);
    expectNear(b.point(0.3), want);
    Vec3 p, d;
    b.derivatives(0.0, &p, &d);
    expectNear(d, Vec3(3, 6, 0));
}

TEST(Spline, RejectsInconsistentDescriptions)
{
    EXPECT_FALSE(Spline(3, {{0, 0}, {1, 1}}, {0, 0, 1, 1}).isValid());
    EXPECT_FALSE(Spline(1, {{0, 0}, {1, 1}}, {0, 1, 0, 1}).isValid());
    EXPECT_FALSE(Spline(1, {{0, 0}, {1, 1}}, {0, 0, 1, 1}, {1.0, -1.0}).isValid());
    EXPECT_FALSE(Spline(1, {{0, 0}, {1, 1}}, {0, 0, 0, 0}).isValid());
}

TEST(Spline, ArcLiesOnItsCircle)
{
    Spline a = Spline::arc({5, 5, 0}, 3.0, 30.0, 300.0);
    ASSERT_TRUE(a.isValid());
    for (int k = 0; k <= 50; ++k) {
        Vec3 p = a.point(a.startParam() + (a.endParam() - a.startParam()) * k / 50);
        EXPECT_NEAR(std::hypot(p.x - 5, p.y - 5), 3.0, 1e-12);
    }
    expectNear(a.startPoint(), Vec3(5 + 3 * std::cos(M_PI / 6), 5 + 3 * std::sin(M_PI / 6), 0));
    Vec3 c;
    double r;
    EXPECT_TRUE(a.isCircularArc(1e-6, &c, &r));
    EXPECT_NEAR(r, 3.0, 1e-9);
}

TEST(Spline, LengthParameterMeasuresLength)
{
    Spline a = Spline::arc({0, 0, 0}, 10.0, 0.0, 90.0);
    ASSERT_TRUE(a.reparametrizeByArcLength());
    EXPECT_NEAR(a.startParam(), 0.0, 1e-15);
    EXPECT_NEAR(a.endParam(), 5 * M_PI, 1e-9);
    // The point at distance s is at angle s / r.
    for (double s : {0.0, 1.0, 3.3, 7.7, 5 * M_PI}) {
        Vec3 p = a.point(s);
        EXPECT_NEAR(std::atan2(p.y, p.x), s / 10.0, 1e-10) << s;
    }
    Vec3 d;
    a.derivatives(2.0, nullptr, &d);
    EXPECT_NEAR(d.length(), 1.0, 1e-9);

    Spline w = wave();
    double len = w.length();
    ASSERT_TRUE(w.reparametrizeByArcLength());
    EXPECT_NEAR(w.endParam(), len, 1e-9);
    EXPECT_NEAR(w.lengthBetween(0, 2.5), 2.5, 1e-8);

    Spline l = Spline::line({1, 1, 0}, {4, 5, 0});
    ASSERT_TRUE(l.reparametrizeByArcLength());
    EXPECT_EQ(l.endParam(), 5.0);
    expectNear(l.point(2.5), Vec3(2.5, 3, 0));
}

// Lengths of polynomial quadratics and cubics come from each span's derivative
// polynomial: they agree with the same curve raised to degree 4, whose lengths
// come from the basis itself, span by span and along the length parameter.
TEST(Spline, PolynomialSpansMeasureAsTheBasisDoes)
{
    const struct {
        const char* label;
        Spline curve;
    } rows[] = {
        {"wave of three spans", wave()},
        {"spans of uneven widths", Spline(3, {{0, 0, 0}, {1, 2, 1}, {3, 3, 2}, {4, 0, 1}, {6, -1, 0}, {7, 1, 0}},
                                          {0, 0, 0, 0, 0.2, 1.7, 4, 4, 4, 4})},
        {"quadratic of two spans", Spline(2, {{0, 0, 0}, {2, 4, 0}, {5, -1, 0}, {6, 3, 0}}, {0, 0, 0, 0.3, 1, 1, 1})},
        {"Bezier with a cusp", Spline::cubicBezier({0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0})},
        {"straight Bezier of uneven speed", Spline::cubicBezier({0, 0, 0}, {0.1, 0.2, 0}, {0.2, 0.4, 0}, {3, 6, 0})},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(row.curve.isValid()) << row.label;
        Spline fast = row.curve, basis = row.curve;
        basis.elevateDegree(4);
        ASSERT_EQ(basis.degree(), 4) << row.label;
        const double len = basis.length();
        EXPECT_NEAR(fast.length(), len, 1e-12 * len) << row.label;
        ASSERT_TRUE(fast.reparametrizeByArcLength()) << row.label;
        ASSERT_TRUE(basis.reparametrizeByArcLength()) << row.label;
        EXPECT_NEAR(fast.endParam(), basis.endParam(), 1e-11 * len) << row.label;
        for (int i = 0; i <= 16; ++i) {
            const double t = len * i / 16;
            expectNear(fast.point(t), basis.point(t), 1e-9);
            EXPECT_NEAR(fast.lengthBetween(0, t), basis.lengthBetween(0, t), 1e-11 * len) << row.label << " " << t;
        }
    }
    // The straight one is as long as its chord; the parabola y = x^2 over
    // [0, 1] (a quadratic Bezier) as its closed form.
    EXPECT_NEAR(rows[4].curve.length(), std::sqrt(45.0), 1e-12);
    const Spline parabola(2, {{0, 0, 0}, {0.5, 0, 0}, {1, 1, 0}}, {0, 0, 0, 1, 1, 1});
    EXPECT_NEAR(parabola.length(), (2 * std::sqrt(5.0) + std::asinh(2.0)) / 4, 1e-12);
}

TEST(Spline, KnotInsertionKeepsTheShape)
{
    Spline w = wave();
    Spline k = w;
    k.insertKnot(1.5);
    k.insertKnot(1.5);
    k.insertKnot(0.25);
    EXPECT_EQ(k.controlPointCount(), w.controlPointCount() + 3);
    for (int i = 0; i <= 30; ++i)
        expectNear(k.point(i * 0.1), w.point(i * 0.1));
}

TEST(Spline, SplitKeepsParametersAndShape)
{
    for (bool byLength : {false, true}) {
        Spline w = wave();
        if (byLength)
            w.reparametrizeByArcLength();
        double a = w.startParam(), b = w.endParam(), t = a + 0.4 * (b - a);
        Spline after, first = w;
        ASSERT_TRUE(first.split(t, after));
        EXPECT_DOUBLE_EQ(first.startParam(), a);
        EXPECT_NEAR(first.endParam(), t, 1e-12);
        EXPECT_NEAR(after.startParam(), t, 1e-12);
        EXPECT_NEAR(after.endParam(), b, 1e-12);
        for (int i = 0; i <= 10; ++i) {
            double u = a + (t - a) * i / 10, v = t + (b - t) * i / 10;
            expectNear(first.point(u), w.point(u), 1e-8);
            expectNear(after.point(v), w.point(v), 1e-8);
        }
        Spline none;
        EXPECT_FALSE(first.split(a, none));
    }
}

TEST(Spline, TrimReverseJoin)
{
    Spline w = wave();
    Spline t = w;
    ASSERT_TRUE(t.trim(0.5, 2.25));
    expectNear(t.startPoint(), w.point(0.5));
    expectNear(t.endPoint(), w.point(2.25));

    Spline r = w;
    r.reverse();
    expectNear(r.startPoint(), w.endPoint());
    expectNear(r.point(1.0), w.point(2.0));

    Spline a = Spline::line({0, 0}, {1, 0});
    Spline b = Spline::cubicBezier({1, 0}, {2, 0}, {2, 1}, {2, 2});
    ASSERT_TRUE(a.join(b));
    EXPECT_EQ(a.degree(), 3);
    expectNear(a.startPoint(), Vec3(0, 0));
    expectNear(a.endPoint(), Vec3(2, 2));
    expectNear(a.point(1.5), b.point(0.5));
}

TEST(Spline, BezierPiecesAndElevationKeepTheShape)
{
    Spline w = wave();
    auto pieces = w.bezierPieces();
    ASSERT_EQ(pieces.size(), 3u);
    expectNear(pieces[1].points[0], w.point(1.0));
    expectNear(pieces[2].points[3], w.endPoint());

    Spline a = Spline::arc({0, 0}, 2.0, 0, 180);
    Spline e = a;
    e.elevateDegree(3);
    EXPECT_EQ(e.degree(), 3);
    for (int i = 0; i <= 20; ++i) {
        double u = a.startParam() + (a.endParam() - a.startParam()) * i / 20;
        expectNear(e.point(u), a.point(u), 1e-12);
    }
}

TEST(Spline, TransformMovesControlPoints)
{
    Spline l = Spline::line({1, 0, 0}, {2, 0, 0});
    double m[9] = {2, 0, 0, 0, 3, 0, 0, 0, 1};
    l.transform(m, {1, 1, 0});
    expectNear(l.startPoint(), Vec3(3, 1, 0));
    expectNear(l.endPoint(), Vec3(5, 1, 0));
}

TEST(Spline, ExtendRunsAlongTheEndTangent)
{
    Spline l = Spline::cubicBezier({0, 0}, {1, 1}, {2, 1}, {3, 1});
    ASSERT_TRUE(l.extend(2.0, false));
    expectNear(l.endPoint(), Vec3(5, 1, 0), 1e-9);
    ASSERT_TRUE(l.extend(1.0, true));
    Vec3 s = l.startPoint();
    EXPECT_NEAR(s.x, -std::sqrt(0.5), 1e-9);
}

TEST(CubicFit, FollowsTheEndTangentsAndThePoints)
{
    std::vector<Vec3> pts;
    for (int i = 0; i <= 40; ++i) {
        double a = M_PI * i / 40;
        pts.emplace_back(20 * std::cos(a), 20 * std::sin(a), 7.0);
    }
    Spline s;
    ASSERT_TRUE(nurbs::CubicFit::fit(pts, {0, 1, 0}, {0, -1, 0}, 4, s));
    expectNear(s.startPoint(), Vec3(20, 0, 0));
    expectNear(s.endPoint(), Vec3(-20, 0, 0), 1e-9);
    Vec3 d;
    s.derivatives(s.startParam(), nullptr, &d);
    EXPECT_NEAR(d.normalized().y, 1.0, 1e-9);
    for (const Vec3& p : pts) {
        double t, dist;
        nurbs::CurveQueries::closestPoint(s, {p.x, p.y, 0}, &t, &dist);
        EXPECT_LT(dist, 0.05);
    }
}

TEST(CubicFit, RefusesWhatCannotBeFitted)
{
    std::vector<Vec3> pts = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
    Spline s;
    for (int segments : {0, -3})
        EXPECT_FALSE(nurbs::CubicFit::fit(pts, {1, 0, 0}, {1, 0, 0}, segments, s));
    EXPECT_FALSE(nurbs::CubicFit::fit({{0, 0}, {1, 1}, {2, 0}}, {1, 0, 0}, {1, 0, 0}, 1, s));
    EXPECT_FALSE(nurbs::CubicFit::fit(pts, {1, 0, 0}, {1, 0, 0}, 10, s));
    EXPECT_FALSE(s.isValid());
}

// A line whose length overflows (points near the range of doubles) cannot be
// parametrised by length, and evaluating any curve at a parameter that is not
// a number stays inside its control points (run under the address sanitizer
// this read past them).
TEST(Spline, OverflowingLengthAndNanParametersStayInBounds)
{
    Spline huge = Spline::line({0, 0, 0}, {1e300, 10, 0});
    EXPECT_FALSE(huge.reparametrizeByArcLength());
    Spline plain = Spline::line({0, 0, 0}, {10, 0, 0});
    ASSERT_TRUE(plain.reparametrizeByArcLength());
    for (const Spline* s : {&huge, &plain}) {
        Vec3 p, d;
        s->derivatives(std::nan(""), &p, &d);
        s->derivatives(-std::numeric_limits<double>::infinity(), &p, &d);
        s->derivatives(std::numeric_limits<double>::infinity(), &p, &d);
    }
    EXPECT_NEAR(plain.length(), 10.0, 1e-9);
}

// A curve whose speed overflows or is not a number anywhere (control points
// near the range of doubles, or not numbers) has no length to refine: the
// measure gives up at once instead of halving every span to the bottom (which
// took about a second per curve, and an outline read from a file can hold
// hundreds). A finite curve is measured as before.
TEST(Spline, LengthOfACurveWithoutAFiniteSpeedEndsAtOnce)
{
    struct Case {
        const char* label;
        Spline spline;
    } cases[] = {
        {"overflowing cubic", Spline::cubicBezier({0, 0, 0}, {1e200, 0, 0}, {0, -1e200, 0}, {10, 10, 0})},
        {"arc of an overflowing radius", Spline::arc({0, 0, 0}, 1e300, 10, 350)},
    };
    const auto started = std::chrono::steady_clock::now();
    for (Case& c : cases) {
        ASSERT_TRUE(c.spline.isValid()) << c.label;
        // An outline update builds, bounds and measures each curve a few times.
        for (int pass = 0; pass < 4; ++pass) {
            EXPECT_FALSE(std::isfinite(c.spline.length())) << c.label;
            EXPECT_FALSE(c.spline.reparametrizeByArcLength()) << c.label;
        }
    }
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 0.5);

    Spline finite = Spline::cubicBezier({0, 0, 0}, {0, 1e6, 0}, {10, -1e6, 0}, {10, 0, 0});
    EXPECT_TRUE(std::isfinite(finite.length()));
    EXPECT_GT(finite.length(), 1e6);
    EXPECT_TRUE(finite.reparametrizeByArcLength());
}

} // namespace splinetest

namespace splinetest {

// Setting a control point where it already is keeps the length table only while the table is
// what rebuilding it gives; after a move or a knot insertion it is rebuilt as before. The
// points must then agree to the bit with a copy whose table was rebuilt (by an identity
// transform).
TEST(Spline, ControlPointSetInPlaceRebuildsAStaleTable)
{
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    struct Case {
        const char* label;
        void (*edit)(Spline&);
    };
    const Case cases[] = {
        {"fresh", [](Spline&) {}},
        {"translated", [](Spline& s) { s.translate({0.1234567, -3.3, 0}); }},
        {"knot inserted", [](Spline& s) { s.insertKnot(0.37 * s.endParam()); }},
    };
    for (const Case& c : cases) {
        Spline s = Spline::cubicBezier({0.3, 0.1}, {1.7, 2.9}, {3.1, 2.3}, {4.9, 0.2});
        ASSERT_TRUE(s.reparametrizeByArcLength());
        c.edit(s);
        Spline rebuilt = s;
        rebuilt.transform(identity, {});
        s.setControlPoint(0, s.controlPoints().front(), s.weight(0));
        for (int k = 0; k <= 50; ++k) {
            const double t = s.endParam() * k / 50;
            const Vec3 a = s.point(t), b = rebuilt.point(t);
            EXPECT_TRUE(a.x == b.x && a.y == b.y) << c.label << " at " << t;
        }
    }
}

} // namespace splinetest

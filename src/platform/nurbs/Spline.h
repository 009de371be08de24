// The curve kernel layer's B-spline: control points with x, y, z and a weight, a clamped
// knot vector and an optional arc-length table, so that the parameter can measure length.
#pragma once

#include "platform/nurbs/Box.h"
#include "platform/nurbs/Vec3.h"

#include <vector>

namespace nurbs {

struct SpanSpeed;

// One Bezier piece of a spline: degree + 1 control points with their weights.
struct BezierPiece {
    std::vector<Vec3> points;
    std::vector<double> weights;
};

// Highest degree a curve or surface may have.
constexpr int MaxDegree = 15;

class Spline {
public:
    Spline() = default;
    // A spline from a full clamped knot vector (points + degree + 1 knots). Weights may be
    // empty (all 1). An inconsistent description gives an invalid spline.
    Spline(int degree, std::vector<Vec3> points, std::vector<double> knots, std::vector<double> weights = {});

    // Makers. The line and the Bezier run over [0, 1] until reparametrised; the arc runs
    // counter-clockwise in its xy plane from startDeg to endDeg (an equal pair is a full circle);
    // the ellipse is the full ellipse from the end of its first axis.
    static Spline line(const Vec3& a, const Vec3& b);
    static Spline cubicBezier(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3);
    static Spline arc(const Vec3& centre, double radius, double startDeg, double endDeg);
    static Spline ellipse(const Vec3& centre, const Vec3& axisA, const Vec3& axisB, double radiusA,
                          double radiusB);
    // The elliptic arc centre + ra cos(a) axisA + rb sin(a) axisB for a from startDeg over sweepDeg
    // (0 < sweepDeg <= 360) as rational quadratic pieces of at most a quarter turn.
    static Spline ellipticArc(const Vec3& centre, const Vec3& axisA, const Vec3& axisB, double radiusA,
                              double radiusB, double startDeg, double sweepDeg);
    // A spline from distinct knots and multiplicities (degree + 1 at both ends for a clamped curve).
    static Spline fromKnotRuns(int degree, std::vector<Vec3> points, const std::vector<double>& values,
                               const std::vector<int>& multiplicities, std::vector<double> weights = {});

    bool isValid() const { return m_degree >= 1 && !m_points.empty(); }
    int degree() const { return m_degree; }
    bool isRational() const;
    int controlPointCount() const { return int(m_points.size()); }
    const std::vector<Vec3>& controlPoints() const { return m_points; }
    // Weights, one per control point (all 1 for a polynomial spline).
    std::vector<double> weights() const;
    double weight(int i) const { return m_weights.empty() ? 1.0 : m_weights[size_t(i)]; }
    void setControlPoint(int i, const Vec3& p, double w = 1.0);
    // The knot vector in the curve's own parameter (arc length when reparametrised).
    std::vector<double> knots() const;
    // Distinct knot values in order, with their multiplicities when asked.
    std::vector<double> distinctKnots(std::vector<int>* multiplicities = nullptr) const;

    // The parameter interval.
    double startParam() const;
    double endParam() const;
    bool hasLengthParameter() const { return !m_tableS.empty() || m_lengthExact; }

    Vec3 point(double t) const;
    // Point and derivatives with respect to the parameter; fromLeft takes the limit from below
    // at a knot (the incoming tangent of a corner).
    void derivatives(double t, Vec3* p, Vec3* d1, Vec3* d2 = nullptr, bool fromLeft = false) const;
    Vec3 startPoint() const { return point(startParam()); }
    Vec3 endPoint() const { return point(endParam()); }
    bool isClosed(double tolerance) const { return startPoint().distanceTo(endPoint()) <= tolerance; }
    bool isLinear(double tolerance) const;
    // Centre and radius when the spline is a circular arc in a plane parallel to xy.
    bool isCircularArc(double tolerance, Vec3* centre = nullptr, double* radius = nullptr) const;

    // Length of the parameter sub-interval [a, b] by Gauss quadrature over the spans.
    double lengthBetween(double a, double b) const;
    double length() const { return lengthBetween(startParam(), endParam()); }
    // A box around the control polygon (always holds the curve).
    Box hullBox() const;
    Box sampledBox(double a, double b, int samples) const;

    // Structure. Parameters are the curve's own.
    void insertKnot(double t, int times = 1);
    // Cuts at t (strictly inside): this keeps [start, t], after gets [t, end].
    bool split(double t, Spline& after);
    // Keeps [a, b] (a < b inside the interval).
    bool trim(double a, double b);
    // Appends other (whose start should be at this end); other's parameter continues this one's.
    // With a gap the two ends are moved to their midpoint first.
    bool join(const Spline& other);
    void reverse();
    // Applies p' = m * p + t with m row-major 3 x 3.
    void transform(const double m[9], const Vec3& translation);
    void translate(const Vec3& v);
    std::vector<BezierPiece> bezierPieces() const;
    void elevateDegree(int degree);
    // Makes the parameter measure length from 0: exact for lines and polylines, tabulated
    // (and refined by Newton steps on evaluation) otherwise.
    bool reparametrizeByArcLength();
    // Drops the length table: the parameter becomes the spline's own again.
    void clearLengthParameter();
    // Extends the start (atStart) or the end by about distance along the end tangent, as a
    // straight run joined with tangent continuity.
    bool extend(double distance, bool atStart);

    // Conversion between the curve parameter and the parameter of the underlying polynomial
    // pieces; equal when there is no length table.
    double toInner(double t) const;
    double toOuter(double u) const;
    // The point at a parameter of the polynomial pieces: no length lookup, for samples whose
    // spacing along the curve does not matter.
    Vec3 innerPoint(double u) const;
    const std::vector<double>& innerKnots() const { return m_knots; }

private:
    int findSpan(double u) const;
    int findSpanLeft(double u) const;
    void innerDerivatives(double u, Vec3* p, Vec3* d1, Vec3* d2, bool fromLeft) const;
    double innerLength(double a, double b) const;
    // The length over [lo, hi], which lie in one knot span.
    double spanLength(double lo, double hi) const;
    // For a polynomial spline of degree 2 or 3, the derivative polynomial of
    // the span that holds [lo, hi]; false for other curves or an interval
    // across a knot.
    bool polynomialSpan(double lo, double hi, SpanSpeed* out) const;
    static double polynomialLength(const SpanSpeed& fast, double lo, double hi);
    void insertInnerKnot(double u, int times);
    bool splitInner(double u, Spline& after);
    void splitTable(double t, double u, Spline& after);
    void refreshTable();
    void shiftParameter(double delta);
    double speed(double u) const;

    int m_degree = 0;
    std::vector<Vec3> m_points;
    std::vector<double> m_weights; // empty: all 1
    std::vector<double> m_knots;   // inner parameter
    // Arc-length table: parameter values m_tableS[i] at inner values m_tableU[i], increasing.
    std::vector<double> m_tableS;
    std::vector<double> m_tableU;
    std::vector<double> m_tableL; // present length of the piece from node i to node i + 1
    std::vector<double> m_tableV; // speed |dC/du| at node i
    bool m_lengthExact = false;   // the inner parameter itself measures length
    // The points or spans changed since the table was built, in ways that keep the lengths.
    bool m_tableStale = false;
};

} // namespace nurbs

// The Bezier and arc toolkit.
#include "curves/SplineUtil.h"

#include "constraints/Vertex.h"
#include "constraints/VertexCarving.h"
#include "geometry/BezierUtil.h"
#include "geometry/CurveFit.h"

#include <algorithm>
#include <cmath>
#include <complex>

// Turns lines, arcs, Beziers and ellipses into point lists, intersects and splits cubic Beziers,
// and fits curves to runs of points. The plot methods append to the caller's list; where they take
// addEnd, passing false leaves out the final point, so that joined segments do not repeat it.
// Splitting at a point takes candidate parameters from findIntersection, tests them with eval and
// cuts with the split by parameter. Both splineFit methods call fitSpline piece after piece and
// consume the caller's points as they go.
void SplineUtil::plotLine(QList<TykMath::Point3d>& list, DoublePoint from, DoublePoint to, double step,
                          bool addEnd)
{
    double dx = to.x - from.x, dy = to.y - from.y;
    if (!(step > 0.0))
        return;
    // Rounding up keeps the spacing at or below step: from (0,0) to (3,4) at step 2, 5 / 2 gives 3
    // pieces of 5/3. A line of no length adds nothing, not even its end.
    double n = std::ceil(std::hypot(dx, dy) / step);
    if (n <= 0.0)
        return;
    double ix, iy;
    // Dividing by the larger difference keeps the divisor away from zero for upright and level
    // lines.
    if (std::fabs(dx) > std::fabs(dy)) {
        ix = dx / n;
        iy = (dy / dx) * (dx / n);
    } else {
        ix = (dx / dy) * (dy / n);
        iy = dy / n;
    }
    for (long i = 0; i < long(n); ++i)
        list.append(TykMath::Point3d(from.x + ix * double(i), from.y + iy * double(i), 0));
    if (addEnd)
        list.append(TykMath::Point3d(to.x, to.y, 0));
}

void SplineUtil::plotArc(QList<TykMath::Point3d>& list, DoublePoint centre, double radius, double startAngle,
                         double endAngle, double step, bool clockwise, bool addEnd)
{
    // The sweep runs counter-clockwise and wraps past zero: from 3π/2 to π/2 it is -π + 2π = π.
    // Equal angles give a full circle.
    double sweep = startAngle < endAngle ? endAngle - startAngle : endAngle - startAngle + 2 * M_PI;
    if (!(step > 0.0))
        return;
    double n = std::ceil(radius * sweep / step);
    if (n > 0.0) {
        // Clockwise covers the same arc from its other end, so the start and end angles swap roles
        // here and for the added end point.
        double a = clockwise ? endAngle : startAngle;
        double da = (clockwise ? -sweep : sweep) / n;
        for (long i = 0; i < long(n); ++i) {
            double ang = a + da * double(i);
            list.append(
                TykMath::Point3d(centre.x + radius * std::cos(ang), centre.y + radius * std::sin(ang), 0));
        }
    }
    if (addEnd) {
        double ang = clockwise ? startAngle : endAngle;
        list.append(
            TykMath::Point3d(centre.x + radius * std::cos(ang), centre.y + radius * std::sin(ang), 0));
    }
}

void SplineUtil::plotBez(QList<TykMath::Point3d>& list, const DoublePoint* bezier, double scale, double step,
                         bool addEnd)
{
    DoublePoint p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = DoublePoint(bezier[i].x * scale, bezier[i].y * scale);
    // The control polygon is at least as long as the curve, so it serves as a cheap upper estimate
    // of the length. With a polygon of 10 and step 3, n is 3, and points fall at t = 0, 1/3 and
    // 2/3; they are even in t, not in distance.
    double poly = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y) +
                  std::hypot(p[2].x - p[1].x, p[2].y - p[1].y) + std::hypot(p[3].x - p[2].x, p[3].y - p[2].y);
    long n = step > 0.0 ? long(poly / step) : 1;
    if (n < 2)
        n = 1;
    // Forward differences of the cubic at steps of 1/n.
    double h = 1.0 / double(n);
    double ax = -p[0].x + 3 * p[1].x - 3 * p[2].x + p[3].x, ay = -p[0].y + 3 * p[1].y - 3 * p[2].y + p[3].y;
    double bx = 3 * p[0].x - 6 * p[1].x + 3 * p[2].x, by = 3 * p[0].y - 6 * p[1].y + 3 * p[2].y;
    double cx = 3 * (p[1].x - p[0].x), cy = 3 * (p[1].y - p[0].y);
    double x = p[0].x, y = p[0].y;
    double d1x = ax * h * h * h + bx * h * h + cx * h, d1y = ay * h * h * h + by * h * h + cy * h;
    double d2x = 6 * ax * h * h * h + 2 * bx * h * h, d2y = 6 * ay * h * h * h + 2 * by * h * h;
    double d3x = 6 * ax * h * h * h, d3y = 6 * ay * h * h * h;
    for (long i = 0; i < n; ++i) {
        list.append(TykMath::Point3d(x, y, 0));
        // Each difference must be added before it is itself advanced; another order would follow a
        // different curve.
        x += d1x;
        y += d1y;
        d1x += d2x;
        d1y += d2y;
        d2x += d3x;
        d2y += d3y;
    }
    // The end is taken from the control point itself, free of the rounding the sums gather.
    if (addEnd)
        list.append(TykMath::Point3d(p[3].x, p[3].y, 0));
}

void SplineUtil::plotEllipse(QList<TykMath::Point3d>& list, DoublePoint centre, DoublePoint axisEnd,
                             double ratio, double tolerance)
{
    // The vector to axisEnd gives both the tilt and the first half-axis; ratio times its length
    // gives the other half-axis.
    double ex = axisEnd.x - centre.x, ey = axisEnd.y - centre.y;
    double th = std::atan2(ey, ex), R = std::hypot(ex, ey), r = ratio * R;
    auto at = [&](double u) {
        return TykMath::Point3d(centre.x + R * std::cos(u) * std::cos(th) - r * std::sin(u) * std::sin(th),
                                centre.y + R * std::cos(u) * std::sin(th) + r * std::sin(u) * std::cos(th),
                                0);
    };
    TykMath::Point3d last = at(0);
    list.append(last);
    double tol2 = tolerance * tolerance;
    // With no usable tolerance or axis the step search cannot work, so the list gets just the
    // start point twice.
    if (!(tol2 > 0.0) || !(R > 0.0)) {
        list.append(at(0));
        return;
    }
    double h = M_PI / 180.0, accepted = 0.0, u = h;
    while (u < 2 * M_PI) {
        TykMath::Point3d p = at(u);
        double dx = p.x - last.x, dy = p.y - last.y, d2 = dx * dx + dy * dy;
        // A chord longer than tolerance is retried from the last accepted angle with half the
        // step. For a circle of radius 100 and tolerance 1, the first degree spans about 1.75, so
        // half a degree (0.87) is taken instead. The floor on h makes sure the loop moves on.
        if (d2 > tol2 && h > 1e-12) {
            h /= 2;
            u = accepted + h;
            continue;
        }
        list.append(p);
        last = p;
        accepted = u;
        // Comparing squares, the step doubles once the chord falls below about 0.71 of the
        // tolerance, so flat stretches get fewer points.
        if (d2 < tol2 / 2)
            h *= 2;
        u += h;
    }
    list.append(at(0));
}

namespace {

TykMath::Bezier toBezier(const DoublePoint* b)
{
    return TykMath::Bezier({b[0].x, b[0].y}, {b[1].x, b[1].y}, {b[2].x, b[2].y}, {b[3].x, b[3].y});
}

DoublePoint fromPoint(const TykMath::Point2d& p)
{
    return DoublePoint(p.x, p.y);
}

} // namespace

DoublePoint SplineUtil::eval(const DoublePoint* b, double t)
{
    const TykMath::Bezier bz = toBezier(b);
    return fromPoint(TykMath::BezierUtil::eval(&bz, t));
}

DoubleRect SplineUtil::bezierBoundingBox(const DoublePoint* b)
{
    const TykMath::Bezier bz = toBezier(b);
    const TykMath::Rect2d r = TykMath::BezierUtil::bezierBoundingBox(&bz);
    return DoubleRect{r.x1, r.y1, r.x2, r.y2};
}

// Solves the cubic for the parameters where the chosen coordinate equals v. The array t needs room
// for three values; slots without a root stay 0, and roots may leave gaps between them, so callers
// must look at all three.
bool SplineUtil::findIntersection(Axis axis, double v, const DoublePoint* b, double* t)
{
    t[0] = t[1] = t[2] = 0.0;
    double p0 = axis == X ? b[0].x : b[0].y, p1 = axis == X ? b[1].x : b[1].y;
    double p2 = axis == X ? b[2].x : b[2].y, p3 = axis == X ? b[3].x : b[3].y;
    double A = -p0 + 3 * p1 - 3 * p2 + p3, B = 3 * p0 - 6 * p1 + 3 * p2, C = 3 * p1 - 3 * p0, D = p0 - v;
    // Roots at or very near the curve's ends do not count as crossings.
    auto accepted = [](double r) { return r > 1e-6 && r < 0.999999; };
    bool any = false;
    // A vanishing leading coefficient would blow up the division, so the degree drops to quadratic
    // and then linear. Coordinates 0, 1, 2, 3 with v = 1.5 give A = B = 0, C = 3, D = -1.5 and the
    // root 0.5.
    if (std::fabs(A) > 1e-6) {
        using cd = std::complex<double>;
        double bb = B / A, cc = C / A, dd = D / A;
        // Shifting t by bb/3 removes the square term, leaving a cubic in p and q; the shift is
        // taken off again in each root.
        double p = cc - bb * bb / 3, q = 2 * bb * bb * bb / 27 - bb * cc / 3 + dd;
        cd delta = cd((q / 2) * (q / 2) + (p / 3) * (p / 3) * (p / 3), 0);
        // With three distinct real roots delta is negative, so the work is done in complex numbers
        // although the roots are real.
        cd sq = std::sqrt(delta);
        auto cbrt = [](cd z) {
            // The principal power of a negative real is complex: -8 would give 1 + 1.73i instead
            // of -2.
            if (z.imag() == 0.0 && z.real() < 0.0)
                return cd(-std::cbrt(-z.real()), 0);
            return std::pow(z, 1.0 / 3.0);
        };
        cd u = cbrt(cd(-q / 2, 0) + sq), w = cbrt(cd(-q / 2, 0) - sq);
        // Cardano needs u·w = -p/3; the principal roots may not pair up, so w follows u.
        if (std::abs(u) > 1e-300)
            w = cd(-p / 3, 0) / u;
        cd omega = std::polar(1.0, 2 * M_PI / 3);
        for (int k = 0; k < 3; ++k) {
            // The paired powers of omega multiply to one, so u·w stays the same for each of the
            // three roots.
            cd root = std::pow(omega, k) * u + std::pow(omega, 2 * k) * w - cd(bb / 3, 0);
            if (std::fabs(root.imag()) < 1e-6 && accepted(root.real())) {
                t[k] = root.real();
                any = true;
            }
        }
    } else if (std::fabs(B) > 1e-6) {
        double disc = C * C - 4 * B * D;
        if (disc < 0)
            return false;
        double r0 = (std::sqrt(disc) - C) / (2 * B), r1 = (-C - std::sqrt(disc)) / (2 * B);
        if (accepted(r0)) {
            t[0] = r0;
            any = true;
        }
        if (accepted(r1)) {
            t[1] = r1;
            any = true;
        }
    } else if (std::fabs(C) > 1e-6) {
        double r = -D / C;
        if (accepted(r)) {
            t[0] = r;
            any = true;
        }
    }
    return any;
}

// Cuts at t: b keeps the first part, its start untouched, and second receives the rest.
void SplineUtil::splitBezier(DoublePoint* b, DoublePoint* second, double t)
{
    TykMath::Bezier bz = toBezier(b), rest;
    TykMath::BezierUtil::splitBezier(&bz, &rest, t);
    b[1] = fromPoint(bz.c1);
    b[2] = fromPoint(bz.c2);
    b[3] = fromPoint(bz.end);
    second[0] = fromPoint(rest.start);
    second[1] = fromPoint(rest.c1);
    second[2] = fromPoint(rest.c2);
    second[3] = fromPoint(rest.end);
}

bool SplineUtil::splitBezier(DoublePoint p, DoublePoint* bezier, DoublePoint* second, double tolerance)
{
    double xs[3] = {0, 0, 0}, ys[3] = {0, 0, 0};
    // The y coordinate is tried only when no x crossing is found, as on an upright curve whose x
    // never changes.
    if (!findIntersection(X, p.x, bezier, xs))
        findIntersection(Y, p.y, bezier, ys);
    double candidates[6] = {xs[0], xs[1], xs[2], ys[0], ys[1], ys[2]};
    // Unfilled slots hold 0, so the curve's start is tested too; a point within tolerance of it
    // splits there.
    for (double t : candidates) {
        DoublePoint q = eval(bezier, t);
        if (std::hypot(q.x - p.x, q.y - p.y) < tolerance) {
            splitBezier(bezier, second, t);
            return true;
        }
    }
    return false;
}

void SplineUtil::splineFit(QList<Point3d<double>>& points, QList<DoublePoint>* out, double tolerance)
{
    if (!out || points.size() < 2)
        return;
    // The first run starts along the first two points; each later run where the last one ended.
    Point3d<double> direction(points[1].x - points[0].x, points[1].y - points[0].y, 0.0);
    while (points.size() >= 2) {
        const int last = int(points.size()) - 1;
        ErrorStruct error;
        int kind = 0;
        Point3d<double> c[4];
        // The result k is the index of the last point the piece covers, and c receives four points
        // for a cubic or two for a line.
        const int k = fitSpline(points, last, &direction, tolerance, tolerance / 5.0, &error, &kind, c);
        if (k < 1 || k > last)
            return; // a fit that covers nothing would never end
        if (kind == FitCubic) {
            for (const Point3d<double>& p : c)
                out->append(DoublePoint(p.x, p.y));
        } else {
            // A line is stored as a cubic with each control point on its nearer end, so the output
            // always grows by four points a piece.
            out->append(DoublePoint(c[0].x, c[0].y));
            out->append(DoublePoint(c[0].x, c[0].y));
            out->append(DoublePoint(c[1].x, c[1].y));
            out->append(DoublePoint(c[1].x, c[1].y));
        }
        if (k == last)
            return;
        // The covered end point stays as the next piece's start: with 10 points and k = 4, six
        // remain, the first being the old index 4.
        points.remove(0, k);
    }
}

void SplineUtil::splineFit(QList<Point3d<double>>& points, VertexCarving* carving, bool continueLast,
                           double tolerance, double secondTolerance)
{
    if (!carving || points.size() < 2)
        return;
    Point3d<double> direction(points[1].x - points[0].x, points[1].y - points[0].y, 0.0);
    // When continuing, the carving's last outline vertex starts the first piece; if there is none,
    // a new vertex is added below.
    Vertex* current = continueLast ? carving->last(Vertex::OutlinePoint) : nullptr;
    bool firstPiece = true;
    double lastEndAngle = 0.0;
    while (points.size() >= 2) {
        const int last = int(points.size()) - 1;
        ErrorStruct error;
        int kind = 0;
        Point3d<double> c[4];
        const int k = fitSpline(points, last, &direction, tolerance, secondTolerance, &error, &kind, c);
        if (k < 1 || k > last)
            return; // a fit that covers nothing would never end
        const bool cubic = kind == FitCubic;
        const Point3d<double>& end = cubic ? c[3] : c[1];
        const double startAngle = std::atan2(c[1].y - c[0].y, c[1].x - c[0].x);
        const double endAngle = cubic ? std::atan2(c[3].y - c[2].y, c[3].x - c[2].x) : startAngle;
        // Smooth where the direction carries on; the turn is measured the short way round so
        // that a run heading along the negative x axis is not taken for a corner.
        const double turn = std::remainder(startAngle - lastEndAngle, 2.0 * M_PI);
        const Vertex::Intersect join =
            !firstPiece && std::abs(turn) < 2.0 * M_PI / 180.0 ? Vertex::TangentJoin : Vertex::PlainJoin;

        if (!current)
            current = carving->addVertex(c[0].x, c[0].y, Vertex::OutlinePoint, Vertex::BezierForm,
                                         Vertex::PlainJoin, nullptr);
        if (!current)
            return;
        double inX = 0.0, inY = 0.0;
        // The incoming control point is read before the vertex is changed and written back
        // afterwards, so the piece before it keeps its shape.
        const bool hasIn = current->getPrevBezierControlPoint(inX, inY);
        current->_setIntersect(join, false);
        current->_setForm(Vertex::BezierForm, false);

        // The new vertex starts in line form and turns to Bezier form only if another piece leaves
        // from it.
        Vertex* added = carving->addVertex(end.x, end.y, Vertex::OutlinePoint, Vertex::LineForm,
                                           Vertex::PlainJoin, nullptr);
        if (!added)
            return;
        if (cubic) {
            current->setNextBezierControlPoint(c[1].x, c[1].y, nullptr);
            added->setPrevBezierControlPoint(c[2].x, c[2].y, nullptr);
        } else {
            // Control points at the thirds make the Bezier a straight, evenly paced line: from 0
            // to 9 they sit at 3 and 6. Vertex positions are used because a continued vertex need
            // not lie on c[0].
            const double dx = added->x() - current->x(), dy = added->y() - current->y();
            current->setNextBezierControlPoint(current->x() + dx / 3.0, current->y() + dy / 3.0, nullptr);
            added->setPrevBezierControlPoint(added->x() - dx / 3.0, added->y() - dy / 3.0, nullptr);
        }
        if (hasIn)
            current->setPrevBezierControlPoint(inX, inY, nullptr);

        points.remove(0, k);
        current = added;
        firstPiece = false;
        lastEndAngle = endAngle;
    }
}

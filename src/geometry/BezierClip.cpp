/*
 * Finds one crossing of two cubic curves by fat-line clipping, next to general helpers for
 * bounding, solving and splitting cubics. Each pass wraps one curve in a band around its chord,
 * measures the other curve's four points against that band, and cuts away the parameter ranges
 * outside it. The two curves take turns, each clipped against the latest form of the other, until
 * both chords are short enough to compare their midpoints.
 */
#include "geometry/BezierUtil.h"
#include "geometry/BoundingHull.h"
#include "geometry/FatLine.h"
#include "geometry/SegmentIntersection.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace TykMath {

FatLine::FatLine(const Bezier& bz) : p0(bz.start), p3(bz.end)
{
    const double dx = bz.end.x - bz.start.x, dy = bz.end.y - bz.start.y;
    const double L = std::hypot(dx, dy);
    if (L == 0.0) {
        // A closed curve has no chord: take the horizontal through its ends.
        a = 0;
        b = 1;
    } else {
        // (a, b) becomes the unit normal of the chord; the sign changes below keep a·dx + b·dy at
        // zero in all four quadrants.
        a = std::abs(dy) / L;
        b = std::abs(dx) / L;
        const double phi = std::atan2(dy, dx);
        if (std::abs(phi) > std::numbers::pi / 2)
            a = -a;
        if (phi > 0)
            b = -b;
    }
    // Chosen so that a·x + b·y + c is zero at the curve's start.
    c = -(a * bz.start.x + b * bz.start.y);
    const double d1 = distance(bz.c1), d2 = distance(bz.c2);
    // A cubic strays from its chord by at most 3/4 of the larger control distance when both lie on
    // one side, and 4/9 when they do not. Distances 4 and -2 give a band from -0.89 to 1.78.
    const double f = d1 * d2 > 0 ? 3.0 / 4.0 : 4.0 / 9.0;
    // The ±0.25 keeps the band from collapsing to zero width when the curve is straight.
    dmin = f * std::min({d1, d2, -0.25});
    dmax = f * std::max({d1, d2, 0.25});
}

FatLine::FatLine(const Line& l) : FatLine(Bezier(l.start, l.start, l.end, l.end))
{
    // The delegated constructor leaves a band of some width; a straight line needs none.
    dmin = dmax = 0;
}

namespace {

// Crossings of a hull edge with the band's two horizontal lines, 0 ≤ x ≤ 1.
int crossBand(double x0, double y0, double x1, double y1, double dmin, double dmax, double* xs)
{
    int n = 0;
    // xs needs room for two values. With a single crossing, xs[0] may belong to either level.
    for (double level : {dmin, dmax}) {
        Point2d at;
        const Line edge({x0, y0}, {x1, y1});
        const Line band({0, level}, {1, level});
        if (intersection(&edge, &band, &at))
            xs[n++] = at.x;
    }
    return n;
}

} // namespace

std::pair<double, double> BoundingHull::trimRange(double dmin, double dmax) const
{
    // The hull's corners sit at t = 0, 1/3, 2/3 and 1, with the distances d0 to d3 as heights.
    double xs[2];
    double tmin;
    if (dmin <= d0 && d0 <= dmax) {
        tmin = 0;
    } else {
        const int n = crossBand(0, d0, 1.0 / 3, d1, dmin, dmax, xs);
        // The curve starts outside the band, so the earlier crossing is where it enters. With a
        // band of -1 to 1, d0 = 3 and d1 = -3, the crossings are 1/9 and 2/9, and tmin is 1/9.
        // Without a crossing the cut falls at 1/3.
        tmin = n == 2 ? std::min(xs[0], xs[1]) : n == 1 ? xs[0] : 1.0 / 3;
    }
    if (dmin <= d3 && d3 <= dmax)
        return {tmin, 1.0};
    const int n = crossBand(2.0 / 3, d2, 1, d3, dmin, dmax, xs);
    // Mirror image of the start: the later crossing is where the curve leaves the band.
    const double tmax = n == 2 ? std::max(xs[0], xs[1]) : n == 1 ? xs[0] : 2.0 / 3;
    return {tmin, tmax};
}

namespace {

// Cuts b down to the part that can lie inside the fat line of other.
void clip(Bezier* b, const Bezier& other)
{
    const FatLine fat(other);
    const BoundingHull hull{fat.distance(b->start), fat.distance(b->c1), fat.distance(b->c2),
                            fat.distance(b->end)};
    const auto [tmin, tmax] = hull.trimRange(fat.dmin, fat.dmax);
    Bezier kept = *b;
    double t = tmax;
    if (tmin > 0) {
        Bezier upper;
        BezierUtil::splitBezier(&kept, &upper, tmin);
        kept = upper;
        // After the first cut, the kept piece has its own 0 to 1 range, so tmax must be rescaled:
        // 0.2 and 0.8 give 0.75.
        t = (tmax - tmin) / (1 - tmin);
    }
    if (t < 1) {
        Bezier rest;
        BezierUtil::splitBezier(&kept, &rest, t);
    }
    *b = kept;
}

double chord(const Bezier& b)
{
    return b.start.distanceTo(b.end);
}

} // namespace

bool intersection(const Bezier* a, const Bezier* b, Point2d* at)
{
    // Clipping works on copies, so the caller's curves stay untouched.
    Bezier A = *a, B = *b;
    double lenA = chord(A), lenB = chord(B);
    for (int pass = 0; pass < 100; ++pass) {
        double newLenA = lenA, newLenB = lenB;
        // A chord of 0.5 or less is not clipped any further.
        if (lenB > 0.5) {
            clip(&B, A);
            newLenB = chord(B);
        }
        if (lenA > 0.5) {
            clip(&A, B);
            newLenA = chord(A);
        }
        if (newLenA <= 1 && newLenB <= 1) {
            const Point2d mA = midPoint(A.start, A.end), mB = midPoint(B.start, B.end);
            // Short chords alone prove nothing, as the pieces may lie apart; their midpoints must
            // also be less than one unit from each other.
            if (mA.distanceTo(mB) < 1) {
                if (at)
                    *at = midPoint(mA, mB);
                return true;
            }
        }
        // Neither chord changed, so another pass would not bring the curves closer.
        if (newLenA == lenA && newLenB == lenB)
            return false;
        lenA = newLenA;
        lenB = newLenB;
    }
    return false;
}

Point2d BezierUtil::eval(const Bezier* b, double t)
{
    return b->pointAt(t);
}

Rect2d BezierUtil::bezierBoundingBox(const Bezier* b)
{
    double lo[2], hi[2];
    for (int axis = 0; axis < 2; ++axis) {
        auto coord = [axis](const Point2d& p) { return axis == 0 ? p.x : p.y; };
        const double P0 = coord(b->start), P1 = coord(b->c1), P2 = coord(b->c2), P3 = coord(b->end);
        // alpha, beta and gamma are the coefficients of the derivative, whose roots are the
        // turning points on this axis.
        const double alpha = -3 * P0 + 9 * P1 - 9 * P2 + 3 * P3;
        const double beta = 6 * P0 - 12 * P1 + 6 * P2;
        const double gamma = -3 * P0 + 3 * P1;
        const double delta = beta * beta - 4 * alpha * gamma;
        // A root outside the curve is clamped to an end, which belongs to the box anyway.
        auto at = [&](double t) { return coord(b->pointAt(std::clamp(t, 0.0, 1.0))); };
        if (delta >= 0 && std::abs(alpha) > 1e-6) {
            const double v1 = at((-beta + std::sqrt(delta)) / (2 * alpha));
            const double v2 = at((-beta - std::sqrt(delta)) / (2 * alpha));
            lo[axis] = std::min(v1, v2);
            hi[axis] = std::max(v1, v2);
        } else if (delta >= 0) {
            // With alpha near zero the derivative is linear. Coordinates 0, 4, 4, 0 give t = 0.5
            // and an extreme of 3.
            const double v = at(std::abs(beta) > 1e-6 ? -gamma / beta : 0.0);
            lo[axis] = hi[axis] = v;
        } else {
            lo[axis] = hi[axis] = P0;
        }
        lo[axis] = std::min({lo[axis], P0, P3});
        hi[axis] = std::max({hi[axis], P0, P3});
    }
    return Rect2d(Point2d(lo[0], lo[1]), Point2d(hi[0], hi[1]));
}

bool BezierUtil::findIntersection(int axis, double value, const Bezier* b, double* t)
{
    t[0] = t[1] = t[2] = 0;
    auto coord = [axis](const Point2d& p) { return axis == 0 ? p.x : p.y; };
    const double P0 = coord(b->start), P1 = coord(b->c1), P2 = coord(b->c2), P3 = coord(b->end);
    const double a3 = -P0 + 3 * P1 - 3 * P2 + P3;
    const double a2 = 3 * P0 - 6 * P1 + 3 * P2;
    const double a1 = -3 * P0 + 3 * P1;
    const double a0 = P0 - value;
    auto counts = [](double s) { return s > 1e-6 && s < 0.999999; };
    bool found = false;
    // The degree is chosen by the first coefficient that is not negligible, because each branch
    // divides by its own.
    if (std::abs(a3) > 1e-6) {
        using C = std::complex<double>;
        const double e2 = a2 / a3, e1 = a1 / a3, e0 = a0 / a3;
        const double A = e2 / 3;
        const double p = e1 - e2 * e2 / 3;
        const double q = 2 * e2 * e2 * e2 / 27 - e2 * e1 / 3 + e0;
        const C root = std::sqrt(C(q * q / 4 + p * p * p / 27));
        C u = std::pow(C(-q / 2) + root, 1.0 / 3);
        // When this cube root vanishes, the other sign of the square root supplies a usable one.
        if (std::abs(u) < 1e-300)
            u = std::pow(C(-q / 2) - root, 1.0 / 3);
        const C omega(-0.5, std::sqrt(3.0) / 2);
        C uk = u;
        for (int k = 0; k < 3; ++k) {
            const C tk = std::abs(uk) < 1e-300 ? C(0) : uk - C(p) / (3.0 * uk);
            // Each root keeps its own slot k, so a zero slot can come before a filled one.
            if (std::abs(tk.imag()) < 1e-6 && counts(tk.real() - A)) {
                t[k] = tk.real() - A;
                found = true;
            }
            uk *= omega;
        }
    } else if (std::abs(a2) > 1e-6) {
        const double D = a1 * a1 - 4 * a2 * a0;
        if (D >= 0) {
            const double r0 = (std::sqrt(D) - a1) / (2 * a2), r1 = (-a1 - std::sqrt(D)) / (2 * a2);
            if (counts(r0)) {
                t[0] = r0;
                found = true;
            }
            if (counts(r1)) {
                t[1] = r1;
                found = true;
            }
        }
    } else if (std::abs(a1) > 1e-6) {
        const double r = -a0 / a1;
        if (counts(r)) {
            t[0] = r;
            found = true;
        }
    }
    return found;
}

void BezierUtil::splitBezier(Bezier* b, Bezier* rest, double t)
{
    auto lerp = [t](const Point2d& p, const Point2d& q) {
        return Point2d(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t);
    };
    const Point2d q0 = lerp(b->start, b->c1), q1 = lerp(b->c1, b->c2), q2 = lerp(b->c2, b->end);
    const Point2d r0 = lerp(q0, q1), r1 = lerp(q1, q2);
    const Point2d m = lerp(r0, r1);
    // All new points are computed before either output is written, but b->start is read after rest
    // is set, so b and rest must be different objects.
    const Point2d end = b->end;
    *rest = Bezier(m, r1, q2, end);
    *b = Bezier(b->start, q0, r0, m);
}

bool BezierUtil::splitBezier(const Point2d& p, Bezier* b, Bezier* rest, double tol)
{
    double candidates[6] = {0, 0, 0, 0, 0, 0};
    // y is solved only when x yields no root, and its roots go into the last three slots.
    if (!findIntersection(0, p.x, b, candidates) && !findIntersection(1, p.y, b, candidates + 3))
        return false;
    for (double t : candidates) {
        if (b->pointAt(t).distanceTo(p) < tol) {
            splitBezier(b, rest, t);
            return true;
        }
    }
    return false;
}

} // namespace TykMath

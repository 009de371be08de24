/*
 * Treats a cubic one axis at a time as a polynomial in t: its derivative gives the bounding box,
 * and its roots give the parameters where a coordinate takes a value. Splitting at a point builds
 * on this, using the roots as candidates and cutting at the first one that lands close enough.
 */
#include "geometry/BezierUtil.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace TykMath {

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
        const double alpha = -3 * P0 + 9 * P1 - 9 * P2 + 3 * P3;
        const double beta = 6 * P0 - 12 * P1 + 6 * P2;
        const double gamma = -3 * P0 + 3 * P1;
        const double delta = beta * beta - 4 * alpha * gamma;
        auto at = [&](double t) { return coord(b->pointAt(std::clamp(t, 0.0, 1.0))); };
        // A negligible alpha would make the division blow up, so that case is solved as a linear
        // equation below.
        if (delta >= 0 && std::abs(alpha) > 1e-6) {
            const double v1 = at((-beta + std::sqrt(delta)) / (2 * alpha));
            const double v2 = at((-beta - std::sqrt(delta)) / (2 * alpha));
            lo[axis] = std::min(v1, v2);
            hi[axis] = std::max(v1, v2);
        } else if (delta >= 0) {
            const double v = at(std::abs(beta) > 1e-6 ? -gamma / beta : 0.0);
            lo[axis] = hi[axis] = v;
        } else {
            // The derivative has no real root, so the coordinate runs one way and the ends alone
            // bound it.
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
    // Roots at the very ends are dropped, so a split at a stored root leaves two real pieces.
    auto counts = [](double s) { return s > 1e-6 && s < 0.999999; };
    bool found = false;
    if (std::abs(a3) > 1e-6) {
        using C = std::complex<double>;
        const double e2 = a2 / a3, e1 = a1 / a3, e0 = a0 / a3;
        // Substituting t = s - A removes the square term and leaves s³ + p·s + q = 0, solved by
        // Cardano's formula.
        const double A = e2 / 3;
        const double p = e1 - e2 * e2 / 3;
        const double q = 2 * e2 * e2 * e2 / 27 - e2 * e1 / 3 + e0;
        const C root = std::sqrt(C(q * q / 4 + p * p * p / 27));
        C u = std::pow(C(-q / 2) + root, 1.0 / 3);
        // This happens when p is 0 and q is positive: -q/2 and the square root cancel out.
        if (std::abs(u) < 1e-300)
            u = std::pow(C(-q / 2) - root, 1.0 / 3);
        // Multiplying by this complex cube root of one steps through the three solutions.
        const C omega(-0.5, std::sqrt(3.0) / 2);
        C uk = u;
        for (int k = 0; k < 3; ++k) {
            const C tk = std::abs(uk) < 1e-300 ? C(0) : uk - C(p) / (3.0 * uk);
            // Rounding leaves a small imaginary part on real roots, hence the tolerance.
            // Coordinates 0, 0, 0, 1 with value 0.125 give 0.5 for k = 0, while the other two are
            // truly complex and are skipped.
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
    // A coordinate that is constant along the curve reports false, even where it equals value.
    return found;
}

void BezierUtil::splitBezier(Bezier* b, Bezier* rest, double t)
{
    auto lerp = [t](const Point2d& p, const Point2d& q) {
        return Point2d(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t);
    };
    // De Casteljau's construction: three rounds of interpolation lead to m, the point at t, which
    // both pieces share exactly.
    const Point2d q0 = lerp(b->start, b->c1), q1 = lerp(b->c1, b->c2), q2 = lerp(b->c2, b->end);
    const Point2d r0 = lerp(q0, q1), r1 = lerp(q1, q2);
    const Point2d m = lerp(r0, r1);
    const Point2d end = b->end;
    *rest = Bezier(m, r1, q2, end);
    *b = Bezier(b->start, q0, r0, m);
}

bool BezierUtil::splitBezier(const Point2d& p, Bezier* b, Bezier* rest, double tol)
{
    double candidates[6] = {0, 0, 0, 0, 0, 0};
    if (!findIntersection(0, p.x, b, candidates) && !findIntersection(1, p.y, b, candidates + 3))
        return false;
    // Slots without a root hold 0 and are tested too, standing for the curve's start. The first
    // match in slot order wins, not the nearest.
    for (double t : candidates) {
        if (b->pointAt(t).distanceTo(p) < tol) {
            splitBezier(b, rest, t);
            return true;
        }
    }
    return false;
}

} // namespace TykMath

/*
 * Tries to cover points 0 to n with one piece, first a straight line, then a cubic whose end
 * tangents are fixed and whose two handle lengths come from least squares. Each failed try lowers
 * n to the worst point, which report() leaves in the error struct, and starts again from the same
 * first point and start tangent. A range of two points is always accepted as a line, so the search
 * ends. Lengths and tangents are measured in x-y, while the errors compared with the limits
 * include z.
 */
#include "geometry/CurveFit.h"

#include <algorithm>
#include <cmath>

namespace {

using P = Point3d<double>;

// A point of the list, continued beyond either end by point reflection.
P pointAt(const QList<P>& pts, int j)
{
    const int m = static_cast<int>(pts.size()) - 1;
    if (m <= 0)
        return pts.isEmpty() ? P() : pts[0];
    // Reflection may bounce between both ends when the list is short: with two points, index -2
    // becomes 2·p0 - pointAt(2), which is 3·p0 - 2·p1.
    if (j < 0)
        return pts[0] * 2.0 - pointAt(pts, -j);
    if (j > m)
        return pts[m] * 2.0 - pointAt(pts, 2 * m - j);
    return pts[j];
}

double distXY(const P& a, const P& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

P bezier(const P* c, double u)
{
    const double v = 1 - u;
    return c[0] * (v * v * v) + c[1] * (3 * v * v * u) + c[2] * (3 * v * u * u) + c[3] * (u * u * u);
}

P bezierD1(const P* c, double u)
{
    const double v = 1 - u;
    return (c[1] - c[0]) * (3 * v * v) + (c[2] - c[1]) * (6 * v * u) + (c[3] - c[2]) * (3 * u * u);
}

P bezierD2(const P* c, double u)
{
    return (c[2] - c[1] * 2.0 + c[0]) * (6 * (1 - u)) + (c[3] - c[2] * 2.0 + c[1]) * (6 * u);
}

// d[0] belongs to point firstIndex. With no distances the index stays 0, which the split step in
// fitSpline has to correct.
void report(const std::vector<double>& d, int firstIndex, ErrorStruct* e)
{
    ErrorStruct r;
    double sum = 0, sum2 = 0;
    for (size_t i = 0; i < d.size(); ++i) {
        sum += d[i];
        sum2 += d[i] * d[i];
        if (d[i] >= r.maxError) { // the later index on ties
            r.maxError = d[i];
            r.maxIndex = firstIndex + static_cast<int>(i);
        }
    }
    if (!d.empty()) {
        r.meanError = sum / d.size();
        r.rmsError = std::sqrt(sum2 / d.size());
    }
    *e = r;
}

} // namespace

P estimateTangent(const QList<P>& pts, int k)
{
    const double weights[3] = {0.1, 0.6, 0.3};
    double sx = 0, sy = 0, sz = 0;
    // Sums the directions between neighbours one, two and three steps either side of k. At an end
    // the reflected neighbour makes this the direction from the end point to the points inside.
    for (int i = 0; i < 3; ++i) {
        const P b = pointAt(pts, k - 1 - i);
        const P f = pointAt(pts, k + 1 + i);
        // A pair that coincides in x-y has no direction and would divide by zero.
        if (b.x != f.x || b.y != f.y) {
            const double l = distXY(b, f);
            sx += (f.x - b.x) / l * weights[i];
            sy += (f.y - b.y) / l * weights[i];
            sz += (f.z - b.z) * weights[i];
        }
    }
    const double l = std::hypot(sx, sy);
    if (l != 0) {
        sx /= l;
        sy /= l;
    }
    return {sx, sy, sz};
}

int fitSpline(const QList<P>& points, int last, P* tangent, double errorLimit, double lineLimit,
              ErrorStruct* error, int* kind, P* out)
{
    ErrorStruct localError;
    ErrorStruct* e = error ? error : &localError;
    *e = ErrorStruct();
    if (points.size() < 2) { // nothing to fit: a piece of no length
        *kind = FitLine;
        out[0] = out[1] = points.isEmpty() ? P() : points[0];
        return 0;
    }
    last = std::clamp(last, 1, static_cast<int>(points.size()) - 1);
    // Copied before finish() overwrites *tangent, and kept for all shorter tries, since the start
    // point does not change.
    const P t0 = tangent && !tangent->isZero() ? *tangent : estimateTangent(points, 0);
    int n = last;
    auto finish = [&](int k, int kindValue) {
        *kind = kindValue;
        // Passed back in with the points from k on, this makes the next piece start along the
        // direction in which this one ends.
        if (tangent)
            *tangent = estimateTangent(points, k);
        return k;
    };
    for (;;) {
        const P& p0 = points[0];
        const P& pn = points[n];
        // Negated so that it points back into the piece; a positive alpha2 then places the second
        // control point before pn.
        const P t1 = -estimateTangent(points, n);
        std::vector<double> s(n + 1, 0.0);
        for (int i = 1; i <= n; ++i)
            s[i] = s[i - 1] + distXY(points[i], points[i - 1]);

        if (n == 1) {
            out[0] = p0;
            out[1] = pn;
            *e = ErrorStruct();
            return finish(1, FitLine);
        }

        // Straight when every inner point lies near the chord ray.
        {
            const P u = (pn - p0).normalized();
            std::vector<double> d;
            bool straight = true;
            for (int i = 1; i < n && straight; ++i) {
                const P& pi = points[i];
                // Compares the point with the one equally far from p0 on the ray, not with its
                // foot on the chord: for a chord along x and a point at (3, 4) that is (5, 0),
                // about 4.47 away instead of 4.
                const double dist = (pi - (p0 + u * (pi - p0).length())).length();
                straight = !(dist > lineLimit);
                d.push_back(dist);
            }
            if (straight) {
                report(d, 1, e);
                out[0] = p0;
                out[1] = pn;
                return finish(n, FitLine);
            }
        }

        const double sn = s[n];
        if (sn != 0.0) {
            std::vector<double> u(n + 1);
            for (int i = 0; i <= n; ++i)
                u[i] = s[i] / sn;
            bool done = false;
            for (int round = 0; round < 5 && !done; ++round) {
                double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
                for (int i = 0; i <= n; ++i) {
                    const double v = 1 - u[i];
                    const double b0 = v * v * v, b1 = 3 * u[i] * v * v, b2 = 3 * u[i] * u[i] * v,
                                 b3 = u[i] * u[i] * u[i];
                    const double a1x = t0.x * b1, a1y = t0.y * b1, a2x = t1.x * b2, a2y = t1.y * b2;
                    // Normal equations for the two handle lengths. The target is the point minus
                    // the part of the curve that the fixed end points already contribute.
                    c11 += a1x * a1x + a1y * a1y;
                    c12 += a1x * a2x + a1y * a2y;
                    c22 += a2x * a2x + a2y * a2y;
                    const double tx = points[i].x - (p0.x * (b0 + b1) + pn.x * (b2 + b3));
                    const double ty = points[i].y - (p0.y * (b0 + b1) + pn.y * (b2 + b3));
                    x1 += a1x * tx + a1y * ty;
                    x2 += a2x * tx + a2y * ty;
                }
                double det = c11 * c22 - c12 * c12;
                if (det == 0.0)
                    det = 1e-11 * c11 * c22;
                const double num1 = x1 * c22 - x2 * c12;
                const double num2 = c11 * x2 - c12 * x1;
                double alpha1 = num1 / det, alpha2 = num2 / det;
                // A negative length would turn a handle against its tangent, so both fall back to
                // a third of the chord.
                if (alpha1 < 0 || alpha2 < 0) {
                    alpha1 = alpha2 = distXY(pn, p0) / 3.0;
                } else if (alpha1 == 0 && alpha2 == 0) {
                    alpha1 = std::copysign(1e-5, num1);
                    alpha2 = std::copysign(1e-5, num2);
                }
                // Control heights at thirds of the rise make z run linearly with the parameter.
                P c[4] = {p0,
                          {p0.x + alpha1 * t0.x, p0.y + alpha1 * t0.y, p0.z + (pn.z - p0.z) / 3},
                          {pn.x + alpha2 * t1.x, pn.y + alpha2 * t1.y, p0.z + 2 * (pn.z - p0.z) / 3},
                          pn};

                std::vector<double> d;
                for (int i = 1; i < n; ++i)
                    d.push_back((points[i] - bezier(c, u[i])).length());
                report(d, 1, e);
                // A single inner point says little about the curve, so the middle of the first
                // polygon side is checked as well.
                if (n == 2) {
                    const double mid = ((p0 + points[1]) * 0.5 - bezier(c, (u[0] + u[1]) / 2)).length();
                    if (mid > e->maxError) {
                        e->maxError = mid;
                        e->maxIndex = 1;
                    }
                }
                if (e->maxError < errorLimit) {
                    const double polygon = distXY(c[0], c[1]) + distXY(c[1], c[2]) + distXY(c[2], c[3]);
                    // Rejects a cubic that meets the points but swings far out: handles over five
                    // times the path length. The split index 1 then leads to a line.
                    if (n <= 2 && polygon > 5 * sn) {
                        e->maxIndex = n - 1;
                        done = true;
                        break;
                    }
                    for (int i = 0; i < 4; ++i)
                        out[i] = c[i];
                    return finish(n, FitCubic);
                }
                // Too far off for better parameters to help, so split at once.
                if (e->maxError > 10 * errorLimit)
                    break;
                // One Newton step moves each parameter towards the curve point nearest its data
                // point in x-y. Both ends stay at 0 and 1, because q is zero there.
                for (int i = 0; i <= n; ++i) {
                    const P q = bezier(c, u[i]) - points[i];
                    const P d1 = bezierD1(c, u[i]);
                    const P d2 = bezierD2(c, u[i]);
                    const double den = d1.x * d1.x + d1.y * d1.y + q.x * d2.x + q.y * d2.y;
                    if (den != 0.0)
                        u[i] -= (q.x * d1.x + q.y * d1.y) / den;
                }
            }
        } else {
            // All points share one x-y position and differ only in height, so there is no length
            // to parametrise by; drop the last point.
            e->maxIndex = n - 1;
        }
        // Split at the worst point and fit the shorter range.
        int next = e->maxIndex;
        // Keeps the new end within 1 … n - 1, so n shrinks on every pass. With n = 8 and the worst
        // point at 5, the next try covers 0 to 5.
        if (next >= n || next < 1)
            next = n - 1;
        n = next;
    }
}

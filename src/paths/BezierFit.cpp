// Cubic Bezier fitting by chord-length parameters, least-squares handles, Newton
// reparameterisation and splitting at the worst point.
#include "paths/BezierFit.h"

#include "paths/SegmentMath.h"
#include "paths/TypedSegment.h"

#include <cmath>

using namespace SegmentMath;

namespace {

// Splitting is allowed while depth is at most this, so the deepest calls run at depth 41 and
// cannot split further.
constexpr int MaxDepth = 40;

void appendTwoPointBezier(const QPointF& a, const QPointF& b, const QPointF& t1, const QPointF& t2,
                          QList<QPointF>& out)
{
    // Handles of a third of the chord: from (0,0) to (9,0) with tangents (1,0) and (-1,0) the
    // points lie at x = 0, 3, 6, 9, a straight line at even speed.
    const double c = length(b - a);
    out << a << a + t1 * (c / 3) << b + t2 * (c / 3) << b;
}

// First and second derivatives of the cubic at t.
QPointF firstDerivative(const QPointF q[4], double t)
{
    const double u = 1 - t;
    return (q[1] - q[0]) * (3 * u * u) + (q[2] - q[1]) * (6 * u * t) + (q[3] - q[2]) * (3 * t * t);
}

QPointF secondDerivative(const QPointF q[4], double t)
{
    return (q[2] - q[1] * 2 + q[0]) * (6 * (1 - t)) + (q[3] - q[2] * 2 + q[1]) * (6 * t);
}

} // namespace

// The ends and handle directions are fixed, so only the two handle lengths are unknown. They come
// from the 2 by 2 normal equations summed over the run, solved by Cramer's rule.
void fitBezierHandles(const QList<QPointF>& p, int first, int last, const QList<double>& u, const QPointF& t1,
                      const QPointF& t2, QPointF bezier[4])
{
    const QPointF pf = p[first], pl = p[last];
    double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
    for (int i = first; i <= last; ++i) {
        const double t = u[i - first], s = 1 - t;
        const double b0 = s * s * s, b1 = 3 * t * s * s, b2 = 3 * t * t * s, b3 = t * t * t;
        const QPointF a1 = t1 * b1, a2 = t2 * b2;
        // What the handles must still explain: the point less the cubic whose handles have no
        // length.
        const QPointF r = p[i] - (pf * (b0 + b1) + pl * (b2 + b3));
        c11 += dot(a1, a1);
        c12 += dot(a1, a2);
        c22 += dot(a2, a2);
        x1 += dot(a1, r);
        x2 += dot(a2, r);
    }
    const double det = c11 * c22 - c12 * c12;
    double alpha1 = 0, alpha2 = 0;
    // A near-singular system, as when a tangent is zero, leaves both lengths at 0, which the check
    // below replaces.
    if (std::fabs(det) >= 1e-12) {
        alpha1 = (x1 * c22 - x2 * c12) / det;
        alpha2 = (c11 * x2 - c12 * x1) / det;
    }
    const double chord = length(pl - pf);
    alpha1 = std::min(alpha1, chord / 2);
    alpha2 = std::min(alpha2, chord / 2);
    // A negative or tiny length would turn a handle backwards or collapse it, so one bad length
    // resets both: a chord of 12 caps lengths at 6 and falls back to 4.
    if (alpha1 < 1e-6 * chord || alpha2 < 1e-6 * chord)
        alpha1 = alpha2 = chord / 3;
    bezier[0] = pf;
    bezier[1] = pf + t1 * alpha1;
    bezier[2] = pl + t2 * alpha2;
    bezier[3] = pl;
}

double bezierFitError(const QList<QPointF>& p, int first, int last, const QPointF bezier[4], const QList<double>& u,
                      int* worst)
{
    int at = first + (last - first + 1) / 2;
    double error = 0;
    for (int i = first + 1; i < last; ++i) {
        const double d = length(cubicPointAt(bezier, u[i - first]) - p[i]);
        // Accepting equality with the initial 0 lets even an exactly fitted interior point become
        // the split index.
        if (d >= error) {
            error = d;
            at = i;
        }
    }
    if (worst)
        *worst = at;
    return error;
}

void fitCubicBeziers(const QList<QPointF>& p, int first, int last, QList<QPointF>& out, int depth,
                     const QPointF& t1, const QPointF& t2, double tolerance)
{
    if (last - first == 1) {
        appendTwoPointBezier(p[first], p[last], t1, t2, out);
        return;
    }
    QList<double> u(last - first + 1, 0.0);
    // Running chord lengths, then scaled to end at 1: points at x = 0, 3, 4 get 0, 0.75, 1.
    // Coincident points skip the division by a zero total.
    for (int i = first + 1; i <= last; ++i)
        u[i - first] = u[i - first - 1] + length(p[i] - p[i - 1]);
    const double total = u.last();
    if (total > 1e-12) {
        for (double& v : u)
            v /= total;
    }
    QPointF q[4];
    fitBezierHandles(p, first, last, u, t1, t2, q);
    int worst = 0;
    double error = bezierFitError(p, first, last, q, u, &worst);
    if (error < tolerance && !rejectMergedCubic(q)) {
        out << q[0] << q[1] << q[2] << q[3];
        return;
    }
    // The square of the tolerance against a distance: for tolerances of 1 or less the Newton
    // rounds run only when the fit failed the shape test.
    if (error < tolerance * tolerance) {
        for (int round = 0; round < 4; ++round) {
            for (int i = first; i <= last; ++i) {
                const double t = u[i - first];
                const QPointF d = cubicPointAt(q, t) - p[i];
                const QPointF d1 = firstDerivative(q, t);
                // One Newton step towards the parameter where the offset from the point is
                // perpendicular to the curve; this is the derivative of dot(d, d1).
                const double den = dot(d1, d1) + dot(d, secondDerivative(q, t));
                if (std::fabs(den) >= 1e-12)
                    u[i - first] = t - dot(d, d1) / den;
            }
            fitBezierHandles(p, first, last, u, t1, t2, q);
            // Also refreshes worst, so a later split uses the latest fit.
            error = bezierFitError(p, first, last, q, u, &worst);
            if (error < tolerance && !rejectMergedCubic(q)) {
                out << q[0] << q[1] << q[2] << q[3];
                return;
            }
        }
    }
    if (depth <= MaxDepth && worst > first && worst < last) {
        // The neighbours give the tangent, pointing back into the left part; negated it points
        // into the right part, so both cubics share one direction at the join. The bounds check
        // above keeps both neighbours inside the run.
        const QPointF tc = unit(p[worst - 1] - p[worst + 1]);
        // The left part goes first because out is filled in order along the run.
        fitCubicBeziers(p, first, worst, out, depth + 1, t1, tc, tolerance);
        fitCubicBeziers(p, worst, last, out, depth + 1, -tc, t2, tolerance);
        return;
    }
    appendTwoPointBezier(p[first], p[last], t1, t2, out);
}

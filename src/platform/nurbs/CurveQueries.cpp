// Geometric questions about the curve kernel layer's splines, answered by the geometric kernel
// where it does the work well and with our own code for the rest.
#include "platform/nurbs/CurveQueries.h"

#include "platform/nurbs/CurveKernel.h"

#include <algorithm>
#include <cmath>

namespace nurbs {

// An empty answer can mean no crossings, an invalid spline, a missing kernel or a failed kernel
// call; the caller cannot tell these apart.
std::vector<Intersection> CurveQueries::intersect(const Spline& a, const Spline& b, double tolerance)
{
    std::vector<Intersection> out;
    const CurveKernel* kernel = CurveKernel::instance();
    if (!kernel || !a.isValid() || !b.isValid())
        return out;
    // Crossings are located precisely whatever the caller's tolerance: a loose tolerance
    // would report near misses as crossings and place true ones roughly.
    std::vector<KernelCrossing> found;
    if (!kernel->intersect(KernelCurve::of(a), KernelCurve::of(b), std::min(tolerance, 1e-6), &found))
        return out;
    for (const KernelCrossing& k : found) {
        Intersection s;
        s.kind = k.kind;
        if (k.hasParams) {
            // The kernel works in the inner parameter, while callers of this class use the outer
            // one, so each answer is converted with the spline it belongs to.
            s.first = a.toOuter(k.first);
            s.second = b.toOuter(k.second);
        }
        s.point = a.point(s.first);
        out.push_back(s);
    }
    return out;
}

std::vector<Intersection> CurveQueries::intersectSelf(const Spline& s, double tolerance)
{
    std::vector<Intersection> out;
    const CurveKernel* kernel = CurveKernel::instance();
    if (!kernel || !s.isValid())
        return out;
    std::vector<KernelCrossing> found;
    if (!kernel->intersectSelf(KernelCurve::of(s), std::min(tolerance, 1e-6), &found))
        return out;
    double a = s.startParam(), b = s.endParam();
    double span = b - a;
    for (const KernelCrossing& k : found) {
        // The tests below compare the two parameters, so an answer without them cannot be judged
        // and is dropped.
        if (!k.hasParams)
            continue;
        Intersection x;
        x.kind = k.kind;
        x.first = s.toOuter(k.first);
        x.second = s.toOuter(k.second);
        if (x.kind == 1) {
            // The two ends of a closed curve meeting is no crossing.
            double lo = std::min(x.first, x.second), hi = std::max(x.first, x.second);
            // The slack grows with the parameter range. On a curve over [0, 4] the pair (0, 4) is
            // dropped as the seam, while (0, 2), where the curve passes through its start again,
            // is kept.
            if (lo - a <= 1e-9 * (1 + span) && b - hi <= 1e-9 * (1 + span))
                continue;
        }
        // Nor is the curve running along itself.
        if (std::fabs(x.first - x.second) <= 1e-9 * (1 + span))
            continue;
        x.point = s.point(x.first);
        out.push_back(x);
    }
    return out;
}

// The ends are added by hand because the nearest point may be an end where the curve is not
// perpendicular to the direction of p. Nothing removes duplicates, so a foot that falls on an end
// can appear twice.
std::vector<std::pair<double, double>> CurveQueries::nearestPoints(const Spline& s, const Vec3& p)
{
    std::vector<std::pair<double, double>> out; // (distance, parameter)
    if (!s.isValid())
        return out;
    out.emplace_back(s.startPoint().distanceTo(p), s.startParam());
    out.emplace_back(s.endPoint().distanceTo(p), s.endParam());
    // Without the kernel the ends still answer.
    std::vector<double> feet;
    if (const CurveKernel* kernel = CurveKernel::instance();
        kernel && kernel->project(KernelCurve::of(s), p, &feet)) {
        for (double u : feet) {
            double t = s.toOuter(u);
            out.emplace_back(s.point(t).distanceTo(p), t);
        }
    }
    // Pairs sort by distance first and by parameter on a tie, which is why the distance is stored
    // first.
    std::sort(out.begin(), out.end());
    return out;
}

// Takes the front of the sorted list from nearestPoints. param and distance may each be null when
// the caller does not need them.
bool CurveQueries::closestPoint(const Spline& s, const Vec3& p, double* param, double* distance)
{
    std::vector<std::pair<double, double>> all = nearestPoints(s, p);
    if (all.empty())
        return false;
    if (param)
        *param = all.front().second;
    if (distance)
        *distance = all.front().first;
    return true;
}

bool CurveQueries::localClosestPoint(const Spline& s, const Vec3& p, double start, double* param,
                                     double* distance)
{
    if (!s.isValid())
        return false;
    double a = s.startParam(), b = s.endParam();
    double t = std::clamp(start, a, b);
    for (int iter = 0; iter < 20; ++iter) {
        Vec3 c, d1, d2;
        s.derivatives(t, &c, &d1, &d2);
        Vec3 r = c - p;
        // f is half the derivative of the squared distance and vanishes at a foot of the
        // perpendicular; fp is the derivative of f. For the line (t, 0), p = (3, 1) and t = 1, f
        // is -2 and fp is 1, so the next t is 3, and the following round finds no further change
        // and ends.
        double f = r.dot(d1);
        double fp = d1.dot(d1) + r.dot(d2);
        // Where fp is not positive, a Newton step could head for a farthest point instead of a
        // nearest one, so the search gives up. The negated test catches NaN too.
        if (!(fp > 0.0))
            return false;
        // A step beyond an end is held at that end. If the next step is held there again, the
        // search counts as settled and answers the end, although the curve need not be
        // perpendicular to r there.
        double next = std::clamp(t - f / fp, a, b);
        if (std::fabs(next - t) <= 1e-10 * (1.0 + std::fabs(b - a))) {
            t = next;
            if (param)
                *param = t;
            if (distance)
                *distance = s.point(t).distanceTo(p);
            return true;
        }
        t = next;
    }
    return false;
}

double CurveQueries::length(const Spline& s, double a, double b, double tolerance)
{
    if (!s.isValid())
        return 0.0;
    double measured = 0.0;
    const CurveKernel* kernel = CurveKernel::instance();
    if (kernel && kernel->length(KernelCurve::of(s), s.toInner(a), s.toInner(b), tolerance, &measured))
        return measured;
    // Without a kernel answer the spline measures itself, in the outer parameters and without the
    // tolerance.
    return s.lengthBetween(a, b);
}

bool CurveQueries::tightBox(const Spline& s, Box* box)
{
    if (!s.isValid())
        return false;
    // A clamped polyline passes through all its control points: their box is the curve's.
    if (s.degree() == 1 && !s.isRational()) {
        *box = s.hullBox();
        return true;
    }
    // For the remaining curves the control points may lie off the curve, so their box could be too
    // large and the kernel has to measure. box is written only after it has succeeded.
    const CurveKernel* kernel = CurveKernel::instance();
    Vec3 lo, hi;
    if (!kernel || !kernel->tightBox(KernelCurve::of(s), &lo, &hi))
        return false;
    *box = Box();
    box->add(lo);
    box->add(hi);
    return true;
}

bool CurveQueries::crossingAtX(const Spline& s, double c, double start, double* param)
{
    if (!s.isValid())
        return false;
    const CurveKernel* kernel = CurveKernel::instance();
    std::vector<double> ts;
    if (!kernel || !kernel->crossingsAtX(KernelCurve::of(s), c, &ts))
        return false;
    // Converted before the ends are added, because startParam and endParam are already outer
    // parameters.
    for (double& t : ts)
        t = s.toOuter(t);
    // Ends lying on the plane are crossings too.
    if (std::fabs(s.startPoint().x - c) < 1e-9)
        ts.push_back(s.startParam());
    if (std::fabs(s.endPoint().x - c) < 1e-9)
        ts.push_back(s.endParam());
    if (ts.empty())
        return false;
    // The kernel gives its crossings in no particular order, and the binary search needs them
    // ascending.
    std::sort(ts.begin(), ts.end());
    // The small slack keeps a crossing at start itself from being missed through rounding. With
    // crossings at 1 and 3, start 2 gives 3, and start 5 finds nothing later and falls back to 3.
    auto it = std::lower_bound(ts.begin(), ts.end(), start - 1e-12);
    *param = it != ts.end() ? *it : ts.back();
    return true;
}

Spline CurveQueries::interpolate(const std::vector<Vec3>& pointsIn, const Vec3* startTangent,
                                 const Vec3* endTangent)
{
    // The kernel needs distinct neighbours, so a point within 1e-9 of the last kept one is
    // dropped. Only neighbours are compared: a closed run keeps its final point even when it
    // equals the first.
    std::vector<Vec3> points;
    for (const Vec3& p : pointsIn)
        if (points.empty() || points.back().distanceTo(p) > 1e-9)
            points.push_back(p);
    if (points.size() < 2)
        return {};
    // Two points give a straight line, and any tangents passed in are ignored.
    if (points.size() == 2)
        return Spline::line(points[0], points[1]);
    const CurveKernel* kernel = CurveKernel::instance();
    // Tangents count only in pairs, and only with a direction.
    bool tangents = startTangent && endTangent && startTangent->squaredLength() > 1e-24 &&
                    endTangent->squaredLength() > 1e-24;
    KernelCurve c;
    if (!kernel ||
        !kernel->interpolate(points, tangents ? startTangent : nullptr, tangents ? endTangent : nullptr, &c))
        return {};
    return c.toSpline();
}

Spline CurveQueries::approximate(const std::vector<Vec3>& pointsIn)
{
    // Thinned by the same rule as in interpolate, so that repeated neighbours do not count towards
    // the two-point case.
    std::vector<Vec3> points;
    for (const Vec3& p : pointsIn)
        if (points.empty() || points.back().distanceTo(p) > 1e-9)
            points.push_back(p);
    if (points.size() < 2)
        return {};
    if (points.size() == 2)
        return Spline::line(points[0], points[1]);
    const CurveKernel* kernel = CurveKernel::instance();
    KernelCurve c;
    if (!kernel || !kernel->approximate(points, &c))
        return {};
    return c.toSpline();
}

// Only inner knots are examined, since each polynomial piece is smooth in itself. The ends are
// left out, so the corner at a closed curve's seam is not reported.
std::vector<double> CurveQueries::tangentBreaks(const Spline& s, double angleDeg)
{
    std::vector<double> out;
    if (!s.isValid())
        return out;
    std::vector<int> mult;
    std::vector<double> values = s.distinctKnots(&mult);
    // Comparing cosines avoids an arc cosine per knot: the larger the turn, the smaller the dot
    // product. For 10 degrees the limit is about 0.985, and a right-angled corner with dot product
    // 0 falls below it.
    double limit = std::cos(angleDeg * M_PI / 180.0);
    for (size_t i = 1; i + 1 < values.size(); ++i) {
        if (mult[i] < s.degree())
            continue; // the curve is at least tangent-continuous there
        Vec3 l, r;
        s.derivatives(values[i], nullptr, &l, nullptr, true);
        s.derivatives(values[i], nullptr, &r, nullptr, false);
        Vec3 a = l.normalized(), b = r.normalized();
        // A unit vector has squared length 1, so less than 0.5 means the tangent had no usable
        // direction; such a knot is reported as a break.
        if (a.squaredLength() < 0.5 || b.squaredLength() < 0.5 || a.dot(b) < limit)
            out.push_back(values[i]);
    }
    return out;
}

std::vector<Spline> CurveQueries::splitAtTangentBreaks(const Spline& s, double angleDeg)
{
    std::vector<Spline> out;
    if (!s.isValid())
        return out;
    Spline rest = s;
    // The breaks come in ascending order, so each one lies in what is still left. This relies on
    // the part after a split keeping the parameters of the original curve.
    for (double t : tangentBreaks(s, angleDeg)) {
        Spline after;
        // When a split is refused, rest stays whole and that break remains inside its piece.
        if (rest.split(t, after)) {
            out.push_back(rest);
            rest = std::move(after);
        }
    }
    // The remainder is added last, so a valid curve without breaks comes back as a single piece.
    out.push_back(rest);
    return out;
}

Vec3 CurveQueries::loopNormal(const std::vector<const Spline*>& curves)
{
    // Twice the signed area of the polygon through samples of all curves in order. Only its
    // sign counts, so the samples are spread evenly over each curve's polynomial pieces rather
    // than along its length, which would cost a root search per sample.
    double area = 0.0;
    std::vector<Vec3> pts;
    for (const Spline* c : curves) {
        if (!c || !c->isValid())
            continue;
        // The count grows with the number of distinct knots, so curves of many pieces get more
        // samples: knots 0, 1, 2 give n = 24 and 25 samples.
        int n = 8 * std::max(1, int(c->distinctKnots().size()));
        double a = c->toInner(c->startParam()), b = c->toInner(c->endParam());
        for (int k = 0; k <= n; ++k)
            pts.push_back(c->innerPoint(a + (b - a) * k / n));
    }
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vec3& p = pts[i];
        // The index wraps around, so the last sample is joined to the first and the polygon is
        // closed even if the curves leave a gap.
        const Vec3& q = pts[(i + 1) % pts.size()];
        // The corners (0,0), (1,0), (1,1), (0,1) add 0 + 1 + 1 + 0 = 2, a positive sum for a
        // counter-clockwise square. A joint sampled by both of its curves adds nothing.
        area += p.x * q.y - q.x * p.y;
    }
    // With no usable curves, or an area too small to give a reliable sign, the answer is the
    // upward normal.
    if (std::fabs(area) < 1e-12)
        return {0, 0, 1};
    return {0, 0, area > 0 ? 1.0 : -1.0};
}

} // namespace nurbs

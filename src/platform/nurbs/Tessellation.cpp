// Samples of a spline within a chord tolerance.
#include "platform/nurbs/Tessellation.h"

#include <algorithm>

namespace nurbs {

namespace {

// Appends the parameters strictly between a and b, in rising order: left half, middle, right half.
// The caller adds the ends itself.
void refine(const Spline& s, double a, const Vec3& pa, double b, const Vec3& pb, double tol, int depth,
            std::vector<double>& out)
{
    double m = 0.5 * (a + b);
    Vec3 pm = s.point(m);
    Vec3 chord = pb - pa;
    double l2 = chord.squaredLength();
    double dev;
    // Deviation is the distance from the curve's middle point to the line through the chord. A
    // chord of no length has no direction, so the distance to its start is used.
    if (l2 > 0.0) {
        Vec3 v = pm - pa;
        double f = v.dot(chord) / l2;
        dev = (v - chord * f).length();
    } else {
        dev = pm.distanceTo(pa);
    }
    // The depth limit ends the recursion where the tolerance cannot be reached.
    if (depth < 20 && dev > tol) {
        refine(s, a, pa, m, pm, tol, depth + 1, out);
        out.push_back(m);
        refine(s, m, pm, b, pb, tol, depth + 1, out);
    }
}

} // namespace

Tessellation Tessellation::of(const Spline& s, double tolerance, long minCount)
{
    Tessellation t;
    if (!s.isValid())
        return t;
    if (!(tolerance > 0.0))
        tolerance = 1e-3;
    std::vector<double> knots = s.distinctKnots();
    std::vector<double> base;
    // Rounds minCount / spans up, with at least 2. For minCount 10 and 4 knots, (10 + 4 - 2) / 3
    // gives 4 per span, hence 13 base samples.
    long perSpan = std::max<long>(2, (std::max<long>(minCount, 1) + long(knots.size()) - 2) /
                                         std::max<long>(1, long(knots.size()) - 1));
    for (size_t i = 0; i + 1 < knots.size(); ++i)
        for (long k = 0; k < perSpan; ++k)
            base.push_back(knots[i] + (knots[i + 1] - knots[i]) * double(k) / double(perSpan));
    // Each span contributes its start but not its end, so the last knot is added here.
    base.push_back(knots.back());
    std::vector<double> all = {base.front()};
    for (size_t i = 1; i < base.size(); ++i) {
        refine(s, base[i - 1], s.point(base[i - 1]), base[i], s.point(base[i]), tolerance, 0, all);
        all.push_back(base[i]);
    }
    for (double u : all) {
        Vec3 p, d;
        s.derivatives(u, &p, &d);
        t.params.push_back(u);
        t.points.push_back(p);
        t.derivatives.push_back(d);
    }
    return t;
}

} // namespace nurbs

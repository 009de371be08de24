/*
 * Narrows the parameter range 0 to 1 from both ends, to where the first and last edges of the
 * distance hull meet the band.
 */
#include "geometry/BoundingHull.h"

#include "geometry/SegmentIntersection.h"

#include <algorithm>

namespace TykMath {

namespace {

// Crossings of a hull edge with the band's two horizontal lines, 0 ≤ x ≤ 1.
int crossBand(double x0, double y0, double x1, double y1, double dmin, double dmax, double* xs)
{
    int n = 0;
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
    double xs[2];
    double tmin;
    if (dmin <= d0 && d0 <= dmax) {
        tmin = 0;
    } else {
        // With d0 = 3, d1 = -3 and a band of -1 to 1 the edge meets the levels at 1/9 and 2/9, and
        // the earlier counts; without a crossing the edge's inner end, 1/3, is taken.
        const int n = crossBand(0, d0, 1.0 / 3, d1, dmin, dmax, xs);
        tmin = n == 2 ? std::min(xs[0], xs[1]) : n == 1 ? xs[0] : 1.0 / 3;
    }
    if (dmin <= d3 && d3 <= dmax)
        return {tmin, 1.0};
    const int n = crossBand(2.0 / 3, d2, 1, d3, dmin, dmax, xs);
    const double tmax = n == 2 ? std::max(xs[0], xs[1]) : n == 1 ? xs[0] : 2.0 / 3;
    return {tmin, tmax};
}

} // namespace TykMath

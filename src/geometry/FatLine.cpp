/*
 * Builds the chord's unit normal form and, from the control points' signed distances, the band's
 * limits on either side.
 */
#include "geometry/FatLine.h"

#include <algorithm>
#include <cmath>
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
        // The signs are set afterwards so that (a, b) stays perpendicular to the chord: (3, 4)
        // gives (0.8, -0.6).
        a = std::abs(dy) / L;
        b = std::abs(dx) / L;
        const double phi = std::atan2(dy, dx);
        if (std::abs(phi) > std::numbers::pi / 2)
            a = -a;
        if (phi > 0)
            b = -b;
    }
    c = -(a * bz.start.x + b * bz.start.y);
    const double d1 = distance(bz.c1), d2 = distance(bz.c2);
    // Distances 2 and 1 give -0.1875 to 1.5; the ±0.25 keeps the band from having no width.
    const double f = d1 * d2 > 0 ? 3.0 / 4.0 : 4.0 / 9.0;
    dmin = f * std::min({d1, d2, -0.25});
    dmax = f * std::max({d1, d2, 0.25});
}

FatLine::FatLine(const Line& l) : FatLine(Bezier(l.start, l.start, l.end, l.end))
{
    dmin = dmax = 0;
}

} // namespace TykMath

/*
 * Evaluates a cubic as a weighted sum of its four points; t is not clamped, so values outside 0 to
 * 1 extrapolate.
 */
#include "geometry/Bezier.h"

namespace TykMath {

Point2d Bezier::pointAt(double t) const
{
    const double u = 1 - t;
    const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
    return {b0 * start.x + b1 * c1.x + b2 * c2.x + b3 * end.x,
            b0 * start.y + b1 * c1.y + b2 * c2.y + b3 * end.y};
}

} // namespace TykMath

/*
 * Plane distances; the squared form saves the root when only comparing: (0, 0) to (3, 4) gives 25
 * and 5.
 */
#include "geometry/Point2d.h"

#include <cmath>

namespace TykMath {

double Point2d::squaredDistanceTo(const Point2d& p) const
{
    const double dx = p.x - x;
    const double dy = p.y - y;
    return dx * dx + dy * dy;
}

double Point2d::distanceTo(const Point2d& p) const
{
    return std::sqrt(squaredDistanceTo(p));
}

} // namespace TykMath

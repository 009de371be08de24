/*
 * Distances in space, straight or, in xyDistanceTo(), with z left out: from (0, 0, 0) to (3, 4,
 * 12) they are 13 and 5.
 */
#include "geometry/Point3d.h"

#include <cmath>

namespace TykMath {

double Point3d::squaredDistanceTo(const Point3d& p) const
{
    const double dx = x - p.x;
    const double dy = y - p.y;
    const double dz = z - p.z;
    return dx * dx + dy * dy + dz * dz;
}

double Point3d::distanceTo(const Point3d& p) const
{
    return std::sqrt(squaredDistanceTo(p));
}

double Point3d::xyDistanceTo(const Point3d& p) const
{
    const double dx = x - p.x;
    const double dy = y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace TykMath

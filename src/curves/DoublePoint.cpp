// A 2-D point of reals for the Bezier and arc toolkit.
#include "curves/DoublePoint.h"

#include <cmath>

DoublePoint& DoublePoint::rotate(const DoublePoint& centre, double angle)
{
    double dx = x - centre.x, dy = y - centre.y;
    // So near the centre the direction from atan2 would be mostly rounding noise.
    if (std::fabs(dx) < 1e-6 && std::fabs(dy) < 1e-6)
        return *this;
    // Both polar values are taken before x and y are overwritten.
    double r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    x = centre.x + r * std::cos(a + angle);
    y = centre.y + r * std::sin(a + angle);
    return *this;
}

DoublePoint& DoublePoint::flip(double v, Axis axis)
{
    if (axis == X)
        x = 2 * v - x;
    else
        y = 2 * v - y;
    return *this;
}

DoublePoint& DoublePoint::scale(double sx, double sy)
{
    x *= sx;
    y *= sy;
    return *this;
}

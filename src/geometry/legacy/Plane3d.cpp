/*
 * Fills the plane's coefficients with a unit normal, so that distance() gives true signed
 * distances; input without a normal gives the zero plane.
 */
#include "geometry/legacy/Plane3d.h"

bool Plane3d::set(const Point3d<double>& q1, const Point3d<double>& q2, const Point3d<double>& q3)
{
    p1 = q1;
    p2 = q2;
    p3 = q3;
    const Point3d<double> n = (q2 - q1).cross(q3 - q1);
    const double len = n.length();
    if (len == 0.0) {
        a = b = c = d = 0.0;
        return false;
    }
    a = n.x / len;
    b = n.y / len;
    c = n.z / len;
    // Puts q1 on the plane: normal (0, 0, 1) through (0, 0, 2) gives d = -2.
    d = -(a * q1.x + b * q1.y + c * q1.z);
    return true;
}

void Plane3d::set(double a_, double b_, double c_, double d_)
{
    const double len = Point3d<double>(a_, b_, c_).length();
    a = a_;
    b = b_;
    c = c_;
    if (len == 0.0) {
        d = 0.0;
        return;
    }
    a /= len;
    b /= len;
    c /= len;
    // Scaled along with the normal, or the plane would shift: (0, 0, 2, -4) becomes (0, 0, 1, -2).
    d = d_ / len;
}

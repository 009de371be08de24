// The firmware's four-axis point (w, x, y, z) with per-axis access: integer
// form in encoder counts, float form in inches.
#pragma once

#include "machine/firmware/Axis.h"
#include "machine/stream/Point.h"

namespace HB2 {

// The component of an axis (AXIS_W to AXIS_Z).
template<class T>
T& axisOf(Point<T>& p, Axis a)
{
    switch (a) {
    case AXIS_W:
        return p.w;
    case AXIS_X:
        return p.x;
    case AXIS_Y:
        return p.y;
    default:
        return p.z;
    }
}

template<class T>
T axisOf(const Point<T>& p, Axis a)
{
    return axisOf(const_cast<Point<T>&>(p), a);
}

} // namespace HB2

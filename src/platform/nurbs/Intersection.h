// One answer of an intersection query of the curve kernel layer.
#pragma once

#include "platform/nurbs/Vec3.h"

namespace nurbs {

struct Intersection {
    // 1: the curves cross or touch at a point; 2: they overlap along a stretch (the parameters
    // are those of its first end).
    int kind = 1;
    double first = 0.0;  // parameter on the first curve
    double second = 0.0; // parameter on the second curve (the same curve for self-intersections)
    Vec3 point;
};

} // namespace nurbs

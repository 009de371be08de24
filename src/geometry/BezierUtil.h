// Evaluating, bounding, solving and splitting cubic Bezier curves.
#pragma once

#include "geometry/Bezier.h"
#include "geometry/PointFunctions.h"
#include "geometry/Rect2d.h"

namespace TykMath {

class BezierUtil {
public:
    static Point2d eval(const Bezier* b, double t);
    static Rect2d bezierBoundingBox(const Bezier* b);
    // Parameters strictly inside (1e-6, 0.999999) where x (axis 0) or y equals
    // value; t has three slots, zeroed first. True when a root was stored.
    static bool findIntersection(int axis, double value, const Bezier* b, double* t);
    // b becomes the part on [0, t], rest the part on [t, 1].
    static void splitBezier(Bezier* b, Bezier* rest, double t);
    // Splits b where it passes within tol of p; false (b unchanged) when it does not.
    static bool splitBezier(const Point2d& p, Bezier* b, Bezier* rest, double tol);
};

} // namespace TykMath

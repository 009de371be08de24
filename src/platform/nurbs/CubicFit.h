// The least-squares cubic of the curve kernel layer: a cubic B-spline with a given number of
// uniform spans through the first and last point of a run, leaving them along given tangents and
// staying as near as it can to the points between. Used for fitted smooth outlines.
#pragma once

#include "platform/nurbs/Spline.h"

#include <vector>

namespace nurbs {

class CubicFit {
public:
    // Fits in the xy plane (z of the result is 0). False, with out untouched, for fewer than 4
    // points, a segment count below 1, more unknowns than the points can fix, or a singular system.
    static bool fit(const std::vector<Vec3>& points, const Vec3& startTangent, const Vec3& endTangent,
                    int segments, Spline& out);
};

} // namespace nurbs

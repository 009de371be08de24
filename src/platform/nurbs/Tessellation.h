// Samples of a spline fine enough that the chords stay within a tolerance of the curve: the
// parameters, the points and the first derivatives there.
#pragma once

#include "platform/nurbs/Spline.h"

#include <vector>

namespace nurbs {

class Tessellation {
public:
    std::vector<double> params;
    std::vector<Vec3> points;
    std::vector<Vec3> derivatives;

    // At least minCount + 1 samples (and two per knot span); each chord is split until its
    // middle lies within tolerance of the curve. An invalid spline gives no samples.
    static Tessellation of(const Spline& s, double tolerance, long minCount);
};

} // namespace nurbs

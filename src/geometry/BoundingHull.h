// The distances of a second curve's control points from a fat line, standing
// for the points (0, d0), (1/3, d1), (2/3, d2), (1, d3) of its distance function.
#pragma once

#include <utility>

namespace TykMath {

struct BoundingHull {
    double d0 = 0, d1 = 0, d2 = 0, d3 = 0;

    // The parameter range of the curve that can lie inside the band.
    std::pair<double, double> trimRange(double dmin, double dmax) const;
};

} // namespace TykMath
